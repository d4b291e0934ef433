// The shared routines: the message box, the wait that keeps the event loop running, the
// millisecond tick and the system version.

#include "platform/Delay.h"
#include "platform/ShowMsg.h"
#include "platform/TickCount.h"
#include "platform/clsWin32Ver.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <sys/resource.h>

namespace
{

// Sums this process's user and system CPU time in microseconds, so delaySleeps can tell a wait
// that blocks from one that spins; e.g. 0 s 30000 us of user time plus 0 s 5000 us of system time
// gives 35000.
qint64 cpuMicroseconds()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000LL + r.ru_utime.tv_usec +
           r.ru_stime.tv_usec;
}

// What the real box looked like when it came up.
struct SeenBox {
    QString title;
    QString text;
    // Holds the flags of every standard button the box offered; realBox compares it as an int
    // against OR-ed values such as Yes|No|Cancel.
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Stays NoButton unless the box had a standard default button.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // The box's parent widget, which the owner tests compare against the modal dialog or the
    // active main window.
    QWidget *owner = nullptr;
};

// Waits for the box to come up, notes what it shows, then presses `press` (or Esc when
// press is NoButton).
void answerNextBox(SeenBox *seen, QMessageBox::StandardButton press)
{
    // Polling is needed because ShowMsg does not return until its box is answered; the timer fires
    // inside the box's own modal loop. The timer is heap-allocated with no parent so it outlives
    // this function, and it deletes itself after handling one box.
    auto *poll = new QTimer;
    // The timer is also the context object, so the lambda goes away with it; `seen` must outlive
    // the box, which holds because each test keeps it on the stack across the ShowMsg call.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen, press] {
        // Until a message box is the active modal widget, each tick does nothing and polling goes
        // on; another kind of modal widget, such as the QDialog in boxOwnedByModalDialog, is
        // passed over.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped first so a later tick cannot answer this box or the next one; deleteLater waits
        // until control is back in an event loop, because the lambda is running inside the timer's
        // own signal.
        poll->stop();
        poll->deleteLater();
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->buttons = box->standardButtons();
        seen->icon = box->icon();
        // defaultButton() returns a button pointer; standardButton turns it back into the enum
        // value that the data rows hold.
        seen->defaultButton = box->standardButton(box->defaultButton());
        seen->owner = box->parentWidget();
        // With Esc, realBox expects an answer of Cancel for style 35, No for 36 and OK for 64.
        if (press == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(press)->click();
    });
    poll->start(10);
}

} // namespace

// Each private slot is a Qt Test case; a *_data slot feeds rows to the slot of the same name,
// which runs once per row.
class TestShared : public QObject
{
    Q_OBJECT
  private slots:
    // Runs after every test function, so a handler installed by one test never reaches the next;
    // realBox needs the real box back, and setMsgHandlerReturnsPrevious expects to find no handler
    // installed.
    void cleanup() { SetMsgHandler({}); }

    void handlerGetsTitleAndStyle_data();
    void handlerGetsTitleAndStyle();
    void setMsgHandlerReturnsPrevious();
    void realBox_data();
    void realBox();
    void boxOwnedByModalDialog();
    void boxOwnedByActiveWindow();

    void delayReturnsAtOnce_data();
    void delayReturnsAtOnce();
    void delayRunsTimers();
    void delaySleeps();
    void nestedDelays();

    void tickDiff_data();
    void tickDiff();
    void tickFollowsClock();
    void notWin9x();
};

// A null title variant must give the default VK510 title, while any other value is shown in its
// string form: 5 becomes "5", and an empty string stays empty instead of falling back to the
// default.
void TestShared::handlerGetsTitleAndStyle_data()
{
    QTest::addColumn<QVariant>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("left out") << QVariant() << "VK510";
    QTest::newRow("text") << QVariant(QStringLiteral("Port")) << "Port";
    QTest::newRow("empty text") << QVariant(QString()) << "";
    QTest::newRow("number") << QVariant(5) << "5";
}

void TestShared::handlerGetsTitleAndStyle()
{
    QFETCH(QVariant, title);
    QFETCH(QString, shown);
    QString seenPrompt, seenTitle;
    int seenStyle = -1;
    // The handler records its arguments and answers vbNo, so ShowMsg's result shows that the
    // handler's answer is passed straight back.
    SetMsgHandler([&](const QString &prompt, int buttons, const QString &t) {
        seenPrompt = prompt;
        seenStyle = buttons;
        seenTitle = t;
        return vbNo;
    });
    QCOMPARE(ShowMsg(QStringLiteral("Unit Change?"), 36, title), vbNo);
    QCOMPARE(seenPrompt, QStringLiteral("Unit Change?"));
    QCOMPARE(seenStyle, 36);
    QCOMPARE(seenTitle, shown);
}

void TestShared::setMsgHandlerReturnsPrevious()
{
    const MsgHandler first = [](const QString &, int, const QString &) { return vbYes; };
    // SetMsgHandler returns the handler it replaces; after cleanup that is an empty MsgHandler,
    // which tests false.
    QVERIFY(!SetMsgHandler(first));
    const MsgHandler previous =
        SetMsgHandler([](const QString &, int, const QString &) { return vbCancel; });
    QVERIFY(previous);
    // The returned handler can still be called and is the first one, since it answers vbYes.
    QCOMPARE(previous(QString(), 0, QString()), vbYes);
    // ShowMsg without a title goes to the newest handler.
    QCOMPARE(ShowMsg(QStringLiteral("Do you want to save changes?"), 35), vbCancel);
}

void TestShared::realBox_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    // esc is NoButton, which answerNextBox reads as a request to press Esc.
    const int ok = QMessageBox::Ok, yes = QMessageBox::Yes, no = QMessageBox::No,
              cancel = QMessageBox::Cancel, esc = QMessageBox::NoButton;
    // Each row gives the style passed to ShowMsg, the buttons, icon and default button the box
    // must show, the button pressed and ShowMsg's expected result; the last row builds its style
    // from named constants and expects No, the second button, as the default.
    QTest::newRow("16 stop") << 16 << ok << int(QMessageBox::Critical) << ok << ok << vbOK;
    QTest::newRow("35 Yes") << 35 << (yes | no | cancel) << int(QMessageBox::Question) << yes << yes
                            << vbYes;
    QTest::newRow("35 No") << 35 << (yes | no | cancel) << int(QMessageBox::Question) << yes << no
                           << vbNo;
    QTest::newRow("35 Cancel") << 35 << (yes | no | cancel) << int(QMessageBox::Question) << yes
                               << cancel << vbCancel;
    QTest::newRow("35 Esc") << 35 << (yes | no | cancel) << int(QMessageBox::Question) << yes << esc
                            << vbCancel;
    QTest::newRow("36 Yes") << 36 << (yes | no) << int(QMessageBox::Question) << yes << yes
                            << vbYes;
    QTest::newRow("36 Esc") << 36 << (yes | no) << int(QMessageBox::Question) << yes << esc << vbNo;
    QTest::newRow("48 exclamation") << 48 << ok << int(QMessageBox::Warning) << ok << ok << vbOK;
    QTest::newRow("64 information")
        << 64 << ok << int(QMessageBox::Information) << ok << esc << vbOK;
    QTest::newRow("Yes/No, second default")
        << (vbYesNo + vbQuestion + vbDefaultButton2) << (yes | no) << int(QMessageBox::Question)
        << no << yes << vbYes;
}

void TestShared::realBox()
{
    QFETCH(int, style);
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QFETCH(int, defaultButton);
    QFETCH(int, press);
    QFETCH(int, answer);
    SeenBox seen;
    // Armed before the call, since ShowMsg blocks until the box is answered.
    answerNextBox(&seen, static_cast<QMessageBox::StandardButton>(press));
    QCOMPARE(ShowMsg(QStringLiteral("There is no data."), style), answer);
    // No title is passed, so the box must carry the default one.
    QCOMPARE(seen.title, QStringLiteral("VK510"));
    QCOMPARE(seen.text, QStringLiteral("There is no data."));
    QCOMPARE(int(seen.buttons), buttons);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(int(seen.defaultButton), defaultButton);
}

void TestShared::boxOwnedByModalDialog()
{
    QMainWindow main;
    main.show();
    QDialog dialog(&main);
    dialog.setModal(true);
    dialog.show();
    // Runs the event loop until the dialog really is the active modal widget, so the owner check
    // measures ShowMsg's choice and not a race with the dialog being shown.
    QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
    SeenBox seen;
    answerNextBox(&seen, QMessageBox::Ok);
    QCOMPARE(ShowMsg(QStringLiteral("Please Select Unit!"), 16), vbOK);
    QCOMPARE(seen.owner, &dialog);
}

void TestShared::boxOwnedByActiveWindow()
{
    QMainWindow main;
    main.show();
    main.activateWindow();
    // Waits until the window is reported active; with no modal widget up, that window is the owner
    // the box must get.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    SeenBox seen;
    answerNextBox(&seen, QMessageBox::Ok);
    QCOMPARE(ShowMsg(QStringLiteral("Record Desk is already running."), 48), vbOK);
    QCOMPARE(seen.owner, &main);
}

void TestShared::delayReturnsAtOnce_data()
{
    QTest::addColumn<int>("ms");
    QTest::newRow("0") << 0;
    QTest::newRow("-5") << -5;
}

void TestShared::delayReturnsAtOnce()
{
    QFETCH(int, ms);
    bool ran = false;
    // A zero-time single shot runs only when events are processed, so `ran` still being false
    // after Delay shows that a wait of 0 or -5 never enters the event loop; QTRY_VERIFY then lets
    // it fire before `ran` goes out of scope.
    QTimer::singleShot(0, this, [&ran] { ran = true; });
    Delay(ms);
    QVERIFY2(!ran, "no event is processed by a wait of 0 or less");
    QTRY_VERIFY(ran);
}

void TestShared::delayRunsTimers()
{
    QTimer timer;
    int ticks = 0;
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    // A 450 ms timer fires at 450 and 900 ms within a 1000 ms wait; a third tick would need 1350
    // ms, so exactly 2 shows that Delay processes timers without overrunning by much.
    timer.start(450);
    QElapsedTimer clock;
    clock.start();
    Delay(1000);
    QVERIFY(clock.elapsed() >= 1000);
    QCOMPARE(ticks, 2);
}

void TestShared::delaySleeps()
{
    const qint64 before = cpuMicroseconds();
    Delay(500);
    const qint64 used = cpuMicroseconds() - before;
    // Less than 100000 us of CPU over a 500 ms wait is under a fifth of the time, which shows the
    // wait blocks and does not spin.
    QVERIFY2(used < 100000,
             qPrintable(QStringLiteral("a 500 ms wait used %1 us of CPU").arg(used)));
}

void TestShared::nestedDelays()
{
    // A handler run inside a wait may wait itself; both waits end, the outer one last.
    QElapsedTimer clock;
    clock.start();
    qint64 innerEnded = -1;
    // The inner wait starts at about 50 ms and lasts 400 ms, so it ends at 450 ms or later; the
    // outer 200 ms wait cannot return before then, because the handler runs inside it.
    QTimer::singleShot(50, this, [&] {
        Delay(400);
        innerEnded = clock.elapsed();
    });
    Delay(200);
    QVERIFY(innerEnded >= 450);
    QVERIFY(clock.elapsed() >= innerEnded);
}

void TestShared::tickDiff_data()
{
    QTest::addColumn<quint32>("now");
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("diff");
    QTest::newRow("plain") << 100u << 40u << 60u;
    QTest::newRow("none") << 7u << 7u << 0u;
    // TickDiff works in 32-bit unsigned arithmetic, so 5 - 0xFFFFFFFB wraps to 10 and a counter
    // that rolled over still gives the elapsed count; 0xFFFFFFFF - 0xFFFFFF00 is 255.
    QTest::newRow("across the wrap") << 5u << 0xFFFFFFFBu << 10u;
    QTest::newRow("just before the wrap") << 0xFFFFFFFFu << 0xFFFFFF00u << 255u;
}

void TestShared::tickDiff()
{
    QFETCH(quint32, now);
    QFETCH(quint32, start);
    QFETCH(quint32, diff);
    QCOMPARE(TickDiff(now, start), diff);
}

void TestShared::tickFollowsClock()
{
    const quint32 start = GetTickCount();
    QElapsedTimer clock;
    clock.start();
    Delay(120);
    // The tick difference must cover the full 120 ms wait and may exceed the clock reading by at
    // most 2 ms, since the tick is read before the clock starts.
    const quint32 spent = TickDiff(GetTickCount(), start);
    QVERIFY(spent >= 120);
    QVERIFY(spent <= quint32(clock.elapsed()) + 2);
}

void TestShared::notWin9x()
{
    const clsWin32Ver ver;
    // The version object must not report a 9x system and must give the NT platform id.
    QVERIFY(!ver.IsWin9x());
    QCOMPARE(ver.PlatformId(), clsWin32Ver::VER_PLATFORM_WIN32_NT);
}

// QTEST_MAIN provides the QApplication that the message-box tests need.
QTEST_MAIN(TestShared)
#include "tst_shared.moc"
