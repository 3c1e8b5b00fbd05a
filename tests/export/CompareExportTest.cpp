// The built program exporting several recordings at once, with no display: each pane of a side
// by side picture against the single-run export of its own record at the pane's size, the
// records chosen by time across different time steps, a shorter run holding its last record,
// the overlay against the single-run picture and a known colour, and the mistakes told in one
// line before anything is drawn.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <vector>

#include "support/RunFixtures.h"
#include "view/CompareRenderer.h"

using testing_support::MakeRecording;
using testing_support::TextTimes;
using testing_support::WriteFile;

#include "support/ProgramRun.h"

namespace {
const QString kProgram = QStringLiteral(TACTILO_PROGRAM);

using testing_support::ProgramRun;
using testing_support::Text;

// No display of any kind, and numbers written "2,5" where the locale has its say.
ProgramRun Start(const QStringList& args) {
    QProcessEnvironment env = testing_support::WithoutDisplay();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(kProgram, args);
    return testing_support::FinishProgram(p, 180000);
}

// Pixels of `picture` in `area` farther than ±2 in any channel from `expected`.
int PixelsBeyond(const QImage& picture, const QRect& area, const QImage& expected) {
    if (expected.size() != area.size()) return area.width() * area.height() + 1;
    int beyond = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QRgb a = picture.pixel(area.x() + x, area.y() + y), b = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                std::abs(qBlue(a) - qBlue(b)) > 2)
                ++beyond;
        }
    }
    return beyond;
}

// The record playing shows at time t: reading on while the next record is not later than t.
long long ShownAt(const std::vector<double>& times, double t) {
    long long k = 0;
    while (k < static_cast<long long>(times.size()) && !(times[static_cast<std::size_t>(k)] > t))
        ++k;
    return std::max(1LL, k);
}

class CompareExport : public ::testing::Test {
protected:
    QTemporaryDir work;
    QString At(const QString& name) const { return work.filePath(name); }
    void SetUp() override {
        // 0.01 s × 40 records, and a shorter run of 0.025 s × 10 that turns the other way.
        WriteFile(At("fine.dat").toStdString(), MakeRecording(40, 0.01, 300));
        WriteFile(At("coarse.dat").toStdString(), MakeRecording(10, 0.025, -200));
        fine = TextTimes(At("fine.dat").toStdString());
        coarse = TextTimes(At("coarse.dat").toStdString());
    }
    // The single-run picture of record k of `data` at w × h.
    QImage Single(const QString& data, long long k, int w, int h) {
        const QString file = At(
            QString("single-%1-%2-%3x%4.png").arg(QFileInfo(data).baseName()).arg(k).arg(w).arg(h));
        const ProgramRun run =
            Start({"--data", data, "--screenshot-to", file, "--start-record", QString::number(k),
                   "--size", QString("%1x%2").arg(w).arg(h)});
        EXPECT_EQ(run.exitCode, 0) << Text(run);
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
    std::vector<double> fine, coarse;  // the records' times
};

}  // namespace

TEST_F(CompareExport, EachPaneIsTheSingleRunPictureOfItsRecord) {
    // An odd width: the second pane takes the pixel left over.
    const int w = 401, h = 240;
    const QString dir = At("frames");
    const ProgramRun run = Start({"--data", At("fine.dat"), "--compare", At("coarse.dat"),
                                  "--export-png", dir, "--every", "15", "--size", "401x240"});
    ASSERT_EQ(run.exitCode, 0) << Text(run);
    const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3);  // records 1, 16 and 31 of the first run
    const long long firstRecords[] = {1, 16, 31};
    const QRect left(0, 0, 200, h), right(200, 0, 201, h);
    for (int f = 0; f < 3; ++f) {
        const QImage picture = QImage(dir + "/" + files[f]).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(w, h));
        const long long a = firstRecords[f];
        const long long b = ShownAt(coarse, fine[static_cast<std::size_t>(a - 1)]);
        EXPECT_EQ(PixelsBeyond(picture, left, Single(At("fine.dat"), a, 200, h)), 0) << f;
        EXPECT_EQ(PixelsBeyond(picture, right, Single(At("coarse.dat"), b, 201, h)), 0) << f;
    }
    // At 0.3 s the coarse run, over at 0.225 s, holds its last record.
    EXPECT_EQ(ShownAt(coarse, fine[30]), 10);
}

TEST_F(CompareExport, TheStartTimeChoosesTheFirstRunsRecordAndTheOthersFollowByTime) {
    const struct {
        QStringList start;
        long long first;
    } cases[] = {
        {{"--start-time", "0.105"}, 12},  // 0.11 s: the coarse run shows 0.1 s, record 5
        {{"--start-time", "0,2"}, 0},     // not a number: a mistake, whatever the locale
        {{"--start-record", "25"}, 25},   // 0.24 s: past the coarse run's end
    };
    for (const auto& c : cases) {
        const QString file = At("start.png");
        const ProgramRun run =
            Start(QStringList{"--data", At("fine.dat"), "--compare", At("coarse.dat"),
                              "--screenshot-to", file, "--size", "320x200"}
                  << c.start);
        if (c.first == 0) {
            EXPECT_EQ(run.exitCode, 2) << Text(run);
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << Text(run);
        const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
        const long long b = ShownAt(coarse, fine[static_cast<std::size_t>(c.first - 1)]);
        EXPECT_EQ(
            PixelsBeyond(picture, QRect(0, 0, 160, 200), Single(At("fine.dat"), c.first, 160, 200)),
            0);
        EXPECT_EQ(
            PixelsBeyond(picture, QRect(160, 0, 160, 200), Single(At("coarse.dat"), b, 160, 200)),
            0);
        // And not the picture of a neighbouring record: the test tells records apart.
        EXPECT_GT(PixelsBeyond(picture, QRect(160, 0, 160, 200),
                               Single(At("coarse.dat"), b == 1 ? 2 : b - 1, 160, 200)),
                  100);
    }
}

TEST_F(CompareExport, ByRecordNumberTheShorterRunHoldsItsLast) {
    const QString file = At("by-record.png");
    const ProgramRun run =
        Start({"--data", At("fine.dat"), "--compare", At("coarse.dat"), "--sync", "record",
               "--screenshot-to", file, "--start-record", "7", "--size", "200x150"});
    ASSERT_EQ(run.exitCode, 0) << Text(run);
    const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(PixelsBeyond(picture, QRect(100, 0, 100, 150), Single(At("coarse.dat"), 7, 100, 150)),
              0);
    const ProgramRun late =
        Start({"--data", At("fine.dat"), "--compare", At("coarse.dat"), "--sync", "record",
               "--screenshot-to", file, "--start-record", "33", "--size", "200x150"});
    ASSERT_EQ(late.exitCode, 0) << Text(late);
    EXPECT_EQ(PixelsBeyond(QImage(file).convertToFormat(QImage::Format_RGB32),
                           QRect(100, 0, 100, 150), Single(At("coarse.dat"), 10, 100, 150)),
              0);
}

TEST_F(CompareExport, OverlayKeepsTheFirstRunAndBlendsTheOthersInTheirColour) {
    const OverlayColour c = OverlayColourOf(1);
    const auto blend = [&](QRgb under) {
        return qRgb(
            int(std::lround(255 * (kOverlayAlpha * c.r) + (1 - kOverlayAlpha) * qRed(under))),
            int(std::lround(255 * (kOverlayAlpha * c.g) + (1 - kOverlayAlpha) * qGreen(under))),
            int(std::lround(255 * (kOverlayAlpha * c.b) + (1 - kOverlayAlpha) * qBlue(under))));
    };
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    const QImage alone = Single(At("fine.dat"), 20, 320, 240);
    const struct {
        QString other;
        bool same;
    } cases[] = {{At("fine.dat"), true}, {At("coarse.dat"), false}};
    for (const auto& k : cases) {
        const QString file = At("overlay.png");
        const ProgramRun run =
            Start({"--data", At("fine.dat"), "--compare", k.other, "--layout", "overlay",
                   "--screenshot-to", file, "--start-record", "20", "--size", "320x240"});
        ASSERT_EQ(run.exitCode, 0) << Text(run);
        const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), alone.size());
        int unchanged = 0, blended = 0, neither = 0, objectKept = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y), a = alone.pixel(x, y);
                const bool isObject = qRed(a) > qGreen(a) + 60;  // the red object, alone
                if (near(p, a)) {
                    ++unchanged;
                    objectKept += isObject;
                } else if (near(p, blend(a))) {
                    ++blended;
                } else {
                    ++neither;
                }
            }
        }
        // Every pixel is the first run's, or the first run's under the other's colour.
        EXPECT_EQ(neither, 0) << k.same;
        EXPECT_GT(blended, 500) << k.same;
        EXPECT_GT(unchanged, picture.width() * picture.height() / 2) << k.same;
        // The same record lies exactly over the first: all of its object is tinted.
        if (k.same) {
            EXPECT_EQ(objectKept, 0);
        }
    }
}

// The box around the pixels that differ between two pictures of one size; empty when none do.
QRect ChangedBox(const QImage& a, const QImage& b, const QRect& within) {
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(CompareExport, LabelsNameEachPaneInItsCornerAndSayWhenARunHasEnded) {
    const auto picture = [&](const QStringList& extra, const QString& start) {
        const QString file = At("labels.png");
        const ProgramRun run =
            Start(QStringList{"--data", At("fine.dat"), "--compare", At("coarse.dat"),
                              "--screenshot-to", file, "--size", "400x200", "--start-record", start}
                  << extra);
        EXPECT_EQ(run.exitCode, 0) << Text(run);
        EXPECT_EQ(run.err.trimmed().count('\n'), 0) << Text(run);  // the outcome alone
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    };
    const QRect left(0, 0, 200, 200), right(200, 0, 200, 200);
    // Record 5 (0.04 s): both run; record 35 (0.34 s): the coarse run has ended.
    int runningWidth = 0;
    for (const QString& start : {QString("5"), QString("35")}) {
        const QImage plain = picture({}, start), labelled = picture({"--labels"}, start);
        for (const QRect& pane : {left, right}) {
            const QRect box = ChangedBox(plain, labelled, pane);
            ASSERT_FALSE(box.isEmpty()) << start.toStdString();
            // In the pane's top left corner, and nowhere else.
            EXPECT_EQ(box.topLeft(), pane.topLeft()) << start.toStdString();
            EXPECT_LT(box.height(), 40);
            EXPECT_LT(box.width(), pane.width());
        }
        const int width = ChangedBox(plain, labelled, right).width();
        if (start == "5")
            runningWidth = width;
        else
            EXPECT_GT(width, runningWidth + 20);  // "coarse.dat (ended)"
    }
}

TEST_F(CompareExport, MistakesAreOneLineBeforeAnyPicture) {
    ASSERT_EQ(::mkfifo(At("pipe").toLocal8Bit().constData(), 0600), 0);
    QDir(work.path()).mkdir("folder");
    WriteFile(At("locked.dat").toStdString(), MakeRecording(3, 0.1));
    ::chmod(At("locked.dat").toLocal8Bit().constData(), 0);
    const bool rootReadsAll = QFile(At("locked.dat")).open(QIODevice::ReadOnly);
    const QString png = At("never.png");
    for (const QString& bad : {At("missing.dat"), At("folder"), At("pipe"), At("locked.dat")}) {
        if (bad.endsWith("locked.dat") && rootReadsAll) continue;
        // Headless, and for the window: the window is never tried.
        for (const QStringList& rest : {QStringList{"--screenshot-to", png}, QStringList{}}) {
            const ProgramRun run =
                Start(QStringList{"--data", At("fine.dat"), "--compare", bad} << rest);
            EXPECT_EQ(run.exitCode, 2) << Text(run);
            EXPECT_EQ(run.err.trimmed().count('\n'), 0) << Text(run);
            EXPECT_TRUE(run.err.contains(QDir(bad).absolutePath())) << Text(run);
        }
    }
    QStringList five = {"--data", At("fine.dat"), "--screenshot-to", png};
    for (int i = 0; i < 4; ++i) five << "--compare" << At("coarse.dat");
    const ProgramRun run = Start(five);
    EXPECT_EQ(run.exitCode, 2) << Text(run);
    EXPECT_TRUE(run.err.contains("four")) << Text(run);
    EXPECT_FALSE(QFile::exists(png));
}
