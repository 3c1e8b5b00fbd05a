/*
 * Keeps the recent positions of three points in ring buffers that share one start and size. Follow
 * decides whether the next record can simply be added or the history has to be read again, and
 * puts each pose in through Add. The stream is opened at the first jump that needs it and kept for
 * later ones.
 */
#include "analysis/Trails.h"

#include <algorithm>

#include "analysis/RecordNeighbours.h"
#include "playback/FileType.h"

// At least 1, since the ring's positions are taken modulo length_.
TrailHistory::TrailHistory(int length) : length_(std::max(1, length)) {
    for (auto& p : points_) p.resize(static_cast<std::size_t>(length_));
}

TrailHistory::~TrailHistory() {
    if (stream_ != nullptr) std::fclose(stream_);
}

// `i` must be below Size(); it is not checked.
PlanePoint TrailHistory::At(Path path, int i) const {
    return points_[path][static_cast<std::size_t>((start_ + i) % length_)];
}

void TrailHistory::Clear() {
    start_ = size_ = 0;
    last_ = 0;
}

// With length 3 and records 1 to 3 held, record 4 overwrites place 0 and start_ becomes 1, so the
// oldest is record 2.
void TrailHistory::Add(long long record, const HandPose& pose) {
    if (size_ > 0 && record != last_ + 1) Clear();
    const PlanePoint point[kPathCount] = {pose.tip[0].centre, pose.tip[1].centre,
                                          pose.objectCentre};
    const int at = (start_ + size_) % length_;
    for (int p = 0; p < kPathCount; ++p) points_[p][static_cast<std::size_t>(at)] = point[p];
    if (size_ < length_)
        ++size_;
    else
        start_ = (start_ + 1) % length_;
    last_ = record;
}

bool TrailHistory::Follow(long long k, const SimFrame& values, const RecordIndex& index,
                          const std::string& path) {
    if (k < 1) {
        Clear();
        return true;
    }
    if (size_ > 0 && k == last_) return true;
    if (size_ == 0 || k != last_ + 1) {
        // A jump: the records before k, read again.
        Clear();
        // For k = 50 and length 10 this is 41: records 41 to 49 are read and k itself comes from
        // `values`. The stream must therefore stand after record 40, which is first - 1.
        const long long first = std::max(1LL, k - length_ + 1);
        if (first < k) {
            if (stream_ == nullptr) {
                int error = 0;
                FileType type = FileType::kMissing;
                stream_ = OpenRegularFileForReading(path.c_str(), &error, &type);
            }
            std::optional<RecordPosition> at = index.Checkpoint(first - 1);
            if (stream_ == nullptr || !at || !ReadForward(stream_, *at, first - 1)) {
                Add(k, HandPoseOf(values));
                return false;
            }
            while (at->record < k - 1) {
                // The records read so far are dropped, as a gap before k would break the run of
                // consecutive numbers.
                if (!ReadNextRecord(stream_, *at)) {
                    Clear();
                    Add(k, HandPoseOf(values));
                    return false;
                }
                Add(at->record, HandPoseOf(at->values));
            }
        }
    }
    Add(k, HandPoseOf(values));
    return true;
}
