#pragma once
// The port dialog: the user picks the meter's serial port by hand when the search does not
// find it. It edits and saves the port settings only; the caller hands the port to the link.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class frmZTCommSetup : public QDialog
{
    Q_OBJECT

  public:
    explicit frmZTCommSetup(QWidget *parent = nullptr);

    /// Index of the first entry equal to text (exact comparison), -1 when none.
    static qint16 FindListIndex(const QComboBox *list, const QString &text);

    /// The port number an entry of the port list stands for ("COM 3" is 3); 0 for none.
    static int PortOfEntry(const QString &entry);

  private:
    void BuildLayout();
    void Form_Load();
    void ShowDevice();
    void cmdOK_Click();
    void cmdCancel_Click();

    QGroupBox *Frame1 = nullptr;
    QComboBox *cboPort = nullptr;
    QComboBox *cboBaud = nullptr;
    QComboBox *cboParity = nullptr;
    QComboBox *cboData = nullptr;
    QComboBox *cboStop = nullptr;
    QLabel *lblDevice = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
