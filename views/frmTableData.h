#pragma once
// A table window: one channel's samples as rows with average, maximum and minimum rows,
// and the channel's trend chart. Any number of them; the main window opens one per channel.

#include <QString>
#include <QWidget>

class frmTableData : public QWidget
{
    Q_OBJECT

  public:
    explicit frmTableData(QWidget *parent = nullptr);

    /// The channel shown ("T1" ... "T3-T4"); set before the window is shown, empty for a
    /// window of File > New.
    QString msInput;

    /// Loads the window on its first call, puts it in the main window's document area and
    /// shows it modeless.
    void Show();
};
