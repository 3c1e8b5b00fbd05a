#pragma once

// Where the picture goes on a printed page, in the page's device pixels.
struct PrintRect {
    int x;
    int y;
    int width;
    int height;
};

// The largest rectangle with the picture's proportions that fits the page, centred on it.
// Empty (zero size) when either size is not positive.
PrintRect FitPictureToPage(int pictureWidth, int pictureHeight, int pageWidth, int pageHeight);

// The size to draw the picture at for a target rectangle: the target itself, scaled down so
// that its longer side is at most maxSide.
PrintRect PictureRenderSize(const PrintRect& target, int maxSide);
