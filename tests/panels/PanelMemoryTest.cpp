// Opening and closing Information panels for a long time keeps memory flat: closed panels that
// nothing can use again are released.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "panels/EnergyDlg.h"
#include "panels/InformationPanelOpen.h"
#include "playback/SimFrame.h"
#include "support/GuiTestSupport.h"
#include "support/ProcessMemory.h"

using namespace testing_support;

namespace {

// Counts closed panels too, as long as the object exists: allWidgets also lists hidden widgets and
// those without a parent.
int LivePanels() {
    int count = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<CEnergyDlg*>(w)) ++count;
    return count;
}

}  // namespace

// Qt Test runs init before and cleanup after each test function, so each one starts with a new
// parent and an empty slot.
class PanelMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openCloseCyclesLeaveNoPanelsBehind();
    void openCloseCyclesKeepTheResidentSetFlat();

private:
    // One user cycle: open a panel, let a frame refresh it, press its Close.
    void Cycle() {
        OpenInformationPanel(m_parent.get(), m_slot, CEnergyDlg::IDD);
        m_slot->RefreshFields();
        QPushButton* close = m_slot->Button(idc::kCloseButton);
        // The click goes to the panel's native window, so the button's centre has to be mapped to
        // the panel's coordinates.
        QTest::mouseClick(m_slot->windowHandle(), Qt::LeftButton, {},
                          close->mapTo(m_slot, close->rect().center()));
        // Objects waiting for a deferred delete would otherwise still count as living.
        FlushDeferredDeletes();
    }

    std::unique_ptr<QWidget> m_parent;
    // Set by OpenInformationPanel. It still points to the panel after Close, so the last closed
    // panel has to stay alive until the next one is opened.
    CEnergyDlg* m_slot = nullptr;
};

void PanelMemoryTest::init() {
    m_slot = nullptr;
    m_parent = std::make_unique<QWidget>();
    m_parent->setGeometry(0, 0, 700, 650);
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent.get()));
}

void PanelMemoryTest::cleanup() {
    // The last closed panel, and those the memory test keeps, have to go with their parent. m_slot
    // is not usable from here on until init clears it.
    m_parent.reset();
    FlushDeferredDeletes();
    QCOMPARE(LivePanels(), 0);
}

void PanelMemoryTest::openCloseCyclesLeaveNoPanelsBehind() {
    for (int i = 0; i < 20; ++i) Cycle();
    // The first cycles may create widgets that stay, so the count to compare with is taken after
    // them.
    const auto widgetsAfterWarmUp = QApplication::allWidgets().size();
    for (int i = 0; i < 200; ++i) {
        Cycle();
        QCOMPARE(m_slot->m_bOpen, 0);
        QCOMPARE(LivePanels(), 1);  // only the closed panel the slot still points to
    }
    QCOMPARE(QApplication::allWidgets().size(), widgetsAfterWarmUp);
}

// Compares the growth per cycle with the measured cost of a panel that is kept, so no fixed limit
// has to suit every machine. If a kept panel cost 40 KiB, a cycle could add just under 10 KiB, or
// 5000 KiB over the 500 cycles.
void PanelMemoryTest::openCloseCyclesKeepTheResidentSetFlat() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("freed memory waits in the address sanitizer's quarantine; its leak check covers this");
#endif
    constexpr int kWarmUp = 50;
    constexpr int kCycles = 500;
    constexpr int kKept = 100;
    for (int i = 0; i < kWarmUp; ++i) Cycle();
    const long before = CurrentRssKiB();
    const long peakBefore = PeakRssKiB();
    for (int i = 0; i < kCycles; ++i) Cycle();
    const long afterCycles = CurrentRssKiB();
    const long peakAfter = PeakRssKiB();

    // The reference, measured in the same run: what a closed panel costs that is never
    // released, the smallest leak a cycle could have.
    const int livingBefore = LivePanels();
    for (int i = 0; i < kKept; ++i) {
        auto* panel = new CEnergyDlg;
        QVERIFY(panel->Create(CEnergyDlg::IDD, m_parent.get()));
        // Shown and refreshed like a panel in Cycle, so that it costs about as much as one leaked
        // there.
        panel->ShowWithoutActivating();
        panel->RefreshFields();
        QVERIFY(panel->DestroyWindow());
        FlushDeferredDeletes();
    }
    const long afterKept = CurrentRssKiB();
    // Confirms that the reference panels really stayed; if they had been released, their cost
    // would be measured too low.
    QCOMPARE(LivePanels() - livingBefore, kKept);
    QVERIFY(before > 0 && afterCycles > 0 && afterKept > 0);

    // The result may be negative if memory went back to the system, and that passes.
    const double perCycle = double(afterCycles - before) / kCycles;
    const double perKeptPanel = double(afterKept - afterCycles) / kKept;
    qInfo(
        "resident set: %ld KiB after warm-up, %ld KiB after %d open/close cycles (peak %ld -> "
        "%ld KiB): %.2f KiB per cycle; a closed panel never released costs %.2f KiB",
        before, afterCycles, kCycles, peakBefore, peakAfter, perCycle, perKeptPanel);
    // With a reference near zero, the limit below would be lost in the noise of the measurement.
    QVERIFY2(perKeptPanel > 1.0, "a kept panel must cost measurable memory");
    QVERIFY2(perCycle < perKeptPanel / 4.0,
             qPrintable(QStringLiteral("%1 KiB per cycle, %2 KiB per kept closed panel")
                            .arg(perCycle)
                            .arg(perKeptPanel)));
}

QTEST_MAIN(PanelMemoryTest)
#include "PanelMemoryTest.moc"
