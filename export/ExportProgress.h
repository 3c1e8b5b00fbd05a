#pragma once

#include <cstdio>
#include <string>

// How far an export has come, told on a stream (stderr). On a terminal one line is redrawn in
// place, at most ten times a second: a bar, the count, the rate and the time left. Elsewhere (a
// log, a pipe, a batch job) a line is written each time another tenth of the frames is done.
class ExportProgress {
public:
    ExportProgress(std::FILE* out, bool terminal, long long total);

    // `done` frames written after `seconds`.
    void Update(long long done, double seconds);
    // Ends the terminal's line; nothing more is drawn after it.
    void Close();

private:
    std::FILE* m_out;
    bool m_terminal;
    long long m_total;
    double m_drawnAt = -1;
    std::size_t m_drawnLength = 0;
    long long m_tenthsTold = 0;
    bool m_lineOpen = false;
};

// The terminal's line for done of total frames after seconds, barWidth characters of bar.
std::string ProgressBarLine(long long done, long long total, double seconds, int barWidth = 20);
// The line a log gets when another tenth is done.
std::string ProgressLogLine(long long done, long long total, double seconds);
// Minutes and seconds, or hours, minutes and seconds: "0:07", "12:30", "1:02:03".
std::string ClockText(double seconds);
