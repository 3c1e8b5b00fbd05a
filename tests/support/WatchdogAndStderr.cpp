/*
 * Ends a test program that blocks, and collects what it writes to stderr. StartWatchdog prepares
 * all the signal handler needs and then sets the alarm; unless StopWatchdog cancels it in time,
 * the handler prints the test's name and exits with status 3. StderrCapture sends descriptor 2 to
 * a temporary file for as long as it lives.
 */
#include "support/WatchdogAndStderr.h"

#include <signal.h>
#include <unistd.h>

#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace reliability {
namespace {
char g_blockedTest[512];
int g_reportFd = -1;  // the test's own stderr, even while StderrCapture has taken fd 2

void OnWatchdog(int) {
    // Only async-signal-safe calls: the program is stuck inside a system call.
    const char lead[] = "FAIL! watchdog: the program blocked in ";
    (void)::write(g_reportFd, lead, sizeof lead - 1);
    (void)::write(g_reportFd, g_blockedTest, std::strlen(g_blockedTest));
    (void)::write(g_reportFd, "\n", 1);
    ::_exit(3);
}
}  // namespace

void StartWatchdog() {
    // Copied once and kept, so the first call has to come before any capture.
    if (g_reportFd < 0) g_reportFd = ::dup(2);
    std::snprintf(g_blockedTest, sizeof g_blockedTest, "%s(%s)", QTest::currentTestFunction(),
                  QTest::currentDataTag() ? QTest::currentDataTag() : "");
    struct sigaction action = {};
    action.sa_handler = OnWatchdog;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(kWatchdogSeconds);
}

void StopWatchdog() {
    ::alarm(0);
}

StderrCapture::StderrCapture() {
    char name[] = "/tmp/tactilo-stderr-XXXXXX";
    m_file = ::mkstemp(name);
    if (m_file < 0) return;
    ::unlink(name);
    // Text still buffered belongs to the old stderr and must leave before the switch.
    std::fflush(stderr);
    m_saved = ::dup(2);
    ::dup2(m_file, 2);
}

StderrCapture::~StderrCapture() {
    if (m_file < 0) return;
    std::fflush(stderr);
    ::dup2(m_saved, 2);
    ::close(m_saved);
    ::close(m_file);
}

QStringList StderrCapture::Lines() const {
    if (m_file < 0) return {QStringLiteral("(stderr could not be captured)")};
    std::fflush(stderr);
    QByteArray text;
    char buffer[4096];
    for (off_t at = 0;;) {
        // pread leaves the file offset alone; descriptor 2 shares it, so later writes still land
        // at the end.
        const ssize_t n = ::pread(m_file, buffer, sizeof buffer, at);
        if (n <= 0) break;
        text.append(buffer, n);
        at += n;
    }
    return QString::fromLocal8Bit(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace reliability
