#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct libdeflate_compressor;

// PNG files of pictures: 8-bit RGB, rows unfiltered, the whole picture deflated at once by
// libdeflate. The drawn pictures are mostly flat colour, which deflate takes well without a row
// filter; trying libpng's filters on every row took more time than the deflating itself.
// One encoder per thread: it keeps its working buffers from one picture to the next.
class PngEncoder {
public:
    // Deflate levels: 0 stores the rows as they are, 12 makes the smallest files, slowly.
    static constexpr int kLeastLevel = 0;
    static constexpr int kMostLevel = 12;
    static constexpr int kDefaultLevel = 6;

    explicit PngEncoder(int level = kDefaultLevel);
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // PNG bytes of width × height pixels 0xffRRGGBB, top row first; false, with the reason,
    // when they cannot be made.
    bool Encode(const std::uint32_t* pixels, int width, int height, QByteArray* png,
                std::string* why);

    // Bytes of memory an encoder holds for pictures of width × height, besides the file.
    static double WorkingBytes(int width, int height);

private:
    int m_level;
    libdeflate_compressor* m_compressor = nullptr;
    std::vector<unsigned char> m_rows;      // each row: its filter byte (none), then RGB
    std::vector<unsigned char> m_deflated;  // the rows as a zlib stream
};

// PNG bytes of width × height pixels 0xffRRGGBB at the default level; false, with the reason,
// when they cannot be encoded.
bool EncodePng(const std::uint32_t* pixels, int width, int height, QByteArray* png,
               std::string* why);
