#pragma once
// A grid's text in tests, row by row: read back and compared cell for cell.

#include "platform/FlexGrid.h"

#include <QStringList>
#include <QtTest>

/// The cells of row r, column 0 on.
inline QStringList gridRow(const FlexGrid &grid, int r)
{
    QStringList cells;
    for (int c = 0; c < grid.Cols(); ++c)
        cells << grid.TextMatrix(r, c);
    return cells;
}

/// The same size and the same text in every cell; a failure names the first row that differs.
inline void compareGrids(const FlexGrid &actual, const FlexGrid &expected)
{
    QCOMPARE(actual.Rows(), expected.Rows());
    QCOMPARE(actual.Cols(), expected.Cols());
    for (int r = 0; r < expected.Rows(); ++r)
        QCOMPARE(gridRow(actual, r), gridRow(expected, r));
}
