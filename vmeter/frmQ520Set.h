#pragma once
// frmQ520Set: the "Virtual Meter for USB" window. A picture of the hand-held meter whose
// display is redrawn from the decoded display state and whose keys are picture buttons;
// a key press asks the main window to queue the key's code for the meter.

#include <QMainWindow>
#include <QPixmap>
#include <QString>

#include <array>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class Segment;
class frmMdiMain;

class frmQ520Set : public QMainWindow
{
    Q_OBJECT

  public:
    static constexpr int LayoutCount = 2; ///< 0: one- and two-input models, 1: four inputs

    /// The one window, loaded (and so running) on first use.
    static frmQ520Set *instance();
    /// The window while it is loaded, else nullptr.
    static frmQ520Set *loadedInstance();
    /// Unloads the window if it is loaded; in any case the run is over afterwards.
    static void CloseForm();

    /// "START" while the window's run is started, "STOP" once it ended; empty before the
    /// window is first loaded. It outlives the window.
    static QString vmRUN;

    /// Redraws the display from the decoded display state, for the current model.
    void DisplayLCD();
    /// The run menus for the stopped (0) or running (1) state; other values change nothing.
    void EnableMenu(qint16 nState);
    /// Fits oControl into panel lPan of oSBar.
    void AddProgressBar(QWidget *oControl, QStatusBar *oSBar, qint32 lPan);
    /// Shows lamp picture `state` (0 grey, 1 green, 2 red) on imgTx (lamp 0) or imgRx (1).
    void ShowLamp(int lamp, qint16 state);
    /// The keys could not be created: why, for the user; empty when they were.
    QString KeyError() const { return m_keyError; }

    // Controls the main window lays out per model.
    QLabel *lblModel = nullptr;
    QFrame *fraT1T2 = nullptr;
    QFrame *fraT1T4 = nullptr;
    QWidget *btnT1 = nullptr;
    QWidget *btnT1T2 = nullptr;
    QWidget *btnT1T4 = nullptr;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    // One display layout's controls; the element index of each is the layout number.
    enum Legend {
        lgEnter,
        lgDown,
        lgUp,
        lgLeft,
        lgClear,
        lgUSB,
        lgRecall,
        lgMemory,
        lgBattery,
        lgType,
        lgTypeK,
        lgTypeJ,
        lgTypeE,
        lgTypeT,
        lgSetup,
        lgOffset,
        lgLog,
        lgHold,
        lgAvg,
        lgMin,
        lgMax,
        lgHi,
        lgLo,
        lgRel,
        lgThCel,
        lgThFar,
        lgThKel,
        lgSec1T1,
        lgSec2T2,
        lgSec3T1,
        lgSec3T2,
        lgSec3Bar,
        lgHM,
        lgMS,
        LegendCount
    };
    // The single images of the four-input layout.
    enum Single { sgSec2T, sgSec2T3, sgSec2T4, sgSec3T, sgSec3T3, sgSec3T4, SingleCount };
    struct LcdLayout {
        QFrame *frame = nullptr;
        QLabel *imgLcdBg = nullptr;
        QString bgTag; // "0" backlight-off picture shown, "1" on, empty before the first update
        std::array<QLabel *, LegendCount> legend{};
        std::array<QLabel *, 5> minus{}; // by section 1-4; null where the layout has none
        std::array<QLabel *, 5> dot{};
        QLabel *colon = nullptr;                       // section 4
        std::array<std::array<Segment *, 5>, 5> seg{}; // [section][position], 1-based
    };

    frmQ520Set();
    ~frmQ520Set() override;

    // Building the window (frmQ520Set_Layout.cpp).
    void createMenus();
    void createStatusBar();
    void createSurface();
    void createLayout(int n);
    void createDigits(LcdLayout &layout, int n);
    void createKeys();
    QLabel *addImage(QWidget *parent, const QString &name, const QString &picture, int x, int y);

    // Run control and commands (frmQ520Set.cpp).
    void Form_Load();
    void Form_Unload();
    void Form_Resize();
    void Unload();
    void mnuRunStart_Click();
    void mnuRunStop_Click();
    void mnuRunExit_Click();
    void mnuSetupComm_Click();
    void mnuCal_Click();
    void mnuHelpIndex_Click();
    void mnuHelpAbout_Click();
    static frmMdiMain *mainWindow();

    // Drawing (frmQ520Set_Display.cpp).
    void showLegend(int layout, Legend legend, bool shown);

    QWidget *m_surface = nullptr;
    QLabel *imgSetBg = nullptr;
    std::array<LcdLayout, LayoutCount> m_lcd;
    std::array<QLabel *, SingleCount> m_single{};
    std::array<QLabel *, 2> imgLcdBgSrc{};
    std::array<QLabel *, 3> imgCommState{};
    QWidget *picCommState = nullptr;
    QLabel *imgTx = nullptr;
    QLabel *imgRx = nullptr;
    std::array<int, 2> m_lampShown{{-1, -1}};
    QStatusBar *sbrStatus = nullptr;
    std::array<QLabel *, 4> m_panels{}; // panels 1-3

    // The twelve keys; null when they could not be created.
    enum KeyIndex {
        kKeyPower,
        kKeyT1,
        kKeyT1T2,
        kKeyT1T4,
        kKeyMinMax,
        kKeyHold,
        kKeyCancel,
        kKeyLog,
        kKeyF1,
        kKeyF2,
        kKeyF3,
        kKeyF4,
        KeyCount
    };
    std::array<QWidget *, KeyCount> m_keys{};
    QString m_keyError;

    QMenu *mnuRun = nullptr, *mnuSetup = nullptr, *mnuHelp = nullptr;
    QAction *mnuRunStart = nullptr, *mnuRunStop = nullptr, *mnuRunExit = nullptr,
            *mnuSetupComm = nullptr, *mnuCal = nullptr, *mnuHelpIndex = nullptr,
            *mnuHelpAbout = nullptr;

    bool m_unloaded = false;
    bool m_placed = false; // centred once, on the first show
};
