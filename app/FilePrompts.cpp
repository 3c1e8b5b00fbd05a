/*
 * Asks the user for file names and shows questions and failures, each in a modal box that blocks
 * until it is closed. The functions touch no file contents; they return the answer, and the caller
 * acts on it.
 */
#include "app/FilePrompts.h"

#include <QFileInfo>
#include <QMessageBox>

namespace file_prompts {
namespace {
// Shared by both file dialogs and read when one is opened, so a change affects later dialogs only.
QFileDialog::Options g_options;

const QString kAllFiles = QStringLiteral("すべてのﾌｧｲﾙ (*)");
}  // namespace

void SetDialogOptions(QFileDialog::Options options) {
    g_options = options;
}

QString PromptOpenFileName(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("開く"));
    dialog.setOptions(g_options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(kAllFiles);
    if (dialog.exec() != QDialog::Accepted) return {};
    // value(0) gives an empty string if the list is empty, which callers read as cancelled.
    return dialog.selectedFiles().value(0);
}

QString PromptSaveFileName(QWidget* parent, const QString& suggested) {
    QFileDialog dialog(parent, QStringLiteral("名前を付けて保存"));
    // Turns off the dialog's own overwrite question, so the user is not asked twice when the
    // caller uses ConfirmReplace.
    dialog.setOptions(g_options | QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(kAllFiles);
    const QFileInfo info(suggested);
    // "/tmp/a.txt" opens in /tmp with a.txt filled in; a bare name leaves the folder to the
    // dialog.
    if (info.isAbsolute()) dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

bool ConfirmReplace(QWidget* parent, const QString& path) {
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("名前を付けて保存"),
        QStringLiteral("%1 は既に存在します。\n置き換えますか?").arg(QFileInfo(path).fileName()),
        QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("confirmReplace"));
    box.setDefaultButton(QMessageBox::No);
    box.setInformativeText(QStringLiteral("置き換えると、そのﾌｧｲﾙの内容は失われます。"));
    return box.exec() == QMessageBox::Yes;
}

void ReportFailure(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tactilo"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("fileFailure"));
    box.exec();
}

}  // namespace file_prompts
