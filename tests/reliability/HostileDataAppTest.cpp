// Hostile gl.dat through the whole application: the real main window starts, plays, shows every
// value in full in the panel and draws without a GL error, whatever the file holds or becomes.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "panels/EnergyDlg.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/AppChecks.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace reliability;
using namespace std::string_literals;

namespace {

constexpr float kInf = INFINITY;
constexpr float kNaN = NAN;

enum class Setup { Missing, Directory, Unreadable, Text };

// gl.dat as it stands at start-up, and the record the view holds after the first frame and
// three repaints (four reads; a file with fewer records holds its last one).
struct ContentCase {
    const char* name;
    Setup setup;
    std::string text;
    int openError;  // errno of the failed open, 0 when it opens
    std::array<float, 21> record;
};

std::string Numbers(int from, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string(from + i) + ' ';
    return text;
}

const std::array<float, 21> kZero = {};

const ContentCase kContentCases[] = {
    {"missing", Setup::Missing, "", ENOENT, kZero},
    {"a directory", Setup::Directory, "", EISDIR, kZero},
    {"unreadable", Setup::Unreadable, "1 2 3\n", EACCES, kZero},
    {"empty", Setup::Text, "", 0, kZero},
    {"only blank lines", Setup::Text, "\n\n  \t\r\n\n", 0, kZero},
    // Reading stops for good at a byte no number begins with; what came before it stays.
    {"a NUL byte inside the first record",
     Setup::Text,
     "1 2 3\0 4 5 6 7\n"s + Numbers(8, 40),
     0,
     {1, 2, 3}},
    {"binary bytes before any number", Setup::Text, "\xff\xfe\x00\x01\x7f 1 2 3\n"s, 0, kZero},
    {"binary bytes after two records",
     Setup::Text,
     Numbers(1, 42) + "\x80\x00\xff 9 9 9\n"s,
     0,
     {22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42}},
    // The largest and smallest floats, and beyond, in every value the panel shows.
    {"extreme magnitudes in the shown values",
     Setup::Text,
     "1e38 -1e38 1e-45 1e39 -1e39 3.4028235e38 -3.4028235e38 1e-50 "
     "340282346638528859811704183484516925440 0.5 0.5 0.3 0.3 0.3 0.3 0.3 0.3 0.3 -1e38 1.5 "
     "0.2\n",
     0,
     {1e38f, -1e38f,        1e-45f, kInf, -kInf,  3.4028235e38f, -3.4028235e38f,
      0.0f,  3.4028235e38f, 0.5f,   0.5f, 0.3f,   0.3f,          0.3f,
      0.3f,  0.3f,          0.3f,   0.3f, -1e38f, 1.5f,          0.2f}},
    // Lengths, spacing and radius the scene scales by 30 and draws.
    {"extreme lengths in the drawn values",
     Setup::Text,
     "0 0 0 0 10 20 30 40 50 60 70 1e38 -1e38 1e39 -1e39 1e-45 3e38 -3e38 1e38 1e39 -1e38\n",
     0,
     {0,     0,      0,    0,     10,     20,    30,     40,    50,   60,    70,
      1e38f, -1e38f, kInf, -kInf, 1e-45f, 3e38f, -3e38f, 1e38f, kInf, -1e38f}},
    {"nan and inf texts",
     Setup::Text,
     "nan -nan inf -inf Infinity NAN -INF nan inf nan inf nan inf nan inf nan inf nan -inf "
     "nan inf\n",
     0,
     {kNaN, kNaN, kInf, -kInf, kInf, kNaN, -kInf, kNaN,  kInf, kNaN, kInf,
      kNaN, kInf, kNaN, kInf,  kNaN, kInf, kNaN,  -kInf, kNaN, kInf}},
    // A NaN's parenthesised payload is not part of the number: reading stops at the bracket.
    {"nan with a payload", Setup::Text, "1 2 nan(7) 4 5 6\n" + Numbers(1, 21), 0, {1, 2, kNaN}},
    {"a number of 5000 digits",
     Setup::Text,
     "1" + std::string(5000, '0') + " " + Numbers(2, 20),
     0,
     {kInf, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
    // One line of 6300 numbers is 300 records.
    {"a line of thousands of numbers",
     Setup::Text,
     Numbers(0, 21 * 300) + "\n",
     0,
     {63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83}},
};

// Records numbered from..to in value 0, with small plausible values elsewhere.
QByteArray NumberedRecords(int from, int to) {
    QByteArray text;
    for (int k = from; k <= to; ++k) text += RecordLine({float(k), 0.01f * k, 0.02f * k, float(k)});
    return text;
}

void Truncate(const QByteArray&) {
    QVERIFY(QFile::resize(QString::fromLatin1(kSimFileName), 0));
}
void Replace(const QByteArray&) {
    QFile::remove(QStringLiteral("old.dat"));
    QVERIFY(QFile::rename(QString::fromLatin1(kSimFileName), QStringLiteral("old.dat")));
    WriteSimFile(NumberedRecords(900, 905));
}
void Append(const QByteArray&) {
    QFile f(QString::fromLatin1(kSimFileName));
    QVERIFY(f.open(QIODevice::Append));
    f.write(NumberedRecords(301, 310));
}
// Cuts record 240 in its second number, well past what the reader has read ahead.
void CutInsideRecord240(const QByteArray& original) {
    qsizetype at = 0;
    for (int line = 1; line < 240; ++line) at = original.indexOf('\n', at) + 1;
    at = original.indexOf(' ', at) + 3;
    QVERIFY(QFile::resize(QString::fromLatin1(kSimFileName), at));
}

// gl.dat changed while it plays: numbered records, played for a while, then changed; playback
// goes on to the end of the open stream, then Restart reads the file as it is now.
struct ChangeCase {
    const char* name;
    int records;
    void (*change)(const QByteArray& original);
    float lastWhilePlaying;   // value 0 where the open stream ends; NaN: where its read-ahead ends
    float firstAfterRestart;  // value 0 of the first record after Restart; NaN: the record stays
    float lastAfterRestart;   // value 0 at the end of the file as it is now; NaN: not played
};

const ChangeCase kChangeCases[] = {
    {"truncated to nothing", 300, Truncate, kNaN, kNaN, kNaN},
    {"replaced by a new file", 300, Replace, 300, 900, 905},
    {"appended to", 300, Append, 310, 1, 310},
    {"cut inside a record", 600, CutInsideRecord240, 240, 1, 240},
};

bool SameValue(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

QString RecordMismatch(const std::array<float, 21>& expected) {
    for (int i = 0; i < kSimFrameValueCount; ++i) {
        if (!SameValue(g_simFrame.value[i], expected[i]))
            return QStringLiteral("value %1 is %2, expected %3")
                .arg(i)
                .arg(double(g_simFrame.value[i]), 0, 'g', 9)
                .arg(double(expected[i]), 0, 'g', 9);
    }
    return {};
}

// One repaint of the stopped view: a frame that reads the next record.
bool Repaint() {
    View()->Invalidate();
    return RunFrames(1);
}

}  // namespace

class HostileDataAppTest : public QObject {
    Q_OBJECT

    CMainFrame* frame = nullptr;
    CPinzetView* view = nullptr;

    void Check(const char* when) {
        const QString problem = ConsistencyProblem(view);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(when, problem)));
        const QString text = PanelTextProblem(view->m_pInfoDlg);
        QVERIFY2(text.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(when, text)));
    }
    void Play(int frames) {
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(frames));
        frame->RouteCommand(cmd::kStop);
    }

private slots:
    void cleanup() {
        CloseMainWindow();
        const QString name = QString::fromLatin1(kSimFileName);
        QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
        QDir().rmdir(name);
        RemoveSimFile();
        QFile::remove(QStringLiteral("old.dat"));
    }

    void contentAtStartUp_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kContentCases)); ++i)
            QTest::newRow(kContentCases[i].name) << i;
    }
    void contentAtStartUp() {
        QFETCH(int, row);
        const ContentCase& c = kContentCases[row];
        const QString name = QString::fromLatin1(kSimFileName);
        switch (c.setup) {
            case Setup::Missing:
                RemoveSimFile();
                break;
            case Setup::Directory:
                QVERIFY(QDir().mkdir(name));
                break;
            case Setup::Unreadable:
                if (::geteuid() == 0)
                    QSKIP("the superuser reads a file whatever its permission bits say");
                WriteSimFile(QByteArray::fromStdString(c.text));
                QVERIFY(::chmod(kSimFileName, 0) == 0);
                break;
            case Setup::Text:
                WriteSimFile(QByteArray::fromStdString(c.text));
                break;
        }
        frame = StartMainWindow();
        QVERIFY2(frame, "start-up goes on whatever gl.dat is");
        view = View();

        // An open that failed is told once, with the reason, and never reads.
        auto* box = frame->findChild<QMessageBox*>(QStringLiteral("simFileOpenError"));
        QCOMPARE(SimFileOpenError(), c.openError);
        QCOMPARE(box != nullptr, c.openError != 0);
        if (box) {
            QVERIFY(box->text().contains(QString::fromLocal8Bit(std::strerror(c.openError))));
            QCOMPARE(g_pSimFile, nullptr);
            box->close();
        }

        for (int i = 0; i < 3; ++i) QVERIFY(Repaint());
        const QString mismatch = RecordMismatch(c.record);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        Check("after four reads");
        if (std::string_view(c.name).starts_with("extreme magnitudes")) {
            // The whole number, every digit of it, as printf writes the widened float.
            const struct {
                int id;
                const char* text;
            } shown[] = {
                {idc::kTime, "99999996802856924650656260769173209088.000"},
                {idc::kXobj, "-99999996802856924650656260769173209088.0"},
                {idc::kYobj, "0.0"},
                {idc::kObjectOrientation, " inf"},
                {idc::kLeftFingerAngle1, "-inf"},
                {idc::kLeftFingerAngle3, "-340282346638528859811704183484516925440.0"},
                {idc::kRightFingerAngle2, "340282346638528859811704183484516925440.0"},
            };
            for (const auto& field : shown)
                QCOMPARE(view->m_pInfoDlg->Field(field.id)->text(),
                         QString::fromLatin1(field.text));
        }

        // Playing on over whatever follows, and a Restart, keep everything whole.
        Play(60);
        Check("after playing");
        frame->RouteCommand(cmd::kRestart);
        QVERIFY(RunFrames(30));
        frame->RouteCommand(cmd::kStop);
        Check("after Restart");
    }

    void fileChangedWhilePlaying_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kChangeCases)); ++i)
            QTest::newRow(kChangeCases[i].name) << i;
    }
    void fileChangedWhilePlaying() {
        QFETCH(int, row);
        const ChangeCase& c = kChangeCases[row];
        const QByteArray original = NumberedRecords(1, c.records);
        WriteSimFile(original);
        frame = StartMainWindow();
        QVERIFY(frame);
        view = View();
        Play(20);
        QVERIFY(CurrentRecordNumber() > 1);

        c.change(original);
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(c.records + 100));
        QVERIFY2(view->m_bRunning, "playback runs on at the end of the stream");
        frame->RouteCommand(cmd::kStop);
        // A read that meets the end stores the numbers it converted, so a number cut by the end
        // of the read-ahead may show only its first digits.
        if (!std::isnan(c.lastWhilePlaying)) QCOMPARE(g_simFrame.value[0], c.lastWhilePlaying);
        Check("after the change");
        const SimFrame ended = g_simFrame;
        Play(20);
        QVERIFY2(std::memcmp(&ended, &g_simFrame, sizeof ended) == 0, "the last record stays");

        const SimFrame held = g_simFrame;
        frame->RouteCommand(cmd::kRestart);
        frame->RouteCommand(cmd::kStop);
        QVERIFY(Repaint());
        if (std::isnan(c.firstAfterRestart))
            QCOMPARE(g_simFrame.value[0], held.value[0]);
        else
            QCOMPARE(g_simFrame.value[0], c.firstAfterRestart);
        Check("after Restart");

        if (std::isnan(c.lastAfterRestart)) return;
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunUntil([&] { return g_simFrame.value[0] == c.lastAfterRestart; }));
        QVERIFY(RunFrames(5));
        frame->RouteCommand(cmd::kStop);
        QCOMPARE(g_simFrame.value[0], c.lastAfterRestart);
        Check("at the end of the changed file");
    }
};

TACTILO_GUI_TEST_MAIN(HostileDataAppTest)
#include "HostileDataAppTest.moc"
