/*
 * Turns drawn 32-bit pictures into files: a numbered PNG sequence, a single picture, or a video
 * piped to ffmpeg. A sink is used as Begin, then Write for each frame, then Finish, or Abandon to
 * give up. Output goes through a SafeFile, which is committed once its bytes are complete and
 * abandoned when encoding fails. PNG sequences use a pool if more than one encoder fits. Video
 * frames may pass through a FrameHandOff thread, so a failure there can surface in a later Write
 * or in Finish.
 */
#include "export/FrameSinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "export/VideoEncoding.h"

namespace {
// The last `count` lines of text that say something, joined by " | ".
std::string LastLines(const std::string& text, int count) {
    std::vector<std::string> lines;
    std::size_t end = text.size();
    while (end > 0 && static_cast<int>(lines.size()) < count) {
        // Carriage returns end a line too, since console programs use them to redraw a progress
        // line. Searching backwards, "a\nb\n" first gives an empty piece, which is skipped, then
        // "b", then "a", and joins to "a | b".
        const std::size_t start = text.find_last_of("\r\n", end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        std::string line = text.substr(from, end - from);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (line.size() > 300) line = line.substr(0, 300) + "...";
        if (!line.empty()) lines.insert(lines.begin(), line);
        if (start == std::string::npos) break;
        end = start;
    }
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : " | ") + line;
    return joined;
}

// How ffmpeg reaches the temporary: through the folder's descriptor, handed over as its
// descriptor 3, so no path is looked up again.
std::string OutputUrl(const SafeFile& file) {
    return "/proc/self/fd/3/" + file.TemporaryName();
}

bool EnoughFreeSpace(int fd, const std::string& path, std::string* why) {
    const long long free = FreeBytesAt(fd);
    // A negative count means the free space is not known, which does not stop the export.
    if (free < 0 || free >= kLeastFreeBytes) return true;
    *why = "cannot write \"" + PrintableName(path) + "\": only " + std::to_string(free / 1024) +
           " KiB free on its disk";
    return false;
}
}  // namespace

bool WritePngFile(const std::string& path, const std::uint32_t* pixels, int width, int height,
                  std::string* why) {
    SafeFile file;
    return file.Open(path, why) && WritePngInto(file, pixels, width, height, why);
}

bool WritePngInto(SafeFile& file, const std::uint32_t* pixels, int width, int height,
                  std::string* why) {
    QByteArray png;
    std::string reason;
    if (!EncodePng(pixels, width, height, &png, &reason)) {
        *why = "cannot encode \"" + PrintableName(file.Target()) + "\": " + reason;
        file.Abandon();
        return false;
    }
    return WritePngBytesInto(file, png, why);
}

bool WritePictureInto(SafeFile& file, const std::uint32_t* pixels, int width, int height,
                      const char* format, int quality, std::string* why) {
    // Only a PNG without a chosen quality takes the PNG path of its own; a quality of 0 or more
    // goes through QImageWriter, also for PNG.
    if (std::string(format) == "png" && quality < 0)
        return WritePngInto(file, pixels, width, height, why);
    // QImage wraps the caller's pixels without copying them, so they must stay valid until the
    // write is done. The width is widened before the multiplication so that the row length cannot
    // overflow an int.
    const QImage image(reinterpret_cast<const uchar*>(pixels), width, height,
                       static_cast<qsizetype>(width) * 4, QImage::Format_RGB32);
    // Encoded in memory first, so that an encoder error comes before any byte reaches the file.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) {
        *why = "cannot encode \"" + PrintableName(file.Target()) +
               "\": " + writer.errorString().toStdString();
        file.Abandon();
        return false;
    }
    return WritePngBytesInto(file, encoded.buffer(), why);
}

bool WritePngBytesInto(SafeFile& file, const QByteArray& png, std::string* why) {
    // Takes the bytes of any picture format, as WritePictureInto uses it too. A failed write skips
    // the commit.
    return file.Write(png.constData(), static_cast<std::size_t>(png.size()), why) &&
           file.Commit(why);
}

int PicturesInFlight(int threads, int width, int height) {
    // 512 MiB of pictures at most, and always two: one encoding, one being drawn.
    constexpr double kMostBytes = 512.0 * 1024 * 1024;
    // The product is formed in double, so large sizes do not overflow. At 1920 × 1080 a picture
    // takes 8,294,400 bytes and 64 fit; with 8 threads the result is min(64, 16, 256) = 16. At
    // 16384 × 16384 not even one fits, and the lower bound gives 2.
    const double bytes = 4.0 * width * height;
    const double fit = std::max(2.0, std::floor(kMostBytes / std::max(1.0, bytes)));
    // Each holds an open file while it waits for its turn: 256 at most.
    return static_cast<int>(std::min({fit, 2.0 * std::max(1, threads), 256.0}));
}

int EncodersThatFit(int threads, int width, int height) {
    constexpr double kMostBytes = 512.0 * 1024 * 1024;
    const double each = std::max(1.0, PngEncoder::WorkingBytes(width, height));
    // At least one encoder is granted even when its working memory exceeds the limit, and no more
    // than there are threads. At 100 MiB each, 16 threads get 5 encoders.
    return static_cast<int>(
        std::clamp(std::floor(kMostBytes / each), 1.0, static_cast<double>(std::max(1, threads))));
}

PngSequenceSink::PngSequenceSink(std::string folder, int digits, int threads, int level)
    : m_folder(std::move(folder)),
      m_digits(digits),
      m_threads(std::max(1, threads)),
      m_level(level) {}

PngSequenceSink::~PngSequenceSink() = default;

std::string PngSequenceSink::FileName(long long frame) const {
    char name[64];
    // Pads with zeros to m_digits: frame 42 with 6 digits is "frame-000042.png". A longer number
    // is not cut, but such names no longer sort in frame order.
    std::snprintf(name, sizeof name, "frame-%0*lld.png", m_digits, frame);
    return name;
}

bool PngSequenceSink::Begin(int width, int height, std::string* why) {
    m_width = width;
    m_height = height;
    if (!m_opened.Open(m_folder, true, why)) return false;
    if (!EnoughFreeSpace(m_opened.Descriptor(), m_folder, why)) return false;
    const int encoders = EncodersThatFit(m_threads, width, height);
    // With one encoder no pool is made, and Write encodes on the caller's thread. The other
    // methods tell the two modes apart by whether m_pool is set.
    if (encoders > 1) {
        const int inFlight = PicturesInFlight(encoders, width, height);
        // Each file is written and synced on its encoder's thread, side by side; only the
        // renames go one at a time, in frame order, and the folder is synced once at the end.
        m_pool = std::make_unique<PngEncoderPool>(
            std::min(encoders, inFlight), inFlight, width, height, nullptr,
            [this](long long frame, const QByteArray& png,
                   std::string* why) -> PngEncoderPool::Finisher {
                // Shared with the returned finisher, so the file stays open after this function
                // ends and until its turn to be renamed. An empty finisher reports failure, with
                // the reason in why.
                auto file = std::make_shared<SafeFile>();
                if (!file->OpenIn(m_opened, FileName(frame), why) ||
                    !file->Write(png.constData(), static_cast<std::size_t>(png.size()), why) ||
                    !file->Sync(why))
                    return {};
                return [file](std::string* reason) {
                    return file->Commit(reason, SafeFile::FolderSync::kLater);
                };
            },
            m_level);
    } else {
        m_encoder = std::make_unique<PngEncoder>(m_level);
    }
    return true;
}

std::uint32_t* PngSequenceSink::NextPicture() {
    // Null when there is no pool; the caller then draws into memory of its own and passes that to
    // Write.
    return m_pool ? m_pool->NextPicture() : nullptr;
}

bool PngSequenceSink::Write(long long frame, const std::uint32_t* pixels, std::string* why) {
    if (m_pool) return m_pool->Submit(frame, pixels, why);
    SafeFile file;
    if (!file.OpenIn(m_opened, FileName(frame), why)) return false;
    QByteArray png;
    std::string reason;
    if (!m_encoder->Encode(pixels, m_width, m_height, &png, &reason)) {
        *why = "cannot encode \"" + PrintableName(file.Target()) + "\": " + reason;
        file.Abandon();
        return false;
    }
    return WritePngBytesInto(file, png, why);
}

bool PngSequenceSink::Finish(std::string* why) {
    // The folder is synced after the pool has drained, so that the sync covers the last rename.
    // Without a pool each Write has already committed its file.
    return !m_pool || (m_pool->Drain(why) && m_opened.Sync(why));
}

void PngSequenceSink::Abandon() {
    // Without a pool nothing is pending, because Write commits or gives up its file before it
    // returns.
    if (m_pool) m_pool->Discard();
}

bool PngPictureSink::Begin(int width, int height, std::string* why) {
    m_width = width;
    m_height = height;
    // The target is checked before anything is drawn.
    SafeFile file;
    return file.Open(m_path, why) && EnoughFreeSpace(file.FolderDescriptor(), m_path, why);
}

bool PngPictureSink::Write(long long, const std::uint32_t* pixels, std::string* why) {
    SafeFile file;
    // Each call opens and commits the target, so a second frame would replace the first.
    return file.Open(m_path, why) &&
           WritePictureInto(file, pixels, m_width, m_height, m_format.c_str(), m_quality, why);
}

VideoSink::VideoSink(std::string path, double frameRate, std::string program, VideoOptions options)
    : m_path(std::move(path)),
      m_frameRate(frameRate),
      m_program(std::move(program)),
      m_options(std::move(options)) {}

VideoSink::~VideoSink() {
    // Ends the writer thread while the members its callback uses still exist.
    Abandon();
}

// Reads the encoder's output and the temporary's name, so it must be called before Abandon, which
// drops the encoder.
std::string VideoSink::FailureText(const std::string& what) const {
    std::string said = m_encoder ? m_encoder->Output() : std::string();
    // ffmpeg names the file by the way it reached it: the user knows it by the target's name.
    const std::string reached = OutputUrl(m_file);
    // Longest form first: replacing the bare temporary name before the others would leave
    // "/proc/self/fd/3/" in front of the path. An empty name is skipped because find would match
    // it forever.
    for (const std::string& name : {"file:" + reached, reached, m_file.TemporaryName()})
        for (std::size_t at; !name.empty() && (at = said.find(name)) != std::string::npos;)
            said.replace(at, name.size(), m_path);
    const std::string last = LastLines(said, 3);
    return PrintableName(what + " writing \"" + m_path + "\"" + (last.empty() ? "" : ": " + last));
}

bool VideoSink::Begin(int width, int height, std::string* why) {
    m_frameBytes = static_cast<std::size_t>(width) * height * sizeof(std::uint32_t);
    m_written = 0;
    m_interrupted = false;
    // Opened before ffmpeg is started, since the arguments need the temporary's name and the
    // process inherits the folder's descriptor.
    if (!m_file.Open(m_path, why)) return false;
    if (!EnoughFreeSpace(m_file.Descriptor(), m_path, why)) {
        m_file.Abandon();
        return false;
    }
    m_encoder = std::make_unique<PipedProcess>();
    m_encoder->SetLeash(m_leash);
    std::string reason;
    if (!m_encoder->Start(m_program,
                          FfmpegArguments(OutputUrl(m_file), width, height, m_frameRate, m_options),
                          &reason, {m_file.FolderDescriptor()})) {
        m_encoder.reset();
        m_file.Abandon();
        *why = "cannot make the video: " + reason +
               (m_program == "ffmpeg" ? " (install it, e.g. the Debian package ffmpeg)" : "");
        return false;
    }
    return true;
}

// Runs on the writer thread when there is a hand-off, otherwise on the caller's. With a hand-off,
// m_written and m_writeFailure are therefore read after EndHandOff has joined the thread.
bool VideoSink::WriteToEncoder(const std::uint32_t* pixels) {
    std::string reason;
    if (m_encoder->Write(pixels, m_frameBytes, &reason)) {
        ++m_written;
        return true;
    }
    // Tells a write ended by a stop from one ffmpeg refused: the first still allows the video to
    // be finished, the second discards it.
    if (m_encoder->Stopped()) m_interrupted = true;
    m_writeFailure = reason;
    return false;
}

void VideoSink::EndHandOff(bool drain) {
    if (!m_handOff) return;
    if (!drain) {
        // Close waits for the write in progress, so both the queue and the encoder are cancelled
        // before it.
        m_handOff->Cancel();
        if (m_encoder) m_encoder->Cancel();
    }
    m_handOff->Close();
    m_handOff.reset();
}

bool VideoSink::Write(long long, const std::uint32_t* pixels, std::string* why) {
    if (!m_encoder) {
        *why = "the video is already closed";
        return false;
    }
    if (m_buffers > 1 && !m_handOff) {
        // Writing the frame to ffmpeg overlaps drawing and reading back the next one.
        m_handOff = std::make_unique<FrameHandOff>(
            m_frameBytes / sizeof(std::uint32_t), m_buffers,
            [this](const std::uint32_t* frame) { return WriteToEncoder(frame); });
    }
    // With a hand-off, true means the frame is queued, not that ffmpeg has taken it.
    const bool handed = m_handOff ? m_handOff->Put(pixels) : WriteToEncoder(pixels);
    if (handed) return true;
    if (m_handOff && !m_handOff->Failed()) {
        // A stop came while every buffer was taken: this frame is not written.
        m_interrupted = true;
        *why = "stopped";
        return false;
    }
    // Joins the writer thread, so that the results it left can be read below. Without a hand-off
    // this does nothing.
    EndHandOff(true);
    if (m_interrupted) {
        *why = "stopped";
        return false;
    }
    // It stopped reading: it failed, and what it said tells why.
    const int status = m_encoder->Finish();
    *why = FailureText(m_program + " failed (" + m_writeFailure + ", exit status " +
                       std::to_string(status) + ")");
    Abandon();
    return false;
}

long long VideoSink::FramesReadBack(std::string* why) const {
    // Looks for ffprobe beside the given ffmpeg: "/opt/bin/ffmpeg" becomes "/opt/bin/ffprobe". Any
    // other program name falls back on plain "ffprobe".
    const std::string probe = m_program.size() >= 6 && m_program.ends_with("ffmpeg")
                                  ? m_program.substr(0, m_program.size() - 6) + "ffprobe"
                                  : std::string("ffprobe");
    PipedProcess reader;
    reader.SetLeash(m_leash);
    std::string reason;
    // clang-format off
    const std::vector<std::string> args = {
        "-v", "error", "-count_packets", "-select_streams", "v:0",
        "-show_entries", "stream=nb_read_packets", "-of", "default=noprint_wrappers=1:nokey=1",
        "file:" + OutputUrl(m_file)};
    // clang-format on
    if (!reader.Start(probe, args, &reason, {m_file.FolderDescriptor()})) return -2;
    const int status = reader.Finish();
    const std::string said = LastLines(reader.Output(), 1);
    long long frames = -1;
    if (status == 0 && !said.empty() &&
        std::from_chars(said.data(), said.data() + said.size(), frames).ec == std::errc())
        return frames;
    *why = said.empty() ? "ffprobe cannot read it back" : "ffprobe cannot read it back: " + said;
    return -1;
}

bool VideoSink::Finish(std::string* why) {
    if (!m_encoder) return m_written > 0;
    // The frames in flight go to ffmpeg first (a stop gives up on one that hangs).
    EndHandOff(true);
    // A frame that was queued successfully may have failed since. After a stop m_writeFailure is
    // set as well, but the video is still completed with the frames written.
    if (!m_writeFailure.empty() && !m_interrupted) {
        const int status = m_encoder->Finish();
        *why = FailureText(m_program + " failed (" + m_writeFailure + ", exit status " +
                           std::to_string(status) + ")");
        Abandon();
        return false;
    }
    if (m_written == 0) {
        // Nothing to show: an existing video stays, and no empty one is made.
        Abandon();
        return true;
    }
    const int fd = m_file.Descriptor();
    // Lets the wait follow the size of the temporary, with -1 when it cannot be read. The
    // descriptor belongs to m_file, which must stay open until this returns.
    const int status = m_encoder->Finish([fd] {
        struct stat st;
        return fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1LL;
    });
    // Tested before the exit status so that the message gives the reason the process was ended.
    if (!m_encoder->Killed().empty()) {
        *why = FailureText(m_program + " was ended (" + m_encoder->Killed() + ")");
        Abandon();
        return false;
    }
    if (status != 0) {
        *why = FailureText(m_program + " failed with exit status " + std::to_string(status));
        Abandon();
        return false;
    }
    std::string reason;
    const long long frames = FramesReadBack(&reason);
    // A clean exit is not enough: with 250 frames written and 248 read back, the video is
    // discarded as incomplete.
    if (frames == -1 || (frames >= 0 && frames != m_written)) {
        *why = FailureText(m_program + " failed: " +
                           (frames < 0 ? reason
                                       : "the file holds " + std::to_string(frames) + " of " +
                                             std::to_string(m_written) + " frames"));
        Abandon();
        return false;
    }
    m_encoder.reset();
    // The commit comes last, so an existing video is replaced only after the new one has passed
    // the tests above.
    if (!m_file.Commit(why)) return false;
    return true;
}

void VideoSink::Abandon() {
    // The writer thread uses m_encoder, so it is joined before the encoder is killed and dropped.
    // The failure paths call this and the destructor calls it again, so each step must bear
    // repeating.
    EndHandOff(false);
    if (m_encoder) m_encoder->Kill();
    m_encoder.reset();
    m_file.Abandon();
}
