#pragma once
// The progress line a batch keeps on a terminal's standard error: files done of the
// total, files per second and the time left, redrawn at most 10 times a second. Other
// lines printed meanwhile go above it. Without a terminal nothing of it is shown.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

class ProgressLine {
public:
    // shown: whether the line is drawn at all (standard error is a terminal).
    ProgressLine(std::FILE* out, std::size_t total, bool shown);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Counts one file more as done. Thread-safe.
    void FileDone(bool failed);
    // Redraws the line if the last drawing is at least a tenth of a second old.
    void Tick();
    // Prints text as a line of its own above the progress line. Thread-safe.
    void Print(const std::string& text);
    // Erases the line for good; later calls draw nothing.
    void Finish();

    // The line for done of total files after seconds, e.g.
    // "velmora-render: 120/1000 files, 2 failed, 85.3 files/s, 0:10 left".
    static std::string Text(std::size_t done, std::size_t failed, std::size_t total, double seconds);

private:
    void DrawLocked();
    void EraseLocked();

    std::FILE* out_;
    std::size_t total_;
    bool shown_;
    std::mutex mutex_;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
};
