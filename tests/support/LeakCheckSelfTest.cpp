// Sanitizer builds only: a window test that leaks one block must still fail with a leak report
// under the sanitizer options the tests run with (dynamic TLS not intercepted).
#include <QApplication>
#include <QTest>
#include <QWidget>

class LeakCheckSelfTest : public QObject {
    Q_OBJECT
private slots:
    void aBlockNothingPointsToIsReported() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        char* lost = new char[4321];
        lost[0] = 1;
        lost = nullptr;  // the only pointer to it is gone
        QVERIFY(lost == nullptr);
    }
};

QTEST_MAIN(LeakCheckSelfTest)
#include "LeakCheckSelfTest.moc"
