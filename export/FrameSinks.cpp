#include "export/FrameSinks.h"

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "export/VideoEncoding.h"
#include "view/CheckedSaveFile.h"

namespace {
QString Path(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string LastLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t newline = text.find_last_of('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}
}  // namespace

bool WritePngFile(const std::string& path, const std::uint32_t* pixels, int width, int height,
                  std::string* why) {
    QByteArray png;
    std::string reason;
    if (!EncodePng(pixels, width, height, &png, &reason)) {
        *why = "cannot encode " + path + ": " + reason;
        return false;
    }
    return WritePngBytes(path, png, why);
}

bool WritePngBytes(const std::string& path, const QByteArray& png, std::string* why) {
    CheckedSaveFile file(Path(path));
    QString problem = file.Open();
    if (problem.isEmpty()) problem = file.Commit(png);
    if (problem.isEmpty()) return true;
    *why = "cannot write " + path + ": " + problem.toStdString();
    return false;
}

int PicturesInFlight(int threads, int width, int height) {
    // 512 MiB of pictures at most, and always two: one encoding, one being drawn.
    constexpr double kMostBytes = 512.0 * 1024 * 1024;
    const double bytes = 4.0 * width * height;
    const double fit = std::max(2.0, std::floor(kMostBytes / std::max(1.0, bytes)));
    return static_cast<int>(std::min(fit, 2.0 * std::max(1, threads)));
}

PngSequenceSink::PngSequenceSink(std::string folder, int digits, int threads)
    : m_folder(std::move(folder)), m_digits(digits), m_threads(std::max(1, threads)) {}

PngSequenceSink::~PngSequenceSink() = default;

std::string PngSequenceSink::FileName(long long frame) const {
    char name[64];
    std::snprintf(name, sizeof name, "frame-%0*lld.png", m_digits, frame);
    return (std::filesystem::path(m_folder) / name).string();
}

bool PngSequenceSink::Begin(int width, int height, std::string* why) {
    m_width = width;
    m_height = height;
    std::error_code ec;
    if (std::filesystem::exists(m_folder, ec) && !std::filesystem::is_directory(m_folder, ec)) {
        *why = m_folder + " is not a folder";
        return false;
    }
    std::filesystem::create_directories(m_folder, ec);
    if (ec && !std::filesystem::is_directory(m_folder)) {
        *why = "cannot make the folder " + m_folder + ": " + ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(m_folder, ec)) {
        *why = m_folder + " is not a folder";
        return false;
    }
    if (m_threads > 1) {
        const int inFlight = PicturesInFlight(m_threads, width, height);
        m_pool = std::make_unique<PngEncoderPool>(
            std::min(m_threads, inFlight), inFlight, width, height,
            [this](long long frame, const QByteArray& png, std::string* reason) {
                return WritePngBytes(FileName(frame), png, reason);
            });
    }
    return true;
}

bool PngSequenceSink::Write(long long frame, const std::uint32_t* pixels, std::string* why) {
    if (m_pool) return m_pool->Submit(frame, pixels, why);
    return WritePngFile(FileName(frame), pixels, m_width, m_height, why);
}

bool PngSequenceSink::Finish(std::string* why) {
    return !m_pool || m_pool->Drain(why);
}

void PngSequenceSink::Abandon() {
    if (m_pool) m_pool->Discard();
}

bool PngPictureSink::Begin(int width, int height, std::string*) {
    m_width = width;
    m_height = height;
    return true;
}

bool PngPictureSink::Write(long long, const std::uint32_t* pixels, std::string* why) {
    return WritePngFile(m_path, pixels, m_width, m_height, why);
}

VideoSink::VideoSink(std::string path, double frameRate, std::string program)
    : m_path(std::move(path)), m_frameRate(frameRate), m_program(std::move(program)) {}

VideoSink::~VideoSink() {
    if (m_encoder) Abandon();
}

std::string VideoSink::FailureText(const std::string& what) {
    const std::string said = m_encoder ? LastLine(m_encoder->Output()) : std::string();
    return what + (said.empty() ? std::string() : ": " + said);
}

bool VideoSink::Begin(int width, int height, std::string* why) {
    m_frameBytes = static_cast<std::size_t>(width) * height * sizeof(std::uint32_t);
    m_partial = PartialVideoPath(m_path, getpid());
    m_encoder = std::make_unique<PipedProcess>();
    std::string reason;
    if (!m_encoder->Start(m_program, FfmpegArguments(m_partial, width, height, m_frameRate),
                          &reason)) {
        m_encoder.reset();
        *why = "cannot make the video: " + reason +
               (m_program == "ffmpeg" ? " (install it, e.g. the Debian package ffmpeg)" : "");
        return false;
    }
    return true;
}

bool VideoSink::Write(long long, const std::uint32_t* pixels, std::string* why) {
    if (!m_encoder) {
        *why = "the video is already closed";
        return false;
    }
    std::string reason;
    if (m_encoder->Write(pixels, m_frameBytes, &reason)) return true;
    // It stopped reading: it failed, and what it said tells why.
    const int status = m_encoder->Finish();
    *why = FailureText(m_program + " failed (" + reason + ", exit status " +
                       std::to_string(status) + ")");
    Abandon();
    return false;
}

bool VideoSink::Finish(std::string* why) {
    const int status = m_encoder->Finish();
    if (status != 0) {
        *why = FailureText(m_program + " failed with exit status " + std::to_string(status));
        Abandon();
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(m_partial, m_path, ec);
    if (ec) {
        *why = "cannot put the video in place as " + m_path + ": " + ec.message();
        Abandon();
        return false;
    }
    m_encoder.reset();
    return true;
}

void VideoSink::Abandon() {
    if (m_encoder) m_encoder->Finish();
    m_encoder.reset();
    std::error_code ec;
    if (!m_partial.empty()) std::filesystem::remove(m_partial, ec);
}
