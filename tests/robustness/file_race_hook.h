#pragma once
// Changes a file between two steps of a load, as another program might. The test binary
// is linked with -Wl,--wrap for open and pread, so the calls the file layer makes (our
// static libraries; not those inside shared libraries such as Qt or libstdc++) pass
// through here: an armed action runs once, right before the n-th open of a path, or
// right before the first read at or beyond an offset of a file opened by that path.
#include <functional>
#include <string>
#include <sys/types.h>

namespace file_race {

// Runs action before the nth (1-based) open of path from now on.
void BeforeOpen(const std::string& path, int nth, std::function<void()> action);

// Runs action before the first pread at offset or beyond on a descriptor opened by path.
void BeforeReadFrom(const std::string& path, off_t offset, std::function<void()> action);

// How many armed actions have run since the last Disarm.
int ActionsRun();

// Disarms everything; the destructor of Armed does it too.
void Disarm();

struct Armed {
    Armed() = default;
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
    ~Armed() { Disarm(); }
};

}  // namespace file_race
