// The PNG encoder: whatever the picture and the level, the file decodes (through Qt's reader,
// libpng) to exactly the pixels it was given, and to the pixels Qt's own PNG writer keeps.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "export/PngEncoder.h"

namespace {
// Builds small test pictures from per-pixel functions, encodes them and compares what Qt's reader
// decodes with the input array. A Case passes through Picture to a flat array, then through the
// encoder to a byte array, and Decoded turns that back into the same flat 0xffRRGGBB layout, so
// plain vector equality is the pixel check. QtWriterPng supplies a second file of the same pixels
// to compare with. The case table is shared by the tests, and one of them depends on which case
// stands last.
struct Case {
    const char* name;
    int width, height;
    std::function<std::uint32_t(int x, int y)> pixel;  // 0xffRRGGBB
};

// Forces the top byte to 0xff and drops whatever the pixel function left there, so Noise may
// return a full 32 bits. Decoded yields the same top byte, which makes the two arrays comparable.
std::vector<std::uint32_t> Picture(const Case& c) {
    std::vector<std::uint32_t> p;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) p.push_back(0xff000000u | (c.pixel(x, y) & 0xffffffu));
    return p;
}

// The pixels a PNG decodes to, 0xffRRGGBB, top row first; empty when it does not decode.
std::vector<std::uint32_t> Decoded(const QByteArray& png, int* width, int* height) {
    // On failure width and height keep the caller's values; callers start them at 0, so a file
    // that does not decode also fails the size check.
    QImage image;
    if (!image.loadFromData(png, "PNG")) return {};
    // The reader may choose another layout for a file, such as 24-bit; RGB32 gives one 32-bit word
    // a pixel, which the cast below relies on.
    image = image.convertToFormat(QImage::Format_RGB32);
    *width = image.width();
    *height = image.height();
    std::vector<std::uint32_t> p;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        p.insert(p.end(), row, row + image.width());
    }
    return p;
}

// What the files were before: Qt's PNG writer.
QByteArray QtWriterPng(const std::vector<std::uint32_t>& pixels, int width, int height) {
    // This QImage borrows the array without copying it, so pixels must outlive the image.
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4,
                       QImage::Format_RGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    EXPECT_TRUE(writer.write(image));
    return png;
}

// Unsigned arithmetic wraps, so the values are scattered yet the same on every run.
std::uint32_t Noise(int x, int y) {
    std::uint32_t v =
        static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u * 97u;
    v ^= v >> 13;
    return v * 0x5bd1e995u;
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"one pixel", 1, 1, [](int, int) { return 0x123456u; }},
        {"white", 64, 48, [](int, int) { return 0xffffffu; }},
        {"every byte in every channel, odd width", 37, 23, Noise},
        {"each channel on its own", 3, 256,
         [](int x, int y) { return static_cast<std::uint32_t>(y) << (8 * x); }},
        {"one wide row", 4099, 1, Noise},
        {"one tall column", 1, 2049, [](int, int y) { return static_cast<std::uint32_t>(y); }},
        {"shaded bands", 320, 240,
         [](int x, int y) {
             // Pixel (14, 9) gives 14/7 = 2, 9/3 = 3 and 14+9 = 0x17, so 0x020317. Red reaches 45
             // and green 79 at most, so no channel spills into the next.
             return static_cast<std::uint32_t>((x / 7) << 16 | (y / 3) << 8 | ((x + y) & 0xff));
         }},
    };
    return cases;
}
}  // namespace

TEST(PngEncoder, FilesDecodeToThePixelsGivenAtEveryLevel) {
    for (const int level : {0, 1, PngEncoder::kDefaultLevel, 9, 12}) {
        PngEncoder encoder(level);
        for (const Case& c : Cases()) {
            const std::vector<std::uint32_t> pixels = Picture(c);
            QByteArray png;
            std::string why;
            // The encoder is used again for each picture: nothing of the one before stays.
            ASSERT_TRUE(encoder.Encode(pixels.data(), c.width, c.height, &png, &why))
                << c.name << ": " << why;
            ASSERT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8)) << c.name;
            // Sizes are compared as well as pixels because the flat array has no shape: 4099 by 1
            // and 1 by 4099 would hold the same sequence.
            int width = 0, height = 0;
            const std::vector<std::uint32_t> decoded = Decoded(png, &width, &height);
            ASSERT_EQ(width, c.width) << c.name << " at level " << level;
            ASSERT_EQ(height, c.height) << c.name << " at level " << level;
            ASSERT_EQ(decoded, pixels) << c.name << " at level " << level;
        }
    }
}

TEST(PngEncoder, DecodesToWhatQtsWriterKept) {
    for (const Case& c : Cases()) {
        const std::vector<std::uint32_t> pixels = Picture(c);
        QByteArray png;
        std::string why;
        ASSERT_TRUE(EncodePng(pixels.data(), c.width, c.height, &png, &why)) << why;
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        const std::vector<std::uint32_t> ours = Decoded(png, &w1, &h1);
        const std::vector<std::uint32_t> qts =
            Decoded(QtWriterPng(pixels, c.width, c.height), &w2, &h2);
        // Two failed decodes would both be empty and so compare equal.
        ASSERT_FALSE(qts.empty()) << c.name;
        EXPECT_EQ(ours, qts) << c.name;
        EXPECT_EQ(w1, w2);
        EXPECT_EQ(h1, h2);
        // The same resolution as Qt wrote: 3937 pixels a metre.
        QImage image;
        ASSERT_TRUE(image.loadFromData(png, "PNG"));
        EXPECT_EQ(image.dotsPerMeterX(), 3937) << c.name;
        EXPECT_EQ(image.dotsPerMeterY(), 3937) << c.name;
    }
}

TEST(PngEncoder, HigherLevelsMakeSmallerFilesOfShadedPictures) {
    // Takes the last entry of the table, so a case added after the shaded bands would change what
    // is measured here.
    const Case& bands = Cases().back();
    const std::vector<std::uint32_t> pixels = Picture(bands);
    std::vector<qsizetype> sizes;
    // Sizes are stored in loop order, so index 2 is level 12. For 320 by 240 the floor checked for
    // level 0 is (3 * 320 + 1) * 240 = 230640 bytes.
    for (const int level : {0, 1, 12}) {
        PngEncoder encoder(level);
        QByteArray png;
        std::string why;
        ASSERT_TRUE(encoder.Encode(pixels.data(), bands.width, bands.height, &png, &why));
        sizes.push_back(png.size());
    }
    // Stored: at least the rows themselves, 3 bytes a pixel and a filter byte a row.
    EXPECT_GE(sizes[0], (3 * bands.width + 1) * bands.height);
    EXPECT_LT(sizes[1], sizes[0]);
    EXPECT_LT(sizes[2], sizes[1]);
}

TEST(PngEncoder, APictureOfNoPixelsIsRefused) {
    PngEncoder encoder;
    // Starts non-empty so that the last check proves a refused call clears the output.
    QByteArray png = "old";
    std::string why;
    // A real pixel to point at leaves the zero width as the only reason to refuse.
    const std::uint32_t pixel = 0xff000000u;
    EXPECT_FALSE(encoder.Encode(&pixel, 0, 1, &png, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(png.isEmpty());
}
