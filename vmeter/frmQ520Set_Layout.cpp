// frmQ520Set: the window's controls as designed: menus, status bar, the meter picture,
// the two display layouts and the keys.
#include "vmeter/frmQ520Set.h"

#include "main/Twips.h"
#include "main/frmMdiMain.h"
#include "platform/ShowMsg.h"
#include "platform/SkinKeyHost.h"
#include "vmeter/ControlEventSink.h"
#include "vmeter/Segment.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

using Twips::Px;

namespace
{

// Loads the named SVG from the resources; a name with no resource gives a null pixmap, which
// addImage then sizes to 0 x 0.
QPixmap picture(const QString &name)
{
    return QPixmap(QStringLiteral(":/vmeter/%1.svg").arg(name));
}

// ---------------------------------------------------------------- display design

struct LegendSpec {
    // Object name of the image; createLayout adds the layout number as a suffix.
    const char *name;
    const char *picture[2]; // per layout, under legend/
    QPoint place[2];        // pixels on the display, per layout
    bool hidden[2];         // hidden at design
};

// In the order of frmQ520Set::Legend.
const LegendSpec kLegends[] = {
    {"imgEnter", {"enter", "enter"}, {{35, 2}, {35, 2}}, {true, true}},
    {"imgDown", {"down", "down"}, {{25, 3}, {25, 3}}, {true, true}},
    {"imgUp", {"up", "up"}, {{15, 3}, {15, 3}}, {true, true}},
    {"imgLeft", {"left", "left"}, {{5, 3}, {5, 3}}, {true, true}},
    {"imgClear", {"clear", "clear"}, {{48, 3}, {48, 3}}, {true, true}},
    {"imgUSB", {"usb", "usb"}, {{72, 2}, {72, 2}}, {false, false}},
    {"imgRecall", {"recall", "recall"}, {{96, 3}, {96, 3}}, {false, false}},
    {"imgMemory", {"memory", "memory"}, {{134, 3}, {134, 3}}, {false, false}},
    {"imgBattery", {"battery", "battery"}, {{252, 2}, {252, 2}}, {false, false}},
    {"imgType", {"type", "type"}, {{6, 16}, {238, 64}}, {false, false}},
    {"imgTypeK", {"typek", "typek"}, {{30, 15}, {238, 74}}, {false, false}},
    {"imgTypeJ", {"typej", "typej"}, {{39, 15}, {247, 74}}, {false, false}},
    {"imgTypeE", {"typee", "typee"}, {{48, 15}, {256, 74}}, {false, false}},
    {"imgTypeT", {"typet", "typet"}, {{57, 15}, {265, 74}}, {false, false}},
    {"imgSetup", {"setup", "setup"}, {{156, 3}, {156, 3}}, {false, false}},
    {"imgOffset", {"offset", "offset"}, {{186, 3}, {186, 3}}, {false, false}},
    {"imgLog", {"log", "log"}, {{176, 16}, {238, 102}}, {false, false}},
    {"imgHold", {"hold", "hold"}, {{200, 16}, {238, 90}}, {false, false}},
    {"imgAvg", {"avg", "avg"}, {{6, 130}, {6, 147}}, {false, false}},
    {"imgMin", {"min", "min"}, {{28, 130}, {28, 147}}, {false, false}},
    {"imgMax", {"max", "max"}, {{50, 130}, {50, 147}}, {false, false}},
    {"imgHi", {"hi", "hi"}, {{72, 130}, {72, 147}}, {true, true}},
    {"imgLo", {"lo", "lo"}, {{86, 130}, {86, 147}}, {true, true}},
    {"imgRel", {"rel", "rel"}, {{102, 130}, {102, 147}}, {false, true}},
    {"imgThCel", {"cel", "cel"}, {{242, 44}, {240, 18}}, {false, false}},
    {"imgThFar", {"far", "far"}, {{242, 60}, {240, 32}}, {false, false}},
    {"imgThKel", {"kel", "kel"}, {{242, 76}, {240, 46}}, {false, false}},
    {"imgSec1T1", {"t1_big", "t1_big"}, {{4, 48}, {8, 28}}, {false, false}},
    {"imgSec2T2", {"t2_big", "d2_big"}, {{4, 64}, {16, 94}}, {false, false}},
    {"imgSec3T1", {"t1_small", "t1_small"}, {{124, 156}, {104, 163}}, {false, false}},
    {"imgSec3T2", {"t2_small", "d2_small"}, {{146, 156}, {133, 163}}, {false, false}},
    {"imgSec3Bar", {"bar", "bar"}, {{138, 160}, {118, 167}}, {false, false}},
    {"imgHM", {"hm", "hm"}, {{182, 195}, {200, 192}}, {false, false}},
    {"imgMS", {"ms", "ms"}, {{210, 195}, {226, 192}}, {false, false}},
};

// The single images of the four-input layout, in the order of frmQ520Set::Single.
const struct {
    // These names get no layout suffix, because only layout 1 creates these images.
    const char *name, *picture;
    QPoint place;
    bool hidden;
} kSingles[] = {
    {"imgSec2T", "t_big", {8, 94}, true},         {"imgSec2T3", "d3_big", {16, 94}, false},
    {"imgSec2T4", "d4_big", {16, 94}, false},     {"imgSec3T", "t_small", {126, 163}, false},
    {"imgSec3T3", "d3_small", {133, 163}, false}, {"imgSec3T4", "d4_small", {133, 163}, false},
};

// Minus signs, points (index = section, 1-4; a null point = none) and the colon, pixels.
const QPoint kNone(-1, -1);
// Indexed by layout, then section. Index 0 is always kNone, and layout 0 has neither a minus nor a
// point for section 2.
const QPoint kMinus[2][5] = {{kNone, {16, 80}, kNone, {2, 169}, {163, 169}},
                             {kNone, {44, 44}, {44, 110}, {2, 171}, {178, 171}}};
const QPoint kDot[2][5] = {{kNone, {179, 116}, kNone, {91, 186}, {247, 186}},
                           {kNone, {187, 71}, {187, 137}, {78, 184}, {246, 184}}};
// Colon place per layout, in pixels on the display.
const QPoint kColon[2] = {{220, 155}, {225, 160}};

// The digits of a section: size, top and the four lefts, in twips.
struct DigitRow {
    // Size and top are shared by the row's four digits; left[p-1] is the left of position p.
    int width, height, top;
    int left[4];
};
// A width of 0 marks a section without digits; createDigits skips it.
const DigitRow kNoDigits = {0, 0, 0, {0, 0, 0, 0}};
// Indexed [layout][section]. Section 2 of layout 0 has no digits.
const DigitRow kDigits[2][5] = {
    {kNoDigits,
     {765, 1245, 600, {525, 1230, 1935, 2775}},
     kNoDigits,
     {375, 555, 2280, {180, 540, 1035, 1410}},
     {375, 555, 2280, {2595, 2955, 3330, 3750}}},
    {kNoDigits,
     {615, 915, 240, {975, 1575, 2175, 2895}},
     {615, 915, 1230, {975, 1575, 2175, 2895}},
     {285, 435, 2370, {165, 450, 870, 1200}},
     {285, 435, 2370, {2820, 3105, 3405, 3735}}},
};

// The segments' design places (twips) for the design digit of 765 x 1245 twips.
const QPoint kSegmentPlaces[Segment::SegmentCount] = {
    {210, 0}, {60, 0}, {510, 30}, {120, 480}, {0, 570}, {450, 570}, {60, 975},
};

/// What a stored digit of the given size holds: its segments' places and pictures,
/// scaled from the design digit.
QVariantMap digitBag(int width, int height)
{
    // Rows of the same size share one bag: sections 3 and 4 of layout 0 are both 375 x 555, and
    // sections 1 and 2 of layout 1 are both 615 x 915, so the second lookup of each pair hits the
    // cache. The cache lives for the whole program.
    static QHash<quint64, QVariantMap> cache;
    // Width goes in the high 32 bits and height in the low 32, so 765 x 1245 gives (765 << 32) |
    // 1245.
    const quint64 key = quint64(width) << 32 | quint32(height);
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    // Scale from the design digit. Example for 375 x 555: segment place {510, 30} becomes x =
    // round(510 * 375 / 765) = 250 and y = round(30 * 555 / 1245) = round(13.37) = 13.
    const double sx = width / 765.0;
    const double sy = height / 1245.0;
    QVariantMap bag;
    for (int n = 0; n < Segment::SegmentCount; ++n) {
        bag.insert(QStringLiteral("X%1").arg(n), qRound(kSegmentPlaces[n].x() * sx));
        bag.insert(QStringLiteral("Y%1").arg(n), qRound(kSegmentPlaces[n].y() * sy));
        const QSize design = Segment::DesignPicture(n).size();
        // Each segment picture is read from its SVG at the scaled size rather than scaled
        // afterwards. std::max keeps every side at least 1 pixel, so a very small digit never asks
        // for a zero size.
        QImageReader reader(QStringLiteral(":/vmeter/segment/seg%1.svg").arg(n));
        reader.setScaledSize(QSize(std::max(1, qRound(design.width() * sx)),
                                   std::max(1, qRound(design.height() * sy))));
        bag.insert(QStringLiteral("Picture%1").arg(n), QPixmap::fromImage(reader.read()));
    }
    cache.insert(key, bag);
    return bag;
}

// ---------------------------------------------------------------- keys

using KeyMember = void (frmMdiMain::*)();
struct KeySpec {
    const char *name;
    const char *face; // under key/
    int left, top;    // twips
    // Passed unchanged as the key's "LongTime" property.
    qint16 longTime;
    // Starting value only: DisplayLCD sets ClickContinue on F2 and F3 on every display update.
    bool clickContinue;
    // A null clickLong gets no ClickLong binding, as for the power key.
    KeyMember click, clickLong;
};

// In the order of frmQ520Set::KeyIndex.
const KeySpec kKeys[] = {
    {"btnPower", "power", 900, 5380, 1, false, &frmMdiMain::KeyPower, nullptr},
    {"btnT1", "t1", 2700, 5400, 1, false, &frmMdiMain::KeyT12, &frmMdiMain::KeyT12Long},
    {"btnT1T2", "t1t2", 2700, 5400, 1, false, &frmMdiMain::KeyT12, &frmMdiMain::KeyT12Long},
    {"btnT1T4", "t1t4", 2700, 5400, 1, false, &frmMdiMain::KeyT12, &frmMdiMain::KeyT12Long},
    {"btnMinMax_0", "minmax", 900, 6375, 1, false, &frmMdiMain::KeyMinMax,
     &frmMdiMain::KeyMinMaxLong},
    {"btnHold", "hold", 2700, 6375, 1, false, &frmMdiMain::KeyHold, &frmMdiMain::KeyHoldLong},
    {"btnCancel", "cancel", 900, 7300, 1, false, &frmMdiMain::KeyCancel,
     &frmMdiMain::KeyCancelLong},
    {"btnLog", "log", 2700, 7305, 1, false, &frmMdiMain::KeyLog, &frmMdiMain::KeyLogLong},
    {"btnF1", "f1", 10665, 405, 0, false, &frmMdiMain::KeyF1, &frmMdiMain::KeyF1Long},
    {"btnF2", "f2", 10620, 900, 1, true, &frmMdiMain::KeyF2, &frmMdiMain::KeyF2Long},
    {"btnF3", "f3", 10710, 1395, 1, true, &frmMdiMain::KeyF3, &frmMdiMain::KeyF3Long},
    {"btnF4", "f4", 10755, 1845, 0, false, &frmMdiMain::KeyF4, &frmMdiMain::KeyF4Long},
};

/// Where the picture-button library is likely to be, for the registration hint.
QString skinKeyLibraryHint()
{
    // Looks next to the executable, then in the two relative places, in that order. The first file
    // that exists wins; when none exists, the bare file name is returned.
    const QDir dir(QCoreApplication::applicationDirPath());
    for (const char *candidate :
         {"libSkinKey.so", "../skinkey/libSkinKey.so", "../lib/libSkinKey.so"}) {
        const QFileInfo file(dir.filePath(QLatin1String(candidate)));
        if (file.exists())
            return QDir::cleanPath(file.absoluteFilePath());
    }
    return QStringLiteral("libSkinKey.so");
}

/// Calls a key member of the main window, if there is one.
void callMain(KeyMember member)
{
    // With no main window instance, a key press does nothing.
    if (frmMdiMain *w = frmMdiMain::instance())
        (w->*member)();
}

} // namespace

// ---------------------------------------------------------------- menus and status bar

void frmQ520Set::createMenus()
{
    // Names both the menu and its menu-bar action, so either can be found by object name.
    const auto menu = [this](const char *name, const QString &caption) {
        QMenu *m = menuBar()->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    // An empty shortcut ({}) leaves the item without one.
    const auto item = [this](QMenu *m, const char *name, const QString &caption,
                             const QKeySequence &shortcut, void (frmQ520Set::*handler)()) {
        QAction *a = m->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(shortcut);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    mnuRun = menu("mnuRun", tr("&Run"));
    mnuRunStart = item(mnuRun, "mnuRunStart", tr("&Start"), QKeySequence(Qt::Key_F5),
                       &frmQ520Set::mnuRunStart_Click);
    mnuRunStop = item(mnuRun, "mnuRunStop", tr("S&top"), QKeySequence(Qt::Key_F9),
                      &frmQ520Set::mnuRunStop_Click);
    mnuRun->addSeparator()->setObjectName(QStringLiteral("mnuRunS2"));
    mnuRunExit = item(mnuRun, "mnuRunExit", tr("Exit"), {}, &frmQ520Set::mnuRunExit_Click);

    // Kept for its item's state, never shown.
    mnuSetup = menu("mnuSetup", tr("&Setup"));
    mnuSetupComm =
        item(mnuSetup, "mnuSetupComm", tr("&Comm..."), {}, &frmQ520Set::mnuSetupComm_Click);
    mnuSetup->menuAction()->setVisible(false);

    // A command right on the menu bar.
    mnuCal = menuBar()->addAction(tr("&Calibration"));
    mnuCal->setObjectName(QStringLiteral("mnuCal"));
    connect(mnuCal, &QAction::triggered, this, &frmQ520Set::mnuCal_Click);

    mnuHelp = menu("mnuHelp", tr("&Help"));
    mnuHelpIndex = item(mnuHelp, "mnuHelpIndex", tr("&Using Help..."), QKeySequence(Qt::Key_F1),
                        &frmQ520Set::mnuHelpIndex_Click);
    mnuHelp->addSeparator()->setObjectName(QStringLiteral("mnuHelpS1"));
    mnuHelpAbout =
        item(mnuHelp, "mnuHelpAbout", tr("&About..."), {}, &frmQ520Set::mnuHelpAbout_Click);
}

void frmQ520Set::createStatusBar()
{
    // QMainWindow::statusBar creates the bar on first use.
    sbrStatus = statusBar();
    sbrStatus->setObjectName(QStringLiteral("sbrStatus"));
    sbrStatus->setSizeGripEnabled(false);
    // Panels go in m_panels at indexes 1 to 3; index 0 is never filled.
    for (int panel = 1; panel <= 3; ++panel) {
        auto *label = new QLabel(sbrStatus);
        label->setObjectName(QStringLiteral("sbrStatus_%1").arg(panel));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        m_panels[static_cast<std::size_t>(panel)] = label;
    }
    // Panel 1 stretches; panels 2 and 3 have fixed widths and sit at the right as permanent
    // widgets.
    sbrStatus->addWidget(m_panels[1], 1);
    m_panels[2]->setFixedWidth(Px(1200));
    sbrStatus->addPermanentWidget(m_panels[2]);
    m_panels[3]->setFixedWidth(Px(630)); // room for the two lamps
    sbrStatus->addPermanentWidget(m_panels[3]);
    // The form filters panel 3's events, so it learns where panel 3 is when placing the lamp box
    // over it.
    m_panels[3]->installEventFilter(this);

    // The lamp box lies over panel 3 (see Form_Resize).
    picCommState = new QWidget(this);
    picCommState->setObjectName(QStringLiteral("picCommState"));
    auto *lamps = new QHBoxLayout(picCommState);
    lamps->setContentsMargins(2, 0, 2, 0);
    lamps->setSpacing(2);
    imgTx = new QLabel(picCommState);
    imgTx->setObjectName(QStringLiteral("imgTx"));
    imgTx->setToolTip(tr("Transmit"));
    imgRx = new QLabel(picCommState);
    imgRx->setObjectName(QStringLiteral("imgRx"));
    imgRx->setToolTip(tr("Receive"));
    // Both lamps are 16 x 16, the size createSurface scales the lamp pictures to.
    for (QLabel *lamp : {imgTx, imgRx}) {
        lamp->setFixedSize(16, 16);
        lamps->addWidget(lamp);
    }
}

// ---------------------------------------------------------------- the meter and its display

QLabel *frmQ520Set::addImage(QWidget *parent, const QString &name, const QString &pictureName,
                             int x, int y)
{
    // Sizes the label to its picture at x, y in pixels. Callers pass Px values for twips, or raw
    // pixels from the design tables.
    auto *image = new QLabel(parent);
    image->setObjectName(name);
    const QPixmap pixmap = picture(pictureName);
    image->setPixmap(pixmap);
    image->setGeometry(x, y, pixmap.width(), pixmap.height());
    return image;
}

void frmQ520Set::createSurface()
{
    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("surface"));
    setCentralWidget(m_surface);

    // The body picture starts at negative offsets, so the window shows only part of it.
    imgSetBg = addImage(m_surface, QStringLiteral("imgSetBg"), QStringLiteral("body"), Px(-270),
                        Px(-1605));
    lblModel = new QLabel(m_surface);
    lblModel->setObjectName(QStringLiteral("lblModel"));
    lblModel->setGeometry(Px(1575), Px(900), Px(2600), Px(210));
    lblModel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblModel->setStyleSheet(QStringLiteral("color: #f4f6f8; font-weight: bold; font-size: 10px;"));

    // Sources outside the visible area: the display backgrounds and the lamp pictures.
    imgLcdBgSrc[0] = addImage(m_surface, QStringLiteral("imgLcdBgSrc_0"),
                              QStringLiteral("lcd/bg_off"), Px(6300), Px(4500));
    // Both backgrounds are kept as picture holders. createLayout and DisplayLCD copy their pixmaps
    // into each layout's background.
    imgLcdBgSrc[1] = addImage(m_surface, QStringLiteral("imgLcdBgSrc_1"),
                              QStringLiteral("lcd/bg_on"), Px(6300), Px(7800));
    // Lamp states by index: 0 grey, 1 green, 2 red.
    const char *const lamps[] = {"lamp_grey", "lamp_green", "lamp_red"};
    for (int state = 0; state < 3; ++state) {
        auto *image = new QLabel(m_surface);
        image->setObjectName(QStringLiteral("imgCommState_%1").arg(state));
        image->setPixmap(QPixmap(QStringLiteral(":/status/%1.svg").arg(QLatin1String(lamps[state])))
                             .scaled(16, 16));
        // The lamps are placed in twips, sized in pixels.
        image->setGeometry(Px(9000 + 360 * state), Px(3000), 16, 16);
        imgCommState[static_cast<std::size_t>(state)] = image;
    }
    // imgTx and imgRx are created by createStatusBar, so that must run before createSurface.
    imgTx->setPixmap(imgCommState[0]->pixmap());
    imgRx->setPixmap(imgCommState[0]->pixmap());
    // Both lamps are recorded as showing state 0, matching the grey pictures just set.
    m_lampShown = {{0, 0}};

    // createLayout copies imgLcdBgSrc[0], so the sources must exist first.
    for (int n = 0; n < LayoutCount; ++n)
        createLayout(n);
    // Layout 0 is fraT1T2 and layout 1 is fraT1T4. fraT1T4 sits at the left and fraT1T2 to its
    // right.
    fraT1T2 = m_lcd[0].frame;
    fraT1T4 = m_lcd[1].frame;
    fraT1T4->setGeometry(Px(690), Px(1110), Px(4140), Px(3105));
    fraT1T2->setGeometry(Px(5790), Px(1140), Px(4140), Px(3105));
}

void frmQ520Set::createLayout(int n)
{
    LcdLayout &layout = m_lcd[static_cast<std::size_t>(n)];
    layout.frame = new QFrame(m_surface);
    layout.frame->setObjectName(n == 0 ? QStringLiteral("fraT1T2") : QStringLiteral("fraT1T4"));
    layout.frame->setFrameShape(QFrame::NoFrame);
    // Adds the layout number, so imgLcdBg becomes imgLcdBg_0 or imgLcdBg_1.
    const auto name = [n](const QString &base) { return QStringLiteral("%1_%2").arg(base).arg(n); };

    layout.imgLcdBg = new QLabel(layout.frame);
    layout.imgLcdBg->setObjectName(name(QStringLiteral("imgLcdBg")));
    layout.imgLcdBg->setGeometry(0, 0, Px(n == 0 ? 4290 : 4200), Px(3120));
    layout.imgLcdBg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // bgTag stays empty here, so the first DisplayLCD still sets the background itself.
    layout.imgLcdBg->setPixmap(imgLcdBgSrc[0]->pixmap());
    // The display's background hides all behind it, so a changed digit repaints no more.
    layout.imgLcdBg->setAttribute(Qt::WA_OpaquePaintEvent);

    // Digits are created before signs and legends. Later children paint above earlier ones, so the
    // signs and legends show over the digits.
    createDigits(layout, n);
    for (int s = 1; s <= 4; ++s) {
        // Sections 1 and 2 use the big pictures; sections 3 and 4 use the small ones.
        const bool big = s <= 2;
        if (kMinus[n][s] != kNone)
            layout.minus[static_cast<std::size_t>(s)] =
                addImage(layout.frame, name(QStringLiteral("imgSec%1Minus").arg(s)),
                         big ? QStringLiteral("lcd/minus_big") : QStringLiteral("lcd/minus_small"),
                         kMinus[n][s].x(), kMinus[n][s].y());
        if (kDot[n][s] != kNone)
            layout.dot[static_cast<std::size_t>(s)] =
                addImage(layout.frame, name(QStringLiteral("imgSec%1Dot").arg(s)),
                         big ? QStringLiteral("lcd/dot_big") : QStringLiteral("lcd/dot_small"),
                         kDot[n][s].x(), kDot[n][s].y());
    }
    // Both layouts give section 3 a minus place, so this entry is never null.
    layout.minus[3]->hide(); // off at design
    layout.colon = addImage(layout.frame, name(QStringLiteral("imgSec4Col")),
                            QStringLiteral("lcd/colon"), kColon[n].x(), kColon[n].y());

    // kLegends must hold LegendCount entries in the order of Legend.
    for (int i = 0; i < LegendCount; ++i) {
        const LegendSpec &spec = kLegends[i];
        QLabel *image = addImage(layout.frame, name(QLatin1String(spec.name)),
                                 QStringLiteral("legend/%1").arg(QLatin1String(spec.picture[n])),
                                 spec.place[n].x(), spec.place[n].y());
        // Hiding is per layout: imgRel, for example, is hidden only in layout 1.
        image->setVisible(!spec.hidden[n]);
        layout.legend[static_cast<std::size_t>(i)] = image;
    }
    if (n == 1) {
        // m_single is filled only here, for layout 1.
        for (int i = 0; i < SingleCount; ++i) {
            const auto &spec = kSingles[i];
            QLabel *image = addImage(layout.frame, QLatin1String(spec.name),
                                     QStringLiteral("legend/%1").arg(QLatin1String(spec.picture)),
                                     spec.place.x(), spec.place.y());
            image->setVisible(!spec.hidden);
            m_single[static_cast<std::size_t>(i)] = image;
        }
    }
}

void frmQ520Set::createDigits(LcdLayout &layout, int n)
{
    for (int s = 1; s <= 4; ++s) {
        const DigitRow &row = kDigits[n][s];
        if (row.width == 0)
            continue;
        // One bag per row serves all four of its digits.
        const QVariantMap bag = digitBag(row.width, row.height);
        for (int p = 1; p <= 4; ++p) {
            auto *digit = new Segment(layout.frame);
            digit->setObjectName(QStringLiteral("segSec%1P%2_%3").arg(s).arg(p).arg(n));
            // The bag gives the digit its segment places and pictures before the digit is placed.
            digit->UserControl_ReadProperties(bag);
            digit->setGeometry(Px(row.left[p - 1]), Px(row.top), Px(row.width), Px(row.height));
            layout.seg[static_cast<std::size_t>(s)][static_cast<std::size_t>(p)] = digit;
        }
    }
}

// ---------------------------------------------------------------- keys

void frmQ520Set::createKeys()
{
    // The key's slot in m_keys is its index in kKeys, taken by pointer difference, so kKeys must
    // follow the order of KeyIndex.
    for (const KeySpec &spec : kKeys) {
        const SkinKeyHost::Result created =
            SkinKeyHost::Create(QStringLiteral("SkinKeyLib.SkinKey"), m_surface);
        // On failure the message is kept and the remaining keys are not created, so their m_keys
        // slots are not set.
        if (created.status != SkinKeyHost::Status::Created) {
            m_keyError = created.message;
            break; // the next keys would fail alike
        }
        QWidget *key = created.control;
        key->setObjectName(QLatin1String(spec.name));
        const QString face = QStringLiteral("key/%1_").arg(QLatin1String(spec.face));
        const QPixmap up = picture(face + QStringLiteral("up"));
        // The key shows, and takes the pointer, only where its face is drawn.
        key->setProperty("BackStyle", 0);
        key->setProperty("MaskColor", QVariant::fromValue<quint32>(0));
        key->setProperty("MaskPicture", up);
        key->setProperty("PicDown", picture(face + QStringLiteral("down")));
        key->setProperty("PicHover", picture(face + QStringLiteral("hover")));
        key->setProperty("LongTime", QVariant::fromValue<qint16>(spec.longTime));
        key->setProperty("ClickContinue", spec.clickContinue);
        key->setProperty("PicUp", up); // sizes the key to its face
        key->move(Px(spec.left), Px(spec.top));
        const KeyMember click = spec.click;
        // The member pointer is captured by value. The main window is looked up only when the key
        // is pressed.
        ControlEventSink::Bind(key, "Click", [click] { callMain(click); });
        if (const KeyMember clickLong = spec.clickLong)
            ControlEventSink::Bind(key, "ClickLong", [clickLong] { callMain(clickLong); });
        m_keys[static_cast<std::size_t>(&spec - kKeys)] = key;
    }
    // These can be null when key creation stopped early.
    btnT1 = m_keys[kKeyT1];
    btnT1T2 = m_keys[kKeyT1T2];
    btnT1T4 = m_keys[kKeyT1T4];
    // A single message covers the failure, with a hint of where the library was found.
    if (!m_keyError.isEmpty()) {
        m_keyError += QStringLiteral("\n\nThe virtual meter's keys need the picture-button "
                                     "library. Register it with the command:\n    regsvr %1")
                          .arg(skinKeyLibraryHint());
        ShowMsg(m_keyError, vbExclamation, QStringLiteral("Virtual Meter for USB"));
    }
}
