/*
 * Integer rectangle arithmetic that fits a picture to a page and caps the size it is rendered at,
 * keeping proportions up to rounding and returning a zero rectangle for non-positive input.
 */
#include "view/PrintLayout.h"

#include <algorithm>
#include <cmath>

PrintRect FitPictureToPage(int pictureWidth, int pictureHeight, int pageWidth, int pageHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || pageWidth <= 0 || pageHeight <= 0)
        return {0, 0, 0, 0};
    // Compare the two proportions without rounding: w/h against pw/ph.
    const long long wide = static_cast<long long>(pictureWidth) * pageHeight;
    const long long tall = static_cast<long long>(pictureHeight) * pageWidth;
    int width = pageWidth;
    int height = pageHeight;
    // The relatively wider side fills the page. An 800x600 picture on a 1000x2000 page compares
    // 1600000 with 600000, so the width stays 1000, the height becomes 750 and y is 625.
    if (wide >= tall)
        height = static_cast<int>(
            std::llround(static_cast<double>(pageWidth) * pictureHeight / pictureWidth));
    else
        width = static_cast<int>(
            std::llround(static_cast<double>(pageHeight) * pictureWidth / pictureHeight));
    // A very thin picture can round to 0: 10000x1 on a 100x100 page gets height 1 here.
    width = std::clamp(width, 1, pageWidth);
    height = std::clamp(height, 1, pageHeight);
    return {(pageWidth - width) / 2, (pageHeight - height) / 2, width, height};
}

PrintRect PictureRenderSize(const PrintRect& target, int maxSide) {
    if (target.width <= 0 || target.height <= 0 || maxSide <= 0) return {0, 0, 0, 0};
    const int longer = std::max(target.width, target.height);
    if (longer <= maxSide) return {0, 0, target.width, target.height};
    // With maxSide 4000, a 6000x3000 target becomes 4000x2000.
    const double scale = static_cast<double>(maxSide) / longer;
    return {0, 0, std::max(1, static_cast<int>(std::lround(target.width * scale))),
            std::max(1, static_cast<int>(std::lround(target.height * scale)))};
}
