// The statistics window: what it copies from the data store of each model, once.
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "views/frmDataInfo.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{

// One sample's four channel readings as text. An empty string is a channel the model lacks, and
// "OPEN" counts as no value in the statistics.
struct Sample {
    QString t1, t2, t3, t4;
};

// Returns "<no name>" when no child QLabel has that object name, so a missing label fails a
// comparison with a readable value instead of dereferencing null.
QString Label(const QWidget &w, const QString &name)
{
    const auto *label = w.findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

/// Row i of the three frames: name, maximum index and value, minimum index and value,
/// count and average; the name must be the same in all three frames.
QString Row(const QWidget &w, int i)
{
    // The labels of row i share the suffix i, e.g. "lblMax_0" and "lblCnt_0" for the first row.
    const QString n = QString::number(i);
    QString name = Label(w, "lblMaxH_" + n);
    if (Label(w, "lblMinH_" + n) != name || Label(w, "lblAvgH_" + n) != name)
        name += QStringLiteral("(names differ)");
    // Joins seven fields with '|', so a row whose labels are all empty reads "||||||". That is the
    // blank used in the data table.
    return QStringList{name,
                       Label(w, "lblMaxNo_" + n),
                       Label(w, "lblMax_" + n),
                       Label(w, "lblMinNo_" + n),
                       Label(w, "lblMin_" + n),
                       Label(w, "lblCnt_" + n),
                       Label(w, "lblAvg_" + n)}
        .join('|');
}

} // namespace

// Lets QFETCH carry the QList<Sample> column through QVariant.
Q_DECLARE_METATYPE(Sample)

class TestDataInfo : public QObject
{
    Q_OBJECT

  private:
    // Rebuilt by init() and cleanup() for each test function and data row, so rows in the store
    // never carry over from one case to the next.
    std::unique_ptr<frmMdiMain> m_main;

    // The order matters. The model and mode are set before InitDataGrid lays out grdFile's columns
    // for them, and samples can only be added after that layout.
    void FillStore(qint16 model, qint16 mode, const QList<Sample> &samples)
    {
        RawData.Model = model;
        m_main->mnMode = mode;
        InitDataGrid(m_main->grdFile, mode, QDateTime::currentDateTime());
        for (int i = 0; i < samples.size(); ++i)
            AddSample(samples[i], i);
    }
    void AddSample(const Sample &s, int i)
    {
        // Sample i gets second i, padded to two digits. For example, i = 3 gives "2026/01/02
        // 03:04:03".
        ConvData.DateTime = QStringLiteral("2026/01/02 03:04:%1").arg(i, 2, 10, QLatin1Char('0'));
        ConvData.T1 = s.t1;
        ConvData.T2 = s.t2;
        ConvData.T3 = s.t3;
        ConvData.T4 = s.t4;
        ConvData.SetTemp = QStringLiteral("21.0");
        AddDataRow(m_main->grdFile);
    }

  private slots:
    void init()
    {
        // The unit, interval and thermocouple range are reset before each case, because
        // statistics() changes gUnit per data row.
        gUnit = ucCelsius;
        gInterval = QStringLiteral("00:00:05");
        SetTempRange(ttK);
        m_main = std::make_unique<frmMdiMain>();
    }
    void cleanup() { m_main.reset(); }

    void statistics_data();
    void statistics();
    void titleOfAnOpenedFile();
    void filledOnceWhenOpened();
    void closeButtonCloses();
};

void TestDataInfo::statistics_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QList<Sample>>("samples");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("unitText");
    QTest::addColumn<QStringList>("rows"); // rows 0 to 6

    const QString blank = "||||||";
    // The values 20.0, 25.0 and 22.0 give a maximum of 25.0 at index 2 and a minimum of 20.0 at
    // index 1. The count is 3 and the average is 67.0 / 3 = 22.33, shown as 22.3.
    QTest::newRow("one input")
        << int(mcVK511) << int(dmRealTime) << int(ucCelsius)
        << QList<Sample>{{"20.0", "", "", ""}, {"25.0", "", "", ""}, {"22.0", "", "", ""}}
        << "Data Information (Real Time Data)" << "3" << "˚C"
        << QStringList{"T1|2|25.0|1|20.0|3|22.3", blank, blank, blank, blank, blank, blank};
    // T1-T2 is 10.0 and then 13.0 for the two samples, so its mean is 11.5. The unit label follows
    // gUnit, here K.
    QTest::newRow("two inputs")
        << int(mcVK512) << int(dmLogData) << int(ucKelvin)
        << QList<Sample>{{"293.1", "283.1", "", ""}, {"298.1", "285.1", "", ""}}
        << "Data Information (Logged Data)" << "2" << "K"
        << QStringList{"T1|2|298.1|1|293.1|2|295.6", "T2|2|285.1|1|283.1|2|284.1",
                       "T1-T2|2|13.0|1|10.0|2|11.5", blank, blank, blank, blank};
    // The OPEN in T2's second sample leaves T2 and T1-T2 with one value each. T3-T4 runs 20.0 then
    // 16.0, for a mean of 18.0. Four inputs leave the seventh row unused.
    QTest::newRow("four inputs")
        << int(mcVK514) << int(dmRealTime) << int(ucCelsius)
        << QList<Sample>{{"1.0", "2.0", "30.0", "10.0"}, {"3.0", "OPEN", "28.0", "12.0"}}
        << "Data Information (Real Time Data)" << "2" << "˚C"
        << QStringList{"T1|2|3.0|1|1.0|2|2.0",       "T2|1|2.0|1|2.0|1|2.0",
                       "T3|1|30.0|2|28.0|2|29.0",    "T4|2|12.0|1|10.0|2|11.0",
                       "T1-T2|1|-1.0|1|-1.0|1|-1.0", "T3-T4|1|20.0|2|16.0|2|18.0",
                       blank};
    // With an unknown model, no row is named or filled, although the samples carry values.
    QTest::newRow("no model known")
        << int(mcUnknown) << int(dmRealTime) << int(ucFahrenheit)
        << QList<Sample>{{"70.0", "71.0", "72.0", "73.0"}} << "Data Information (Real Time Data)"
        << "1" << "˚F" << QStringList{blank, blank, blank, blank, blank, blank, blank};
    // An empty store still names T1 for the one-input model, but it fills no statistics.
    QTest::newRow("store without samples")
        << int(mcVK511) << int(dmRealTime) << int(ucCelsius) << QList<Sample>()
        << "Data Information (Real Time Data)" << "0" << "˚C"
        << QStringList{"T1||||||", blank, blank, blank, blank, blank, blank};
}

void TestDataInfo::statistics()
{
    QFETCH(int, model);
    QFETCH(int, mode);
    QFETCH(int, unit);
    QFETCH(QList<Sample>, samples);
    QFETCH(QString, caption);
    QFETCH(QString, record);
    QFETCH(QString, unitText);
    QFETCH(QStringList, rows);

    // Set before the store is laid out and the window built, since the unit label is checked
    // against it.
    gUnit = qint16(unit);
    FillStore(qint16(model), qint16(mode), samples);
    // The window takes everything it shows at construction; no other call is made before its
    // labels are read.
    frmDataInfo info(m_main.get());
    QCOMPARE(info.windowTitle(), caption);
    QCOMPARE(Label(info, "lblRecord"), record);
    QCOMPARE(Label(info, "lblUnit"), unitText);
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(Row(info, i), rows[i]);
}

void TestDataInfo::titleOfAnOpenedFile()
{
    FillStore(mcVK511, dmFileData, {{"20.0", "", "", ""}});
    // In file mode, the caption comes from the sheet's title cell rather than from the mode's
    // name.
    m_main->grdFile.setTextMatrix(SheetTitleRow, SheetDateCol, QStringLiteral("Kiln run"));
    frmDataInfo info(m_main.get());
    QCOMPARE(info.windowTitle(), QStringLiteral("Data Information (Kiln run)"));
}

void TestDataInfo::filledOnceWhenOpened()
{
    FillStore(mcVK511, dmRealTime, {{"20.0", "", "", ""}});
    frmDataInfo first(m_main.get());
    // This row is added after the first window opened and must not reach it. The first window
    // still shows one record, while the second sees both: maximum 30.0 at index 2 and mean (20.0 +
    // 30.0) / 2 = 25.0.
    AddSample({"30.0", "", "", ""}, 1);
    QCOMPARE(Label(first, "lblRecord"), QStringLiteral("1"));
    QCOMPARE(Row(first, 0), QStringLiteral("T1|1|20.0|1|20.0|1|20.0"));
    frmDataInfo second(m_main.get());
    QCOMPARE(Label(second, "lblRecord"), QStringLiteral("2"));
    QCOMPARE(Row(second, 0), QStringLiteral("T1|2|30.0|1|20.0|2|25.0"));
}

void TestDataInfo::closeButtonCloses()
{
    FillStore(mcVK511, dmRealTime, {});
    frmDataInfo info(m_main.get());
    auto *close = info.findChild<QPushButton *>(QStringLiteral("cmdClose"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("&Close"));
    // exec() blocks until the dialog closes, so the click is queued with a zero delay to run
    // inside the event loop that exec() starts.
    QTimer::singleShot(0, close, &QPushButton::click);
    info.exec();
    QVERIFY(!info.isVisible());
}

QTEST_MAIN(TestDataInfo)
#include "tst_datainfo.moc"
