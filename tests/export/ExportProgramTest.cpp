// The built program exporting on the command line with no display of any kind: PNG frames,
// videos, one picture; splitting an export into ranges and joining the parts; a stop by
// Ctrl+C; and failures, each told in one line with nothing half-written left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <map>

#include "support/ProgramRun.h"

namespace {
// Both paths are string literals set by the build, so the tests run the program that was just
// built, on the bundled sample.
const QString kProgram = QStringLiteral(TACTILO_PROGRAM);
const QString kSample = QStringLiteral(TACTILO_SAMPLE_DATA);

using testing_support::ProgramRun;
using testing_support::Text;

QProcessEnvironment NoDisplay() {
    return testing_support::WithoutDisplay();
}

// Shared by Export and by the Ctrl+C test, which starts the program itself, so that both collect a
// run's result in the same way.
ProgramRun Finish(QProcess& p) {
    return testing_support::FinishProgram(p, 180000);
}

// Runs the program to its end on the sample and hands back its exit code and messages. A limit of
// 0 leaves the size of written files unrestricted.
ProgramRun Export(const QStringList& args, const QProcessEnvironment& env = NoDisplay(),
                  long fileSizeLimit = 0) {
    QProcess p;
    p.setProcessEnvironment(env);
    // Like the environment, the limit has to be set before start(), since it is the new process
    // that must begin with it.
    if (fileSizeLimit > 0) testing_support::LimitFileSize(p, fileSizeLimit);
    // The sample comes first and the caller's arguments after it. A test can therefore name
    // another data file by giving --data again, which the failure cases do.
    p.start(kProgram, QStringList{"--data", kSample} << args);
    return Finish(p);
}

// ffprobe's word on a video: frames counted by decoding, the stream's rate, the duration.
std::map<QString, QString> Probe(const QString& file) {
    // On any failure the map stays empty. Reading a key with [] then yields an empty string, so
    // the caller's comparison fails with a readable message instead of an exception.
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=nb_read_frames,r_frame_rate,width,height:format=duration", "-of",
             "default=noprint_wrappers=1", file});
    std::map<QString, QString> values;
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return values;
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n')) {
        // Takes only lines with a name before the equals sign, which also drops the empty piece
        // after the last line break.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) values[line.left(eq)] = line.mid(eq + 1).trimmed();
    }
    return values;
}

// Every decoded frame of a video as RGB bytes.
QByteArray DecodedFrames(const QString& file) {
    // The frames follow each other without headers, three bytes a pixel, so frame i begins at i *
    // width * height * 3.
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
    // A failed decode gives an empty array, which the caller notices by its size.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

// File name → picture, for every file of a folder; a file that is no readable PNG maps to a
// null image.
std::map<QString, QImage> Pictures(const QString& dir) {
    std::map<QString, QImage> pictures;
    // Hidden files are listed as well, so a temporary file left behind under a dotted name changes
    // the count. The map sorts by name, and thanks to the leading zeros that is also the order of
    // the frames.
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        pictures[name] = QImage(dir + "/" + name, "PNG");
    return pictures;
}

// Lists files, folders and hidden entries in order of name, so that a whole folder can be compared
// with a fixed list.
QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

double MeanDifference(const char* a, const char* b, int bytes) {
    long long sum = 0;
    // The bytes go through uchar because a plain char may be signed: 250 and 5 differ by 245, but
    // read as signed they would be -6 and 5 and differ by only 11.
    for (int i = 0; i < bytes; ++i) sum += std::abs(int(uchar(a[i])) - int(uchar(b[i])));
    return double(sum) / bytes;
}
}  // namespace

// Each test gets its own temporary folder, which is removed with the fixture, so no test sees
// another's files.
class ExportProgram : public ::testing::Test {
protected:
    QTemporaryDir work;
    // Only builds a path and creates nothing; whether something exists there is up to the program
    // under test.
    QString At(const QString& name) const { return work.filePath(name); }
};

TEST_F(ExportProgram, PngFramesWithoutAnyDisplay) {
    const QString dir = At("made/on/demand");  // a folder that is not there is made
    const ProgramRun run = Export({"--export-png", dir, "--size", "160x120", "--every", "100"});
    ASSERT_EQ(run.exitCode, 0) << Text(run);
    const auto pictures = Pictures(dir);
    // Later checks walk these pictures, so a wrong count ends the test here.
    ASSERT_EQ(pictures.size(), 30u);  // records 1, 101, ..., 2901
    int n = 1;
    for (const auto& [name, image] : pictures) {
        // Names count the frames, not the records: record 101 is in frame-000002.png.
        EXPECT_EQ(name, QString::asprintf("frame-%06d.png", n++));
        EXPECT_EQ(image.size(), QSize(160, 120)) << name.toStdString();
    }
    // Not a terminal: a line at every tenth, and the outcome.
    EXPECT_EQ(run.err.count(QRegularExpression(QStringLiteral("frames \\(\\d+ %\\)"))), 10)
        << Text(run);
    EXPECT_TRUE(run.err.contains("(100 %)")) << Text(run);
    // The outcome must be the last thing said, after all the progress lines.
    EXPECT_TRUE(run.err.trimmed().endsWith("30 frames written to " + dir)) << Text(run);
}

// The same property the plan tests check on numbers, here on real files: runs that each export a
// part into one folder must leave what a single run leaves, picture for picture.
TEST_F(ExportProgram, ExportsOfAdjoiningRangesJoinToTheWhole) {
    const struct {
        QStringList sampling;
        const char* split;
        QStringList parts;
    } cases[] = {
        {{"--every", "7"}, "--range", {"1:1500", "1501:3000"}},
        {{"--fps", "30"}, "--range", {"1:1234", "1235:2000", "2001:3000"}},
        // Equal parts of the records: 750 each, the last part first.
        {{"--every", "7"}, "--part", {"4/4", "2/4", "1/4", "3/4"}},
        {{"--fps", "30"}, "--part", {"1/3", "2/3", "3/3"}},
    };
    for (const auto& c : cases) {
        // The sampling and the way of splitting go into the folder names, so that the four cases
        // do not write over each other.
        const QString name = c.sampling.join('_') + c.split;
        const QString whole = At(name + "-whole"), joined = At(name + "-joined");
        const ProgramRun all =
            Export(QStringList{"--export-png", whole, "--size", "80x60"} << c.sampling);
        ASSERT_EQ(all.exitCode, 0) << Text(all);
        // All parts go into the same folder, one run after another. A run must therefore keep the
        // files it finds there, and one case starts with the last part to show that the order does
        // not matter.
        for (const QString& range : c.parts) {
            const ProgramRun part =
                Export(QStringList{"--export-png", joined, "--size", "80x60", c.split, range} +
                       c.sampling);
            ASSERT_EQ(part.exitCode, 0) << Text(part);
        }
        const auto expected = Pictures(whole);
        const auto got = Pictures(joined);
        // The whole has 429 frames with every 7th record and 900 at 30 frames a second. The check
        // keeps the comparison below from passing on two nearly empty folders.
        EXPECT_GT(expected.size(), 100u);
        ASSERT_EQ(got.size(), expected.size()) << name.toStdString();
        for (const auto& [file, image] : expected) {
            ASSERT_TRUE(got.count(file)) << file.toStdString();
            // Two null images compare equal, so without this a file unreadable on both sides would
            // count as a match.
            EXPECT_FALSE(image.isNull());
            EXPECT_TRUE(got.at(file) == image) << file.toStdString() << " differs";
        }
    }
}

TEST_F(ExportProgram, VideoFramesAndRates) {
    // Every record: the recording's own pace, 100 records a simulated second.
    const QString everyRecord = At("every.mp4");
    // The 3000 records are 2999 steps over 29.99 s, which makes the expected rate of 100.
    ProgramRun run = Export({"--export-video", everyRecord, "--size", "160x120", "--every", "1"});
    ASSERT_EQ(run.exitCode, 0) << Text(run);
    auto probe = Probe(everyRecord);
    EXPECT_EQ(probe["nb_read_frames"], "3000");
    EXPECT_EQ(probe["r_frame_rate"], "100/1");

    // 50 frames a simulated second over the 30 s from 0 to 29.99; in a comma-decimal locale.
    QProcessEnvironment german = NoDisplay();
    german.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    const QString byTime = At("fps.mp4");
    // Frame 1500 stands at 1499 / 50 = 29.98 s, the last one before the data ends at 29.99. Played
    // at 50 a second, 1500 frames last the 30 s checked below.
    run = Export({"--export-video", byTime, "--size", "160x120", "--fps", "50"}, german);
    ASSERT_EQ(run.exitCode, 0) << Text(run);
    probe = Probe(byTime);
    EXPECT_EQ(probe["nb_read_frames"], "1500");
    EXPECT_EQ(probe["r_frame_rate"], "50/1");
    EXPECT_NEAR(probe["duration"].toDouble(), 30.0, 0.05);

    // An odd side is padded for H.264's colour format.
    const QString odd = At("odd.mkv");
    // 81 and 61 are each rounded up to the next even number. The picture itself is not scaled,
    // only given an edge.
    run = Export({"--export-video", odd, "--size", "81x61", "--every", "100"});
    ASSERT_EQ(run.exitCode, 0) << Text(run);
    probe = Probe(odd);
    EXPECT_EQ(probe["width"], "82");
    EXPECT_EQ(probe["height"], "62");
    EXPECT_EQ(probe["nb_read_frames"], "30");
    // Nothing but the videos is left in the folder.
    EXPECT_EQ(Entries(work.path()), QStringList({"every.mp4", "fps.mp4", "odd.mkv"}));
}

TEST_F(ExportProgram, VideoPartsJoinWithTheConcatDemuxer) {
    // Every 10th record gives 300 frames. Record 1501 is 1 + 150 * 10, so the cut falls on a frame
    // and each part gets 150.
    const QStringList common = {"--size", "96x72", "--every", "10"};
    ASSERT_EQ(Export(QStringList{"--export-video", At("whole.mp4")} << common).exitCode, 0);
    ASSERT_EQ(Export(QStringList{"--export-video", At("part1.mp4"), "--range", "1:1500"} << common)
                  .exitCode,
              0);
    ASSERT_EQ(
        Export(QStringList{"--export-video", At("part2.mp4"), "--range", "1501:3000"} << common)
            .exitCode,
        0);
    QFile list(At("parts.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The concat demuxer looks for these names beside the list file, so they need no folder.
    list.write("file 'part1.mp4'\nfile 'part2.mp4'\n");
    // The list must be written out before ffmpeg opens it.
    list.close();
    QProcess concat;
    // The streams are copied, not encoded again. That works only if both parts have the same codec
    // settings, size and time base, so a part must take its frame rate from the same pace as the
    // whole.
    concat.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "concat", "-safe", "0", "-i",
                                            At("parts.txt"), "-c", "copy", At("joined.mp4")});
    ASSERT_TRUE(concat.waitForFinished(60000));
    ASSERT_EQ(concat.exitCode(), 0) << concat.readAllStandardError().toStdString();

    auto whole = Probe(At("whole.mp4")), joined = Probe(At("joined.mp4"));
    EXPECT_EQ(joined["nb_read_frames"], "300");
    EXPECT_EQ(joined["nb_read_frames"], whole["nb_read_frames"]);
    EXPECT_NEAR(joined["duration"].toDouble(), whole["duration"].toDouble(), 0.05);
    // The same frames in the same places: each joined frame is close to the whole's frame of
    // that number (the parts are encoded apart, so not bit for bit), closer than to the next.
    const QByteArray a = DecodedFrames(At("whole.mp4")), b = DecodedFrames(At("joined.mp4"));
    // 20736 bytes: 96 by 72 pixels of three bytes each.
    const int frameBytes = 96 * 72 * 3;
    // The sizes must be exact before the loop, which reads both arrays by computed position.
    ASSERT_EQ(a.size(), 300 * frameBytes);
    ASSERT_EQ(b.size(), a.size());
    double same = 0, shifted = 0;
    // Stops one frame early because the second sum reads frame i + 1 of the whole; the last round,
    // i = 298, compares against its 300th frame.
    for (int i = 0; i + 1 < 300; ++i) {
        same += MeanDifference(a.data() + i * frameBytes, b.data() + i * frameBytes, frameBytes);
        shifted +=
            MeanDifference(a.data() + (i + 1) * frameBytes, b.data() + i * frameBytes, frameBytes);
    }
    // An average difference below 1.5 on a scale of 255 allows for separate encoding but not for a
    // different picture.
    EXPECT_LT(same / 299, 1.5);
    // Frames that hardly change would pass the limit above even if the join were off by one. Being
    // at least twice as close to the right frame as to its neighbour rules that out.
    EXPECT_LT(same * 2, shifted);
}

TEST_F(ExportProgram, AScreenshotIsTheExportedFrameOfThatRecord) {
    ProgramRun run = Export({"--screenshot-to", At("at15.png"), "--start-time", "15"});
    ASSERT_EQ(run.exitCode, 0) << Text(run);
    // 15 s is record 1501. As every record is exported by default, a range of that one record
    // gives a single file that still carries the number it has in the whole export.
    run = Export({"--export-png", At("frames"), "--range", "1501:1501"});
    ASSERT_EQ(run.exitCode, 0) << Text(run);
    const QImage shot(At("at15.png")), frame(At("frames/frame-001501.png"));
    EXPECT_EQ(shot.size(), QSize(1024, 697));  // the view's size at start-up
    // Compares the pixels, so both ways of exporting must draw the record identically at the
    // default size.
    EXPECT_TRUE(shot == frame);
    // With neither a start time nor a start record, the picture is taken from the first record.
    run = Export({"--screenshot-to", At("first.png"), "--size", "64x48"});
    ASSERT_EQ(run.exitCode, 0) << Text(run);
    EXPECT_EQ(QImage(At("first.png")).size(), QSize(64, 48));
    EXPECT_FALSE(QImage(At("first.png")) == QImage(At("at15.png")).scaled(64, 48));
}

TEST_F(ExportProgram, CtrlCLeavesWhatWasWrittenCompleteAndValid) {
    for (const bool video : {true, false}) {
        const QString target = video ? At("stopped.mp4") : At("stopped");
        QProcess p;
        p.setProcessEnvironment(NoDisplay());
        // All 3000 records at a fair size keep the program busy long enough for the signal to
        // arrive in the middle of the work.
        p.start(kProgram, {"--data", kSample, video ? "--export-video" : "--export-png", target,
                           "--size", "320x240", "--every", "1"});
        ASSERT_TRUE(p.waitForStarted());
        // Once the first tenth is done, Ctrl+C.
        QByteArray err;
        // The second condition ends the wait if the program stops early; otherwise the loop would
        // go on for ever.
        while (!err.contains("(10 %)") && p.state() == QProcess::Running) {
            p.waitForReadyRead(1000);
            // The pieces are collected because the text searched for may be split between two
            // reads.
            err += p.readAllStandardError();
        }
        // The signal goes to the program alone. On a terminal Ctrl+C reaches the whole foreground
        // group.
        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), SIGINT), 0);
        ProgramRun run = Finish(p);
        // The loop above has already taken the first part of the messages out of the process, so
        // it is put back in front of what Finish read.
        run.err = QString::fromLocal8Bit(err) + run.err;
        // The shell's convention for a process ended by a signal: 128 + 2 = 130.
        EXPECT_EQ(run.exitCode, 128 + SIGINT) << Text(run);
        const QRegularExpressionMatch told =
            QRegularExpression(QStringLiteral("stopped by SIGINT \\(Ctrl\\+C\\) after (\\d+) of "
                                              "3000 frames"))
                .match(run.err);
        ASSERT_TRUE(told.hasMatch()) << Text(run);
        const int written = told.captured(1).toInt();
        // The signal was sent after a tenth was reported, and a tenth of 3000 is 300, so fewer
        // would mean that reported frames were lost.
        EXPECT_GE(written, 300);
        EXPECT_LT(written, 3000);
        if (video) {
            // The count comes from decoding the file, so the video must have been closed properly
            // and hold exactly as many frames as the message claims.
            EXPECT_EQ(Probe(target)["nb_read_frames"], QString::number(written));
        } else {
            // Encoded side by side (the default: a thread for each core), put in place in
            // order: the first `written` frames, each whole.
            const auto pictures = Pictures(target);
            // No gaps and nothing extra: frames finished by other threads but not yet in their
            // turn must not appear in the folder.
            EXPECT_EQ(static_cast<int>(pictures.size()), written);
            int n = 1;
            for (const auto& [name, image] : pictures) {
                ASSERT_EQ(name, QString::asprintf("frame-%06d.png", n++));
                ASSERT_EQ(image.size(), QSize(320, 240)) << name.toStdString();
            }
        }
    }
    EXPECT_EQ(Entries(work.path()), QStringList({"stopped", "stopped.mp4"}));
}

TEST_F(ExportProgram, PngFramesOnManyThreadsAreTheFilesOfOneThread) {
    const QStringList common = {"--size", "200x150", "--every", "20"};
    ASSERT_EQ(Export(QStringList{"--export-png", At("one"), "--threads", "1"} << common).exitCode,
              0);
    // The run on one thread sets the standard: 2999 / 20 = 149 steps, so 150 files.
    const QStringList names = QDir(At("one")).entryList(QDir::Files);
    ASSERT_EQ(names.size(), 150);
    for (const char* threads : {"2", "7", ""}) {  // "": one for each core
        // The empty entry gets the folder "threads-" and passes no option at all, so the program
        // picks the number itself.
        const QString dir = At(QStringLiteral("threads-%1").arg(threads));
        QStringList args = QStringList{"--export-png", dir} << common;
        if (*threads) args << "--threads" << threads;
        const ProgramRun run = Export(args);
        ASSERT_EQ(run.exitCode, 0) << Text(run);
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  names)
            << threads;
        for (const QString& name : names) {
            QFile a(At("one/" + name)), b(dir + "/" + name);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << threads;
            // Compares the files byte by byte, not only their pixels, so the compression must not
            // depend on which thread encoded a frame.
            ASSERT_EQ(a.readAll(), b.readAll()) << name.toStdString() << " on " << threads;
        }
    }
}

TEST_F(ExportProgram, PngFramesAreThePicturesTheEarlierEncoderWrote) {
    // Frames 1, 2 and 3 of this export as the program wrote them with Qt's PNG writer (zlib's
    // default level, libpng's filters).
    const QString earlier = QStringLiteral(TACTILO_EXPORT_FIXTURES "/earlier-png");
    const auto before = Pictures(earlier);
    ASSERT_EQ(before.size(), 3u);
    // Every 1499th record is 1, 1500 and 2999, which makes the three frames kept with the tests.
    const QStringList common = {"--size", "160x120", "--every", "1499"};
    // Total size of the three files for each set of options, under the options joined by spaces;
    // the run without options has the empty key.
    std::map<QString, qint64> bytes;
    for (const QStringList& how :
         {QStringList{}, QStringList{"--threads", "1"}, QStringList{"--png-compression", "0"},
          QStringList{"--png-compression", "12", "--threads", "3"}}) {
        const QString dir = At("frames" + how.join(""));
        const ProgramRun run = Export(QStringList{"--export-png", dir} << common << how);
        ASSERT_EQ(run.exitCode, 0) << Text(run);
        const auto now = Pictures(dir);
        ASSERT_EQ(now.size(), before.size()) << how.join(' ').toStdString();
        for (const auto& [name, image] : before) {
            ASSERT_FALSE(image.isNull()) << name.toStdString();
            const QImage& made = now.at(name);
            ASSERT_FALSE(made.isNull()) << name.toStdString();
            // Both are brought to one pixel format first, so only the colours count. The files may
            // store them differently, for instance with or without an alpha channel.
            EXPECT_EQ(made.convertToFormat(QImage::Format_RGB32),
                      image.convertToFormat(QImage::Format_RGB32))
                << name.toStdString() << " with " << how.join(' ').toStdString();
            bytes[how.join(' ')] += QFileInfo(dir + "/" + name).size();
        }
    }
    // Stored rows are larger than the deflated ones, the most compressed the smallest.
    EXPECT_GT(bytes["--png-compression 0"], bytes[""]);
    // Only the order of the sizes is checked, as the exact numbers may change with the compression
    // library.
    EXPECT_LT(bytes["--png-compression 12 --threads 3"], bytes[""]);
}

TEST_F(ExportProgram, FailuresSayWhyInOneLineAndLeaveNothing) {
    // An ordinary file where a folder is expected. It is also the one entry that must remain after
    // every case.
    QFile occupied(At("occupied"));
    ASSERT_TRUE(occupied.open(QIODevice::WriteOnly));
    occupied.close();
    QProcessEnvironment noFfmpeg = NoDisplay();
    // The search path names a folder that does not exist, so no ffmpeg can be found even where one
    // is installed.
    noFfmpeg.insert(QStringLiteral("PATH"), At("empty-path"));
    // Beside the work folder, whose entries each case checks.
    QTemporaryDir elsewhere;
    const QString pipe = elsewhere.filePath(QStringLiteral("records.dat"));
    // Opening a named pipe for reading normally waits for a writer, and here there is none. The
    // program has to recognise the pipe and refuse it rather than hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        const char* name;
        QStringList args;
        QProcessEnvironment env;
        // The cases divide in two: 2 when the options themselves are wrong, 1 when the options are
        // fine but the work fails, for example because of the data, the folder or ffmpeg.
        int exitCode;
        const char* told;
    } cases[] = {
        {"folder is a file", {"--export-png", At("occupied")}, NoDisplay(), 1, "not a folder"},
        {"folder under a file",
         {"--export-png", At("occupied/frames")},
         NoDisplay(),
         1,
         "cannot make the folder"},
        {"no data file",
         {"--data", At("missing.dat"), "--export-png", At("x")},
         NoDisplay(),
         1,
         "cannot open the data file"},
        {"data file a named pipe",
         {"--data", pipe, "--screenshot-to", At("x.png")},
         NoDisplay(),
         1,
         "records.dat\": Not a regular file (a named pipe)"},
        {"range after the end",
         {"--export-png", At("x"), "--range", "4000:5000"},
         NoDisplay(),
         1,
         "--range 4000:5000 starts past the last record, 3000"},
        {"a part without records",
         {"--export-png", At("x"), "--part", "3/5000"},
         NoDisplay(),
         1,
         "part 3 of 5000 holds no record: the data file holds only 3000"},
        {"a part of no data file",
         {"--data", At("missing.dat"), "--export-png", At("x"), "--part", "1/2"},
         NoDisplay(),
         1,
         "cannot open the data file"},
        {"no ffmpeg", {"--export-video", At("x.mp4")}, noFfmpeg, 1, "ffmpeg was not found"},
        {"ffmpeg fails",
         // A container ffmpeg knows, whose encoder takes no picture of this size.
         {"--export-video", At("x.dv"), "--size", "32x32"},
         NoDisplay(),
         1,
         "ffmpeg failed"},
        {"eye at the centre",
         {"--export-png", At("x"), "--eye", "0,0,0", "--center", "0,0,0"},
         NoDisplay(),
         2,
         "must be different points"},
        {"range and start",
         {"--export-png", At("x"), "--range", "1:2", "--start-record", "1"},
         NoDisplay(),
         2,
         "--range cannot be used with"},
        {"range and part",
         {"--export-png", At("x"), "--range", "1:2", "--part", "1/2"},
         NoDisplay(),
         2,
         "--range and --part cannot be used together"},
        {"part of one picture",
         {"--screenshot-to", At("x.png"), "--part", "1/2"},
         NoDisplay(),
         2,
         "--part"},
        {"part and start",
         {"--export-png", At("x"), "--part", "1/2", "--start-time", "3"},
         NoDisplay(),
         2,
         "--part cannot be used with"},
        {"threads for a video",
         {"--export-video", At("x.mp4"), "--threads", "4"},
         NoDisplay(),
         2,
         "--threads is for --export-png"},
        {"no threads",
         {"--export-png", At("x"), "--threads", "0"},
         NoDisplay(),
         2,
         "invalid value '0' for --threads"},
        {"compression past the last level",
         {"--export-png", At("x"), "--png-compression", "13"},
         NoDisplay(),
         2,
         "invalid value '13' for --png-compression: expected a whole number from 0 to 12"},
        {"compression of a video",
         {"--export-video", At("x.mp4"), "--png-compression", "9"},
         NoDisplay(),
         2,
         "--png-compression is for --export-png"},
        {"compression of one picture",
         {"--screenshot-to", At("x.png"), "--png-compression", "9"},
         NoDisplay(),
         2,
         "--png-compression is for --export-png"},
        {"bad size",
         {"--export-png", At("x"), "--size", "0x5"},
         NoDisplay(),
         2,
         "invalid value '0x5' for --size"},
    };
    for (const auto& c : cases) {
        // The cases run one after another in the same folder, so anything one of them leaves
        // behind also shows up in the next.
        const ProgramRun run = Export(c.args, c.env);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << Text(run);
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.told))) << c.name << ": " << Text(run);
        EXPECT_TRUE(run.err.startsWith("tactilo: ")) << c.name << ": " << Text(run);
        // Allows one line break inside the message at most, so a failure cannot be buried under
        // progress lines or ffmpeg's own output.
        EXPECT_LE(run.err.trimmed().count('\n'), 1) << c.name << ": " << Text(run);
        // Not even the target folder may remain: a case that asks for the folder "x" and fails
        // must not leave it there empty.
        EXPECT_EQ(Entries(work.path()), QStringList({"occupied"})) << c.name;
    }
}

TEST_F(ExportProgram, AFullDiskFailsTheExportWithoutPartialFiles) {
    // Each file may hold 4 kB: a 640 × 480 frame's PNG does not fit, nor does the video.
    const long limit = 4096;
    // A file size limit stands in for a full disk: writing beyond it fails in the program just as
    // it would there, without filling anything.
    ProgramRun run = Export({"--export-png", At("frames"), "--size", "640x480", "--every", "300"},
                            NoDisplay(), limit);
    EXPECT_EQ(run.exitCode, 1) << Text(run);
    EXPECT_TRUE(run.err.contains("cannot write")) << Text(run);
    // The folder may stay but must be empty. A missing folder would also list as empty, and the
    // last check of this test shows that it does exist.
    EXPECT_TRUE(Entries(At("frames")).isEmpty()) << Entries(At("frames")).join(' ').toStdString();

    // Child processes inherit the limit, so here it is ffmpeg that cannot write. 1000 frames are
    // enough to go well past 4096 bytes.
    run = Export({"--export-video", At("full.mp4"), "--size", "640x480", "--every", "3"},
                 NoDisplay(), limit);
    EXPECT_EQ(run.exitCode, 1) << Text(run);
    EXPECT_TRUE(run.err.contains("ffmpeg failed")) << Text(run);
    // Neither the video nor a temporary version of it is left, only the folder from the first
    // half.
    EXPECT_EQ(Entries(work.path()), QStringList({"frames"}));
}
