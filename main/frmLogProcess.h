#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;

/// The small modeless window that shows how far a row-by-row job (log download, rebuilding a
/// table or the graph) has come. Jobs reach it through Instance(), which loads it hidden when
/// it is not loaded yet.
class frmLogProcess : public QWidget
{
    Q_OBJECT
public:
    explicit frmLogProcess(QWidget *owner = nullptr);

    /// The window's single instance; loads it (without showing it) when needed.
    static frmLogProcess &Instance();
    /// The instance if it is loaded, else nullptr.
    static frmLogProcess *Loaded();
    /// Closes and destroys the instance, if loaded.
    static void Unload();

    /// Shows the window modeless, owned by `owner` (it stays above it).
    void ShowModeless(QWidget *owner);

    /// Called once per row: bar to iIndex of iMax, status text, count text. iMax 0 changes
    /// nothing. Cheap when called per row: widgets are touched only when what they show changes.
    void StartProgress(int iIndex, int iMax, const QString &sStatus);

    /// Full width of the bar in twips, from the bar's design width.
    int iProgressMax = 0;

    /// Width of the bar in twips as last set.
    double BarWidth() const { return m_barWidth; }

private:
    void BuildLayout();

    QGroupBox *Frame1 = nullptr;
    QFrame *Shape2 = nullptr; // outline
    QFrame *Shape1 = nullptr; // the bar
    QLabel *lblStatus = nullptr;
    QLabel *lblCount = nullptr;
    float m_barWidth = 0.0f;
};
