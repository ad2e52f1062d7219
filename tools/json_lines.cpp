/*
 * Formats one file's result as a JSON line and writes such lines to a file or standard output.
 * RecordJson builds the object text; JsonLinesFile serialises writers with a mutex and remembers
 * any failure until Close reports it.
 */
#include "tools/json_lines.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "display/levels.h"
#include "tools/json_string.h"

namespace {
std::string Number(bool known, std::int64_t value) { return known ? std::to_string(value) : "null"; }

std::string Level(const FileRecord& r, double level)
{
    // NaN and infinities both become null, as do levels never measured.
    if (!r.hasLevels || !std::isfinite(level))
        return "null";
    return ToolLevelText(level, r.physicalLevels);
}
}  // namespace

std::string RecordJson(const FileRecord& r)
{
    char milliseconds[32];
    // Three decimals, so the time reads in milliseconds to the microsecond.
    std::snprintf(milliseconds, sizeof milliseconds, "%.3f", r.milliseconds);
    // error is null whenever ok is true, whatever its text holds.
    return "{\"input\":" + JsonString(r.input) + ",\"output\":" + JsonString(r.output) + ",\"ok\":"
            + (r.ok ? "true" : "false") + ",\"skipped\":" + (r.skipped ? "true" : "false") + ",\"error\":"
            + (r.ok ? std::string("null") : JsonString(r.error)) + ",\"width\":" + Number(r.hasSize, r.width)
            + ",\"height\":" + Number(r.hasSize, r.height) + ",\"lower\":" + Level(r, r.lower)
            + ",\"upper\":" + Level(r, r.upper) + ",\"milliseconds\":" + milliseconds + "}";
}

JsonLinesFile::~JsonLinesFile() { Close(); }

std::string JsonLinesFile::Open(const std::string& name)
{
    // Standard output is not owned: Close flushes it but leaves it open.
    if (name == "-") {
        file_ = stdout;
        return {};
    }
    file_ = std::fopen(name.c_str(), "w");
    if (file_ == nullptr)
        return std::strerror(errno);
    ownsFile_ = true;
    return {};
}

bool JsonLinesFile::Write(const FileRecord& record)
{
    const std::lock_guard lock(mutex_);
    if (file_ == nullptr)
        return false;
    const std::string line = RecordJson(record) + "\n";
    // Each line is flushed at once, so records of finished files are handed to the system even if
    // the run stops later.
    const bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
    // failed_ sticks, so Close reports any earlier failed write too.
    failed_ = failed_ || !ok;
    return ok;
}

bool JsonLinesFile::Close()
{
    const std::lock_guard lock(mutex_);
    // A second Close returns the first one's result.
    if (file_ == nullptr)
        return !failed_;
    const bool closed = ownsFile_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
    file_ = nullptr;
    failed_ = failed_ || !closed;
    return !failed_;
}
