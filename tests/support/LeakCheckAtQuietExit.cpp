// Sanitizer builds only: the leak check of a window test runs as the process starts to exit,
// once the application object is gone and the threads it ended have gone too.
//
// Left to itself the sanitizer checks from its own library's destructor, the very last step of
// exit, after every other library's destructors. Some of those end threads: Qt stops its D-Bus
// thread there, and a Qt thread is detached, so its wait() returns while the thread is still
// running its own exit. The check's stop-the-world then races a thread that is going away, and
// now and then the check itself dies. Here the check runs before any library destructor, with
// every thread that is left parked, and the sanitizer skips its own check at the end.
#include <sanitizer/lsan_interface.h>

#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The number of threads the kernel still lists for this process.
int ThreadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return -1;
}

// Waits, within a bound, until no thread has come or gone for a while: the threads the
// application ended have finished their exit, and the ones left wait on something.
void WaitForThreadsToSettle() {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(5);
    int last = ThreadCount();
    int steady = 0;
    while (steady < 20 && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(5));
        const int now = ThreadCount();
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
}

void CheckLeaksNow() {
    WaitForThreadsToSettle();
    __lsan_do_leak_check();  // reports and ends the process on a leak; no second check at exit
}

// Registered when the application object is destroyed, so it runs first once main returns:
// exit calls its handlers in the reverse order of their registration.
void CheckWhenTheApplicationIsGone() {
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed,
                     [] { std::atexit(CheckLeaksNow); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(CheckWhenTheApplicationIsGone)
