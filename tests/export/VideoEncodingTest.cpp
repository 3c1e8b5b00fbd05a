// Video encoding: the frames handed to a writer thread reach the video exactly as when each is
// written from the drawing thread (ffmpeg's framemd5 of both), and the quality options reach
// ffmpeg, or are refused before the first frame.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "export/ExportRun.h"
#include "export/FrameSinks.h"

namespace {
// Exports short videos of the sample data and inspects the results with ffmpeg and ffprobe. One
// test calls RunExport in this process, because it has to set the sink's buffer count; the others
// start the built program through Export and judge its exit code, its error text and the files it
// leaves. FrameHashes and Stream return empty containers when their tool fails, so the tests must
// check for content and not only for equality. Each test writes into its own temporary directory.
const QString kProgram = QStringLiteral(TACTILO_PROGRAM);
const QString kSample = QStringLiteral(TACTILO_SAMPLE_DATA);

// An exit code of -1 stands for a run that crashed, timed out or never started, so it matches none
// of the codes the tests expect.
struct ProgramRun {
    int exitCode = -1;
    std::string err;
};

std::string Text(const ProgramRun& r) {
    return "exit " + std::to_string(r.exitCode) + ": " + r.err;
}

ProgramRun Export(const QStringList& args,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    // Without the display variables the program cannot reach a window system, so the exports have
    // to work with none.
    QProcessEnvironment noDisplay = env;
    noDisplay.remove(QStringLiteral("DISPLAY"));
    noDisplay.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(noDisplay);
    p.start(kProgram, QStringList{"--data", kSample} << args);
    if (!p.waitForFinished(180000)) {
        p.kill();
        // Waits again after the kill so that the process is gone before its QProcess is destroyed.
        p.waitForFinished();
        return {-1, "did not finish"};
    }
    // The exit code means nothing after a crash, hence the look at the exit status first.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardError().toStdString()};
}

// One line per decoded frame: its md5, as ffmpeg's framemd5 muxer gives it.
std::vector<std::string> FrameHashes(const QString& video) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-i", video, "-map", "0:v", "-f", "framemd5", "pipe:1"});
    std::vector<std::string> hashes;
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return hashes;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        // Header lines of the muxer start with '#', and the split leaves an empty piece after the
        // final newline.
        if (line.isEmpty() || line.startsWith('#')) continue;
        // The hash is the last comma-separated field; the ones before it hold such things as
        // timestamps and the frame's size in bytes.
        hashes.push_back(line.split(',').last().trimmed().toStdString());
    }
    return hashes;
}

// What ffprobe says of the first video stream.
std::map<std::string, std::string> Stream(const QString& video) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name,pix_fmt",
             "-of", "default=noprint_wrappers=1", video});
    std::map<std::string, std::string> values;
    if (!p.waitForFinished(60000)) return values;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        // A line such as codec_name=h264 splits at index 10 into key and value; a line with no '='
        // gives -1 and is passed over.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) values[line.left(eq).toStdString()] = line.mid(eq + 1).trimmed().toStdString();
    }
    return values;
}

// Hidden entries count too, so a partial file under a dot name would not go unnoticed.
QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
}  // namespace

TEST(VideoEncoding, TheWriterThreadGivesTheSameFramesAsWritingInTurn) {
    QTemporaryDir dir;
    // Index 0 holds the run with one buffer, index 1 the run with three; nothing else that affects
    // the picture differs between them.
    std::vector<std::string> hashes[2];
    for (const int buffers : {1, 3}) {
        ExportJob job;
        job.kind = ExportJob::kVideo;
        // Lossless, so the comparison does not rest on the encoder making the same choices.
        job.target = dir.filePath(QStringLiteral("b%1.mkv").arg(buffers)).toStdString();
        job.dataPath = kSample.toStdString();
        job.width = 160;
        job.height = 120;
        // Both ends are included, which makes the 120 frames checked below.
        job.range = std::pair(1LL, 120LL);
        job.video.codec = "libx264";
        job.video.crf = 0;
        // Full-resolution colour: with 4:2:0, colour differences between neighbouring pixels would
        // be averaged before hashing.
        job.video.pixFmt = "yuv444p";
        ExportSettings settings;
        settings.progress = nullptr;
        settings.makeSink = [buffers](const ExportJob& j, const ExportPlan& plan) {
            auto sink = std::make_unique<VideoSink>(j.target, plan.frameRate, "ffmpeg", j.video);
            // Set while the sink still has its concrete type and before the run receives it as a
            // FrameSink.
            sink->SetBuffers(buffers);
            return std::unique_ptr<FrameSink>(std::move(sink));
        };
        const ExportOutcome outcome = RunExport(job, settings);
        ASSERT_EQ(outcome.status, ExportOutcome::kDone) << outcome.message;
        ASSERT_EQ(outcome.written, 120);
        hashes[buffers == 1 ? 0 : 1] = FrameHashes(QString::fromStdString(job.target));
    }
    // Guards the comparison after it: if ffmpeg failed on both files, two empty lists would be
    // equal.
    ASSERT_EQ(hashes[0].size(), 120u);
    EXPECT_EQ(hashes[1], hashes[0]);
    // The run moves: frames differ, so an order or a count gone wrong would show.
    EXPECT_NE(hashes[0].front(), hashes[0].back());
}

TEST(VideoEncoding, QualityOptionsReachFfmpeg) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QStringList options;
        const char* file;
        // What ffprobe reports is the format and not the encoder's name, so libx265 is expected
        // back as hevc and libx264 as h264.
        const char* codec;
        const char* pixFmt;
    } cases[] = {
        {"defaults", {}, "a.mp4", "h264", "yuv420p"},
        {"x265 at 4:4:4",
         {"--codec", "libx265", "--pix-fmt", "yuv444p", "--preset", "ultrafast"},
         "b.mp4",
         "hevc",
         "yuv444p"},
        {"vp9 with a quality",
         {"--codec", "libvpx-vp9", "--crf", "40"},
         "c.webm",
         "vp9",
         "yuv420p"},
        {"x264 in Matroska, odd size",
         {"--crf", "30", "--preset", "veryfast"},
         "d.mkv",
         "h264",
         "yuv420p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QString::fromLatin1(c.file));
        // Both sides of 97x61 are odd, in every row and not just the last, while 4:2:0 stores
        // colour once per block of two by two pixels.
        const ProgramRun run =
            Export(QStringList{"--export-video", target, "--size", "97x61", "--range", "1:10"}
                   << c.options);
        ASSERT_EQ(run.exitCode, 0) << Text(run);
        const auto stream = Stream(target);
        // If ffprobe gave nothing, at() throws, which GoogleTest reports as a failure of this
        // test.
        EXPECT_EQ(stream.at("codec_name"), c.codec);
        EXPECT_EQ(stream.at("pix_fmt"), c.pixFmt);
    }
    // The quality asked for is the quality given: a lower crf makes a larger file.
    for (const char* crf : {"10", "45"}) {
        // Only the crf and the file name change between the two runs. No codec is named, which is
        // accepted for .mp4, whereas the refusal table below expects an error for .webm.
        const ProgramRun run =
            Export({"--export-video", dir.filePath(QStringLiteral("q%1.mp4").arg(crf)), "--size",
                    "320x240", "--range", "1:30", "--crf", crf});
        ASSERT_EQ(run.exitCode, 0) << Text(run);
    }
    // Asking for more than double the size keeps a chance difference of a few bytes from passing
    // as an effect of the crf.
    EXPECT_GT(QFileInfo(dir.filePath("q10.mp4")).size(),
              2 * QFileInfo(dir.filePath("q45.mp4")).size());
}

TEST(VideoEncoding, WrongOptionsAreToldBeforeAnyFrame) {
    QTemporaryDir dir;
    // An ffmpeg without libx265, as some builds are.
    QTemporaryDir bin;
    {
        QFile script(bin.filePath(QStringLiteral("ffmpeg")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script joins its arguments and looks for encoder=libx265 among them. On a match it
        // prints the message and still exits with 0, so the lack can only be seen in the text; any
        // other call is passed on to the real ffmpeg.
        script.write(
            "#!/bin/sh\ncase \"$*\" in *encoder=libx265*) "
            "echo \"Codec 'libx265' is not recognized by FFmpeg.\"; exit 0;; esac\n"
            "exec /usr/bin/ffmpeg \"$@\"\n");
        // Closed before it is used, so that its text is written out and no handle is open for
        // writing when it is run.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment noX265 = QProcessEnvironment::systemEnvironment();
    // Put in front, so a search of PATH meets the script first; the old entries stay for
    // everything else.
    noX265.insert(QStringLiteral("PATH"), bin.path() + ":" + noX265.value(QStringLiteral("PATH")));
    const QString mp4 = dir.filePath(QStringLiteral("x.mp4"));
    const struct {
        const char* name;
        QStringList args;
        // The rows expect 2 where the options alone rule the request out, and 1 for the two that
        // turn on what the encoder or this ffmpeg can do.
        int exitCode;
        // A part of the message, not the whole. The two crf rows tell two limits apart: 52 lies
        // within the general 0 to 63 but past libx264's 51, while 64 fails the general limit.
        const char* told;
        // Rows that leave this out run in the normal environment; only the last one puts the
        // script in ffmpeg's place.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    } cases[] = {
        {"unknown codec",
         {"--export-video", mp4, "--codec", "mpeg1"},
         2,
         "invalid value 'mpeg1' for --codec: expected libx264, libx265 or libvpx-vp9"},
        {"crf past x264's range",
         {"--export-video", mp4, "--crf", "52"},
         2,
         "--crf 52 is out of libx264's range 0 to 51"},
        {"crf past any range",
         {"--export-video", mp4, "--crf", "64"},
         2,
         "a whole number from 0 to 63"},
        {"unknown preset",
         {"--export-video", mp4, "--preset", "turbo"},
         2,
         "--preset turbo is not one of"},
        {"preset for vp9",
         {"--export-video", mp4, "--codec", "libvpx-vp9", "--preset", "fast"},
         2,
         "libvpx-vp9 has none"},
        {"quality for ffmpeg's own choice",
         {"--export-video", dir.filePath(QStringLiteral("x.webm")), "--crf", "30"},
         2,
         "need --codec for a .webm file"},
        {"codec for pictures",
         {"--export-png", dir.filePath(QStringLiteral("f")), "--codec", "libx264"},
         2,
         "are for --export-video"},
        {"pixel format the encoder does not take",
         {"--export-video", mp4, "--pix-fmt", "rgb24"},
         1,
         "libx264 does not take --pix-fmt rgb24 (it takes yuv420p"},
        {"encoder this ffmpeg lacks",
         {"--export-video", mp4, "--codec", "libx265"},
         1,
         "this ffmpeg has no libx265 encoder",
         noX265},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Export(c.args, c.env);
        EXPECT_EQ(run.exitCode, c.exitCode) << Text(run);
        EXPECT_NE(run.err.find(c.told), std::string::npos) << Text(run);
        // Told before the data file is read: no progress, nothing written.
        EXPECT_EQ(run.err.find("frames ("), std::string::npos) << Text(run);
        // The directory is shared by all rows, so a file left by one would fail the later ones
        // too. The script lives in a directory of its own and is not counted.
        EXPECT_TRUE(Entries(dir.path()).isEmpty()) << Entries(dir.path()).join(' ').toStdString();
    }
}
