/*
 * Drives the application shell from tests by acting on the real menus, dialogs and files. Lookups
 * that find nothing return null or a marker, while a dialog of the wrong kind or an unwritable
 * file ends the run through qFatal, since the test could not go on sensibly.
 */
#include "support/AppTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "app/MainFrame.h"
#include "res/CommandIds.h"

namespace app_test {

// The title must match exactly, including any ampersand, and submenus are not searched.
QMenu* MenuBarMenu(CMainFrame* frame, const QString& title) {
    for (QAction* a : frame->menuBar()->actions())
        if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
}

// Needs a menu titled "File". The four entries have consecutive command ids, and a visible but
// disabled one is left out.
QStringList RecentFileTexts(CMainFrame* frame) {
    QMenu* file = MenuBarMenu(frame, QStringLiteral("File"));
    file->popup(QPoint(30, 30));  // the menu brings the entries up to date as it opens
    file->close();
    QStringList texts;
    for (int id = cmd::kFileMruFile1; id < cmd::kFileMruFile1 + 4; ++id) {
        QAction* a = frame->Action(id);
        if (a && a->isVisible() && a->isEnabled()) texts << a->text();
    }
    return texts;
}

QString Here(const QString& name) {
    return QDir::current().absoluteFilePath(name);
}

// The menu is not opened, so entries that are updated on opening appear as they were last left.
QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (!a->isVisible()) continue;
        if (a->isSeparator())
            texts << QStringLiteral("-");
        else if (a->menu())
            texts << a->text() + QLatin1Char('>');
        else
            texts << a->text();
    }
    return texts;
}

void ChooseFile(QWidget* fileDialog, const QString& path) {
    auto* dialog = qobject_cast<QFileDialog*>(fileDialog);
    if (dialog == nullptr) qFatal("not a file dialog: %s", fileDialog->metaObject()->className());
    dialog->selectFile(path);
    // QFileDialog::accept is protected but public in QDialog; being virtual, the call through the
    // base still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog checks the name as OK does
}

void AnswerMessageBox(QWidget* box, int standardButton) {
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    if (messageBox == nullptr) qFatal("not a message box: %s", box->metaObject()->className());
    QAbstractButton* button =
        messageBox->button(static_cast<QMessageBox::StandardButton>(standardButton));
    if (button == nullptr) qFatal("the message box has no such button");
    // A click sends the button's signals, so the box closes with that button as its result.
    button->click();
}

// The file is closed when f goes out of scope, so the bytes are written out before the caller uses
// the returned path.
QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened distinct from an empty one.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

void Activate(CMainFrame* frame) {
    QApplication::setActiveWindow(frame);
}

}  // namespace app_test
