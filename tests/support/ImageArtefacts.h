#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// Pictures that window tests compare, and what a failed comparison leaves behind: the pictures
// and a difference image in test-artefacts/ of the build tree, named after the test.
namespace testing_support {

// The folder the pictures go to (made when first needed).
QString ArtefactFolder();
// Saves image as <program>-<test function>[-<data row>]-<name>.png in the artefact folder and
// returns its path.
QString SaveArtefact(const QImage& image, const QString& name);

// Pixels whose grey levels differ by more than threshold between two pictures of one size (every
// pixel and one more when the sizes differ). diff, when given, shows those pixels red over the
// grey of the difference elsewhere.
int DifferingPixels(const QImage& a, const QImage& b, QImage* diff = nullptr, int threshold = 64);

// Pixels whose colour differs at all between two pictures of one size (every pixel and one more
// when the sizes differ); diff as above.
int ChangedPixels(const QImage& a, const QImage& b, QImage* diff = nullptr);

// How two pictures are compared pixel by pixel.
enum class PixelMatch {
    Grey,        // grey levels within 64 of each other (DifferingPixels)
    ExactColour  // the same colour (ChangedPixels)
};

// Empty when at most maxDiffering pixels differ; otherwise saves both pictures and the
// difference as <name>-actual, <name>-expected and <name>-diff and says how many differ and
// where the pictures are.
QString ImageMismatch(const QImage& actual, const QImage& expected, int maxDiffering,
                      const QString& name, PixelMatch match = PixelMatch::Grey);

// Pixels of area clearly darker than light text on a dialog background: glyph ink.
int InkPixels(const QImage& image, const QRect& area);

}  // namespace testing_support

// QVERIFY_IMAGES_MATCH(actual, expected, maxDiffering, name[, match]): fails the test when more
// than maxDiffering pixels differ, naming the saved pictures.
#define QVERIFY_IMAGES_MATCH(actual, expected, maxDiffering, ...)                                \
    do {                                                                                         \
        const QString mismatch_ =                                                                \
            ::testing_support::ImageMismatch((actual), (expected), (maxDiffering), __VA_ARGS__); \
        QVERIFY2(mismatch_.isEmpty(), qPrintable(mismatch_));                                    \
    } while (false)
