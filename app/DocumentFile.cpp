#include "app/DocumentFile.h"

#include <QFile>
#include <QFileInfo>

bool CheckDocumentReadable(const QString& path, QString* why) {
    const QFileInfo info(path);
    // Not opened at all: a pipe or a device could block or be read from.
    if (info.exists() && !info.isFile()) {
        if (why) *why = QStringLiteral("not a regular file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why) *why = file.errorString();
        return false;
    }
    return true;
}

SaveOutcome WriteEmptyDocument(const QString& path, bool replaceExisting, QString* why) {
    QFile file(path);
    // NewOnly creates the file or fails if anything is there already, with no window between
    // the check and the write in which an existing file could be emptied.
    const QIODevice::OpenMode mode = replaceExisting ? QIODevice::WriteOnly | QIODevice::Truncate
                                                     : QIODevice::WriteOnly | QIODevice::NewOnly;
    if (!file.open(mode)) {
        if (why) *why = file.errorString();
        return SaveOutcome::kFailed;
    }
    if (!file.flush()) {
        if (why) *why = file.errorString();
        return SaveOutcome::kFailed;
    }
    return SaveOutcome::kWritten;
}
