#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "export/FrameHandOff.h"
#include "export/PngEncoderPool.h"
#include "export/VideoEncoding.h"
#include "platform/PipedProcess.h"
#include "platform/SafeFile.h"

// Where an export's pictures go. Each picture is width × height pixels 0xffRRGGBB, top row
// first, as HeadlessGL reads them.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Before the first picture; false, with the reason, when nothing can be written.
    virtual bool Begin(int width, int height, std::string* why) = 0;
    // Where the next picture may be drawn so that Write takes it without a copy; null: anywhere.
    // Valid until the next Write.
    virtual std::uint32_t* NextPicture() { return nullptr; }
    // Picture number `frame` (numbered over the whole run).
    virtual bool Write(long long frame, const std::uint32_t* pixels, std::string* why) = 0;
    // After the last picture, also after a stop: what was written is made whole and put in
    // place. false, with the reason, when that failed.
    virtual bool Finish(std::string* why) = 0;
    // After a failure: nothing half-written is left.
    virtual void Abandon() {}
    // A Write that failed because a stop signal came while it waited: the frame is not
    // written, and the export stops as for the signal.
    virtual bool Interrupted() const { return false; }
    // After Finish: the frames the written file holds, where that can be fewer than were
    // handed over (empty: all of them).
    virtual std::optional<long long> KeptFrames() const { return std::nullopt; }
};

// Less free space than this where a file is to be written is told before the first frame.
inline constexpr long long kLeastFreeBytes = 64 * 1024;

// One PNG per frame in a folder (made when missing), frame-000001.png and on, each written
// under a temporary name and renamed when complete.
// With more than one thread the pictures are encoded side by side and the files still put in
// place in frame order; Finish waits for the pictures in flight.
class PngSequenceSink : public FrameSink {
public:
    // Deflated at `level` (see PngEncoder).
    PngSequenceSink(std::string folder, int digits, int threads = 1,
                    int level = PngEncoder::kDefaultLevel);
    ~PngSequenceSink() override;
    bool Begin(int width, int height, std::string* why) override;
    // With more than one thread: a picture drawn there goes to its encoder as it is.
    std::uint32_t* NextPicture() override;
    bool Write(long long frame, const std::uint32_t* pixels, std::string* why) override;
    bool Finish(std::string* why) override;
    void Abandon() override;
    // The name of frame's file in the folder.
    std::string FileName(long long frame) const;

private:
    std::string m_folder;
    SafeFolder m_opened;
    int m_digits;
    int m_threads;
    int m_level;
    int m_width = 0, m_height = 0;
    std::unique_ptr<PngEncoder> m_encoder;  // on one thread
    std::unique_ptr<PngEncoderPool> m_pool;
};

// Pictures in flight for `threads` encoders of width × height pixels: a few more than the
// threads, so none waits for the drawing, but never more than a fixed amount of memory holds.
int PicturesInFlight(int threads, int width, int height);
// Encoders whose working memory for pictures of width × height stays within a fixed amount:
// `threads` at most, and always one.
int EncodersThatFit(int threads, int width, int height);

// One PNG picture, written under a temporary name and renamed when complete.
class PngPictureSink : public FrameSink {
public:
    explicit PngPictureSink(std::string path) : m_path(std::move(path)) {}
    // In another of the image writer's formats ("jpeg", "bmp", ...), at a quality of 0 to 100
    // where the format has one (-1: the writer's own).
    PngPictureSink(std::string path, std::string format, int quality)
        : m_path(std::move(path)), m_format(std::move(format)), m_quality(quality) {}
    bool Begin(int width, int height, std::string* why) override;
    bool Write(long long frame, const std::uint32_t* pixels, std::string* why) override;
    bool Finish(std::string*) override { return true; }

private:
    std::string m_path;
    std::string m_format = "png";
    int m_quality = -1;
    int m_width = 0, m_height = 0;
};

// A video encoded by the ffmpeg program from raw frames on its input, written to a temporary
// file beside the target (made by the safe writer; ffmpeg reaches it through the folder's
// descriptor) and renamed over it only once proved whole: ffmpeg ended well and said no error,
// and ffprobe reads back as many frames as were written. A video of no frame replaces nothing.
class VideoSink : public FrameSink {
public:
    VideoSink(std::string path, double frameRate, std::string program = "ffmpeg",
              VideoOptions options = {});
    ~VideoSink() override;
    bool Begin(int width, int height, std::string* why) override;
    bool Write(long long frame, const std::uint32_t* pixels, std::string* why) override;
    bool Finish(std::string* why) override;
    void Abandon() override;
    bool Interrupted() const override { return m_interrupted; }
    std::optional<long long> KeptFrames() const override { return m_written; }
    void SetLeash(const PipedProcess::Leash& leash) { m_leash = leash; }
    // Frames in flight between drawing and ffmpeg: 1 writes each from the drawing thread.
    void SetBuffers(int buffers) { m_buffers = buffers; }

private:
    // One line: what went wrong with the user's file, and the last of what ffmpeg said.
    std::string FailureText(const std::string& what) const;
    // The frames ffprobe reads back from the temporary, or -1 with the reason.
    long long FramesReadBack(std::string* why) const;

    // Hands one frame to ffmpeg (on the writer thread when there is one).
    bool WriteToEncoder(const std::uint32_t* pixels);
    // Ends the writer thread, after the frames in flight when drain, otherwise at once.
    void EndHandOff(bool drain);

    std::string m_path;
    double m_frameRate;
    std::string m_program;
    VideoOptions m_options;
    int m_buffers = 3;
    std::size_t m_frameBytes = 0;
    std::atomic<long long> m_written{0};
    std::atomic<bool> m_interrupted{false};
    std::string m_writeFailure;  // the writer's reason, read once it has ended
    PipedProcess::Leash m_leash;
    SafeFile m_file;
    std::unique_ptr<PipedProcess> m_encoder;
    std::unique_ptr<FrameHandOff> m_handOff;
};

// Writes a PNG of width × height pixels under a temporary name beside path, then renames it.
bool WritePngFile(const std::string& path, const std::uint32_t* pixels, int width, int height,
                  std::string* why);
// The same into a file already opened (its target checked).
// The same in one of the image writer's formats, at a quality (-1: the writer's own).
bool WritePictureInto(SafeFile& file, const std::uint32_t* pixels, int width, int height,
                      const char* format, int quality, std::string* why);
bool WritePngInto(SafeFile& file, const std::uint32_t* pixels, int width, int height,
                  std::string* why);
// Encoded PNG bytes into a file already opened, committed when whole.
bool WritePngBytesInto(SafeFile& file, const QByteArray& png, std::string* why);
