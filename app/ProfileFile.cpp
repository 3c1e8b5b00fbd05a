/*
 * Works out the settings file's path from the environment alone, and checks by file type whether
 * that file and its lock file may be opened.
 */
#include "app/ProfileFile.h"

#include <QDir>
#include <QFile>

#include "playback/FileType.h"

namespace {
QString AbsoluteDirFromEnvironment(const char* name) {
    const QString value = qEnvironmentVariable(name);
    // An unset or relative value becomes empty, which ConfigHome treats as not given. cleanPath
    // drops a trailing slash, so HOME=/home/u/ leads to /home/u/.config.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

QString ConfigHome() {
    const QString xdg = AbsoluteDirFromEnvironment("XDG_CONFIG_HOME");
    if (!xdg.isEmpty()) return xdg;
    const QString home = AbsoluteDirFromEnvironment("HOME");
    return home.isEmpty() ? QString() : home + QStringLiteral("/.config");
}
}  // namespace

QString ProfileFilePath(const QString& organisation, const QString& application) {
    const QString home = ConfigHome();
    if (home.isEmpty()) return {};
    return home + QLatin1Char('/') + organisation + QLatin1Char('/') + application +
           QStringLiteral(".conf");
}

QString ProfileFileProblem(const QString& path) {
    // The profile is checked before its lock file, and the first problem found is the one
    // returned.
    for (const QString& file : {path, path + QStringLiteral(".lock")}) {
        const FileType type = FileTypeOfPath(QFile::encodeName(file).constData());
        if (IsThereButNotRegular(type))
            return QStringLiteral("\"%1\" is %2, not a regular file")
                .arg(file, QString::fromLatin1(FileTypeName(type)));
    }
    return {};
}
