#pragma once
// What the user sees of the data held, as lines of text to compare: every cell of the
// store, the statistics window, each table window's rows and chart, and the graph. Dates
// and times are left out, so that two recordings of the same readings compare equal.

#include <QStringList>

class QCPGraph;
class QString;
class frmMdiMain;
class frmTableData;

struct RecordingView {
    QStringList store;
    QStringList info;
    QStringList tables;
    QStringList graph;
};

RecordingView viewOf(frmMdiMain &w);

/// "x:y" of every point of a chart line, y to one decimal (a live difference may be drawn
/// unrounded).
QString linePoints(const QCPGraph *line);

/// The table window of a channel ("T1" ... "T3-T4"); nullptr when none is open.
frmTableData *tableWindow(frmMdiMain &w, const QString &channel);
