// The replay in the real application, measured in this one run:
// - how long the first frame takes with a small file and with a large one (the record index
//   is built beside playing, so the ratio should stay near 1);
// - the latency of a seek through the view (index, values, redraw) at 10^7 records, next to
//   a redraw alone;
// - how long --rate 1 and --rate 2 take to play the bundled sample (3000 records, 29.99 s of
//   value 0), against 30 s and 15 s.
//
//   tactilo_replay_bench [--records N] [--seeks N] [--no-large] [--no-pacing]
// The large file (about 100 bytes a record) is written to a temporary directory and removed.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "platform/Display.h"
#include "playback/PlaybackState.h"
#include "playback/SimFrame.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

namespace {

struct Options {
    long long records = 10000000;
    int seeks = 201;
    bool large = true;
    bool pacing = true;
};

// Option values are taken by advancing i, so a value is never parsed as an option itself. A
// missing value reads as "0", which std::max lifts to 1: a trailing --seeks asks for one seek.
// Unknown words that start with two dashes end the run with status 2; other stray words are
// skipped.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        auto next = [&] { return i + 1 < argc ? argv[++i] : "0"; };
        if (!std::strcmp(argv[i], "--records"))
            o.records = std::max(1LL, std::atoll(next()));
        else if (!std::strcmp(argv[i], "--seeks"))
            o.seeks = std::max(1, std::atoi(next()));
        else if (!std::strcmp(argv[i], "--no-large"))
            o.large = false;
        else if (!std::strcmp(argv[i], "--no-pacing"))
            o.pacing = false;
        else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "usage: %s [--records N] [--seeks N] [--no-large] [--no-pacing]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    return o;
}

// Records of a time in milliseconds and angles with one decimal, one record a line.
void WriteRecords(const std::string& path, long long records) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::exit(1);
    std::mt19937 rng(3);
    std::string out;
    char digits[24];
    for (long long r = 0; r < records; ++r) {
        out.append(digits, std::to_chars(digits, digits + sizeof digits, r / 1000).ptr);
        out += '.';
        // Adding 1000 and dropping the first digit keeps the leading zeros of the milliseconds: r
        // = 12007 gives "12", then 1007 cut to "007", so 12.007.
        out += std::to_string(1000 + r % 1000).substr(1);
        for (int k = 1; k < kSimFrameValueCount; ++k) {
            // Tenths of a degree from -900 to 899. The remainder takes the sign of v, hence the
            // std::abs below: -123 is written as "-12", "." and "3".
            const int v = static_cast<int>(rng() % 1800) - 900;
            out += ' ';
            out.append(digits, std::to_chars(digits, digits + sizeof digits, v / 10).ptr);
            out += '.';
            out += static_cast<char>('0' + std::abs(v % 10));
        }
        out += '\n';
        // Writing out at about 1 MiB keeps the buffer small whatever the record count; the
        // remainder goes out after the loop.
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

// Runs the event loop until cond holds or timeoutMs has passed, testing about once a millisecond,
// so times taken around it are no finer than that. A condition that already holds returns without
// entering the loop. Once met is set, cond is not called again; after a timeout it gets one last
// test.
bool RunUntil(const std::function<bool()>& cond, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    bool met = cond();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!met && cond()) met = true;
        if (met) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!met) {
        poll.start();
        loop.exec();
    }
    return met || cond();
}

// Returns once the first frame has been drawn, as m_bFirstFrame dropping to 0 tells, and ends the
// process if that takes over a minute. Each Start is paired with a Close before the next one.
CPinzetView* Start(CPinzetApp& app, const QStringList& args) {
    app.SetCommandLine(args);
    if (!app.InitInstance()) std::exit(1);
    CPinzetView* view = app.MainFrame()->GetActiveView();
    if (!RunUntil([view] { return view->m_bFirstFrame == 0; }, 60000)) std::exit(1);
    return view;
}

// The file, frame and playback state are globals that outlive the window, so they are put back
// here; otherwise the next Start would begin with what the last run left.
void Close(CPinzetApp& app) {
    app.CloseMainWindow();
    CloseSimFile();
    g_simFrame = {};
    g_playback = {};
    SetSimFilePath(kSimFileName);
}

// Milliseconds from start-up to the first frame shown, the fastest of a few.
double FirstFrameMs(CPinzetApp& app, const QStringList& args) {
    double best = 1e300;
    for (int rep = 0; rep < 3; ++rep) {
        QElapsedTimer timer;
        timer.start();
        Start(app, args);
        // Taken before Close, so tearing the window down is not counted.
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        Close(app);
    }
    return best;
}

struct Spread {
    double median, p90, max;
};

// Needs at least one value, which Parse ensures by keeping seeks at 1 or more. With 201 values the
// median is v[100] and p90 is v[180]; an even count takes the upper of the two middle values.
Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 9 / 10], v.back()};
}

void MeasureLarge(CPinzetApp& app, const Options& o) {
    QTemporaryDir dir;
    const std::string large = QDir(dir.path()).filePath(QStringLiteral("large.dat")).toStdString();
    QElapsedTimer timer;
    timer.start();
    WriteRecords(large, o.records);
    std::printf("large file:    %lld records, %.0f MB, written in %.1f s\n", o.records,
                QFileInfo(QString::fromStdString(large)).size() / 1e6, timer.elapsed() / 1e3);

    const QString small = QStringLiteral(TACTILO_SAMPLE_DATA);
    const QString big = QString::fromStdString(large);
    const double smallReplay = FirstFrameMs(app, {"--data", small});
    const double largeReplay = FirstFrameMs(app, {"--data", big});
    std::printf(
        "first frame:   %.0f ms with the sample, %.0f ms with the large file, "
        "large / sample %.2f\n",
        smallReplay, largeReplay, largeReplay / smallReplay);

    CPinzetView* view = Start(app, {"--data", big});
    timer.restart();
    // Waiting through the event loop keeps the window working while the index grows; the limit is
    // ten minutes.
    if (!RunUntil([view] { return view->Replay()->Indexed(); }, 600000)) std::exit(1);
    std::printf("indexed:       %lld records in %.1f s beside the window\n",
                view->Replay()->RecordCount(), timer.elapsed() / 1e3);

    std::mt19937_64 rng(5);
    std::uniform_int_distribution<long long> pick(1, view->Replay()->RecordCount());
    std::vector<double> seek, redraw;
    for (int i = 0; i < o.seeks; ++i) {
        const long long k = pick(rng);
        timer.restart();
        view->SeekToRecord(k);
        seek.push_back(timer.nsecsElapsed() / 1e6);
        // A seek that landed elsewhere would make the figures meaningless, so the run stops. The
        // check sits outside both timed spans.
        if (view->CurrentRecord() != k) std::exit(1);
        timer.restart();
        view->SeekToRecord(k);  // the same record: the redraw alone
        redraw.push_back(timer.nsecsElapsed() / 1e6);
    }
    const Spread s = SpreadOf(seek), r = SpreadOf(redraw);
    std::printf(
        "seek:          median %.2f ms, 90%% %.2f ms, max %.2f ms over %d random "
        "records (with the redraw)\n",
        s.median, s.p90, s.max, o.seeks);
    std::printf("redraw alone:  median %.2f ms, 90%% %.2f ms, max %.2f ms\n", r.median, r.p90,
                r.max);
    Close(app);
}

void MeasurePacing(CPinzetApp& app) {
    for (double rate : {1.0, 2.0}) {
        const QString r = QString::number(rate);
        CPinzetView* view = Start(app, {"--data", QStringLiteral(TACTILO_SAMPLE_DATA), "--rate", r,
                                        "--autoplay", "--quit-at-end"});
        bool finished = false;
        // The slot writes to a local by reference, so Close has to come before finished leaves
        // scope at the end of the pass.
        QObject::connect(view, &CPinzetView::ReplayFinished, [&finished] { finished = true; });
        QElapsedTimer timer;
        // The clock starts only when playback is seen running, which leaves start-up out of the
        // pacing figure.
        if (!RunUntil([view] { return view->m_bRunning != 0; }, 10000)) std::exit(1);
        timer.start();
        if (!RunUntil([&] { return finished; }, 120000)) std::exit(1);
        const double played = timer.elapsed() / 1e3;
        // At rate 2 this is 15 s, so a run of 15.3 s prints as +2.00 %.
        const double wanted = 30.0 / rate;
        std::printf("--rate %s:     %.2f s for the sample, %.2f s wanted, %+.2f %%\n",
                    qPrintable(r), played, wanted, 100.0 * (played - wanted) / wanted);
        Close(app);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering shows each result as it is ready, even when the output goes to a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const Options o = Parse(argc, argv);
    PrepareDisplayEnvironment();
    // Declared before app, so the directory is removed only after the application object is gone.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());  // no real profile is touched
    CPinzetApp app(argc, argv);
    // Relative paths resolve in the temporary directory from here on, so TACTILO_SAMPLE_DATA has
    // to be absolute to be found.
    QDir::setCurrent(home.path());
    if (o.large) MeasureLarge(app, o);
    if (o.pacing) MeasurePacing(app);
    return 0;
}
