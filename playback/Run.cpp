/*
 * Holds one recording in memory as its times and reads the full records from the file on request.
 * The constructor indexes the whole file, and its callback fills times_ and reached_ side by side,
 * one entry a record. reached_ is the running maximum of times_, so it never decreases even where
 * the times do, and the time queries can search it by halves. Record() keeps a stream of its own
 * and uses the index's checkpoints to jump.
 */
#include "playback/Run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "playback/FileType.h"

std::string RunNameFor(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path p = fs::path(path).lexically_normal();
    // A path ending in a slash has an empty file name: "runs/a/" is named "a".
    if (p.filename().empty()) p = p.parent_path();
    if (p.filename() != kSimFileName) return p.filename().string();
    std::error_code error;
    // A bare "gl.dat" has no folder in its text, so the path is made absolute to find one. In the
    // root folder there is still no name, and the file name serves.
    const fs::path absolute = fs::absolute(p, error).lexically_normal();
    const std::string folder = error ? std::string() : absolute.parent_path().filename().string();
    return folder.empty() ? kSimFileName : folder;
}

Run::Run(std::string path, std::string name, const RunIndexing& indexing)
    : path_(std::move(path)),
      name_(name.empty() ? RunNameFor(path_) : std::move(name)),
      index_(std::make_unique<RecordIndex>(path_)) {
    if (index_->OpenError() != 0) {
        problem_ = "cannot open \"" + PathForMessages(path_) + "\": " + index_->OpenFailure();
        return;
    }
    index_->SetRecordCallback([this](long long record, const SimFrame&, double t) {
        const std::size_t at = static_cast<std::size_t>(record - 1);
        times_.resize(at);  // a last record read again replaces itself
        reached_.resize(at);
        times_.push_back(t);
        // A NaN time is never reached past: it holds the latest time before it.
        const double before = at == 0 ? -INFINITY : reached_.back();
        // Times 0, 2, 1, 3 give 0, 2, 2, 3.
        reached_.push_back(std::isnan(t) ? before : std::max(before, t));
    });
    std::error_code sizeError;
    const auto bytes = std::filesystem::file_size(path_, sizeError);
    while (index_->BuildSome(RecordIndex::kDefaultSpacing * 64) > 0) {
        // Looked at between batches only, so a stop takes effect once the batch in hand is done.
        if (indexing.cancel != nullptr && indexing.cancel->load()) {
            cancelled_ = true;
            problem_ = "indexing \"" + PathForMessages(path_) + "\" was stopped";
            return;
        }
        if (indexing.progress) {
            const long long records = index_->RecordCount();
            const std::optional<RecordPosition> at = index_->Checkpoint(records);
            // The offset is that of a checkpoint, so the share may lag behind the records. It is
            // capped because the file can grow after its size was taken, and is 0 when the size is
            // unknown.
            const double share = at && !sizeError && bytes > 0
                                     ? std::min(1.0, static_cast<double>(at->offset) / bytes)
                                     : 0.0;
            indexing.progress(records, share);
        }
    }
    index_->SetRecordCallback(RecordIndex::TimedRecordCallback());
}

long long Run::RecordAtTime(double t) const {
    // The count of entries at or before t is the record number itself: with 0, 2, 2, 3 and t = 2
    // it is 3, and with t = -1 it is 0.
    return std::upper_bound(reached_.begin(), reached_.end(), t) - reached_.begin();
}

std::optional<double> Run::NextChangeAfter(double t) const {
    const auto at = std::upper_bound(reached_.begin(), reached_.end(), t);
    if (at == reached_.end()) return std::nullopt;
    return *at;
}

std::optional<double> Run::LastChangeBefore(double t, bool orAt) const {
    // With 0, 2, 2, 3 and t = 2 this gives 2 when `orAt`, otherwise 0.
    const auto at = orAt ? std::upper_bound(reached_.begin(), reached_.end(), t)
                         : std::lower_bound(reached_.begin(), reached_.end(), t);
    // A leading NaN time is reached at no time at all.
    if (at == reached_.begin() || std::isinf(*std::prev(at))) return std::nullopt;
    return *std::prev(at);
}

std::vector<double> Run::ChangeTimes() const {
    std::vector<double> times;
    times.reserve(reached_.size());
    for (double t : reached_)
        if (std::isfinite(t) && (times.empty() || t > times.back())) times.push_back(t);
    return times;
}

long long Run::FirstRecordFrom(double t) const {
    // Goes through the raw times one by one, as they may run backwards and cannot be searched by
    // halves.
    for (std::size_t k = 0; k < times_.size(); ++k)
        if (times_[k] >= t) return static_cast<long long>(k) + 1;
    return 0;
}

std::optional<SimFrame> Run::Record(long long k) {
    if (k < 1 || k > Count()) return std::nullopt;
    if (!stream_) {
        int error = 0;
        FileType type = FileType::kMissing;
        stream_.reset(OpenRegularFileForReading(path_.c_str(), &error, &type));
        if (!stream_) return std::nullopt;
        at_ = RecordPosition{};
    }
    if (at_.record == k) return at_.values;
    // Reading on is cheaper than a jump while no checkpoint lies between.
    const std::optional<RecordPosition> checkpoint = index_->Checkpoint(k);
    if (!checkpoint) return std::nullopt;
    if (k < at_.record || checkpoint->record > at_.record) at_ = *checkpoint;
    if (!ReadForward(stream_.get(), at_, k)) {
        // Where the stream stands is no longer known, so the position is cleared and no later call
        // can take its values for a record.
        at_ = RecordPosition{};
        return std::nullopt;
    }
    return at_.values;
}
