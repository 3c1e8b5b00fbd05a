/*
 * Gives each window test a new main window on its own data file. init arms the modal guard if
 * asked and calls Start; cleanup calls Close, and Restart swaps the data file within a case.
 */
#include "support/MainWindowFixture.h"

#include <QTest>
#include <utility>

#include "app/MainFrame.h"
#include "playback/PlaybackState.h"
#include "playback/SimFrame.h"
#include "support/ModalGuard.h"
#include "view/PinzetView.h"

namespace testing_support {

MainWindowFixture::MainWindowFixture(const SimRecordList& records, Modals modals)
    : m_simFileText(SimFileText(records)), m_modals(modals) {}

MainWindowFixture::MainWindowFixture(QByteArray simFileText, Modals modals)
    : m_simFileText(std::move(simFileText)), m_modals(modals) {}

void MainWindowFixture::Start(const QByteArray& simFileText) {
    // Reset before start-up, so the new window cannot pick up a position or values left by an
    // earlier one.
    g_playback = {};
    g_simFrame = {};
    WriteSimFile(simFileText);
    frame = StartMainWindow();
    view = frame ? View() : nullptr;
    QVERIFY2(frame && view, "the main window did not start");
}

void MainWindowFixture::Restart(const QByteArray& simFileText) {
    CloseMainWindow();
    Start(simFileText);
}

void MainWindowFixture::Close() {
    const QStringList stray = TakeUnexpectedModals();
    ClearModalHandlers();
    CloseMainWindow();
    FlushDeferredDeletes();
    frame = nullptr;
    view = nullptr;
    // Checked last because a failing QVERIFY2 returns at once and would skip the clean-up above.
    if (m_modals == Modals::Guarded) QVERIFY2(stray.isEmpty(), qPrintable(stray.join(", ")));
}

void MainWindowFixture::init() {
    if (m_modals == Modals::Guarded) GuardModals();
    Start(m_simFileText);
}

void MainWindowFixture::cleanup() {
    Close();
}

}  // namespace testing_support
