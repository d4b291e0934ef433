/*
 * Tests three windows through their public hooks: the progress window, the splash screen and the
 * about dialog. The progress window is a single instance that Instance() creates on first use,
 * Loaded() reports without creating, and Unload() removes; cleanup() unloads it after every test
 * so each one starts with none. The splash ticks are driven by direct Timer1_Timer() calls or by a
 * shortened real timer, and the main-window factory it is given counts the hand-over. The about
 * dialog's link opener is swapped for a recorder, and widgets are found by object name.
 */
#include <QtTest>

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include "main/frmAbout.h"
#include "main/frmLogProcess.h"
#include "main/frmSplash.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// Returns a placeholder naming the missing label, so a renamed or absent label fails the
// comparison with a readable message instead of crashing on a null pointer.
QString LabelText(const QWidget &window, const char *name)
{
    const auto *label = window.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void progressBarAndTexts_data();
    void progressBarAndTexts();
    void progressMaxZeroChangesNothing();
    void progressLoadsHiddenAndShowsOwned();

    void splashDots_data();
    void splashDots();
    void splashHandsOverOnceAtTick200();
    void splashTimerRunsTheHandOver();

    void aboutVersionText_data();
    void aboutVersionText();
    void aboutShowsVersionNoticeAndAddress();
    void aboutHelpPageInProgramFolder();
    void aboutLinkOpensTheAddress();
    void aboutOkCloses();
};

// Runs after every test function and data row. The opener reset drops the lambda in
// aboutLinkOpensTheAddress, which captures a list that goes out of scope when that test ends.
void TestWindows::cleanup()
{
    frmLogProcess::Unload();
    frmAbout::SetUrlOpener({});
}

// The twips column is index / max * 7635 with no clamping. The pixel column is the frame width at
// 15 twips per pixel (7635 / 509), rounded and held between 0 and 509.
void TestWindows::progressBarAndTexts_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("barTwips");
    QTest::addColumn<int>("barPixels");
    QTest::addColumn<QString>("count");

    const QString download = QStringLiteral("To download a log of the material.");
    // 5 / 10 * 7635 = 3817.5 twips, and 3817.5 / 15 = 254.5, which rounds to 255 pixels.
    QTest::newRow("half of ten") << 5 << 10 << download << 3817.5 << 255 << "5";
    QTest::newRow("last record covers the outline") << 10 << 10 << download << 7635.0 << 509 << "10";
    QTest::newRow("first row") << 1 << 100000 << QStringLiteral("The graph of repair.")
                               << 0.07635 << 0 << "1";
    // 333 / 1000 * 7635 = 2542.455 twips, and 2542.455 / 15 ≈ 169.5, which rounds down to 169
    // pixels.
    QTest::newRow("table rebuild") << 333 << 1000 << QStringLiteral("Repair of the T1-T2 table.")
                                   << 2542.455 << 169 << "333";
    // Out-of-range indexes: the bar stays within its outline, the count shows the index.
    QTest::newRow("negative index") << -3 << 10 << download << -2290.5 << 0 << "-3";
    // BarWidth keeps 15270 twips unclamped, but the frame stops at the 509-pixel outline.
    QTest::newRow("index past max") << 20 << 10 << download << 15270.0 << 509 << "20";
}

void TestWindows::progressBarAndTexts()
{
    QFETCH(int, index);
    QFETCH(int, max);
    QFETCH(QString, status);
    QFETCH(double, barTwips);
    QFETCH(int, barPixels);
    QFETCH(QString, count);

    // The rows share no state, because cleanup() unloads the window after each row and this call
    // builds a fresh one.
    frmLogProcess &window = frmLogProcess::Instance();
    QCOMPARE(window.iProgressMax, 7635);
    window.StartProgress(index, max, status);

    QVERIFY2(qAbs(window.BarWidth() - barTwips) < 0.01,
             qPrintable(QStringLiteral("bar %1 twips, expected %2").arg(window.BarWidth()).arg(barTwips)));
    QCOMPARE(window.findChild<QFrame *>(QStringLiteral("Shape1"))->width(), barPixels);
    QCOMPARE(LabelText(window, "lblStatus"), status);
    QCOMPARE(LabelText(window, "lblCount"), count);
}

// A zero maximum would divide by zero, so the call with max 0 must leave the bar and both labels
// from the 4 / 8 call: 3817.5 twips and count "4".
void TestWindows::progressMaxZeroChangesNothing()
{
    frmLogProcess &window = frmLogProcess::Instance();
    window.StartProgress(4, 8, QStringLiteral("The graph of repair."));
    window.StartProgress(7, 0, QStringLiteral("To download a log of the material."));
    QCOMPARE(window.BarWidth(), 3817.5);
    QCOMPARE(LabelText(window, "lblStatus"), QStringLiteral("The graph of repair."));
    QCOMPARE(LabelText(window, "lblCount"), QStringLiteral("4"));
}

void TestWindows::progressLoadsHiddenAndShowsOwned()
{
    // Holds only because cleanup() unloaded the instance left by the previous test.
    QVERIFY(!frmLogProcess::Loaded());
    frmLogProcess::Instance().StartProgress(1, 2, QStringLiteral("The graph of repair."));
    frmLogProcess *window = frmLogProcess::Loaded();
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    // The window shows the wait cursor as soon as it is loaded, before it is ever shown.
    QCOMPARE(window->cursor().shape(), Qt::WaitCursor);

    QWidget owner;
    owner.show();
    // The window stays a top-level window while it is parented to the owner, and Instance() still
    // returns that same object.
    window->ShowModeless(&owner);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), &owner);
    QCOMPARE(&frmLogProcess::Instance(), window);
    // The bar is not reset between jobs.
    QCOMPARE(window->BarWidth(), 3817.5);

    frmLogProcess::Unload();
    QVERIFY(!frmLogProcess::Loaded());
}

// The dot count rises by one every ten ticks up to five at tick 50, then starts over at tick 51.
// Tick 60 shows one dot and tick 199 shows four.
void TestWindows::splashDots_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("label");
    QTest::newRow("tick 1") << 1 << "Loading";
    QTest::newRow("tick 9") << 9 << "Loading";
    QTest::newRow("tick 10") << 10 << "Loading.";
    QTest::newRow("tick 19") << 19 << "Loading.";
    QTest::newRow("tick 20") << 20 << "Loading..";
    QTest::newRow("tick 49") << 49 << "Loading....";
    QTest::newRow("tick 50") << 50 << "Loading.....";
    QTest::newRow("tick 51") << 51 << "Loading";
    QTest::newRow("tick 60") << 60 << "Loading.";
    QTest::newRow("tick 199") << 199 << "Loading....";
}

void TestWindows::splashDots()
{
    QFETCH(int, ticks);
    QFETCH(QString, label);
    // The factory returns no main window. Under 200 ticks it is never called, so these rows never
    // reach the hand-over.
    auto *splash = new frmSplash([] { return nullptr; });
    for (int i = 0; i < ticks; ++i)
        splash->Timer1_Timer();
    QCOMPARE(LabelText(*splash, "Label1"), label);
    QCOMPARE(splash->findChild<QProgressBar *>(QStringLiteral("prgBar"))->value(), ticks);
    // The bar counts the ticks, as the value check above shows, but it is never shown.
    QVERIFY(splash->findChild<QProgressBar *>(QStringLiteral("prgBar"))->isHidden());
    delete splash;
}

void TestWindows::splashHandsOverOnceAtTick200()
{
    int shown = 0;
    QPointer<frmSplash> splash = new frmSplash([&shown] {
        ++shown;
        return nullptr;
    });
    splash->show();
    for (int i = 0; i < 199; ++i)
        splash->Timer1_Timer();
    QCOMPARE(shown, 0);
    // Tick 200 is the hand-over: the factory runs once and the splash hides.
    splash->Timer1_Timer();
    QCOMPARE(shown, 1);
    QVERIFY(!splash->isVisible());
    splash->Timer1_Timer();
    QCOMPARE(shown, 1);
    // QTRY_VERIFY keeps processing events until the QPointer clears, so the splash may be deleted
    // through the event loop rather than inside the tick.
    QTRY_VERIFY(splash.isNull());
}

void TestWindows::splashTimerRunsTheHandOver()
{
    QWidget mainWindow;
    int shown = 0;
    QPointer<frmSplash> splash = new frmSplash([&] {
        ++shown;
        mainWindow.show();
        return &mainWindow;
    });
    QCOMPARE(splash->TickInterval(), frmSplash::DefaultTickMs);
    // A 1 ms tick lets the real timer reach tick 200 well within QTRY_VERIFY's wait.
    splash->SetTickInterval(1);
    splash->show();
    QTRY_VERIFY(splash.isNull());
    QCOMPARE(shown, 1);
    QVERIFY(mainWindow.isVisible());
}

void TestWindows::aboutVersionText_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("text");
    // The text is major, a point, then minor and revision written one after the other without
    // padding. For example, 2, 10, 4 gives "2.104".
    QTest::newRow("3.0.0") << 3 << 0 << 0 << "Running version 3.00\nCompiled 06.01.2010";
    QTest::newRow("1.2.3") << 1 << 2 << 3 << "Running version 1.23\nCompiled 06.01.2010";
    QTest::newRow("2.10.4") << 2 << 10 << 4 << "Running version 2.104\nCompiled 06.01.2010";
}

void TestWindows::aboutVersionText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, text);
    QCOMPARE(frmAbout::VersionText(major, minor, revision), text);
}

void TestWindows::aboutShowsVersionNoticeAndAddress()
{
    frmAbout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About VK510 Logging Software"));
    QCOMPARE(LabelText(about, "lblTitle"), QStringLiteral("USB Software"));
    QCOMPARE(LabelText(about, "lblWebsite"), QStringLiteral("Web Site"));

    const QString version = LabelText(about, "lblVersion");
    QVERIFY2(QRegularExpression(QStringLiteral("^Running version \\d+\\.\\d+\\nCompiled 06\\.01\\.2010$"))
                 .match(version)
                 .hasMatch(),
             qPrintable(version));
    // "0.00" is what version parts of zero would produce, so this catches a build that left them
    // out.
    QVERIFY2(!version.startsWith(QStringLiteral("Running version 0.00")), "program version not built in");

    const QString notice = LabelText(about, "lblNotice");
    QVERIFY(notice.contains(QStringLiteral("VK510")));
    QVERIFY(notice.contains(QStringLiteral("GPL-3.0-or-later")));

    // A short readable address, the end of the address a click opens, not a long path.
    const QUrl url = frmAbout::HelpUrl();
    QVERIFY(url.isValid());
    const QString shown = LabelText(about, "lblURL");
    // The label must be a short tail of the help address, with no scheme and no leading slash, and
    // at most 40 characters.
    QVERIFY2(!shown.isEmpty() && !shown.contains(QStringLiteral("://")) &&
                 !shown.startsWith(QLatin1Char('/')) && shown.size() <= 40,
             qPrintable(shown));
    QVERIFY2(url.toString().endsWith(shown),
             qPrintable(shown + QStringLiteral(" of ") + url.toString()));
}

void TestWindows::aboutHelpPageInProgramFolder()
{
    // The program folder is the one VK510_PROGRAM_DIR names, not the test's own folder.
    const TempProgramFolder folder;
    QVERIFY(folder.isValid());
    const QUrl url = frmAbout::HelpUrl();
    // Only a local-file help address has a path to check against the temporary folder.
    if (!url.isLocalFile())
        QSKIP("this build's help address is a web address");
    QVERIFY2(url.toLocalFile().startsWith(folder.path() + QLatin1Char('/')),
             qPrintable(url.toLocalFile() + QStringLiteral(" lies outside ") + folder.path()));
}

void TestWindows::aboutLinkOpensTheAddress()
{
    QList<QUrl> opened;
    // The recorder replaces the real opener, so a click appends to the list instead of launching
    // anything. cleanup() removes it afterwards.
    frmAbout::SetUrlOpener([&opened](const QUrl &url) { opened << url; });
    frmAbout about;
    about.show();
    auto *link = about.findChild<QLabel *>(QStringLiteral("lblURL"));
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first(), frmAbout::HelpUrl());
    // The title is no link.
    QTest::mouseClick(about.findChild<QLabel *>(QStringLiteral("lblTitle")), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
}

void TestWindows::aboutOkCloses()
{
    frmAbout about;
    about.show();
    QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QVERIFY(!about.isVisible());
    // The OK button closes the dialog by accepting it, not by rejecting it.
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
