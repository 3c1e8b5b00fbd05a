#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file written beside its target and renamed over it once complete: a failure leaves the
// target as it was (no partial file), and the rename cannot block on whatever the path has
// become meanwhile. Every write and the close are checked, so a full disk is told.
class CheckedSaveFile {
public:
    explicit CheckedSaveFile(const QString& path) : m_file(path) {}
    // Empty when the file can be written (checked before the content is made); otherwise the
    // system's reason.
    QString Open();
    // Puts bytes there in full and closes it; empty on success, otherwise the system's reason.
    // Dropped without it, nothing is left.
    QString Commit(const QByteArray& bytes);

private:
    QSaveFile m_file;
};
