/*
 * Turns a stream of record times into the plan of an export: which records and frames are written,
 * and how the frames are numbered. AddRecord must see the records in order from 1; each call
 * settles the record before it, whose frames can depend on the time that follows. Finish settles
 * the last record, refuses an export that would be empty or too large, and fills in the plan.
 * Frames are counted over the whole run, also outside the wanted part, so an excerpt keeps the
 * numbers it has in a full export.
 */
#include "export/ExportPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "playback/RecordValues.h"

namespace {
// No export of a billion frames is meant: a time value of 1e30 is.
constexpr long long kMostFrames = 1000000000;

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}
}  // namespace

// 500 frames give 6 digits, the minimum; 1234567 frames give 7.
int FrameNumberDigits(long long totalFrames) {
    int digits = 1;
    for (long long n = totalFrames; n >= 10; n /= 10) ++digits;
    return std::max(6, digits);
}

long long ExportPlanner::FirstWanted() const {
    if (m_job.range) return m_job.range->first;
    if (m_job.startRecord) return *m_job.startRecord;
    // Until a record reaches the start time, the largest number is returned, so that no record
    // counts as wanted.
    if (m_job.startTime) return m_firstAtTime.value_or(std::numeric_limits<long long>::max());
    return 1;
}

long long ExportPlanner::LastWanted() const {
    return m_job.range ? m_job.range->second : std::numeric_limits<long long>::max();
}

void ExportPlanner::AddRecord(long long record, double time) {
    if (record == 1) {
        m_firstTime = time;
        m_openSchedule = m_job.fps > 0 ? FrameSchedule::ByTime(m_job.fps, time, std::nullopt)
                                       : FrameSchedule::ByRecords(m_job.every);
    } else {
        Resolve(record - 1, *m_openSchedule, time);
    }
    // Only the first match is kept, so times that later run backwards do not move the start. A NaN
    // time never matches.
    if (m_job.startTime && !m_firstAtTime && time >= *m_job.startTime) m_firstAtTime = record;
    m_records = record;
    m_lastTime = time;
}

// m_nextFrame moves on for every record, wanted or not. At two frames a record, a range from
// record 3 passes over frames 1 to 4 and sets m_firstFrame to 5. m_endFrame is overwritten by each
// later wanted record that has frames, so it ends on the last.
void ExportPlanner::Resolve(long long record, const FrameSchedule& schedule,
                            std::optional<double> nextTime) {
    const long long frames = schedule.FramesShowing(record, m_nextFrame, nextTime);
    if (frames > 0 && record >= FirstWanted() && record <= LastWanted()) {
        if (!m_firstRecord) {
            m_firstRecord = record;
            m_firstFrame = m_nextFrame;
        }
        m_endFrame = m_nextFrame + frames - 1;
    }
    m_nextFrame += frames;
}

std::string ExportPlanner::NoRecordAtTheStartTime() const {
    return "no record has a time of " + FormatTime(*m_job.startTime) +
           " s or later: the last record, " + std::to_string(m_records) + ", is at " +
           FormatTime(m_lastTime) + " s";
}

std::string ExportPlanner::NoStartRecord(long long record) const {
    return "there is no record " + std::to_string(record) + ": " +
           (m_records == 0 ? std::string("the data file holds no records")
                           : "the last record, " + std::to_string(m_records) + ", is at " +
                                 FormatTime(m_lastTime) + " s");
}

std::optional<ExportPlan> ExportPlanner::FinishScreenshot(std::string* why) {
    // A screenshot takes no range.
    const long long record = FirstWanted();
    // This also catches a start time that no record reached, since FirstWanted then gives the
    // largest number.
    if (record > m_records) {
        *why = !m_job.startRecord && m_job.startTime ? NoRecordAtTheStartTime()
                                                     : NoStartRecord(record);
        m_startPastEnd = true;
        return std::nullopt;
    }
    ExportPlan plan;
    plan.records = m_records;
    plan.firstRecord = plan.lastRecord = record;
    plan.firstFrame = plan.frames = plan.totalFrames = 1;
    return plan;
}

// Call once, after the last AddRecord: the Resolve inside moves m_nextFrame on.
std::optional<ExportPlan> ExportPlanner::Finish(std::string* why) {
    if (m_records == 0) {
        *why = "the data file holds no records";
        return std::nullopt;
    }
    if (m_job.kind == ExportJob::kScreenshot) return FinishScreenshot(why);

    ExportPlan plan;
    plan.records = m_records;
    plan.frameRate = VideoFrameRate(m_records, m_firstTime, m_lastTime, m_job.every, m_job.fps);
    if (m_job.fps > 0) {
        if (!std::isfinite(m_firstTime) || !std::isfinite(m_lastTime) ||
            !(m_lastTime > m_firstTime)) {
            *why = "--fps needs the time (value 0) to increase from the first record to the last";
            return std::nullopt;
        }
        // Compared as double, before frames are counted in integers: 1000 frames a second over
        // 1000000 seconds is exactly the limit and is refused.
        if ((m_lastTime - m_firstTime) * m_job.fps >= static_cast<double>(kMostFrames)) {
            *why = "--fps " + Number(m_job.fps) + " over " + Number(m_lastTime - m_firstTime) +
                   " seconds makes more than a billion frames";
            return std::nullopt;
        }
        plan.schedule = FrameSchedule::ByTime(m_job.fps, m_firstTime, m_lastTime);
    } else {
        plan.schedule = FrameSchedule::ByRecords(m_job.every);
    }
    plan.totalFrames = plan.schedule.TotalFrames(m_records);
    // The last record has no successor to settle it in AddRecord. This must come before
    // m_firstRecord and m_endFrame are read, or the last record's frames would be lost from the
    // plan.
    Resolve(m_records, plan.schedule, std::nullopt);

    const long long first = FirstWanted();
    if (first > m_records) {
        if (m_job.startTime) {
            *why = NoRecordAtTheStartTime();
            m_startPastEnd = true;
        } else if (m_job.startRecord) {
            *why = NoStartRecord(first);
            m_startPastEnd = true;
        } else if (m_job.range) {
            *why = "--range " + std::to_string(m_job.range->first) + ":" +
                   std::to_string(m_job.range->second) + " starts past the last record, " +
                   std::to_string(m_records) + ": there is nothing to export";
        } else {
            *why = "the data file holds " + std::to_string(m_records) +
                   " records: the export would start at record " + std::to_string(first) +
                   ", so there is nothing to export";
        }
        return std::nullopt;
    }
    // Records before the last could take frames past the end of the run only where the time
    // runs backwards; the run ends at its last frame all the same.
    const long long endFrame = std::min(m_endFrame, plan.totalFrames);
    // The wanted records exist, but perhaps none has a frame: with a large --every, a short range
    // can fall between two shown records.
    if (!m_firstRecord || *m_firstFrame > endFrame) {
        *why = "no frame of this export shows a record from " + std::to_string(first) + " to " +
               std::to_string(std::min(LastWanted(), m_records));
        return std::nullopt;
    }
    plan.firstRecord = *m_firstRecord;
    plan.lastRecord = std::min(LastWanted(), m_records);
    plan.firstFrame = *m_firstFrame;
    // Both ends count: frames 5 to 9 are 5 frames.
    plan.frames = endFrame - plan.firstFrame + 1;
    return plan;
}
