#pragma once
// The trend window: every channel of the data held drawn as a line against the sample
// number. One instance for the program's life; the close box only hides it.

#include <QColor>
#include <QWidget>

class frmGraphData : public QWidget
{
    Q_OBJECT

  public:
    /// The one graph window, loaded without being shown when it is not loaded yet.
    static frmGraphData *instance();
    /// The graph window when it is loaded, else nullptr.
    static frmGraphData *loaded();
    /// Unloads the window; the next instance() loads it anew.
    static void unload();

    /// Shows the window modeless as a child of the main window and brings it to the front.
    void Show();

    /// Colour of the series that draws channel title; the first series' colour when no
    /// series draws it.
    QColor SeriesColor(const QString &title) const;

  private:
    explicit frmGraphData(QWidget *parent = nullptr);
};
