// frmTableData: the main window's events, the toolbar and the state of its buttons.
#include "views/frmTableData.h"

#include "link/modZtComm.h"
#include "main/TimePicker.h"
#include "main/frmMdiMain.h"
#include "platform/CommonDialog.h"
#include "platform/ShowMsg.h"
#include "views/TableChart.h"
#include "views/frmGraphData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLabel>
#include <QTableView>

#include <qcustomplot.h>

// ---------------------------------------------------------------- main window events

void frmTableData::RecordDesk_ModelChange(qint16)
{
    // The rows and chart are emptied for the new model, but nothing is reloaded from the store.
    InitGrid();
    InitGraph();
}

void frmTableData::RecordDesk_DataArrive(qint32)
{
    // While Start is enabled, the window waits for the user, so arriving samples are dropped. With
    // both buttons disabled, the first sample enables Start again.
    if (m_start->isEnabled())
        return;
    if (m_stop->isEnabled())
        AddRealData();
    else
        SetButtons(true, false, true);
}

void frmTableData::RecordDesk_FileDataArrive(qint32)
{
    InitTable();
    LoadFileData();
    // Copying stays available only while the chart, not the table, is in view.
    m_copy->setEnabled(m_graph->isChecked());
}

void frmTableData::RecordDesk_LogDataArrive(qint32 nIndex)
{
    // Only index -1 rebuilds from the store; every other index is ignored.
    if (nIndex != -1)
        return;
    InitTable();
    LoadFileData();
}

void frmTableData::RecordDesk_TestStart()
{
    InitTable();
    m_copy->setEnabled(false);
}

void frmTableData::RecordDesk_TestStop()
{
    StopTable();
    m_copy->setEnabled(m_graph->isChecked());
}

void frmTableData::RecordDesk_DataConverted()
{
    // The same store rows again, as they now stand: a window still appending has every row
    // since its first, one that stopped the rows it had. The buttons keep their state.
    const bool appending = !m_start->isEnabled() && m_stop->isEnabled();
    // Both values are read before InitGrid empties the rows. An empty table, or one that never
    // loaded store rows, is left empty.
    const int first = m_firstStoreRow;
    const int shown = m_rows.Rows() - TableRows::FirstSampleRow;
    InitGrid();
    InitGraph();
    if (first >= 0 && shown > 0)
        LoadFileData(first, appending ? -1 : shown);
}

// ---------------------------------------------------------------- toolbar and buttons

void frmTableData::tlbMenu_ButtonClick(const QAction *button)
{
    const QString key = button->toolTip();
    if (key == QLatin1String("Start")) {
        // The result is not used. A zero interval is put back to the saved setting, and the table
        // starts anyway.
        CheckInterval();
        InitTable();
    } else if (key == QLatin1String("Stop")) {
        StopTable();
    } else if (key == QLatin1String("Graph")) {
        ToggleGraph(button->isChecked());
    } else if (key == QLatin1String("CopytoClipboard")) {
        QApplication::clipboard()->setPixmap(m_chart->Picture());
    } else if (key == QLatin1String("Print")) {
        PrintChart();
    }
}

void frmTableData::ToggleGraph(bool pressed)
{
    // The table and chart take turns in the same layout space. Flush is called only when the chart
    // comes into view.
    grdData->setVisible(!pressed);
    m_chart->widget()->setVisible(pressed);
    if (pressed)
        m_chart->Flush();
    m_copy->setEnabled(pressed);
}

void frmTableData::PrintChart()
{
    QStringList lines;
    const QString caption = windowTitle();
    // If the main window is in none of these modes, the printout carries only the date line. The
    // date is taken before the printer dialog opens.
    if (RecordDesk && RecordDesk->IsData())
        lines << QStringLiteral("Real Time Data - %1 (Interval:%2)")
                     .arg(caption, dtpInterval->Value().toString(QStringLiteral("hh:mm:ss")));
    else if (RecordDesk && RecordDesk->IsLogData())
        lines << QStringLiteral("Logged Data - ") + caption;
    else if (RecordDesk && RecordDesk->IsFileOpen())
        lines << RecordDesk->msFileName + QStringLiteral(" - ") + caption;
    lines << QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));

    CommonDialog dialog;
    if (!dialog.ShowPrinter())
        return;
    if (!m_chart->Print(CommonDialog::Printer(), lines))
        ShowMsg(QStringLiteral("The printer could not be started."), vbExclamation);
}

void frmTableData::SetButtons(bool bStart, bool bStop, bool bInterval)
{
    m_start->setEnabled(bStart);
    m_stop->setEnabled(bStop);
    // Copy needs both Start enabled and the chart in view. A window that is appending or loaded
    // from a file cannot copy here.
    m_copy->setEnabled(bStart && m_graph->isChecked());
    dtpInterval->SetEnabled(bInterval);
    // Shown and hidden inside their panel: a hidden toolbar action would disable them too.
    const bool shown = RecordDesk && RecordDesk->IsData();
    Label1->setVisible(shown);
    dtpInterval->setVisible(shown);
}

void frmTableData::InitTable()
{
    InitGrid();
    InitGraph();
    // A log or an opened file has nothing to start or stop, so every button and the interval are
    // disabled.
    if (RecordDesk && (RecordDesk->IsLogData() || RecordDesk->IsFileOpen()))
        SetButtons(false, false, false);
    else
        SetButtons(false, true, false);
}

void frmTableData::StopTable()
{
    SetButtons(false, false, true);
}

bool frmTableData::CheckInterval()
{
    // A zero interval is refused and the saved setting is restored. That setting itself reads as
    // 00:00:00 when it is not a valid time.
    if (dtpInterval->Value() == QTime(0, 0, 0)) {
        dtpInterval->SetValue(SavedInterval());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- chart

void frmTableData::InitGraph()
{
    // Point labels from the previous rows are dropped together with the chart's points.
    m_pointRow.clear();
    // Asking the graph window loads it, hidden, when it is not loaded yet.
    m_chart->InitGraph(frmGraphData::instance()->SeriesColor(msInput),
                       frmMdiMain::DataUnitSymbol(RecordDesk));
}

void frmTableData::ScaleAxis()
{
    m_chart->ScaleAxis();
}
