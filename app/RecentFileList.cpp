/*
 * Keeps a bounded list of normalised paths and moves it to and from the settings. Add and ReadList
 * both pass paths through Normalised before comparing them, which is what keeps one path from
 * appearing twice. MenuText turns an entry into a menu label, shortening it with AbbreviatePath
 * when the file lies outside the current directory.
 */
#include "app/RecentFileList.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kSection = QStringLiteral("Recent File List");

QString EntryKey(int index) {
    return QStringLiteral("File%1").arg(index + 1);
}
}  // namespace

// A negative size becomes 0, with which Add does nothing and ReadList reads no entries.
CRecentFileList::CRecentFileList(int size) : m_size(size > 0 ? size : 0) {}

QString CRecentFileList::Normalised(const QString& path) {
    // Works on the text of the path and does not resolve links, so a link and its target remain
    // two entries.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool CRecentFileList::IsUsableEntry(const QString& path) {
    if (path.isEmpty() || path.size() > kMaxPathLength) return false;
    return !path.contains(QChar(0)) && QDir::isAbsolutePath(path);
}

void CRecentFileList::Add(const QString& path) {
    if (m_size == 0 || path.isEmpty()) return;
    const QString entry = Normalised(path);
    m_entries.removeAll(entry);
    m_entries.prepend(entry);
    while (m_entries.size() > m_size) m_entries.removeLast();
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < m_entries.size()) m_entries.removeAt(index);
}

void CRecentFileList::ReadList(QSettings& settings) {
    m_entries.clear();
    settings.beginGroup(kSection);
    // A missing, unusable or repeated entry is skipped and those after it move up: if File2 is
    // bad, File3 becomes the second entry.
    for (int i = 0; i < m_size; ++i) {
        const QVariant value = settings.value(EntryKey(i));
        // Only a plain text value is a path; lists, numbers and other variants are not.
        if (value.metaType().id() != QMetaType::QString) continue;
        const QString path = value.toString();
        if (!IsUsableEntry(path)) continue;
        const QString entry = Normalised(path);
        if (!m_entries.contains(entry)) m_entries.append(entry);
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const {
    settings.beginGroup(kSection);
    // Clears the whole section first; otherwise a list that has become shorter would leave old
    // File entries behind.
    settings.remove(QString());
    for (int i = 0; i < m_entries.size(); ++i) settings.setValue(EntryKey(i), m_entries[i]);
    settings.endGroup();
}

QString CRecentFileList::MenuText(int index, const QString& currentDir) const {
    const QString entry = Entry(index);
    const QFileInfo info(entry);
    QString name = QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(currentDir)
                       ? info.fileName()
                       : AbbreviatePath(entry, kMaxDisplayLength);
    // Done after shortening, so the doubled "&" neither counts towards the length nor gets cut
    // apart.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The number is filled in first, so a "%1" inside a file name is not taken for a place marker.
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}

QString AbbreviatePath(const QString& path, int maxLength) {
    if (path.size() <= maxLength) return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const QString root = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    const QString dots = QStringLiteral(".../");
    // With a limit of 30, a 26-character name under "/" would need 1 + 4 + 26 = 31, so the name is
    // returned alone, even if it is itself over the limit.
    if (slash < 0 || root.size() + dots.size() + name.size() > maxLength) return name;
    // Leading directories go first, one at a time, until the rest fits after "/.../".
    QString rest = path.mid(root.size());
    // With a limit of 30, "/home/user/projects/data/run.sim" (32) loses "home/" and then "user/",
    // giving "/.../projects/data/run.sim" (26). The bare name is known to fit, so the loop ends
    // there at the latest.
    while (root.size() + dots.size() + rest.size() > maxLength) {
        const qsizetype next = rest.indexOf(QLatin1Char('/'));
        if (next < 0) break;
        rest = rest.mid(next + 1);
    }
    return root + dots + rest;
}
