/*
 * Shows a picture and a "Loading" text whose dots grow with a timer that starts when the window is
 * first shown. The hidden progress bar counts the ticks, and its maximum of 200 marks the
 * hand-over. At the default 15 ms per tick that is about 3 s. On the final tick the timer stops,
 * m_showMain runs once and the window closes, deleting itself.
 */
#include "main/frmSplash.h"

#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace {
constexpr int TicksToMain = 200;
constexpr int TicksPerDot = 10;
constexpr int MaxDots = 5;
} // namespace

frmSplash::frmSplash(std::function<QWidget *()> showMain, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_showMain(std::move(showMain))
{
    setAttribute(Qt::WA_DeleteOnClose);
    BuildLayout();

    prgBar->setMaximum(TicksToMain);
    // A 1 ms timer ticks at the desktop's timer resolution; 15 ms gives the same few seconds.
    Timer1 = new QTimer(this);
    Timer1->setInterval(DefaultTickMs);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
}

void frmSplash::BuildLayout()
{
    const QPixmap picture(QStringLiteral(":/splash/splash.png"));
    // If the picture fails to load, the window still gets a fixed size, so the text's position
    // below can be derived from height().
    setFixedSize(picture.isNull() ? QSize(804, 534) : picture.size());

    Image1 = new QLabel(this);
    Image1->setPixmap(picture);
    // The picture label fills the whole window; the widgets created after it are drawn on top.
    Image1->setGeometry(rect());

    // Keeps the tick count; the user sees the picture and the "Loading" text.
    prgBar = new QProgressBar(this);
    prgBar->setMinimum(0);
    prgBar->hide();

    Label1 = new QLabel(QStringLiteral("Loading"), this);
    Label1->setGeometry(40, height() - 46, 200, 24);
    QFont font = Label1->font();
    font.setPointSize(11);
    Label1->setFont(font);
    Label1->setStyleSheet(QStringLiteral("color: #f4f7fb; background: transparent;"));
    Image1->setObjectName(QStringLiteral("Image1"));
    prgBar->setObjectName(QStringLiteral("prgBar"));
    Label1->setObjectName(QStringLiteral("Label1"));
}

void frmSplash::SetTickInterval(int ms)
{
    Timer1->setInterval(ms);
}

int frmSplash::TickInterval() const
{
    return Timer1->interval();
}

void frmSplash::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Showing the window again after the hand-over does not restart the timer.
    if (!m_handedOver)
        Timer1->start();
}

void frmSplash::Timer1_Timer()
{
    if (m_handedOver)
        return;
    ++m_ticks;
    if (m_ticks % TicksPerDot == 0)
        ++m_dots;
    prgBar->setValue(m_ticks);
    Label1->setText(QStringLiteral("Loading") + QString(m_dots, QLatin1Char('.')));
    // Worked example: tick 50 shows five dots, then the count resets, so ticks 51 to 59 show none
    // and tick 60 shows one.
    if (m_dots == MaxDots)
        m_dots = 0;
    // The count goes up by exactly one per tick and the timer stops here, so it meets the maximum
    // exactly once.
    if (m_ticks == prgBar->maximum()) {
        // The main window's loading may wait in the event loop: no further tick may run.
        m_handedOver = true;
        Timer1->stop();
        if (m_showMain)
            m_showMain();
        close();
    }
}
