#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "playback/RecordCursor.h"
#include "playback/RecordIndex.h"

// The replay's records on the player's own stream (g_pSimFile into g_simFrame, UI thread
// only), with a record index of SimFilePath() on streams of its own to jump.
class SimFileCursor : public RecordCursor {
public:
    // Following a file still being written counts complete records only, so a record half
    // written is never shown.
    // onIndexed, if given, sees every record the index reads, each time the file is indexed
    // anew as well (on the index's building thread).
    explicit SimFileCursor(bool follow, long long spacing = RecordIndex::kDefaultSpacing,
                           RecordIndex::TimedRecordCallback onIndexed = nullptr);

    RecordIndex& Index() { return *index_; }
    const RecordIndex& Index() const { return *index_; }
    bool Following() const { return follow_; }

    // The player's stream was opened anew (Restart): no record is shown yet. A file that was
    // cut short or replaced meanwhile is indexed anew.
    void Reopened();
    // Opens the stream and indexes the file anew from its start, as after the file was cut
    // short or replaced: no record is shown yet; the shown values stay until the next read.
    void StartOver();

    long long Count() const override;
    bool CountFinal() const override;
    long long Current() const override { return current_; }
    const SimFrame& Values() const override { return g_simFrame; }
    double Time() const override { return time_; }
    bool ReadNext() override;
    std::optional<double> PeekNextTime() override;
    bool SeekTo(long long k) override;
    std::optional<std::pair<long long, double>> JumpTargetAfter(long long k) const override;

private:
    // The record after current_ as a peek read it, so that the read after the peek need not
    // parse it again. A record the read met the end in is not kept: the file may grow under it.
    struct Peeked {
        FILE* stream;
        long long after;  // current_ when it was read
        off_t start;
        off_t end;
        SimFrame from;  // the values it was read over
        double fromTime;
        SimFrame values;
        double time;
    };
    void MakeIndex();
    // The peek still stands for what reading the stream now would give.
    bool PeekStillHolds() const;

    const bool follow_;
    const long long spacing_;
    const RecordIndex::TimedRecordCallback onIndexed_;
    std::unique_ptr<RecordIndex> index_;
    long long current_ = 0;
    // Value 0 of g_simFrame as its text says; it carries over with value 0, and stays what it
    // was when the stream is opened anew, as the record does.
    double time_ = 0;
    std::optional<Peeked> peeked_;
};
