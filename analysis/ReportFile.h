#pragma once

#include <string>

// Writes `text` to `path` whole or not at all: into a new file beside it, synced and then
// renamed over it, so a reader never sees half a report and a failure leaves what was there.
// "-" writes to standard output. False with `error` (one line, naming the path) on failure;
// anything at the path that is not a regular file is refused.
bool WriteReportFile(const std::string& path, const std::string& text, std::string* error);
