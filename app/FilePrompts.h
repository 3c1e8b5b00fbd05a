#pragma once

#include <QFileDialog>
#include <QString>

class QWidget;

// The file dialogs and questions of the document commands.
namespace file_prompts {

// Options every file dialog is opened with (the system's own dialog by default; tests choose
// Qt's widget dialog, which they can drive).
void SetDialogOptions(QFileDialog::Options options);

// The name of an existing file to open, any type; empty when cancelled.
QString PromptOpenFileName(QWidget* parent);
// A name to save under, starting from suggested; empty when cancelled. Does not ask about
// replacing an existing file: ConfirmReplace does.
QString PromptSaveFileName(QWidget* parent, const QString& suggested);
// Asks whether the existing file at path may be replaced; No is the default.
bool ConfirmReplace(QWidget* parent, const QString& path);
// Tells the user that something could not be done.
void ReportFailure(QWidget* parent, const QString& text);

}  // namespace file_prompts
