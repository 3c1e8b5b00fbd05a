/*
 * Compares pictures pixel by pixel and keeps the evidence when they differ too much. ImageMismatch
 * picks one of the two counting functions and returns an empty text when the count is within the
 * limit. Otherwise it passes both pictures, and the difference picture if there is one, to
 * SaveArtefact, which names each file after the running test and makes the folder on the way.
 */
#include "support/ImageArtefacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <cstdlib>

namespace testing_support {
namespace {
// Letters, digits, '-' and '_' only, so the name is one plain file name.
QString FileNamePart(const QString& text) {
    QString part;
    // A data row such as "a/b c" becomes "a_b_c"; a slash left in would point into a subfolder.
    for (QChar c : text) part += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : u'_';
    return part;
}
}  // namespace

QString ArtefactFolder() {
    const QString folder = QStringLiteral(TACTILO_TEST_ARTEFACTS);
    QDir().mkpath(folder);
    return folder;
}

QString SaveArtefact(const QImage& image, const QString& name) {
    QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (const char* function = QTest::currentTestFunction())
        base += QLatin1Char('-') + QString::fromLatin1(function);
    // The tag is null for a test without data rows, and an empty one would only add a stray dash.
    if (const char* row = QTest::currentDataTag(); row && *row)
        base += QLatin1Char('-') + QString::fromUtf8(row);
    const QString path = QDir(ArtefactFolder())
                             .absoluteFilePath(FileNamePart(base + QLatin1Char('-') + name) +
                                               QStringLiteral(".png"));
    // A failed save comes back as text in place of the path, so the mismatch message still gets
    // built.
    if (!image.save(path)) return QStringLiteral("(could not save %1)").arg(path);
    return path;
}

int DifferingPixels(const QImage& a, const QImage& b, QImage* diff, int threshold) {
    // One more than the pixel count exceeds even a limit that allows every pixel: 10 x 10 against
    // 10 x 12 gives 101. diff is left untouched here, which is how ImageMismatch knows there is no
    // difference picture.
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    if (diff) *diff = QImage(a.size(), QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            if (d > threshold) ++count;
            // With the default threshold of 64, greys 200 and 150 give a dark grey 50 and are not
            // counted; 200 and 100 give red.
            if (diff) diff->setPixel(x, y, d > threshold ? qRgb(255, 0, 0) : qRgb(d, d, d));
        }
    }
    return count;
}

int ChangedPixels(const QImage& a, const QImage& b, QImage* diff) {
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    if (diff) *diff = QImage(a.size(), QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The mask drops the alpha byte. Colours are compared rather than greys because a blue
            // of 16 against 17 gives the same grey, and only the red mark makes such a pixel
            // visible in diff.
            const bool changed = (p & 0xffffff) != (q & 0xffffff);
            if (changed) ++count;
            const int d = std::abs(qGray(p) - qGray(q));
            if (diff) diff->setPixel(x, y, changed ? qRgb(255, 0, 0) : qRgb(d, d, d));
        }
    }
    return count;
}

QString ImageMismatch(const QImage& actual, const QImage& expected, int maxDiffering,
                      const QString& name, PixelMatch match) {
    QImage diff;
    const int differing = match == PixelMatch::ExactColour
                              ? ChangedPixels(actual, expected, &diff)
                              : DifferingPixels(actual, expected, &diff);
    if (differing <= maxDiffering) return {};
    QString sizes;
    if (actual.size() != expected.size())
        sizes = QStringLiteral(" (%1 x %2 against %3 x %4)")
                    .arg(actual.width())
                    .arg(actual.height())
                    .arg(expected.width())
                    .arg(expected.height());
    // The last four texts go in through a single arg call, so a percent sign inside a path is not
    // taken for a place marker.
    return QStringLiteral("%1: %2 pixels differ, at most %3 may%4; saved %5, %6, %7")
        .arg(name)
        .arg(differing)
        .arg(maxDiffering)
        .arg(sizes, SaveArtefact(actual, name + QStringLiteral("-actual")),
             SaveArtefact(expected, name + QStringLiteral("-expected")),
             diff.isNull() ? QStringLiteral("no difference image")
                           : SaveArtefact(diff, name + QStringLiteral("-diff")));
}

int InkPixels(const QImage& image, const QRect& area) {
    int ink = 0;
    // Keeps pixel reads inside the image; an area wholly outside gives an empty rectangle, and the
    // loops count 0.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) ++ink;
        }
    }
    return ink;
}

}  // namespace testing_support
