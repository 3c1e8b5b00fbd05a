#pragma once

#include <QString>
#include <QTest>
#include <QVector3D>
#include <cmath>

// Comparisons of numbers within a tolerance that say, when they fail, both values, the tolerance
// and how far apart the values are.
namespace testing_support {

inline double Distance(double a, double b) {
    return std::fabs(a - b);
}
inline double Distance(QVector3D a, QVector3D b) {
    return double((a - b).length());
}
inline QString Shown(double v) {
    return QString::number(v, 'g', 12);
}
inline QString Shown(QVector3D v) {
    return QStringLiteral("(%1, %2, %3)").arg(Shown(v.x()), Shown(v.y()), Shown(v.z()));
}

// True when actual lies within tolerance of expected (a NaN never does); otherwise records the
// failure with both values and the tolerance, as QCOMPARE does.
template <class A, class E>
bool CheckNear(const A& actual, const E& expected, double tolerance, const char* actualText,
               const char* expectedText, const char* file, int line) {
    const double distance = Distance(actual, expected);
    if (distance <= tolerance) return true;
    const QString message =
        QStringLiteral(
            "%1 is not within %2 of %3.\n   Actual   (%4): %5\n   Expected (%6): "
            "%7\n   Off by: %8")
            .arg(QString::fromUtf8(actualText), Shown(tolerance), QString::fromUtf8(expectedText),
                 QString::fromUtf8(actualText), Shown(actual), QString::fromUtf8(expectedText),
                 Shown(expected), Shown(distance));
    QTest::qFail(qPrintable(message), file, line);
    return false;
}

}  // namespace testing_support

// Like QCOMPARE, within tolerance: numbers by their difference, vectors by their distance.
#define QCOMPARE_NEAR(actual, expected, tolerance)                                          \
    do {                                                                                    \
        if (!::testing_support::CheckNear((actual), (expected), double(tolerance), #actual, \
                                          #expected, __FILE__, __LINE__))                   \
            return;                                                                         \
    } while (false)
