#include "view/CheckedSaveFile.h"

QString CheckedSaveFile::Open() {
    // Unbuffered, and written until all is out or a write fails, so that a short write (the
    // disk filled up inside it) is followed by the one that says why.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return m_file.errorString();
    return {};
}

QString CheckedSaveFile::Commit(const QByteArray& bytes) {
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
