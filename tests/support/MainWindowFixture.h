#pragma once

#include <QByteArray>
#include <QObject>

#include "support/GuiTestSupport.h"

class CMainFrame;
class CPinzetView;

namespace testing_support {

// The start-up of a window test. Before each case: gl.dat written from the fixture's records,
// the real main window started through the application's start-up, its first frame drawn.
// After each case: the window closed, the playback state back at its start values, released
// widgets gone, modal handlers that never ran dropped. A QtTest class derives from it and finds
// frame and view ready; a class with more to do in init() or cleanup() calls these from its own.
class MainWindowFixture : public QObject {
    Q_OBJECT
public:
    enum class Modals {
        Unchecked,
        // Modal windows that no handler answered fail the case (see ModalGuard.h).
        Guarded,
    };
    explicit MainWindowFixture(const SimRecordList& records, Modals modals = Modals::Unchecked);
    // gl.dat as these bytes (the bundled sample, a file no record list can make).
    explicit MainWindowFixture(QByteArray simFileText, Modals modals = Modals::Unchecked);

protected:
    CMainFrame* frame = nullptr;
    CPinzetView* view = nullptr;

    // Writes gl.dat as given, starts the main window and waits for its first frame; a start-up
    // that fails fails the case.
    void Start(const QByteArray& simFileText);
    void Start(const SimRecordList& records) { Start(SimFileText(records)); }
    // Closes the window and starts it again on gl.dat as given.
    void Restart(const QByteArray& simFileText);
    void Restart(const SimRecordList& records) { Restart(SimFileText(records)); }
    // Closes the window and resets what the case changed; with Modals::Guarded, fails the case
    // when a modal window was left to the guard.
    void Close();

protected slots:
    void init();
    void cleanup();

private:
    QByteArray m_simFileText;
    Modals m_modals;
};

}  // namespace testing_support
