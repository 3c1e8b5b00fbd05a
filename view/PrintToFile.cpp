/*
 * Supports printing to a file by naming the output file, explaining why a path cannot take it, and
 * copying the printer's settings to a PDF writer.
 */
#include "view/PrintToFile.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>

#include "playback/FileType.h"

QString PrintOutputFile(const QPrinter* printer) {
    return printer->outputFileName();
}

QString PrintTargetProblem(const QString& path) {
    const FileType type = FileTypeOfPath(QFile::encodeName(path).constData());
    // A path with nothing there yet passes, as the output may create it.
    if (!IsThereButNotRegular(type)) return {};
    return QStringLiteral("it is %1, not a regular file")
        .arg(QString::fromLatin1(FileTypeName(type)));
}

void SetUpPdfWriter(QPdfWriter& writer, const QPrinter& printer) {
    writer.setResolution(printer.resolution());
    writer.setPageLayout(printer.pageLayout());
    writer.setTitle(printer.docName());
    writer.setCreator(printer.creator());
    writer.setPdfVersion(printer.pdfVersion());
}
