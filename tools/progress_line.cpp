/*
 * Keeps one status line on a terminal for a batch. Workers report finished files under the mutex,
 * a ticker redraws at most every 100 ms, and other messages erase the line, print, then redraw it
 * so it stays last. DrawLocked and EraseLocked expect the mutex held and track drawn_, so a second
 * erase writes nothing. Finish clears shown_, so later Ticks draw nothing.
 */
#include "tools/progress_line.h"

#include <cmath>

namespace {
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// Rounds up to whole seconds and writes m:ss, or h:mm:ss from an hour on. For example, 3725.2 s
// becomes 3726 and reads "1:02:06", and 59.1 s becomes 60 and reads "1:00".
std::string Duration(double seconds)
{
    const auto total = static_cast<long long>(std::ceil(seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}
}  // namespace

ProgressLine::ProgressLine(std::FILE* out, std::size_t total, bool shown)
    : out_(out), total_(total), shown_(shown), start_(std::chrono::steady_clock::now())
{ }

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::FileDone(bool failed)
{
    const std::lock_guard lock(mutex_);
    ++done_;
    failed_ += failed ? 1 : 0;
}

void ProgressLine::Tick()
{
    const std::lock_guard lock(mutex_);
    if (shown_ && std::chrono::steady_clock::now() - lastDrawn_ >= kRedrawInterval)
        DrawLocked();
}

void ProgressLine::Print(const std::string& text)
{
    const std::lock_guard lock(mutex_);
    // Only a line that was showing is drawn again, so after Finish, or when the line is not shown,
    // Print writes the text alone.
    const bool redraw = drawn_;
    EraseLocked();
    std::fprintf(out_, "%s\n", text.c_str());
    if (redraw)
        DrawLocked();
    std::fflush(out_);
}

void ProgressLine::Finish()
{
    const std::lock_guard lock(mutex_);
    EraseLocked();
    shown_ = false;
}

std::string ProgressLine::Text(std::size_t done, std::size_t failed, std::size_t total, double seconds)
{
    std::string text = "velmora-render: " + std::to_string(done) + "/" + std::to_string(total) + " files";
    if (failed > 0)
        text += ", " + std::to_string(failed) + " failed";
    // The rate and the time left need at least one finished file and some elapsed time. For
    // example, 120 of 1000 done in 10 s gives "12.0 files/s" and 880 / 12 ≈ 73.3 s, shown as "1:14
    // left".
    if (done > 0 && seconds > 0) {
        const double rate = static_cast<double>(done) / seconds;
        char rateText[32];
        std::snprintf(rateText, sizeof rateText, "%.1f", rate);
        text += std::string(", ") + rateText + " files/s, "
                + Duration(static_cast<double>(total - done) / rate) + " left";
    }
    return text;
}

void ProgressLine::DrawLocked()
{
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // Carriage return, the text, and erase to the end of the line (a shorter text
    // leaves nothing of the longer one before it).
    std::fprintf(out_, "\r%s\x1b[K", Text(done_, failed_, total_, seconds).c_str());
    std::fflush(out_);
    drawn_ = true;
    lastDrawn_ = now;
}

void ProgressLine::EraseLocked()
{
    if (!drawn_)
        return;
    std::fputs("\r\x1b[K", out_);
    std::fflush(out_);
    drawn_ = false;
}
