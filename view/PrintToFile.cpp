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

QString CheckedPrintFile::Open() {
    // Unbuffered, and written until all is out or a write fails, so that a short write (the
    // disk filled up inside it) is followed by the one that says why.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return m_file.errorString();
    return {};
}

QString CheckedPrintFile::Commit(const QByteArray& bytes) {
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString why = m_file.errorString();
            m_file.cancelWriting();
            return why;
        }
        done += n;
    }
    if (!m_file.commit()) return m_file.errorString();
    return {};
}
