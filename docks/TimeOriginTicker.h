#pragma once

#include <qcustomplot.h>

// Ticks of a time axis labelled as seconds from an origin, and placed at round distances from
// it; the data keep their own times.
class TimeOriginTicker : public QCPAxisTicker {
public:
    void SetOrigin(double origin) {
        m_origin = origin;
        setTickOrigin(origin);
    }
    double Origin() const { return m_origin; }

protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override {
        return QCPAxisTicker::getTickLabel(tick - m_origin, locale, formatChar, precision);
    }

private:
    double m_origin = 0;
};
