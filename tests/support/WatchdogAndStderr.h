#pragma once

#include <QByteArray>
#include <QStringList>

// For tests of what must never block: a watchdog that ends the test process with a failure,
// not a hang, and a capture of what the program writes on stderr.
namespace reliability {

// From now on, if the test has not called StopWatchdog within kWatchdogSeconds (the program
// blocked in an open or a read), the process says which test blocked and exits with status 3.
inline constexpr int kWatchdogSeconds = 60;
void StartWatchdog();
void StopWatchdog();

// Everything written to file descriptor 2 while it lives goes to a file instead.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // What was written so far, line by line.
    QStringList Lines() const;

private:
    int m_saved = -1;
    int m_file = -1;
};

}  // namespace reliability
