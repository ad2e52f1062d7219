#pragma once
// The record of a batch: one JSON object per file, one per line, written as each file
// is done.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

struct FileRecord {
    std::string input;
    std::string output;
    bool ok = false;
    bool skipped = false;  // an output newer than its input was left alone
    std::string error;     // empty when ok
    bool hasSize = false;  // width and height are known (the file was loaded)
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool hasLevels = false;
    bool physicalLevels = false;  // a float image's levels (ToolLevelText)
    double lower = 0.0;
    double upper = 0.0;
    double milliseconds = 0.0;
};

// {"input":..,"output":..,"ok":..,"skipped":..,"error":..,"width":..,"height":..,"lower":..,
// "upper":..,"milliseconds":..}; numbers not known are null, error is null when ok; texts
// as JsonString writes them. A float image's levels are written as LevelText, exactly
// (null when infinite, which JSON cannot hold).
std::string RecordJson(const FileRecord& record);

// The file the records go to: a name, or "-" for standard output. Thread-safe.
class JsonLinesFile {
public:
    JsonLinesFile() = default;
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // Empty text when open, else why not.
    std::string Open(const std::string& name);
    // Writes one line and flushes it; false when it could not be written.
    bool Write(const FileRecord& record);
    // False when anything written could not reach the file.
    bool Close();

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    bool failed_ = false;
};
