#pragma once

#include <memory>
#include <string>

#include "analysis/Trails.h"

class RecordIndex;
struct SimFrame;

// What analysis draws over the view's picture: a marker at each fingertip's nearest point on the
// object while it touches or reaches in, coloured by that state, and the trails of both
// fingertips and the object over the last records shown, each of which can be hidden.
class ContactOverlay {
public:
    static constexpr float kTouchingColour[3] = {0.0f, 0.75f, 0.0f};
    static constexpr float kPenetratingColour[3] = {1.0f, 0.0f, 1.0f};
    static constexpr float kTrailColour[TrailHistory::kPathCount][3] = {
        {0.0f, 0.35f, 1.0f}, {1.0f, 0.55f, 0.0f}, {0.45f, 0.0f, 0.6f}};
    // Pixels across a marker.
    static constexpr float kMarkerSize = 9.0f;

    // trails: records the trails reach back; 0 for none. path: the data file, read again for
    // the trails after a jump.
    ContactOverlay(int trails, std::string path);

    int TrailLength() const { return trails_ ? trails_->Length() : 0; }
    bool TrailShown(TrailHistory::Path path) const { return shown_[path]; }
    void ToggleTrail(TrailHistory::Path path) { shown_[path] = !shown_[path]; }
    // The trails shown and hidden as in `other` (another run's overlay follows the view's).
    void ShowTrailsAs(const ContactOverlay& other) {
        for (int p = 0; p < TrailHistory::kPathCount; ++p) shown_[p] = other.shown_[p];
    }
    const TrailHistory* Trails() const { return trails_.get(); }

    // Brings the trails to record k with its values; index null: no jumps back are read.
    void Follow(long long k, const SimFrame& values, const RecordIndex* index);
    // Over the picture just drawn, in its modelview matrix (the view transform) and projection.
    void Draw(const SimFrame& values) const;

private:
    std::unique_ptr<TrailHistory> trails_;
    std::string path_;
    bool shown_[TrailHistory::kPathCount] = {true, true, true};
};
