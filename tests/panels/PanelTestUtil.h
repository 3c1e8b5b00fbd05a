#pragma once

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "panels/DialogUnits.h"

// Helpers shared by the panel tests.

// Runs handle on the first modal widget of type T that comes up while the returned timer lives;
// handle must close it. Keeps a test from hanging inside exec() on a box it expected.
template <class T>
std::unique_ptr<QTimer> WhenModal(std::function<void(T*)> handle) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, raw, [raw, handle] {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
            raw->stop();
            handle(modal);
        }
    });
    timer->start();
    return timer;
}

inline QRect ToRect(PixelRect r) {
    return QRect(r.x, r.y, r.w, r.h);
}

// Pixels of area that are clearly darker than light text on a dialog background: glyph ink.
inline int InkPixels(const QImage& image, const QRect& area) {
    int ink = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) ++ink;
        }
    }
    return ink;
}

// Pixels that differ clearly between two images of the same size.
inline int DifferingPixels(const QImage& a, const QImage& b, QImage* diff = nullptr) {
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    if (diff) *diff = QImage(a.size(), QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            if (d > 64) ++count;
            if (diff) diff->setPixel(x, y, d > 64 ? qRgb(255, 0, 0) : qRgb(d, d, d));
        }
    }
    return count;
}

// Writes image next to the test program in the build tree (the working directory of a GUI test
// is a temporary one), so a failed run shows what was on screen.
inline QString SaveArtifact(const QImage& image, const QString& name) {
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath(name + QStringLiteral(".png"));
    image.save(path);
    return path;
}
