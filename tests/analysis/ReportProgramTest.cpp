// The built program writing reports on the command line with no display of any kind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/ProgramRun.h"

namespace {
const QString kProgram = QStringLiteral(TACTILO_PROGRAM);
const QString kSample = QStringLiteral(TACTILO_SAMPLE_DATA);

using testing_support::ProgramRun;
using testing_support::Text;

// No display, and numbers written "2,5" where the user's locale has its say.
QProcessEnvironment NoDisplayCommaLocale() {
    QProcessEnvironment env = testing_support::WithoutDisplay();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    return env;
}

ProgramRun Tactilo(const QStringList& args, long fileSizeLimit = 0) {
    QProcess p;
    p.setProcessEnvironment(NoDisplayCommaLocale());
    if (fileSizeLimit > 0) testing_support::LimitFileSize(p, fileSizeLimit);
    p.start(kProgram, args);
    return testing_support::FinishProgram(p, 300000);
}

QJsonObject FirstRun(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc["runs"][0].toObject();
}

// A record line. The first finger hangs straight down from the origin, four links of
// half-length 0.25: its fingertip, radius 0.125, is centred at (0, -2). The object, side 1,
// sits centred below it, its top `reach` into the fingertip.
std::string Line(double t, double reach) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%.6f 0 %.7f 0 0 0 0 0 0 0 0 0.25 0.25 0.25 0.25 0.5 0.5 0.5 1 4 0.125\n", t,
                  2.625 - reach);
    return line;
}

void WriteFile(const QString& path, const std::string& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(text.data(), static_cast<qint64>(text.size())),
              static_cast<qint64>(text.size()));
}

TEST(ReportProgram, NamesTheRecordAndTheDepthAnObjectWasMovedInBy) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("gl.dat"));
    // Touching all along, but record 137's object moved 0.0123 up into the fingertip.
    std::string text;
    for (int k = 1; k <= 500; ++k) text += Line(0.01 * (k - 1), k == 137 ? 0.0123 : 0.0);
    WriteFile(data, text);
    const ProgramRun r = Tactilo({"--data", data, "--report", "-"});
    ASSERT_EQ(r.exitCode, 0) << Text(r);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QJsonObject run = FirstRun(r.out);
    EXPECT_EQ(run["records"].toInt(), 500);
    const QJsonObject deepest = run.value("tips")[0]["deepest"].toObject();
    EXPECT_EQ(deepest["record"].toInt(), 137);
    EXPECT_NEAR(deepest["depth"].toDouble(), 0.0123, 1e-6);
    EXPECT_NEAR(deepest["time"].toDouble(), 1.36, 1e-9);
    EXPECT_EQ(run.value("tips")[0]["penetration_spans"].toInt(), 1);
    EXPECT_EQ(run.value("tips")[0]["spans"][0].toArray(), (QJsonArray{137, 137}));
    EXPECT_DOUBLE_EQ(run.value("tips")[0]["touching_fraction"].toDouble(), 1.0);
    EXPECT_TRUE(run.value("tips")[1]["deepest"].isNull());
    // Numbers with a point in a comma locale: the text itself has no "0,0123".
    EXPECT_EQ(r.out.indexOf("0,0123"), -1);
}

TEST(ReportProgram, SampleAndAMillionRecordsWithoutADisplay) {
    ProgramRun r = Tactilo({"--data", kSample, "--report", "-"});
    ASSERT_EQ(r.exitCode, 0) << Text(r);
    QJsonObject run = FirstRun(r.out);
    EXPECT_EQ(run["records"].toInt(), 3000);
    EXPECT_EQ(run["name"].toString(), QStringLiteral("data")) << "gl.dat is named by its folder";
    EXPECT_NEAR(run["duration"].toDouble(), 29.99, 1e-9);
    EXPECT_EQ(run.value("dt")["irregular"].toInt(), 0);

    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("million.dat"));
    {
        std::string text;
        text.reserve(110u << 20);
        for (int k = 0; k < 1000000; ++k) text += Line(0.001 * k, k % 1000 == 999 ? 0.05 : 0.0);
        WriteFile(data, text);
    }
    const QString report = dir.filePath(QStringLiteral("million.json"));
    r = Tactilo({"--data", data, "--report", report});
    ASSERT_EQ(r.exitCode, 0) << Text(r);
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    run = FirstRun(f.readAll());
    EXPECT_EQ(run["records"].toInt(), 1000000);
    EXPECT_EQ(run.value("tips")[0]["penetration_spans"].toInt(), 1000);
    EXPECT_NEAR(run["duration"].toDouble(), 999.999, 1e-6);
}

TEST(ReportProgram, DataProblemsAreReportedAndTheRunStillSucceeds) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("gl.dat"));
    std::string text = Line(0, 0) + Line(0.01, 0);
    text += "0.02 0 2.625 0 0 0 zero 0 0 0 0 0.25 0.25 0.25 0.25 0.5 0.5 0.5 1 4 0.125\n";
    WriteFile(data, text);
    const QString report = dir.filePath(QStringLiteral("r.json"));
    const ProgramRun r = Tactilo({"--data", data, "--report", report});
    ASSERT_EQ(r.exitCode, 0) << Text(r);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << "one line: " << r.err.toStdString();
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject run = FirstRun(f.readAll());
    EXPECT_GE(run["problem_count"].toInt(), 1);
    ASSERT_FALSE(run["problems"].toArray().isEmpty());
    EXPECT_EQ(run.value("problems")[0]["line"].toInt(), 3);
    EXPECT_EQ(run.value("problems")[0]["column"].toInt(), 20);
}

TEST(ReportProgram, FailuresAreOneLineAndLeaveNothingHalfWritten) {
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("r.json"));
    WriteFile(report, "the old report\n");
    // The data missing: status 1, one line, the old report as it was.
    ProgramRun r =
        Tactilo({"--data", dir.filePath(QStringLiteral("none.dat")), "--report", report});
    EXPECT_EQ(r.exitCode, 1) << Text(r);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("none.dat"))) << r.err.toStdString();
    QFile old(report);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the old report\n"));

    // The report's folder missing, or not writable: status 1, one line, nothing left there.
    r = Tactilo({"--data", kSample, "--report", dir.filePath(QStringLiteral("no/such/r.csv"))});
    EXPECT_EQ(r.exitCode, 1) << Text(r);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0500), 0);
    r = Tactilo({"--data", kSample, "--report", locked + QStringLiteral("/r.json")});
    if (::geteuid() != 0) {
        EXPECT_EQ(r.exitCode, 1) << Text(r);
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(QDir(locked)
                        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                        .isEmpty());
    }
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    // A disk that fills up under the report: the old report stays, nothing else is left.
    r = Tactilo({"--data", kSample, "--report", report}, 200);
    EXPECT_EQ(r.exitCode, 1) << Text(r);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    QFile again(report);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("the old report\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    // A named pipe is never written over (nor waited on).
    const QString pipe = dir.filePath(QStringLiteral("pipe.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    r = Tactilo({"--data", kSample, "--report", pipe});
    EXPECT_EQ(r.exitCode, 1) << Text(r);
    EXPECT_TRUE(r.err.contains(QStringLiteral("named pipe"))) << r.err.toStdString();
    EXPECT_EQ(QFileInfo(pipe).isFile(), false) << "still the pipe";

    // Options that do not go with a report are told before anything is read.
    for (const QStringList& bad :
         {QStringList{"--report", "r.txt"}, QStringList{"--report", "r.json", "--plot", "3"},
          QStringList{"--report", "r.json", "--export-png", "frames"},
          QStringList{"--report", "r.json", "--contact-tolerance", "-1"}}) {
        r = Tactilo(bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString() << ": " << Text(r);
    }
}

TEST(ReportProgram, CsvHasOneRowPerRun) {
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("deep.dat"));
    std::string text;
    for (int k = 0; k < 10; ++k) text += Line(0.1 * k, k == 4 ? 0.2 : -0.1);
    WriteFile(other, text);
    const QString report = dir.filePath(QStringLiteral("sweep.csv"));
    const ProgramRun r = Tactilo({"--data", kSample, "--compare", other, "--name", "deep",
                                  "--contact-tolerance", "2%", "--report", report});
    ASSERT_EQ(r.exitCode, 0) << Text(r);
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4) << "a header, two rows and the last line break";
    EXPECT_TRUE(lines[0].startsWith("name,path,records,"));
    EXPECT_TRUE(lines[1].startsWith("data," + QFile::encodeName(kSample) + ",3000,"));
    const QList<QByteArray> deep = lines[2].split(',');
    ASSERT_EQ(deep.size(), 22);
    EXPECT_EQ(deep[0], "deep");
    EXPECT_EQ(deep[2], "10");
    EXPECT_NEAR(deep[10].toDouble(), 0.2, 1e-6) << "tip1_deepest";
    EXPECT_EQ(deep[11], "5") << "tip1_deepest_record";
    EXPECT_EQ(deep[13], "1") << "tip1_penetration_spans";
}

// The reports of parts I of K, each run on its own, together tell what the whole report tells:
// their records add up, their record numbers are those of the whole file, their spans join to
// the whole's, and the deepest reach and fastest turn of the whole are those of one part.
TEST(ReportProgram, PartsTogetherTellTheWholeRun) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("gl.dat"));
    const long long n = 101;
    // Reaching in over records 21-60 (20 only touches, 45 deepest) and 70-101, the object turning
    // ever faster by whole turns, so that its square stays put.
    std::string text;
    for (long long k = 1; k <= n; ++k) {
        const double reach = k >= 20 && k <= 60
                                 ? 0.01 + 0.001 * static_cast<double>(25 - std::llabs(45 - k))
                             : k >= 70 ? 0.02
                                       : -0.1;
        char line[256];
        std::snprintf(line, sizeof line,
                      "%.6f 0 %.7f %lld 0 0 0 0 0 0 0 0.25 0.25 0.25 0.25 0.5 0.5 0.5 1 4 0.125\n",
                      0.01 * static_cast<double>(k - 1), 2.625 - reach, 360 * k * k);
        text += line;
    }
    WriteFile(data, text);
    const ProgramRun whole = Tactilo({"--data", data, "--report", "-"});
    ASSERT_EQ(whole.exitCode, 0) << Text(whole);
    const QJsonObject all = FirstRun(whole.out);
    ASSERT_EQ(all["records"].toInt(), n);
    const QJsonObject allTip = all.value("tips")[0].toObject();
    ASSERT_EQ(allTip["spans"].toArray(), (QJsonArray{QJsonArray{21, 60}, QJsonArray{70, 101}}));

    for (const long long k : {2LL, 3LL, 7LL, 101LL}) {
        SCOPED_TRACE("parts: " + std::to_string(k));
        long long records = 0;
        QJsonArray joined;
        QJsonObject deepest;
        double omegaMax = 0;
        for (long long i = 1; i <= k; ++i) {
            const ProgramRun r = Tactilo({"--data", data, "--report", "-", "--part",
                                          QString::number(i) + "/" + QString::number(k)});
            ASSERT_EQ(r.exitCode, 0) << Text(r);
            const QJsonObject run = FirstRun(r.out);
            const long long first = (i - 1) * n / k + 1, last = i * n / k;
            EXPECT_EQ(run["records"].toInt(), last - first + 1) << "part " << i;
            EXPECT_NEAR(run["duration"].toDouble(), 0.01 * static_cast<double>(last - first), 1e-9);
            records += run["records"].toInt();
            const QJsonObject tip = run.value("tips")[0].toObject();
            for (const QJsonValue span : tip["spans"].toArray()) {
                const QJsonArray s = span.toArray();
                EXPECT_GE(s[0].toInt(), first);
                EXPECT_LE(s[1].toInt(), last);
                // A span cut by the parts' border goes on in the next part.
                if (!joined.isEmpty() && joined.last()[1].toInt() + 1 == s[0].toInt() &&
                    s[0].toInt() == first) {
                    QJsonArray grown = joined.last().toArray();
                    grown[1] = s[1];
                    joined[joined.size() - 1] = grown;
                } else {
                    joined.append(s);
                }
            }
            const QJsonObject d = tip["deepest"].toObject();
            if (!d.isEmpty() &&
                (deepest.isEmpty() || d["depth"].toDouble() > deepest["depth"].toDouble()))
                deepest = d;
            omegaMax = std::max(omegaMax, run.value("object")["omega_max"].toDouble());
        }
        EXPECT_EQ(records, n);
        EXPECT_EQ(joined, allTip["spans"].toArray());
        EXPECT_EQ(deepest["record"].toInt(), 45);
        EXPECT_EQ(deepest, allTip["deepest"].toObject());
        // The turning rate at a part's edges is read across the border, as in the whole file.
        EXPECT_DOUBLE_EQ(omegaMax, all.value("object")["omega_max"].toDouble());
    }
}

TEST(ReportProgram, PartsThatCannotBeAreRefused) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("gl.dat"));
    std::string text;
    for (int k = 1; k <= 5; ++k) text += Line(0.01 * (k - 1), 0.0);
    WriteFile(data, text);
    struct Case {
        const char* part;
        int status;
    };
    // Not a part: a mistake on the command line. A part past the records: it holds none.
    for (const Case& c : {Case{"0/2", 2}, Case{"3/2", 2}, Case{"1/0", 2}, Case{"2", 2},
                          Case{"a/b", 2}, Case{"-1/2", 2}, Case{"1/6", 1}}) {
        SCOPED_TRACE(c.part);
        const ProgramRun r =
            Tactilo({"--data", data, "--report", "-", "--part", QString::fromLatin1(c.part)});
        EXPECT_EQ(r.exitCode, c.status) << Text(r);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QStringLiteral("part"))) << r.err.toStdString();
    }
    // With --range, a report still takes no other option of an export.
    const ProgramRun r = Tactilo({"--data", data, "--report", "-", "--range", "1:2"});
    EXPECT_EQ(r.exitCode, 2) << Text(r);
}

}  // namespace
