#pragma once

#include <QByteArray>
#include <QString>

#include "platform/SafeFile.h"

// A file written beside its target and renamed over it once complete, through the program's
// one safe writer: a failure leaves the target as it was (no partial file), a link, a device
// or a pipe at the target is refused, and every write is checked, so a full disk is told.
class CheckedSaveFile {
public:
    explicit CheckedSaveFile(const QString& path) : m_path(path) {}
    // Empty when the file can be written (checked before the content is made); otherwise the
    // system's reason.
    QString Open();
    // Puts bytes there in full and puts the file in place; empty on success, otherwise the
    // system's reason. Dropped without it, nothing is left.
    QString Commit(const QByteArray& bytes);

private:
    QString m_path;
    SafeFile m_file;
};
