/*
 * Connects the view's free camera to keys, the clipboard, the replay bar and a file of named
 * views. StartFreeCamera sets all of it up: Bind makes shortcuts from the key table, and the Views
 * menu is filled from a NamedViews object that the menu's actions share through a shared_ptr.
 * SaveCamera writes the current camera into the file, updates that object and fills the menu
 * again, so the menu follows what was saved.
 */
#include "app/CameraSetup.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <memory>

#include "app/CameraFile.h"
#include "app/CommandLine.h"
#include "app/KeySheet.h"
#include "app/MainFrame.h"
#include "docks/ReplayBar.h"
#include "view/CameraController.h"
#include "view/CheckedSaveFile.h"
#include "view/KeyTable.h"
#include "view/PinzetView.h"

namespace {

// Keys typed into a field are the field's.
bool TextFieldHasFocus() {
    // A combo box counts only when text can be typed into it; the spin box test covers the number
    // and date fields derived from QAbstractSpinBox.
    QWidget* w = QApplication::focusWidget();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->isEditable();
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

// A command may have several entries, and each adds a key. Mouse entries are left out because
// their text is no key sequence.
QList<QKeySequence> KeysOf(KeyCommand command) {
    QList<QKeySequence> keys;
    for (const KeyEntry& entry : KeyTable())
        if (entry.command == command && !entry.mouse)
            keys.append(QKeySequence(QString::fromUtf8(entry.keys), QKeySequence::PortableText));
    return keys;
}

// One shortcut for each key of the command, owned by the frame. The focus is looked at when the
// key is pressed, not here, so the action is skipped just while a text field has it.
void Bind(CMainFrame* frame, KeyCommand command, const std::function<void()>& action) {
    for (const QKeySequence& key : KeysOf(command)) {
        auto* shortcut = new QShortcut(key, frame);
        shortcut->setObjectName(QStringLiteral("cameraKey"));
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, frame, [action] {
            if (!TextFieldHasFocus()) action();
        });
    }
}

// The views the user has named: those of --camera, and those saved since.
struct NamedViews {
    // Empty until --camera names a file or a first save has chosen one; later saves go there
    // without asking.
    QString file;
    std::vector<NamedCamera> views;
    // Becomes null by itself when the menu is destroyed, which FillViewsMenu tests for.
    QPointer<QMenu> menu;
};

// Declared ahead because the two call each other: a save refills the menu, and the menu holds the
// action that saves.
void FillViewsMenu(CMainFrame* frame, const std::shared_ptr<NamedViews>& named);

// Keeps out names that ParseCameraLine could not read back: a space would split the name in two,
// '#' would make the line a comment, and a leading "--" is refused there.
bool UsableName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('#')) ||
        name.startsWith(QStringLiteral("--")))
        return false;
    for (QChar c : name)
        if (c.isSpace()) return false;
    return true;
}

void SaveCamera(CMainFrame* frame, const std::shared_ptr<NamedViews>& named) {
    CPinzetView* view = frame->GetActiveView();
    bool ok = false;
    const QString name = QInputDialog::getText(
        frame, QStringLiteral("Save camera"), QStringLiteral("Name of the view (no spaces):"),
        QLineEdit::Normal, QStringLiteral("view-%1").arg(named->views.size() + 1), &ok);
    if (!ok) return;
    if (!UsableName(name)) {
        QMessageBox::warning(frame, QStringLiteral("Save camera"),
                             QStringLiteral("A view's name has no spaces and does not start with "
                                            "'#' or '--'."));
        return;
    }
    QString path = named->file;
    if (path.isEmpty()) {
        // The dialog does not ask about overwriting, since an existing file is added to and not
        // replaced by the one new view.
        path = QFileDialog::getSaveFileName(frame, QStringLiteral("Save camera"),
                                            QStringLiteral("views.txt"),
                                            QStringLiteral("Camera views (*.txt);;All files (*)"),
                                            nullptr, QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty()) return;
    }
    // The views already in the file stay; a file that is not a list of views is not replaced.
    std::vector<NamedCamera> views;
    // The list is taken from the file and not from named->views, so lines added to it since it was
    // last read are kept. Comments and blank lines are not part of the list and do not come back
    // when it is written.
    if (QFileInfo::exists(path)) {
        const std::string problem = ReadCameraFile(QFile::encodeName(path).toStdString(), &views);
        if (!problem.empty()) {
            QMessageBox::warning(
                frame, QStringLiteral("Save camera"),
                QStringLiteral("The view was not saved: %1").arg(QString::fromStdString(problem)));
            return;
        }
    }
    const NamedCamera saved = {name.toStdString(), view->Camera()};
    KeepNamedCamera(views, saved);
    CheckedSaveFile file(path);
    QString error = file.Open();
    if (error.isEmpty()) error = file.Commit(QByteArray::fromStdString(CameraFileText(views)));
    if (!error.isEmpty()) {
        QMessageBox::warning(frame, QStringLiteral("Save camera"),
                             QStringLiteral("Cannot write %1: %2").arg(path, error));
        return;
    }
    // Changed only once the file is written, so after a failure the menu and the file name stay as
    // they were.
    named->file = path;
    named->views = views;
    FillViewsMenu(frame, named);
    frame->StatusBar()->showMessage(QStringLiteral("Camera \"%1\" saved in %2").arg(name, path));
}

void FillViewsMenu(CMainFrame* frame, const std::shared_ptr<NamedViews>& named) {
    QMenu* menu = named->menu;
    if (menu == nullptr) return;
    menu->clear();
    for (const NamedCamera& camera : named->views) {
        const QString name = QString::fromStdString(camera.name);
        // The action gets its own copy of the name and pose, as a later save replaces the vector
        // they come from.
        const CameraPose pose = camera.pose;
        menu->addAction(name, frame, [frame, name, pose] {
            // Asked for when the entry is chosen, so the camera goes to the view active at that
            // time.
            if (CPinzetView* view = frame->GetActiveView()) {
                view->SetCamera(pose);
                frame->StatusBar()->showMessage(QStringLiteral("View: %1").arg(name));
            }
        });
    }
    if (!named->views.empty()) menu->addSeparator();
    QAction* save = menu->addAction(QStringLiteral("Save camera…"), frame,
                                    [frame, named] { SaveCamera(frame, named); });
    save->setObjectName(QStringLiteral("saveCamera"));
}

}  // namespace

QString CopyCamera(CMainFrame* frame) {
    CPinzetView* view = frame->GetActiveView();
    // Without a view the clipboard keeps its content and the text returned is empty.
    if (view == nullptr) return {};
    const QString text = QString::fromStdString(CameraOptionsText(view->Camera()));
    QGuiApplication::clipboard()->setText(text);
    frame->StatusBar()->showMessage(QStringLiteral("Camera copied: %1").arg(text));
    return text;
}

CKeySheet* ShowKeySheet(CMainFrame* frame) {
    // A sheet that is still a child of the frame is used again, hidden or not, so repeated key
    // presses do not pile up windows.
    CKeySheet* sheet = frame->findChild<CKeySheet*>();
    if (sheet == nullptr) sheet = new CKeySheet(frame);
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
    return sheet;
}

void StartFreeCamera(CMainFrame* frame, const CommandLineInfo& info) {
    CPinzetView* view = frame->GetActiveView();
    if (view == nullptr) return;
    // Comes before the key bindings, whose actions work on this camera.
    view->EnableFreeCamera(StartCamera(info));
    QObject::connect(view, &CPinzetView::CameraMessage, frame->StatusBar(),
                     [frame](const QString& text) { frame->StatusBar()->showMessage(text); });

    const struct {
        KeyCommand command;
        NamedView view;
    } views[] = {{KeyCommand::kViewFront, NamedView::kFront},
                 {KeyCommand::kViewSide, NamedView::kSide},
                 {KeyCommand::kViewOppositeSide, NamedView::kOppositeSide},
                 {KeyCommand::kViewTop, NamedView::kTop},
                 {KeyCommand::kViewStart, NamedView::kStart}};
    for (const auto& v : views)
        Bind(frame, v.command, [view, named = v.view] { view->ShowView(named); });
    Bind(frame, KeyCommand::kFrameObject, [view] { view->FrameObject(); });
    Bind(frame, KeyCommand::kTracking, [view] { view->ToggleTracking(); });
    Bind(frame, KeyCommand::kKeySheet, [frame] { ShowKeySheet(frame); });

    auto* copy = new QAction(QStringLiteral("Copy camera"), frame);
    copy->setObjectName(QStringLiteral("copyCamera"));
    copy->setShortcuts(KeysOf(KeyCommand::kCopyCamera));
    copy->setShortcutContext(Qt::WindowShortcut);
    // shortcut() is the first of the keys set above, so the tip shows that one even when there are
    // more.
    copy->setToolTip(QStringLiteral("Copy the camera as --center, --eye and --fovy (%1)")
                         .arg(copy->shortcut().toString(QKeySequence::NativeText)));
    QObject::connect(copy, &QAction::triggered, frame, [frame] { CopyCamera(frame); });
    // An action's shortcut works only once it belongs to a widget; adding it to the frame keeps
    // the key alive even without a replay bar.
    frame->addAction(copy);

    // Held by the lambda of the Save camera action, so it lives on after this function returns.
    auto named = std::make_shared<NamedViews>();
    named->file = QFile::decodeName(QByteArray::fromStdString(info.camera.file));
    named->views = info.camera.views;
    auto* viewsAction = new QAction(QStringLiteral("Views"), frame);
    viewsAction->setObjectName(QStringLiteral("cameraViews"));
    viewsAction->setToolTip(QStringLiteral("Named views, and Save camera"));
    named->menu = new QMenu(frame);
    named->menu->setObjectName(QStringLiteral("cameraViewsMenu"));
    viewsAction->setMenu(named->menu);
    FillViewsMenu(frame, named);

    // Without a replay bar there is no button for the Views menu. InstantPopup opens the menu on a
    // plain click, as the action does nothing itself.
    if (auto* bar = frame->findChild<CReplayBar*>()) {
        bar->AddAction(copy);
        if (QToolButton* button = bar->AddAction(viewsAction))
            button->setPopupMode(QToolButton::InstantPopup);
    }
}
