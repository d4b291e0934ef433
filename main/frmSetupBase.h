#pragma once
// The frame of the interval and unit dialogs: a captioned frame holding a label and the
// entry, OK and Cancel at the bottom right, and the flag that tells the main window whether
// the user accepted a changed value.

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

class frmSetupBase : public QDialog
{
    Q_OBJECT

  public:
    /// True when the dialog closed after the user accepted a changed value.
    bool mbChange = false;

    /// Closing the window or Escape is Cancel: nothing was accepted.
    void reject() override;

  protected:
    /// caption names the window, the frame and the label alike.
    frmSetupBase(const QString &caption, QWidget *entry, QWidget *parent);

    virtual void cmdOK_Click() = 0;
    void cmdCancel_Click();
    /// Answer of a Yes/No question titled with the dialog's caption: true for Yes.
    bool AskYes(const QString &prompt);
    /// A refusal with the stop icon, titled with the dialog's caption.
    void Refuse(const QString &prompt);

  private:
    QGroupBox *fraFrame = nullptr;
    QLabel *lblLabel = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
