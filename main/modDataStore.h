#pragma once
// The data sheet: how the data store (and every data file) lays out its text cells.
// Rows 0-18 are the header and the per-channel statistics, row 19 the column titles, and
// each sample is one row from row 20 on, so the number of samples is Rows - 20.

#include <QDateTime>
#include <QStringList>

class FlexGrid;

/// Kind of data in the data store (frmMdiMain::mnMode).
enum EnumDataMode : qint16 { dmNone = 0, dmRealTime = 1, dmLogData = 2, dmFileData = 3 };

// Header rows: label in SheetNoCol, value in SheetDateCol.
constexpr int SheetTitleRow = 1;
constexpr int SheetDateRow = 2;
constexpr int SheetModelRow = 3;
constexpr int SheetIntervalRow = 4;
constexpr int SheetUnitRow = 5;
constexpr int SheetThTypeRow = 6;
constexpr int SheetCountRow = 7;
// Statistics rows: label in SheetSetCol, one value per channel column.
constexpr int SheetChannelRow = 10;
constexpr int SheetMaxIndexRow = 11;
constexpr int SheetMaxDataRow = 12;
constexpr int SheetMinIndexRow = 13;
constexpr int SheetMinDataRow = 14;
constexpr int SheetAvgCountRow = 15;
constexpr int SheetAvgDataRow = 16;
constexpr int SheetTitlesRow = 19;
constexpr int SheetFirstDataRow = 20;

constexpr int SheetNoCol = 1;
constexpr int SheetDateCol = 2;
constexpr int SheetTimeCol = 3;
constexpr int SheetSetCol = 4;
constexpr int SheetFirstChannelCol = 5;

/// Number of columns of a sheet for a model (ModelCode): 7, 9, or 12 (also unknown).
int SheetCols(qint16 model);
/// Channel names of a model, in column order from SheetFirstChannelCol; none when unknown.
QStringList SheetChannelNames(qint16 model);

/// Empties the grid and lays out a fresh sheet for RawData.Model, titled for dataMode (an
/// EnumDataMode) and dated now.
void InitDataGrid(FlexGrid &grid, qint16 dataMode, const QDateTime &now);
/// Appends the sample ConvData as one row laid out for RawData.Model, then folds it into
/// the statistics.
void AddDataRow(FlexGrid &grid);
/// Folds the last row into the sample count and the statistics rows.
void UpdateStatistics(FlexGrid &grid);
