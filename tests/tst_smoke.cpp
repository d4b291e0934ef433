#include <QtTest>

// Proves the build and the test runner work end to end.
class TestSmoke : public QObject
{
    Q_OBJECT
private slots:
    void runs() { QVERIFY(true); }
};

QTEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
