#pragma once

// What the tests that start the built program share: an environment without a display, a
// full disk, and the program's status and words once it has ended.

#include <signal.h>
#include <sys/resource.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <string>

namespace testing_support {

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// The status and the last words, for a failed expectation.
inline std::string Text(const ProgramRun& r) {
    return "exit " + std::to_string(r.exitCode) + ": " + r.err.toStdString();
}

// No X server, no Wayland compositor: should anything open Qt's xcb platform, it would fail.
inline QProcessEnvironment WithoutDisplay(
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

// A full disk for the program `p` starts next: writes past `bytes` fail (with SIGXFSZ ignored,
// as EFBIG).
inline void LimitFileSize(QProcess& p, long bytes) {
    p.setChildProcessModifier([bytes] {
        const struct rlimit limit = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
    });
}

// Waits for the program `p` runs to end, at most `timeoutMs`; one that does not is killed.
inline ProgramRun FinishProgram(QProcess& p, int timeoutMs) {
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, QStringLiteral("did not finish")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

}  // namespace testing_support
