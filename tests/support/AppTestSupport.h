#pragma once

#include <QString>
#include <QStringList>

#include "support/ModalGuard.h"

class CMainFrame;
class QAction;
class QMenu;
class QWidget;

// Helpers for tests of the application shell: menus, file dialogs, message boxes, files.
namespace app_test {

// The modal-dialog guard, under the names the shell tests have always used.
using testing_support::ClearModalHandlers;
using testing_support::GuardModals;
using testing_support::ModalHandlersDone;
using testing_support::OnNextModal;
using testing_support::TakeUnexpectedModals;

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
