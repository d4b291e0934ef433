#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QTimer;

/// The window the program starts with: a picture and a "Loading" text for 200 timer ticks,
/// then it hands over to the main window and closes (it deletes itself on close).
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    /// `showMain` shows the main window (its loading runs inside the call) and returns it. If it
    /// shows no window, closing the splash leaves none open and the program ends.
    explicit frmSplash(std::function<QWidget *()> showMain, QWidget *parent = nullptr);

    /// The timer's period; the default keeps the picture up for about three seconds.
    void SetTickInterval(int ms);
    int TickInterval() const;

    /// One tick of the timer; public so the hand-over can be driven tick by tick.
    void Timer1_Timer();

    static constexpr int DefaultTickMs = 15;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildLayout();

    std::function<QWidget *()> m_showMain;
    QLabel *Image1 = nullptr;
    QProgressBar *prgBar = nullptr;
    QLabel *Label1 = nullptr;
    QTimer *Timer1 = nullptr;
    int m_ticks = 0;
    int m_dots = 0;
    bool m_handedOver = false;
};
