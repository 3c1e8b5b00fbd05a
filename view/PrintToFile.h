#pragma once

#include <QString>

class QPdfWriter;
class QPrinter;

// Printing to a file goes through the program's own checked path: the PDF is made in memory and
// written through a CheckedSaveFile, since the printer's own PDF output says nothing when the
// disk is full, and opening a pipe as the target would block.

// The file the printer prints to, or empty when it prints to a printer.
QString PrintOutputFile(const QPrinter* printer);
// Empty when path may take the output: a regular file, or nothing there yet. Otherwise why not,
// for instance "it is a named pipe, not a regular file".
QString PrintTargetProblem(const QString& path);
// Sets writer up as printer prints: page layout, resolution, title and creator.
void SetUpPdfWriter(QPdfWriter& writer, const QPrinter& printer);
