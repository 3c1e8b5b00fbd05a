// Where an export writes is looked at before any frame, before the data file is even read: a
// name that asks for no format there is one for is a mistake (status 2), a folder that cannot be
// made or written into a failure (status 1), and nothing is left behind either way. A picture is
// written in the format its name asks for; a range past the end exports what there is.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "support/ProgramRun.h"

namespace {

using testing_support::ProgramRun;
using testing_support::Text;

ProgramRun Export(const QString& dir, const QStringList& args,
                  const QString& data = QStringLiteral(TACTILO_SAMPLE_DATA),
                  long fileSizeLimit = 0) {
    QProcess p;
    if (fileSizeLimit > 0) testing_support::LimitFileSize(p, fileSizeLimit);
    p.setProcessEnvironment(testing_support::WithoutDisplay());
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(TACTILO_PROGRAM), QStringList{"--data", data} << args);
    return testing_support::FinishProgram(p, 180000);
}

QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QByteArray Head(const QString& path, int n) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

// Mean difference per channel, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

TEST(ExportTargetProgram, ANameOrAFolderThatCannotBeWrittenIsToldBeforeAnything) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("afile")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("adir.mp4")));
    // The data file is not there: a check of the target that came after reading it would say
    // so instead.
    const QString missingData = dir.filePath(QStringLiteral("nothere.dat"));
    const struct {
        const char* what;
        QStringList args;
        int status;
        const char* told;
    } cases[] = {
        {"picture without an extension", {"--screenshot-to", "s"}, 2, "names none"},
        {"picture of an unknown format", {"--screenshot-to", "s.xyz"}, 2, "names none"},
        {"video of an unknown container", {"--export-video", "v.xyz"}, 2, "names none"},
        {"video without an extension", {"--export-video", "v"}, 2, "extension"},
        {"picture under a file", {"--screenshot-to", "afile/s.png"}, 1, "not a folder"},
        {"frames under a file", {"--export-png", "afile/frames"}, 1, "not a folder"},
        {"video under a file", {"--export-video", "afile/deeper/v.mp4"}, 1, "not a folder"},
        {"video onto a folder", {"--export-video", "adir.mp4"}, 1, "is a folder"},
        {"quality without a picture",
         {"--export-png", "f", "--quality", "50"},
         2,
         "--quality is for --screenshot-to"},
        {"quality out of range", {"--screenshot-to", "s.jpg", "--quality", "101"}, 2, "0 to 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = Entries(dir.path());
        const ProgramRun run = Export(dir.path(), c.args, missingData);
        EXPECT_EQ(run.exitCode, c.status) << Text(run);
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.told))) << Text(run);
        EXPECT_FALSE(run.err.contains(QStringLiteral("nothere.dat"))) << Text(run);
        EXPECT_FALSE(run.err.contains(QStringLiteral("frames/s"))) << "no frame: " << Text(run);
        EXPECT_EQ(Entries(dir.path()), before) << "nothing is left behind";
    }
}

TEST(ExportTargetProgram, APictureIsWrittenInTheFormatItsNameAsksFor) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto made = [&](const QStringList& args) {
        const ProgramRun run = Export(dir.path(), args + QStringList{"--start-record", "1500"});
        EXPECT_EQ(run.exitCode, 0) << Text(run);
    };
    made({"--screenshot-to", "s.png"});
    made({"--screenshot-to", "s.jpg"});
    made({"--screenshot-to", "low.jpeg", "--quality", "5"});
    made({"--screenshot-to", "in/a/folder/s.bmp"});
    // What the files are, by their own first bytes.
    EXPECT_EQ(Head(dir.filePath("s.png"), 8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(Head(dir.filePath("s.jpg"), 3), QByteArray("\xff\xd8\xff", 3));
    EXPECT_EQ(Head(dir.filePath("low.jpeg"), 3), QByteArray("\xff\xd8\xff", 3));
    EXPECT_EQ(Head(dir.filePath("in/a/folder/s.bmp"), 2), QByteArray("BM"));
    // The same picture in each: the PNG is exact, the bitmap too, the JPEG near it.
    const QImage png(dir.filePath("s.png"));
    const QImage jpeg(dir.filePath("s.jpg"));
    const QImage low(dir.filePath("low.jpeg"));
    const QImage bmp(dir.filePath("in/a/folder/s.bmp"));
    ASSERT_FALSE(png.isNull());
    ASSERT_EQ(jpeg.size(), png.size());
    ASSERT_EQ(bmp.size(), png.size());
    EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), png.convertToFormat(QImage::Format_RGB32));
    const double good = MeanDifference(jpeg, png), poor = MeanDifference(low, png);
    EXPECT_LT(good, 2.0) << "a JPEG at 90 keeps the picture";
    EXPECT_GT(poor, good) << "--quality 5 is coarser";
    EXPECT_LT(QFile(dir.filePath("low.jpeg")).size(), QFile(dir.filePath("s.jpg")).size());
}

TEST(ExportTargetProgram, ARangePastTheEndExportsWhatThereIsWithOneWarning) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProgramRun run = Export(dir.path(), {"--export-png", "frames", "--range", "2990:4000"});
    EXPECT_EQ(run.exitCode, 0) << Text(run);
    const QStringList warnings = run.err.split('\n').filter(QStringLiteral("--range"));
    ASSERT_EQ(warnings.size(), 1) << Text(run);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("2990:4000"))) << Text(run);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("last record, 3000"))) << Text(run);
    EXPECT_EQ(Entries(dir.filePath("frames")).size(), 11);  // records 2990 to 3000
    // Nothing at all there: status 1, nothing written.
    run = Export(dir.path(), {"--export-png", "none", "--range", "4000:5000"});
    EXPECT_EQ(run.exitCode, 1) << Text(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--range 4000:5000"))) << Text(run);
    EXPECT_FALSE(QFile::exists(dir.filePath("none")));
    // A range inside the file says nothing of the kind.
    run = Export(dir.path(), {"--export-png", "inside", "--range", "1:2"});
    EXPECT_EQ(run.exitCode, 0) << Text(run);
    EXPECT_FALSE(run.err.contains(QStringLiteral("past the last"))) << Text(run);
}

TEST(ExportTargetProgram, AStartPastTheEndIsAMistakeNamingTheLastRecordsTime) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QStringList& start :
         {QStringList{"--start-time", "100"}, QStringList{"--start-record", "3001"}}) {
        const ProgramRun run = Export(dir.path(), QStringList{"--screenshot-to", "s.png"} + start);
        EXPECT_EQ(run.exitCode, 2) << Text(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("the last record, 3000, is at 29.99 s")))
            << Text(run);
        EXPECT_TRUE(Entries(dir.path()).isEmpty());
    }
}

TEST(ExportTargetProgram, AFullDiskIsToldWithTheSystemsReasonAndLeavesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sample = QStringLiteral(TACTILO_SAMPLE_DATA);
    // A file limit below one picture: the write fails, as the kernel says.
    for (const QStringList& args :
         {QStringList{"--screenshot-to", "s.png"}, QStringList{"--screenshot-to", "s.jpg"},
          QStringList{"--export-png", "frames", "--range", "1:3"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramRun run = Export(dir.path(), args, sample, 4096);
        EXPECT_EQ(run.exitCode, 1) << Text(run);
        EXPECT_TRUE(run.err.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << Text(run);
        EXPECT_TRUE(run.err.contains(args[1])) << Text(run);
        const QStringList left = Entries(dir.path());
        EXPECT_TRUE(left.isEmpty() || left == QStringList{"frames"})
            << left.join(' ').toStdString();
        EXPECT_TRUE(Entries(dir.filePath("frames")).isEmpty());
        QDir(dir.filePath("frames")).removeRecursively();
    }
    // A disk that is really full, where a small one can be mounted (as root).
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    if (mount("tactilo-full", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no tmpfs to fill: " << std::strerror(errno);
    // Room for the first frames, not for all of them.
    const ProgramRun run = Export(
        dir.path(), {"--export-png", disk + "/frames", "--size", "320x240", "--range", "1:400"});
    const int written = int(Entries(disk + "/frames").size());
    umount(QFile::encodeName(disk).constData());
    EXPECT_EQ(run.exitCode, 1) << Text(run);
    EXPECT_TRUE(run.err.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << Text(run);
    EXPECT_GT(written, 0) << "the disk filled while writing";
}

}  // namespace
