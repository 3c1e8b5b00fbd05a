#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class CMainFrame;
class QAction;
class QMenu;
class QWidget;

namespace app_test {

// Runs handler on the next modal dialog that opens (a file dialog, a message box, the About
// box...). Handlers queue up: each takes the next modal window after the previous one.
void OnNextModal(std::function<void(QWidget*)> handler);
// True once every queued handler has run.
bool ModalHandlersDone();
// Drops handlers that never ran (a failed test must not leave them to the next one).
void ClearModalHandlers();
// From now on a modal window that no handler takes is closed after a while, so a test that
// went wrong ends instead of waiting for ever; TakeUnexpectedModals names those windows.
void GuardModals();
QStringList TakeUnexpectedModals();

// The pop-up menu of the menu bar with this title, or null.
QMenu* MenuBarMenu(CMainFrame* frame, const QString& title);
// The visible texts of a menu's items in order; "-" for a separator, "<title>>" for a submenu.
QStringList MenuTexts(QMenu* menu);
// The recent-file entries of the File menu, as shown, top to bottom.
QStringList RecentFileTexts(CMainFrame* frame);

// Picks path in the file dialog and accepts it, as typing the name and pressing OK does.
void ChooseFile(QWidget* fileDialog, const QString& path);
// Presses the message box's button of that standard kind.
void AnswerMessageBox(QWidget* box, int standardButton);

// The absolute path of name in the working directory.
QString Here(const QString& name);
// Writes a file with the given bytes; its path.
QString WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Makes the main window the active one at once, so its keys reach their commands.
void Activate(CMainFrame* frame);

}  // namespace app_test
