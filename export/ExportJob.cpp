/*
 * Checks an export's options against one another and returns the first problem found as text, or
 * an empty string when the job can go ahead. The checks run from option combinations to single
 * values, then the camera geometry, then what belongs to a video. Their order matters: a later
 * test can lean on an earlier one having returned, as the camera's divisions do on the two points
 * being different.
 */
#include "export/ExportJob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

std::string ExportJobProblem(const ExportJob& job) {
    if (job.target.empty()) return "the export needs a file or folder name";
    if (job.width < 1 || job.height < 1) return "the picture size is empty";
    const bool startGiven = job.startRecord || job.startTime;
    if (job.kind == ExportJob::kScreenshot) {
        // Default values count as not given, so an explicit --every 1 passes.
        if (job.range || job.part || job.every != 1 || job.fps > 0)
            return "--range, --part, --every and --fps are for --export-png and --export-video";
    } else if (startGiven && (job.range || job.part)) {
        return std::string(job.range ? "--range" : "--part") +
               " cannot be used with --start-record or --start-time";
    }
    if (job.range && job.part) return "--range and --part cannot be used together";
    if (job.part &&
        (job.part->count < 1 || job.part->index < 1 || job.part->index > job.part->count))
        return "--part needs I/K with 1 <= I <= K";
    // paths holds only the other runs, hence the + 1: two paths make three panes and need a width
    // of at least 3. An overlay has no panes to fit.
    if (job.compare && !job.compare->overlay &&
        job.width < static_cast<int>(job.compare->paths.size()) + 1)
        return "--size is narrower than one pixel for each recording's pane";
    if (job.threads < 0) return "--threads needs a whole number from 1";
    if (job.threads != 0 && job.kind != ExportJob::kPngSequence)
        return "--threads is for --export-png";
    if (job.pngCompression < -1 || job.pngCompression > 12)
        return "--png-compression needs a whole number from 0 to 12";
    if (job.pngCompression >= 0 && job.kind != ExportJob::kPngSequence)
        return "--png-compression is for --export-png";
    if (job.every < 1) return "--every needs a whole number from 1";
    // 0 passes because it means no rate was given; NaN is not below 0, so it takes isfinite to
    // refuse it.
    if (job.fps < 0 || !std::isfinite(job.fps)) return "--fps needs a positive number";

    const Vec3& e = job.camera.eye;
    const Vec3& c = job.camera.center;
    const double dx = c.x - e.x, dy = c.y - e.y, dz = c.z - e.z;
    // Scaled, so points very close together or very far apart do not underflow or overflow.
    const double largest = std::max({std::abs(dx), std::abs(dy), std::abs(dz)});
    if (largest == 0) return "--eye and --center must be different points";
    if (!std::isfinite(largest)) return "--eye and --center are too far apart to aim the camera";
    // For offsets 3, 4 and 0 the largest is 4: the root of 0.5625 + 1 is 1.25, and 4 * 1.25 gives
    // 5.
    const double distance =
        largest * std::sqrt((dx / largest) * (dx / largest) + (dy / largest) * (dy / largest) +
                            (dz / largest) * (dz / largest));
    // The camera is aimed in single precision: the direction must survive it.
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy),
                fz = static_cast<float>(dz);
    // Negated so that a NaN sum fails too. The sum of squares must reach the smallest normal
    // float, about 1.2e-38, which puts the limit near a distance of 1.1e-19.
    if (!(fx * fx + fy * fy + fz * fz >= std::numeric_limits<float>::min())) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "--eye and --center are only %.3g apart: too close to aim the camera "
                      "(at least %.1g needed)",
                      distance, std::sqrt(std::numeric_limits<float>::min()));
        return text;
    }
    // Up is +y: looking straight along it leaves the picture without a sideways direction.
    if (std::hypot(dx, dz) <= 1e-9 * distance)
        return "the camera cannot look straight up or down (+y is up): move --eye sideways";

    // extension() includes the dot: "out.mp4" gives four characters, "out." one and "out" none, so
    // fewer than two means no format is named.
    if (job.kind == ExportJob::kVideo &&
        std::filesystem::path(job.target).extension().string().size() < 2)
        return "--export-video needs a file name whose extension names the format, e.g. .mp4";
    if (job.video.Any()) {
        if (job.kind != ExportJob::kVideo)
            return "--codec, --crf, --preset and --pix-fmt are for --export-video";
        if (std::string problem = VideoOptionsProblem(job.video, job.target); !problem.empty())
            return problem;
    }
    return {};
}
