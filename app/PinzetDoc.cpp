/*
 * Saves, opens and names a document that consists of nothing but its file path. Save As goes
 * straight to DoSave; Save gets there only when there is no path yet or the file has gone. DoSave
 * settles the name, writes through OnSaveDocument and only then takes over the path, so a
 * cancelled or failed save leaves path and title as they were. OnOpenDocument does not set the
 * path either: its caller has to call SetPathName.
 */
#include "app/PinzetDoc.h"

#include <QFileInfo>

#include "app/DocumentFile.h"
#include "app/FilePrompts.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "app/ResourceText.h"
#include "res/CommandIds.h"
#include "res/Strings.h"

namespace {
QWidget* MessageParent() {
    CPinzetApp* app = CPinzetApp::Instance();
    return app ? app->MainFrame() : nullptr;
}
}  // namespace

QString CPinzetDoc::UntitledName() {
    return ResourceText(res::kUntitled);
}

bool CPinzetDoc::OnNewDocument() {
    m_path.clear();
    m_title.clear();
    return true;
}

bool CPinzetDoc::OnOpenDocument(const QString& path) {
    QString why;
    if (CheckDocumentReadable(path, &why)) return true;
    file_prompts::ReportFailure(MessageParent(),
                                QStringLiteral("%1 を開くことができません。\n%2").arg(path, why));
    return false;
}

bool CPinzetDoc::OnSaveDocument(const QString& path, bool replaceExisting) {
    QString why;
    if (WriteEmptyDocument(path, replaceExisting, &why) == SaveOutcome::kWritten) return true;
    file_prompts::ReportFailure(MessageParent(),
                                QStringLiteral("%1 に保存できません。\n%2").arg(path, why));
    return false;
}

void CPinzetDoc::SetPathName(const QString& path, bool addToRecentFiles) {
    // Made absolute, so a later change of working directory cannot point the document at another
    // file.
    m_path = QFileInfo(path).absoluteFilePath();
    m_title = QFileInfo(path).fileName();
    if (addToRecentFiles) {
        if (CPinzetApp* app = CPinzetApp::Instance()) app->AddToRecentFileList(m_path);
    }
}

void CPinzetDoc::OnFileSave() {
    DoFileSave();
}

void CPinzetDoc::OnFileSaveAs() {
    DoSave(QString());
}

bool CPinzetDoc::DoFileSave() {
    if (m_path.isEmpty()) return DoSave(QString());
    // Everything the document holds is already in its file, so writing the file again could
    // only destroy what it has: a file that is there stays as it is.
    if (QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink()) return true;
    // The file has gone since it was saved: it is written again without a prompt, and DoSave
    // passes replaceExisting as false.
    return DoSave(m_path);
}

bool CPinzetDoc::DoSave(const QString& pathName) {
    QString path = pathName;
    bool replaceExisting = false;
    if (path.isEmpty()) {
        path = PromptSaveName(&replaceExisting);
        if (path.isEmpty()) return false;
    }
    if (!OnSaveDocument(path, replaceExisting)) return false;
    SetPathName(path);
    return true;
}

QString CPinzetDoc::PromptSaveName(bool* replaceExisting) const {
    QString suggested = m_path.isEmpty() ? GetTitle() : m_path;
    for (;;) {
        const QString chosen = file_prompts::PromptSaveFileName(MessageParent(), suggested);
        if (chosen.isEmpty()) return {};
        const QFileInfo info(chosen);
        // exists() follows links and is false for a dangling one, so isSymLink() is asked as well:
        // a broken link counts as a taken name.
        if (!info.exists() && !info.isSymLink()) {
            *replaceExisting = false;
            return chosen;
        }
        if (file_prompts::ConfirmReplace(MessageParent(), chosen)) {
            *replaceExisting = true;
            return chosen;
        }
        // The user declined to replace the file: ask again, starting from the refused name.
        suggested = chosen;
    }
}

std::span<const CommandEntry<CPinzetDoc>> CPinzetDoc::Commands() {
    // Static, because the returned span only points at the table.
    static const CommandEntry<CPinzetDoc> map[] = {
        {cmd::kFileSave, &CPinzetDoc::OnFileSave, nullptr},
        {cmd::kFileSaveAs, &CPinzetDoc::OnFileSaveAs, nullptr},
    };
    return map;
}

bool CPinzetDoc::OnCommand(int id) {
    return DispatchCommand(Commands(), *this, id);
}

bool CPinzetDoc::OnUpdateCommand(int id, CommandState& state) {
    return DispatchUpdate(Commands(), *this, id, state);
}
