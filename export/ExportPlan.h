#pragma once

#include <optional>
#include <string>

#include "export/ExportJob.h"
#include "export/FrameSchedule.h"

// What one export writes, worked out from the whole recording before the first picture.
struct ExportPlan {
    long long records = 0;      // in the data file
    long long firstRecord = 0;  // the first record shown
    long long lastRecord = 0;   // the last record that may be shown
    long long firstFrame = 0;   // the number of the first frame written
    long long frames = 0;       // frames written
    long long totalFrames = 0;  // frames of the whole run, which the numbering is wide enough for
    double frameRate = 30;      // of a video
    FrameSchedule schedule = FrameSchedule::ByRecords(1);
};

// Works out the plan while the records pass by once, in file order, keeping only a few times:
// the first, the last, and where the part to export begins and ends.
class ExportPlanner {
public:
    explicit ExportPlanner(const ExportJob& job) : m_job(job) {}

    // Record `record` (1, 2, ... in turn) with value 0, its time.
    void AddRecord(long long record, double time);
    // After the last record: the plan, or empty with the reason there is nothing to export.
    std::optional<ExportPlan> Finish(std::string* why);
    // Finish found no record at the start asked for (--start-record or --start-time): the
    // options ask for what the data does not hold.
    bool StartPastEnd() const { return m_startPastEnd; }

private:
    // The frames of the record before the one just read, now that its successor's time is known.
    void Resolve(long long record, const FrameSchedule& schedule, std::optional<double> nextTime);
    std::optional<ExportPlan> FinishScreenshot(std::string* why);
    std::string NoStartRecord(long long record) const;
    long long FirstWanted() const;
    std::string NoRecordAtTheStartTime() const;
    long long LastWanted() const;

    const ExportJob m_job;
    long long m_records = 0;
    double m_firstTime = 0;
    double m_lastTime = 0;
    std::optional<long long> m_firstAtTime;  // the first record at or after --start-time
    std::optional<FrameSchedule> m_openSchedule;
    long long m_nextFrame = 1;
    std::optional<long long> m_firstRecord, m_firstFrame;
    long long m_endFrame = 0;  // the last frame of a record up to the last wanted
    bool m_startPastEnd = false;
};

// Frame numbers in file names: wide enough for the last frame of the whole run, at least six.
int FrameNumberDigits(long long totalFrames);
