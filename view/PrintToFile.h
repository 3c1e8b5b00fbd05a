#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

class QPdfWriter;
class QPrinter;

// Printing to a file goes through the program's own checked path: the PDF is made in memory and
// written with every write and the close checked, since the printer's own PDF output says
// nothing when the disk is full, and opening a pipe as the target would block.

// The file the printer prints to, or empty when it prints to a printer.
QString PrintOutputFile(const QPrinter* printer);
// Empty when path may take the output: a regular file, or nothing there yet. Otherwise why not,
// for instance "it is a named pipe, not a regular file".
QString PrintTargetProblem(const QString& path);
// Sets writer up as printer prints: page layout, resolution, title and creator.
void SetUpPdfWriter(QPdfWriter& writer, const QPrinter& printer);

// The print file, written beside the target and renamed over it once complete: a failure leaves
// the target as it was (no partial file), and the rename cannot block on whatever the path has
// become meanwhile. Every write and the close are checked.
class CheckedPrintFile {
public:
    explicit CheckedPrintFile(const QString& path) : m_file(path) {}
    // Empty when the file can be written (checked before the page is drawn); otherwise the
    // system's reason.
    QString Open();
    // Puts bytes there in full and closes it; empty on success, otherwise the system's reason.
    // Dropped without it, nothing is left.
    QString Commit(const QByteArray& bytes);

private:
    QSaveFile m_file;
};
