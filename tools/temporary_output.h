#pragma once
// Outputs that are whole or not there: a picture is written into a new file under an
// unpredictable hidden name beside its final name, created exclusively (never through a
// file or link already under that name), and renamed over the final name only when it
// is complete. While written, the file is locked, so that another run can tell the
// temporaries of live runs from those an interrupted run left behind.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// 16 lowercase hexadecimal digits from the kernel's random source.
std::string RandomNameSuffix();

// ".NAME.part-SUFFIX" in the folder of finalName (NAME its last part).
std::string TemporaryNameFor(const std::string& finalName, const std::string& suffix);

// True for a name without folder that this program gives its temporaries:
// ".NAME.part-" and 16 hexadecimal digits, or ".NAME.part-PID-K" of earlier versions.
bool IsTemporaryName(std::string_view name);

class TemporaryOutput {
public:
    // A new, empty, locked file beside finalName, registered for removal on an interrupt;
    // nullptr with error set when none can be made. suffixes gives the random parts tried.
    static std::unique_ptr<TemporaryOutput> Create(const std::string& finalName, std::string& error,
                                                   const std::function<std::string()>& suffixes
                                                   = RandomNameSuffix);
    ~TemporaryOutput();  // removes the file unless it was committed
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    const std::string& Name() const { return name_; }
    std::FILE* Stream() { return stream_; }  // where the writer writes
    // Closes the stream and renames the file over the final name: empty when done, else
    // why not (the file is then removed and the final name left as it was).
    std::string Commit();

private:
    TemporaryOutput(std::string finalName, std::string name, int descriptor, std::FILE* stream);

    std::string finalName_;
    std::string name_;
    int descriptor_;  // holds the lock until the rename is done
    std::FILE* stream_;
    bool committed_ = false;
};

// Removes the temporaries in folder (only those for the final name forName, when given)
// that no running process holds locked; returns their full names.
std::vector<std::string> RemoveStaleTemporaries(const std::string& folder, std::string_view forName = {});
