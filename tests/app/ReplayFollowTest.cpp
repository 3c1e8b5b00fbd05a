// Following a file still being written: records appended are shown as they come, a record
// half written never, and a file cut short or replaced starts over from its first record.
#include <unistd.h>

#include <QFile>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "ReplayTestSupport.h"
#include "app/MainFrame.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

using namespace testing_support;
using namespace replay_test;

namespace {

// Record k: value 0 = k / 100, value 1 = base + k, value 20 = value 1 + 0.5, so a record that
// took some values from a later one shows.
QByteArray Record(int k, int base = 0) {
    QByteArray line = QByteArray::number(k / 100.0, 'f', 2) + ' ' + QByteArray::number(base + k);
    for (int v = 2; v < 20; ++v) line += " 1";
    return line + ' ' + QByteArray::number(base + k) + ".5\n";
}

QByteArray Records(int first, int last, int base = 0) {
    QByteArray text;
    for (int k = first; k <= last; ++k) text += Record(k, base);
    return text;
}

void Append(const QByteArray& bytes) {
    QFile f(QString::fromLatin1(kSimFileName));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
    QCOMPARE(f.write(bytes), bytes.size());
}

bool Whole(const SimFrame& f) {
    return f.value[20] == f.value[1] + 0.5f;
}

// CPU seconds this process has used, user and system, as the kernel counts them.
double ProcessCpuSeconds() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // After the command name, in parentheses: state, then fields 4 onwards; utime and stime
    // are fields 14 and 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

// Runs the real event loop, idle pump included, for this long.
void RunEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

class ReplayFollowTest : public QObject {
    Q_OBJECT
    CMainFrame* frame = nullptr;
    CPinzetView* view = nullptr;
    // Each record the view told of, with what it held then.
    QList<QPair<long long, SimFrame>> shown;

    bool Open(const QStringList& args) {
        frame = Start(args);
        view = frame ? frame->GetActiveView() : nullptr;
        if (view == nullptr) return false;
        connect(view, &CPinzetView::CurrentRecordChanged, this, [this](long long k) {
            shown.append({k, g_simFrame});
        });
        return true;
    }

private slots:
    void init() {
        app_test::GuardModals();
        shown.clear();
    }
    void cleanup() {
        End();
        app_test::ClearModalHandlers();
        app_test::TakeUnexpectedModals();
    }

    void appendedRecordsAreShownOneByOneAsTheyCome() {
        WriteSimFile(Records(1, 2));
        QVERIFY(Open({QStringLiteral("--follow"), QStringLiteral("--autoplay")}));
        ReplaySession* replay = view->Replay();
        // A watcher wakes the look at the file at once; the poll is the fall-back.
        QVERIFY(replay->Watching());
        QVERIFY(replay->PollActive());
        QVERIFY(replay->PollInterval() <= 250);

        // A writer adding a record every 10 ms.
        int written = 2;
        QTimer writer;
        writer.setInterval(10);
        connect(&writer, &QTimer::timeout, this, [&] {
            if (written == 60) return writer.stop();
            Append(Record(++written));
        });
        writer.start();
        QVERIFY(RunUntil([&] { return view->CurrentRecord() == 60; }, 30000));
        QVERIFY2(view->m_bRunning == 1, "the end of a followed file is not final");
        QList<long long> order;
        for (const auto& [k, values] : shown) {
            order.append(k);
            QVERIFY2(Whole(values) && values.value[1] == float(k), qPrintable(Show(values)));
        }
        QList<long long> each;
        for (long long k = 2; k <= 60; ++k) each.append(k);
        QCOMPARE(order, each);
    }

    void thePollAloneFindsWhatWasAppended() {
        WriteSimFile(Records(1, 3));
        QVERIFY(Open({QStringLiteral("--follow"), QStringLiteral("--autoplay")}));
        QVERIFY(RunUntil([&] { return view->CurrentRecord() == 3; }));
        // Without running the event loop, so no watcher can tell: the poll's own look.
        Append(Record(4));
        view->Replay()->Poll();
        view->Replay()->Cursor().Index().Wait();
        QCOMPARE(view->Replay()->RecordCount(), 4);
        PlayOneFrame(view);
        QCOMPARE(view->CurrentRecord(), 4);
        QVERIFY(Whole(g_simFrame));
    }

    void aRecordWrittenInTwoHalvesIsShownOnlyWhole() {
        // Cut inside a number, and right after the last number before its line break.
        const qsizetype size = Record(4).size();
        for (qsizetype cut : {qsizetype(12), size - 2, size - 1}) {
            WriteSimFile(Records(1, 3) + Record(4).left(cut));
            QVERIFY(Open({QStringLiteral("--follow"), QStringLiteral("--autoplay")}));
            QVERIFY(RunUntil([&] { return view->CurrentRecord() == 3; }));
            view->Replay()->Poll();
            // Playing waits at the end, the half record not counted.
            QVERIFY(RunUntil([&] { return view->WaitingForRecords(); }));
            QCOMPARE(view->Replay()->RecordCount(), 3);
            QCOMPARE(view->CurrentRecord(), 3);
            QVERIFY(Whole(g_simFrame));
            Append(Record(4).mid(cut));
            QVERIFY(RunUntil([&] { return view->CurrentRecord() == 4; }));
            QVERIFY2(Whole(g_simFrame), qPrintable(Show(g_simFrame)));
            QCOMPARE(g_simFrame.value[20], 4.5f);
            for (const auto& [k, values] : shown) QVERIFY2(Whole(values), qPrintable(Show(values)));
            End();
            shown.clear();
        }
    }

    void aFileCutShortOrReplacedStartsOverFromRecordOne() {
        WriteSimFile(Records(1, 10));
        QVERIFY(Open({QStringLiteral("--follow"), QStringLiteral("--autoplay")}));
        QVERIFY(RunUntil([&] { return view->CurrentRecord() == 10; }));
        // Cut short and written anew, while playing.
        WriteSimFile(Records(1, 3, 100));
        QVERIFY(RunUntil([&] { return view->CurrentRecord() == 3 && g_simFrame.value[1] == 103; }));
        QVERIFY(frame->StatusBar()->currentMessage().contains(QStringLiteral("record 1")));
        QVERIFY(std::any_of(shown.begin(), shown.end(), [](const auto& s) {
            return s.first == 1 && s.second.value[1] == 101.0f;
        }));
        // Replaced by another file under the same name, while paused.
        view->OnStop();
        frame->StatusBar()->clearMessage();
        app_test::WriteFile(QStringLiteral("next.dat"), Records(1, 20, 200));
        QVERIFY(QFile::remove(QString::fromLatin1(kSimFileName)));
        QVERIFY(QFile::rename(QStringLiteral("next.dat"), QString::fromLatin1(kSimFileName)));
        QVERIFY(RunUntil([&] { return g_simFrame.value[1] == 201.0f; }));
        QCOMPARE(view->CurrentRecord(), 1);
        QCOMPARE(view->m_bRunning, 0);
        QVERIFY(frame->StatusBar()->currentMessage().contains(QStringLiteral("record 1")));
        QVERIFY(RunUntil([&] { return view->Replay()->RecordCount() == 20; }));
    }

    void aFileThatComesLaterIsWaitedForCalmlyAndFollowedFromItsFirstRecord() {
        RemoveSimFile();
        QVERIFY(Open({QStringLiteral("--follow"), QStringLiteral("--autoplay")}));
        // Waited for, not a mistake: told in the status bar, no box.
        QVERIFY(!frame->findChild<QMessageBox*>(QStringLiteral("simFileOpenError")));
        QVERIFY2(frame->StatusBar()->currentMessage().startsWith(QStringLiteral("Waiting for")) &&
                     frame->StatusBar()->currentMessage().contains(
                         app_test::Here(QString::fromLatin1(kSimFileName))),
                 qPrintable(frame->StatusBar()->currentMessage()));
        QCOMPARE(view->Replay()->RecordCount(), 0);
        QVERIFY(RunUntil([&] { return view->m_bRunning != 0; }));
        WriteSimFile(Records(1, 5));
        QVERIFY(RunUntil([&] { return view->CurrentRecord() == 5; }));
        QVERIFY(Whole(g_simFrame));
        QCOMPARE(g_simFrame.value[1], 5.0f);
        QVERIFY2(frame->StatusBar()->currentMessage().contains(QStringLiteral("is there now")),
                 qPrintable(frame->StatusBar()->currentMessage()));
        QVERIFY(app_test::TakeUnexpectedModals().isEmpty());
    }

    void waitingAtTheEndOfAFileCostsAlmostNoCpu() {
        WriteSimFile(Records(1, 5));
        QVERIFY(Open({QStringLiteral("--follow"), QStringLiteral("--autoplay")}));
        QVERIFY(RunUntil([&] { return view->CurrentRecord() == 5 && view->WaitingForRecords(); }));
        // Ten seconds of the real loop at the end of the file: the watch and the poll only, no
        // frame. A process that draws on costs seconds here.
        const unsigned long frames = view->FramesDrawn();
        const double before = ProcessCpuSeconds();
        QVERIFY(before >= 0);
        RunEventLoopFor(10000);
        const double used = ProcessCpuSeconds() - before;
        QVERIFY2(used <= 0.2, qPrintable(QStringLiteral("%1 s of CPU").arg(used)));
        QVERIFY(view->FramesDrawn() - frames <= 2);
        QCOMPARE(view->m_bRunning, 1);  // still playing: waiting, not stopped
        // And it goes on as soon as the file grows.
        Append(Records(6, 8));
        QVERIFY(RunUntil([&] { return view->CurrentRecord() == 8; }));
    }
};

TACTILO_GUI_TEST_MAIN(ReplayFollowTest)
#include "ReplayFollowTest.moc"
