#include "view/PrintToFile.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include "playback/FileType.h"

QString PrintOutputFile(const QPrinter* printer) {
    return printer->outputFileName();
}

QString PrintTargetProblem(const QString& path) {
    const FileType type = FileTypeOfPath(QFile::encodeName(path).constData());
    if (type == FileType::kRegular || type == FileType::kMissing || type == FileType::kUnknown)
        return {};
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

QString WritePrintOutput(const QString& path, const QByteArray& bytes) {
    // Written beside the target and renamed over it once complete: a failure leaves the target
    // as it was, and the rename cannot block on whatever the path has become meanwhile.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit()) return file.errorString();
    return {};
}
