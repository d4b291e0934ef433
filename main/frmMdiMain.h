#pragma once
// The program's multi-document main window and controller: menus, toolbars, status bar,
// the data store, the meter link and the timers live here for the program's life.

#include "main/DataSheet.h"
#include "main/modDataStore.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QVector>
#include <initializer_list>
#include <memory>

class clsComm;
class frmTableData;
class MSComm;
class QAction;
class QLabel;
class QLineEdit;
class QLockFile;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

/// Situations for which SetMenuState sets the commands.
enum EnumMenuState : qint16 {
    mstNoData = 0,
    mstRecording = 1,
    mstDownloading = 2,
    mstFileOpen = 3,
    mstRecordStopped = 4,
    mstDownloadDone = 5
};

class frmMdiMain : public QMainWindow
{
    Q_OBJECT

  public:
    static constexpr int tlbMenuButtons = 21;
    static constexpr int tlbRunButtons = 6;

    explicit frmMdiMain(QWidget *parent = nullptr);
    ~frmMdiMain() override;

    /// The one main window, or nullptr before it exists.
    static frmMdiMain *instance();
    /// The unit symbol of the data a main window holds (desk, else the one main window): the
    /// unit its data store is in; the unit setting's without a main window.
    static QString DataUnitSymbol(const frmMdiMain *desk);

    // Public members read and written by the other windows.
    qint16 mnMode = dmNone;
    bool mbChange = false;
    bool mbRun = false;
    QString msFileName;
    double CommTxDisplayEnd = 0; ///< time of day (s) at which the transmit lamp goes dark
    double CommRxDisplayEnd = 0; ///< time of day (s) at which the receive lamp goes dark

    /// The data store; the views read it by row and column.
    DataSheet grdFile;

    qint16 Model() const;
    bool IsData() const { return mnMode == dmRealTime; }
    bool IsLogData() const { return mnMode == dmLogData; }
    bool IsFileOpen() const { return mnMode == dmFileData; }

    /// Start-up; false when another instance runs (the program must end at once).
    bool MDIForm_Load();
    void Init_StartForm();
    void MDIForm_Unload();

    void SetStatusText(qint16 panel, const QString &text);
    QString StatusText(int panel) const;
    void SetTxLamp(qint16 state);
    void SetRxLamp(qint16 state);
    /// Picture (0 grey, 1 green, 2 red) shown by lamp panel 4 or 5.
    int LampPicture(int panel) const;

    void SetMenuState(qint16 state);
    void SetViewMenus();

    /// Toolbar buttons by their 1-based index, separators included.
    QAction *tlbMenuButton(int index) const;
    QAction *tlbRunButton(int index) const;

    QMdiArea *mdiArea() const { return m_mdi; }
    /// The meter link; nullptr before MDIForm_Load and after MDIForm_Unload.
    clsComm *commManager() const { return CommManager.get(); }

    // Public routines of the groups below, each group in its own source file.

    // data files (frmMdiMain_Files.cpp)
    bool ConfirmSave();
    bool CheckFileFormat();

    // graph window link (frmMdiMain_Views.cpp)
    void CheckTableForm();

    // commands (frmMdiMain_Commands.cpp)
    void ShowTableForm(const QString &channel);

    // virtual meter (vmeter/frmMdiMain_VirtualMeter.cpp)
    // The virtual meter's keys: each queues its code for the meter's next display step.
    void KeyPower();
    void KeyT12Long();
    void KeyT12();
    void KeyCancelLong();
    void KeyCancel();
    void KeyMinMaxLong();
    void KeyMinMax();
    void KeyLogLong();
    void KeyLog();
    void KeyHoldLong();
    void KeyHold();
    void KeyF1Long();
    void KeyF1();
    void KeyF2Long();
    void KeyF2();
    void KeyF3Long();
    void KeyF3();
    void KeyF4Long();
    void KeyF4();
    /// Queues the calibration request.
    void ReqCal();

    // end of the public routines of the groups

  Q_SIGNALS:
    void ModelChange(qint16 nModel);
    void DataArrive(qint32 nIndex);
    void FileDataArrive(qint32 nIndex);
    void LogDataArrive(qint32 nIndex);
    void TestStart();
    void TestStop();
    /// The data store's values were brought into another unit: the views rebuild what they
    /// show from it.
    void DataConverted();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void createMenus();
    QMenu *addMenu(const char *name, const QString &caption);
    QAction *addItem(QMenu *menu, const char *name, const QString &caption,
                     const QKeySequence &shortcut = {}, bool hidden = false);
    QAction *addSeparator(QMenu *menu, const char *name);
    void createToolbars();
    struct ButtonSpec;
    void addButtons(QToolBar *bar, QVector<QAction *> &list,
                    std::initializer_list<ButtonSpec> buttons);
    void createInfoBar();
    void createStatusBar();
    void fillWindowList();

    qint16 linkModel() const;
    void InitDataGrid();
    /// Stores ConvData, its values in unit (a UnitCode).
    void AddDataRow(int unit);
    void UpdateStatistics();

    void ForwardTxLamp(qint16 state) { SetTxLamp(state); }
    void ForwardRxLamp(qint16 state) { SetRxLamp(state); }
    void showLamp(int panel, qint16 state);
    void tmrDisplay_Timer();

    void tlbMenu_ButtonClick(const QAction *button);
    void tlbRun_ButtonClick(const QAction *button);
    void mnuInit_Click();

    // Each group of routines below is defined in its own source file, named in the group's
    // heading; a group keeps its own members here.

    // ------------------------------------------------ link supervision (frmMdiMain_Supervision.cpp)
    void CommManager_Updated();
    void CheckCommState();
    void setLinkLost();
    void showLamps();
    void copyModel();
    void tellPortDenied();
    bool mbLinkLost = false;       // a run's link was lost and no reply has come since
    QSet<QString> m_deniedDevices; // devices whose refused open the user was told of

    // ------------------------------------------------ runs (frmMdiMain_Runs.cpp)
    void mnuRunStart_Click();
    void mnuRunStop_Click();
    void mnuRunLogStart_Click();
    void mnuRunLogStop_Click();
    void commManager_LogInfoUpdated(int idx, const QByteArray &rData, bool stoped);
    bool CheckSettings();
    void GrpTimer_Timer();
    /// Builds ConvData from RawData in unit (a UnitCode).
    void PrepareRecord(int unit);
    bool mbLiveFresh = false;        // live values have come in since the run started or resumed
    QElapsedTimer mDownloadClock;    // time since Start Download
    bool mbLogStartPending = false;  // Start Download waits for the link's tick to end
    QLabel *lblErr = nullptr;        // start time, then the seconds a download took
    int mnAnnouncing = 0;            // DataArrive handlers on the stack (they may yield)
    bool mbConvertedPending = false; // DataConverted waits for them to finish

    // ------------------------------------------------ data files (frmMdiMain_Files.cpp)
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFilePrinterSetup_Click();
    void mnuFilePrint_Click();
    /// The close request; true refuses the close.
    bool MDIForm_QueryUnload();
    void ShowOpenedFile();
    void RewriteHeaderForSave();
    void PadTabTitles();
    bool WriteDataFile(const QString &fileName, int format);
    QString m_dlgFileName;             // the dialog's file name, offered again by the next one
    bool m_discardedByConfirm = false; // the last ConfirmSave let go of unsaved data

    // ------------------------------------------------ graph window link (frmMdiMain_Views.cpp)

    // ------------------------------------------------ commands (frmMdiMain_Commands.cpp)
    void mnuFileNew_Click();
    void mnuFileExit_Click();
    void mnuViewT1_Click();
    void mnuViewT2_Click();
    void mnuViewT3_Click();
    void mnuViewT4_Click();
    void mnuViewT1mT2_Click();
    void mnuViewT1mT3_Click();
    void mnuViewT1mT4_Click();
    void mnuViewDataInfo_Click();
    void mnuViewGraph_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileInRows_Click();
    void mnuWindowTileInColumns_Click();
    void mnuWindowArrangeIcons_Click();
    void mnuHelpIndex_Click();
    void mnuHelpAbout_Click();
    frmTableData *FindTableForm(const QString &channel) const;
    void PlaceTableForm(frmTableData *table);
    void TileWindows(Qt::Orientation orientation);
    /// Lines up the icons of minimised windows; returns the height their rows take.
    int ArrangeIcons();

    // ------------------------------------------------ setup commands (frmMdiMain_Setup.cpp)
    void mnuSetupOption_Click();
    void mnuSetupInterval_Click();
    void mnuSetupUnit_Click();
    void mnuSetupComm_Click();
    void AnnounceConverted();

    // ------------------------------------------------ virtual meter (vmeter/frmMdiMain_VirtualMeter.cpp)
    void mnuViewSet_Click();
    void vmTimer_Timer();
    void LayoutVirtualMeter();
    void AddKey(quint8 code);
    /// Repeats a lamp (0 transmit, 1 receive) on the virtual meter while it runs.
    void MirrorLamp(int lamp, qint16 state);
    bool mbViewSetPending = false; // View > Virtual Meter waits for the link's tick to end

    // ------------------------------------------------ end of the groups

    QMdiArea *m_mdi = nullptr;
    std::unique_ptr<QLockFile> m_instanceLock;
    bool m_unloading = false;

    // The link object borrows the serial control and its poll timer.
    MSComm *MSComm1 = nullptr;
    QTimer *Timer1 = nullptr;
    std::unique_ptr<clsComm> CommManager;
    std::unique_ptr<clsComm> m_releasedComm; // let go by the unload, kept for a running tick
    bool mbFirstConnect = false;

    // Menus and items, named as the commands are.
    QMenu *mnuFile = nullptr, *mnuRun = nullptr, *mnuView = nullptr, *mnuSetup = nullptr,
          *mnuWindow = nullptr, *mnuHelp = nullptr;
    QAction *mnuFileNew = nullptr, *mnuFileOpen = nullptr, *mnuFileSave = nullptr,
            *mnuFileSaveAs = nullptr, *mnuFilePrinterSetup = nullptr, *mnuFilePrint = nullptr,
            *mnuFileExit = nullptr;
    QAction *mnuRunStart = nullptr, *mnuRunStop = nullptr, *mnuRunLogStart = nullptr,
            *mnuRunLogStop = nullptr, *mnuInit = nullptr;
    QAction *mnuViewT1 = nullptr, *mnuViewT2 = nullptr, *mnuViewT3 = nullptr, *mnuViewT4 = nullptr,
            *mnuViewT1mT2 = nullptr, *mnuViewT1mT3 = nullptr, *mnuViewT1mT4 = nullptr,
            *mnuViewDataInfo = nullptr, *mnuViewGraph = nullptr, *mnuViewSet = nullptr;
    QAction *mnuSetupOption = nullptr, *mnuSetupInterval = nullptr, *mnuSetupUnit = nullptr,
            *mnuSetupComm = nullptr;
    QAction *mnuWindowCascade = nullptr, *mnuWindowTileInRows = nullptr,
            *mnuWindowTileInColumns = nullptr, *mnuWindowArrangeIcons = nullptr;
    QAction *mnuHelpIndex = nullptr, *mnuHelpAbout = nullptr;
    QVector<QAction *> m_menuControls; // every menu, item and separator of the design
    QVector<QAction *> m_windowList;   // the open child windows, listed under Window

    QToolBar *tlbMenu = nullptr;
    QToolBar *tlbRun = nullptr;
    QVector<QAction *> m_tlbMenuButtons;
    QVector<QAction *> m_tlbRunButtons;

    // Information bar.
    QVector<QLabel *> Label1;
    QLabel *lblCount = nullptr;
    QLabel *lblTime = nullptr;
    QLabel *lblSetTemp = nullptr;
    QLineEdit *txtUnit = nullptr;

    // Status bar panels 1 to 5 (index 0 unused).
    QVector<QLabel *> m_panels;
    QPixmap m_lampPixmaps[3];      // grey, green, red
    int m_lampShown[2] = {-1, -1}; // picture on panels 4 and 5

    QTimer *tmrDisplay = nullptr;
    QTimer *GrpTimer = nullptr;
    QTimer *vmTimer = nullptr;
};
