#include "export/PngEncoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The pictures' resolution as the files always told it: 3937 pixels a metre (100 per inch).
constexpr std::uint32_t kPixelsPerMetre = 3937;

void PutBigEndian(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

// A chunk: its length, type and data, and the CRC of type and data.
void AppendChunk(QByteArray* png, const char type[4], const unsigned char* data, std::size_t size) {
    unsigned char head[8];
    PutBigEndian(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    if (size > 0) crc = libdeflate_crc32(crc, data, size);
    unsigned char tail[4];
    PutBigEndian(tail, crc);
    png->append(reinterpret_cast<const char*>(head), 8);
    if (size > 0) png->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    png->append(reinterpret_cast<const char*>(tail), 4);
}
}  // namespace

PngEncoder::PngEncoder(int level)
    : m_level(std::clamp(level, kLeastLevel, kMostLevel)),
      m_compressor(libdeflate_alloc_compressor(m_level)) {}

PngEncoder::~PngEncoder() {
    libdeflate_free_compressor(m_compressor);
}

double PngEncoder::WorkingBytes(int width, int height) {
    // The rows (3 bytes a pixel and one a row), and room for them deflated at worst.
    const double rows = (3.0 * width + 1) * height;
    return 2 * rows;
}

bool PngEncoder::Encode(const std::uint32_t* pixels, int width, int height, QByteArray* png,
                        std::string* why) {
    png->clear();
    if (m_compressor == nullptr) {
        *why = "no memory for the PNG compressor";
        return false;
    }
    if (width <= 0 || height <= 0) {
        *why = "a picture of no pixels";
        return false;
    }
    const std::size_t stride = 3 * static_cast<std::size_t>(width) + 1;
    // One byte more: each pixel is stored as four bytes, the fourth overwritten by the next.
    m_rows.resize(stride * static_cast<std::size_t>(height) + 1);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = m_rows.data() + stride * static_cast<std::size_t>(y);
        const std::uint32_t* from = pixels + static_cast<std::size_t>(width) * y;
        row[0] = 0;  // no filter
        unsigned char* to = row + 1;
        for (int x = 0; x < width; ++x, to += 3) {
            // 0xffRRGGBB becomes the bytes R, G, B (and a zero the next pixel overwrites).
            const std::uint32_t rgb = __builtin_bswap32(from[x]) >> 8;
            std::memcpy(to, &rgb, 4);
        }
    }
    const std::size_t rowBytes = m_rows.size() - 1;
    m_deflated.resize(libdeflate_zlib_compress_bound(m_compressor, rowBytes));
    const std::size_t deflated = libdeflate_zlib_compress(m_compressor, m_rows.data(), rowBytes,
                                                          m_deflated.data(), m_deflated.size());
    if (deflated == 0) {
        *why = "the picture does not fit its compressed size";
        return false;
    }

    unsigned char header[13];
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;   // bits a channel
    header[9] = 2;   // colour type: RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering (each row says its filter)
    header[12] = 0;  // not interlaced
    unsigned char physical[9];
    PutBigEndian(physical, kPixelsPerMetre);
    PutBigEndian(physical + 4, kPixelsPerMetre);
    physical[8] = 1;  // the unit is the metre

    // A chunk holds less than 2^31 bytes: a larger stream goes into several IDAT chunks.
    constexpr std::size_t kMostChunk = std::size_t{1} << 30;
    png->reserve(static_cast<qsizetype>(deflated + 128));
    png->append(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
    AppendChunk(png, "IHDR", header, sizeof header);
    AppendChunk(png, "pHYs", physical, sizeof physical);
    for (std::size_t at = 0; at < deflated; at += kMostChunk)
        AppendChunk(png, "IDAT", m_deflated.data() + at, std::min(kMostChunk, deflated - at));
    AppendChunk(png, "IEND", nullptr, 0);
    return true;
}

bool EncodePng(const std::uint32_t* pixels, int width, int height, QByteArray* png,
               std::string* why) {
    PngEncoder encoder;
    return encoder.Encode(pixels, width, height, png, why);
}
