/*
 * Turns the main window's data views into lines of text that two test runs can compare. viewOf
 * reads, in a fixed order, every cell of the store, the Data Information labels, each table
 * window's rows and chart line, and the graph's lines. Stamp cells are replaced by "-", and labels
 * and table windows are sorted by name, so the lines do not depend on the clock or on the order
 * the windows were opened in.
 */
#include "tests/support/RecordingView.h"

#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "tests/support/ChartPoints.h"
#include "views/GraphChart.h"
#include "views/TableChart.h"
#include "views/frmDataInfo.h"
#include "views/frmGraphData.h"
#include "views/frmTableData.h"

#include <QLabel>

#include <algorithm>
#include <qcustomplot.h>

QString linePoints(const QCPGraph *line)
{
    QStringList points;
    for (const QPointF &p : chartPoints(line))
        points << QStringLiteral("%1:%2").arg(p.x()).arg(p.y(), 0, 'f', 1);
    return points.join(QLatin1Char(' '));
}

frmTableData *tableWindow(frmMdiMain &w, const QString &channel)
{
    for (frmTableData *t : w.findChildren<frmTableData *>()) {
        if (t->msInput == channel)
            return t;
    }
    return nullptr;
}

RecordingView viewOf(frmMdiMain &w)
{
    RecordingView v;
    const FlexGrid &store = w.grdFile;
    for (int r = 0; r < store.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < store.Cols(); ++c) {
            // The date row and every data row, at the date and time columns only.
            const bool stamp = (r == SheetDateRow || r >= SheetFirstDataRow) &&
                               (c == SheetDateCol || c == SheetTimeCol);
            cells << (stamp ? QStringLiteral("-") : store.TextMatrix(r, c));
        }
        v.store << QStringLiteral("row %1: ").arg(r) + cells.join(QLatin1Char('|'));
    }
    // A fresh Data Information window is built each time, so it reads the store as it is now.
    frmDataInfo info(&w);
    QList<QLabel *> labels = info.findChildren<QLabel *>();
    std::sort(labels.begin(), labels.end(),
              [](const QLabel *a, const QLabel *b) { return a->objectName() < b->objectName(); });
    for (const QLabel *label : labels)
        v.info << label->objectName() + QLatin1Char('=') + label->text();
    QList<frmTableData *> tables = w.findChildren<frmTableData *>();
    std::sort(tables.begin(), tables.end(),
              [](const frmTableData *a, const frmTableData *b) { return a->msInput < b->msInput; });
    for (const frmTableData *t : tables) {
        for (int r = 0; r < t->Rows().Rows(); ++r) {
            QStringList cells;
            for (int c : {0, 3, 4, 5})
                cells << t->Rows().TextMatrix(r, c);
            v.tables << t->msInput + QStringLiteral(" row %1: ").arg(r) +
                            cells.join(QLatin1Char('|'));
        }
        QStringList points;
        // Ten significant digits here, unlike linePoints, so a table chart's exact value shows.
        for (const QPointF &p : chartPoints(t->Chart().widget()->graph(0)))
            points << QStringLiteral("%1:%2").arg(p.x()).arg(p.y(), 0, 'g', 10);
        v.tables << t->msInput + QStringLiteral(" chart ") + t->Chart().LeftTitle() +
                        QLatin1Char(' ') + points.join(QLatin1Char(' '));
    }
    // The graph lines stay empty when no graph window is loaded.
    if (frmGraphData *graph = frmGraphData::loaded()) {
        auto *chart = graph->findChild<GraphChart *>(QStringLiteral("grpData"));
        v.graph << chart->yAxis->label();
        // A live difference may be drawn unrounded, a rebuilt one as the store holds it: one
        // decimal shows what the user reads.
        for (int i = 0; i < chart->graphCount(); ++i)
            v.graph << chart->graph(i)->name() + QLatin1Char(' ') + linePoints(chart->graph(i));
    }
    return v;
}
