// frmMdiMain: the information bar, the status bar and the activity lamps.
#include "main/frmMdiMain.h"

#include "main/InfoLabel.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QDateTime>
#include <QToolBar>

#include <algorithm>
#include <limits>

namespace
{

const char *const kLampPictures[] = {":/status/lamp_grey.svg", ":/status/lamp_green.svg",
                                     ":/status/lamp_red.svg"};

/// Time of day in seconds, with fractions. The lamp timer asks 25 times a second; the
/// offset of local time is looked up (a look at the system's time zone) once a second.
double secondsOfDay()
{
    static qint64 offsetAt = std::numeric_limits<qint64>::min();
    static qint64 offsetMs = 0;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    if (utc - offsetAt >= 1000 || utc < offsetAt) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
        offsetAt = utc;
    }
    constexpr qint64 day = 86400000;
    return double(((utc + offsetMs) % day + day) % day) / 1000.0;
}

/// A lamp's off time has passed. An off time more than a second ahead can only be one set
/// before midnight (or before the clock was put back): it has passed too.
bool offTimePassed(double offTime, double now)
{
    if (offTime == 0)
        return false;
    return float(now) > float(offTime) || offTime - now > 1.0;
}

} // namespace

// ---------------------------------------------------------------- information bar

void frmMdiMain::createInfoBar()
{
    addToolBarBreak();
    QToolBar *bar = addToolBar(tr("Information"));
    bar->setObjectName(QStringLiteral("tlbInfo"));
    bar->setMovable(false);
    auto *panel = new QWidget(bar);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(6);
    const QString captions[] = {tr("Time:"), tr("Set:"), tr("Unit:"), tr("Count:")};
    for (const QString &caption : captions) {
        auto *label = new QLabel(caption, panel);
        label->setObjectName(QStringLiteral("Label1_%1").arg(Label1.size()));
        Label1.append(label);
    }
    const auto valueLabel = [panel](const char *name, int width) {
        auto *label = new InfoLabel(width, panel);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    lblTime = valueLabel("lblTime", 130);
    lblSetTemp = valueLabel("lblSetTemp", 80);
    lblCount = valueLabel("lblCount", 80);
    lblErr = valueLabel("lblErr", 70);
    lblErr->setToolTip(tr("Seconds the last download took"));
    txtUnit = new QLineEdit(panel);
    txtUnit->setObjectName(QStringLiteral("txtUnit"));
    txtUnit->setReadOnly(true);
    txtUnit->setFixedWidth(40);
    txtUnit->setAlignment(Qt::AlignCenter);

    const QList<QWidget *> order = {Label1[0], lblTime, Label1[1], lblSetTemp,
                                    Label1[2], txtUnit, Label1[3], lblCount, lblErr};
    for (QWidget *w : order)
        layout->addWidget(w);
    layout->addStretch(1);
    bar->addWidget(panel);
}

// ---------------------------------------------------------------- status bar and lamps

void frmMdiMain::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbrStatus"));
    bar->setSizeGripEnabled(true);
    m_panels.fill(nullptr, 6);
    for (int panel = 1; panel <= 5; ++panel) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("sbrStatus_%1").arg(panel));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        m_panels[panel] = label;
    }
    // Panel 1 takes what the others leave; 2 is about an inch wide, 3 about 1.25 inch.
    bar->addWidget(m_panels[1], 1);
    m_panels[2]->setMinimumWidth(96);
    m_panels[3]->setMinimumWidth(120);
    bar->addPermanentWidget(m_panels[2]);
    bar->addPermanentWidget(m_panels[3]);
    for (int state = 0; state < 3; ++state)
        m_lampPixmaps[state] = QIcon(QLatin1String(kLampPictures[state])).pixmap(16, 16);
    for (int panel : {4, 5}) {
        m_panels[panel]->setAlignment(Qt::AlignCenter);
        bar->addPermanentWidget(m_panels[panel]);
        showLamp(panel, 0);
        // Of a fixed size: a lamp that changes its picture twice a poll would otherwise have
        // the whole main window laid out again each time.
        m_panels[panel]->setFixedSize(16 + 12, std::max(m_panels[1]->sizeHint().height(),
                                                        m_panels[panel]->sizeHint().height()));
    }
    m_panels[4]->setToolTip(tr("Transmit"));
    m_panels[5]->setToolTip(tr("Receive"));
}

void frmMdiMain::SetStatusText(qint16 panel, const QString &text)
{
    if (panel >= 1 && panel <= 5)
        m_panels[panel]->setText(text);
}

QString frmMdiMain::StatusText(int panel) const
{
    return panel >= 1 && panel <= 5 ? m_panels[panel]->text() : QString();
}

void frmMdiMain::showLamp(int panel, qint16 state)
{
    if (state < 0 || state > 2)
        state = 0;
    int &shown = m_lampShown[panel - 4];
    if (shown == state)
        return; // the picture is up already
    shown = state;
    m_panels[panel]->setPixmap(m_lampPixmaps[state]);
}

int frmMdiMain::LampPicture(int panel) const
{
    return panel == 4 || panel == 5 ? m_lampShown[panel - 4] : -1;
}

void frmMdiMain::SetTxLamp(qint16 state)
{
    showLamp(4, state);
    MirrorLamp(0, state);
    CommTxDisplayEnd = state == 1 ? secondsOfDay() + 0.2 : 0;
}

void frmMdiMain::SetRxLamp(qint16 state)
{
    showLamp(5, state);
    MirrorLamp(1, state);
    CommRxDisplayEnd = state == 1 ? secondsOfDay() + 0.2 : 0;
}

void frmMdiMain::tmrDisplay_Timer()
{
    const double now = secondsOfDay();
    if (offTimePassed(CommTxDisplayEnd, now)) {
        showLamp(4, 0);
        MirrorLamp(0, 0);
    }
    if (offTimePassed(CommRxDisplayEnd, now)) {
        showLamp(5, 0);
        MirrorLamp(1, 0);
    }
}

