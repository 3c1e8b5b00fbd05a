#include "view/CheckedSaveFile.h"

#include <QFile>

QString CheckedSaveFile::Open() {
    // The name's own bytes: a name that is no valid text still names this file.
    std::string why;
    if (!m_file.Open(QFile::encodeName(m_path).toStdString(), &why))
        return QString::fromStdString(m_file.Reason());
    return {};
}

QString CheckedSaveFile::Commit(const QByteArray& bytes) {
    std::string why;
    if (!m_file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()), &why) ||
        !m_file.Commit(&why))
        return QString::fromStdString(m_file.Reason());
    return {};
}
