#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The recent-file list of the File menu: most recent first, at most GetSize() entries, each an
// absolute path. An entry stays whether or not its file is there right now (a disk may be
// unmounted); it goes only when opening it fails. Nothing here looks at the file system. Kept in
// the profile under "Recent File List" as File1, File2, ...
class CRecentFileList {
public:
    explicit CRecentFileList(int size);

    int GetSize() const { return m_size; }
    int Count() const { return static_cast<int>(m_entries.size()); }
    QString Entry(int index) const { return m_entries.value(index); }
    const QStringList& Entries() const { return m_entries; }

    // Puts path first; an entry for the same file moves up instead of appearing twice.
    void Add(const QString& path);
    void Remove(int index);

    // Reads the list from the profile, keeping only usable entries (see IsUsableEntry), however
    // the profile was written.
    void ReadList(QSettings& settings);
    // Writes the list, replacing whatever the profile's section held.
    void WriteList(QSettings& settings) const;

    // The File menu text of an entry: "&1 name", with a file in currentDir shown by its name
    // alone and a long path shortened, and "&" in the name shown as itself.
    QString MenuText(int index, const QString& currentDir) const;

    // A path an entry can hold: absolute, not absurdly long, without a NUL. Whether a file is
    // there is for opening it to find out.
    static bool IsUsableEntry(const QString& path);
    static QString Normalised(const QString& path);
    static constexpr int kMaxPathLength = 4096;
    static constexpr int kMaxDisplayLength = 30;

private:
    int m_size;
    QStringList m_entries;
};

// Shortens a path to at most maxLength characters by replacing leading directories with "...",
// as the framework's recent-file menu does; never shorter than the file name itself.
QString AbbreviatePath(const QString& path, int maxLength);
