/*
 * Turns a frame count and elapsed seconds into progress text and decides when to write it. Update
 * redraws one line on a terminal, or adds a line to a log when a new tenth is reached. The line
 * functions keep no state; what was last drawn or told is held in ExportProgress. Close follows
 * the last Update, to end an open terminal line.
 */
#include "export/ExportProgress.h"

#include <algorithm>
#include <cmath>

namespace {
std::string Rate(long long done, double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f frames/s", seconds > 0 ? done / seconds : 0.0);
    return text;
}
}  // namespace

// Rounds to whole seconds before splitting, so 59.6 becomes "1:00" and not "0:60". Negative and
// non-finite times read as "0:00".
std::string ClockText(double seconds) {
    const long long s = std::isfinite(seconds) ? std::llround(std::max(0.0, seconds)) : 0;
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

// The clamp keeps both repeat counts from going negative. The fraction is cut, not rounded: 99 of
// 100 frames fill 19 of 20 places. A total of 0 shows a full bar.
std::string ProgressBarLine(long long done, long long total, double seconds, int barWidth) {
    const double part = total > 0 ? std::clamp(static_cast<double>(done) / total, 0.0, 1.0) : 1.0;
    const int filled = static_cast<int>(part * barWidth);
    std::string line = "[" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "] ";
    line += std::to_string(done) + "/" + std::to_string(total) + " frames, " + Rate(done, seconds);
    // Assumes the average pace so far holds: 30 of 120 frames in 10 s leave 90 frames, or "0:30".
    if (done > 0 && done < total && seconds > 0)
        line += ", " + ClockText(seconds / done * (total - done)) + " left";
    else if (done >= total)
        line += ", " + ClockText(seconds) + " in all";
    return line;
}

std::string ProgressLogLine(long long done, long long total, double seconds) {
    const long long percent = total > 0 ? done * 100 / total : 100;
    std::string line = "tactilo: " + std::to_string(done) + " of " + std::to_string(total) +
                       " frames (" + std::to_string(percent) + " %), " + Rate(done, seconds);
    if (done < total && done > 0 && seconds > 0)
        line += ", " + ClockText(seconds / done * (total - done)) + " left";
    return line;
}

ExportProgress::ExportProgress(std::FILE* out, bool terminal, long long total)
    : m_out(out), m_terminal(terminal), m_total(total) {}

void ExportProgress::Update(long long done, double seconds) {
    if (m_out == nullptr) return;
    if (m_terminal) {
        // The last frame is drawn however recent the previous line is, so the bar ends complete. A
        // negative m_drawnAt means nothing has been drawn yet.
        if (done < m_total && m_drawnAt >= 0 && seconds - m_drawnAt < 0.1) return;
        m_drawnAt = seconds;
        // A carriage return and the line again, with spaces over what a longer one left.
        std::string line = ProgressBarLine(done, m_total, seconds);
        const std::size_t length = line.size();
        if (length < m_drawnLength) line.append(m_drawnLength - length, ' ');
        // Stores the length without the padding, as the spaces have already cleared the older
        // text.
        m_drawnLength = length;
        std::fprintf(m_out, "\r%s", line.c_str());
        std::fflush(m_out);
        m_lineOpen = true;
        return;
    }
    // With 25 frames, frame 2 gives 0 and prints nothing, while frame 3 gives 1 and prints. Steps
    // across several tenths print one line.
    const long long tenths = m_total > 0 ? done * 10 / m_total : 10;
    if (tenths <= m_tenthsTold) return;
    m_tenthsTold = tenths;
    std::fprintf(m_out, "%s\n", ProgressLogLine(done, m_total, seconds).c_str());
    std::fflush(m_out);
}

// Clearing the flag makes a second call write nothing. Log output never sets it, since its lines
// end themselves.
void ExportProgress::Close() {
    if (m_out != nullptr && m_lineOpen) std::fputc('\n', m_out);
    m_lineOpen = false;
}
