/*
 * Runs a batch of renders. It gathers names from the arguments and an optional list, discovers the
 * inputs, takes this run's shard, and plans one output per input, marking any later input whose
 * output an earlier one already writes. Before any rendering it removes stale temporaries in every
 * output folder and reports folders that could not be searched. A job pool then renders each
 * planned file, sharing the progress line, the JSON-lines record and a lock for level lines. The
 * exit status combines folder, render and record failures.
 */
#include "tools/render_batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>

#include "display/levels.h"
#include "tools/input_discovery.h"
#include "tools/job_pool.h"
#include "tools/json_lines.h"
#include "tools/progress_line.h"
#include "tools/temporary_output.h"

namespace {
namespace fs = std::filesystem;
constexpr auto kTickInterval = std::chrono::milliseconds(100);
// Differs from the 1 that render, folder and record failures give, so a caller can tell that no
// input was read at all.
constexpr int kListUnreadable = 2;  // a usage error: the run never had its inputs

struct PlannedFile {
    RenderInput input;
    std::string output;
    std::optional<std::string> takenBy;  // an earlier input that writes the same output
};

// Why the list cannot be read as one: a folder, or a file that cannot be opened or read.
std::optional<std::string> ListProblem(const std::string& name, const std::ifstream& list)
{
    struct stat info { };
    // A folder is checked by stat first, so it is reported as EISDIR rather than through whatever
    // state the stream shows.
    if (::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return std::strerror(EISDIR);
    // Falls back to EIO when the failed stream left errno at 0, so a problem always comes with a
    // message.
    if (!list.is_open() || list.bad())
        return std::strerror(errno != 0 ? errno : EIO);
    return std::nullopt;
}

// The names of the arguments and of the list, if any; nullopt when the list cannot be
// read, which is told on standard error.
std::optional<std::vector<std::string>> Arguments(const RenderOptions& options)
{
    std::vector<std::string> names = options.inputs;
    if (!options.listFile)
        return names;
    std::vector<std::string> listed;
    // "-" reads the names from standard input, which gets no open or read check here.
    if (*options.listFile == "-") {
        listed = ReadNameList(std::cin);
    } else {
        // Cleared so that the errno ListProblem reads comes from this open or read and not from an
        // earlier call.
        errno = 0;
        std::ifstream list(*options.listFile);
        std::optional<std::string> problem = ListProblem(*options.listFile, list);
        if (!problem) {
            listed = ReadNameList(list);
            // Checked again after reading, because a file that opened can still go bad while it is
            // read.
            problem = ListProblem(*options.listFile, list);
        }
        if (problem) {
            std::fprintf(stderr, "velmora-render: %s: %s\n", options.listFile->c_str(), problem->c_str());
            return std::nullopt;
        }
    }
    // Argument names come first and listed names after, each keeping its own order.
    names.insert(names.end(), listed.begin(), listed.end());
    return names;
}

// Outputs are claimed in input order. If inputs A and B map to one output, A keeps it and B gets
// takenBy = A. A third input C would also name A, because emplace keeps the existing entry.
std::vector<PlannedFile> Plan(const std::vector<RenderInput>& inputs, const RenderOptions& options)
{
    std::vector<PlannedFile> plan;
    std::map<std::string, std::string> writers;  // output → the input that writes it
    for (const RenderInput& input : inputs) {
        PlannedFile file {input, OutputPathFor(options.outputFolder, input.relative, options.format),
                          std::nullopt};
        const auto [it, fresh] = writers.emplace(file.output, input.path);
        if (!fresh)
            file.takenBy = it->second;
        plan.push_back(std::move(file));
    }
    return plan;
}

std::optional<timespec> ModificationTime(const std::string& name)
{
    struct stat info { };
    if (::stat(name.c_str(), &info) != 0)
        return std::nullopt;
    return info.st_mtim;
}

// Compares seconds, then nanoseconds. Equal times, or a file that cannot be stat'ed, count as not
// newer, so such an output is rendered again.
bool IsNewer(const std::string& output, const std::string& input)
{
    const std::optional<timespec> out = ModificationTime(output);
    const std::optional<timespec> in = ModificationTime(input);
    if (!out || !in)
        return false;
    return out->tv_sec != in->tv_sec ? out->tv_sec > in->tv_sec : out->tv_nsec > in->tv_nsec;
}

std::string ReasonOf(const RenderResult& result, const std::string& output)
{
    // Only write failures name the output; other reasons are about the input, which the caller
    // already puts in front of the message.
    return result.failure == RenderFailure::Write ? "cannot write " + output + ": " + result.reason
                                                  : result.reason;
}

// Renders one planned file (into a temporary renamed into place).
FileRecord RenderPlanned(const PlannedFile& file, const RenderOptions& options, const Palette& palette,
                         int encoderThreads)
{
    FileRecord record;
    record.input = file.input.path;
    record.output = file.output;
    // Inputs sharing an output fail without rendering, so no two workers write one path.
    if (file.takenBy) {
        record.error = "the same output as " + *file.takenBy;
        return record;
    }
    if (options.skipExisting && IsNewer(file.output, file.input.path)) {
        // A skipped file counts as ok, so it does not raise the exit status.
        record.ok = record.skipped = true;
        return record;
    }
    std::error_code error;
    fs::create_directories(fs::path(file.output).parent_path(), error);
    // An error is ignored when the folder exists anyway, for instance when another worker created
    // it at the same moment.
    if (error && !fs::is_directory(fs::path(file.output).parent_path())) {
        record.error = "cannot write " + file.output + ": " + error.message();
        return record;
    }
    const RenderResult result = RenderFile(RenderJob {file.input.path, file.output, &options.settings,
                                                      &palette, options.format, encoderThreads});
    record.ok = result.failure == RenderFailure::None;
    record.error = record.ok ? std::string() : ReasonOf(result, file.output);
    // True once loading gave a size: any positive dimension, or a NoPixels failure whose zero size
    // is still worth recording.
    record.hasSize = result.width > 0 || result.height > 0 || result.failure == RenderFailure::NoPixels;
    record.width = result.width;
    record.height = result.height;
    record.hasLevels = result.hasLevels;
    record.physicalLevels = result.physicalLevels;
    record.lower = result.lower;
    record.upper = result.upper;
    return record;
}
// Removes what interrupted runs left in the folders this run writes to, and says so.
void RemoveStaleTemporariesOf(const std::vector<PlannedFile>& plan, const std::string& outputFolder)
{
    // The output folder is always searched, even with an empty plan. The set visits each folder
    // once, however many files go into it.
    std::set<std::string> folders {outputFolder};
    for (const PlannedFile& file : plan)
        folders.insert(fs::path(file.output).parent_path().string());
    for (const std::string& folder : folders)
        for (const std::string& name : RemoveStaleTemporaries(folder))
            std::fprintf(stderr, "velmora-render: removed %s, left by an interrupted run\n", name.c_str());
}

// Tells of folders that could not be searched, as failures; true when there were any.
bool ReportFolderErrors(const std::vector<FolderError>& errors, JsonLinesFile* records)
{
    for (const FolderError& folder : errors) {
        std::fprintf(stderr, "velmora-render: %s: %s\n", folder.folder.c_str(), folder.reason.c_str());
        // An unsearchable folder becomes a record with only input and error, so the JSON lines
        // list it as a failed entry.
        FileRecord record;
        record.input = folder.folder;
        record.error = folder.reason;
        if (records != nullptr)
            records->Write(record);
    }
    return !errors.empty();
}
}  // namespace

int RunBatch(const RenderOptions& options, const Palette& palette)
{
    const std::optional<std::vector<std::string>> arguments = Arguments(options);
    if (!arguments)
        return kListUnreadable;
    const DiscoveredInputs found = DiscoverInputs(*arguments, options.recursive);
    const std::vector<PlannedFile> plan = Plan(TakeShard(found.inputs, options.shard), options);

    JsonLinesFile records;
    if (options.jsonLines) {
        if (const std::string error = records.Open(*options.jsonLines); !error.empty()) {
            std::fprintf(stderr, "velmora-render: %s: %s\n", options.jsonLines->c_str(), error.c_str());
            return 1;
        }
    }
    RemoveStaleTemporariesOf(plan, options.outputFolder);
    bool failed = ReportFolderErrors(found.errors, options.jsonLines ? &records : nullptr);

    // Drawn only when standard error is a terminal, for which isatty returns 1.
    ProgressLine line(stderr, plan.size(), ::isatty(STDERR_FILENO) == 1);
    std::mutex levelsLock;  // --print-levels lines come from every worker
    std::atomic<bool> anyFailed {false};
    const int workers = std::max(1, options.jobs);
    // Workers that a short plan leaves idle go to PNG deflate. With 8 jobs and 3 files each file
    // gets 8 / 3 = 2 encoder threads; with 8 or more files each gets 1. An empty plan is clamped
    // to 1, so the division never divides by zero.
    const int encoderThreads
            = std::max(1, workers / static_cast<int>(std::clamp<std::size_t>(plan.size(), 1, workers)));
    RunJobs(
            plan.size(), workers,
            [&](std::size_t k) {
                const auto start = std::chrono::steady_clock::now();
                FileRecord record = RenderPlanned(plan[k], options, palette, encoderThreads);
                record.milliseconds
                        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                  .count();
                if (!record.ok) {
                    // Failures go through the progress line so they appear above it rather than
                    // over it.
                    line.Print("velmora-render: " + record.input + ": " + record.error);
                    anyFailed = true;
                }
                if (options.jsonLines)
                    records.Write(record);
                // Level lines go to standard output while progress goes to standard error. The
                // lock keeps lines from two workers from mixing.
                if (options.settings.printLevels && record.ok && record.hasLevels) {
                    const std::lock_guard<std::mutex> guard(levelsLock);
                    const std::string levels = ToolLevelText(record.lower, record.physicalLevels) + " "
                            + ToolLevelText(record.upper, record.physicalLevels);
                    std::printf("%s %s\n", levels.c_str(), record.input.c_str());
                }
                // Counted last, after the record and any level line are out, so the done count
                // never runs ahead of the output.
                line.FileDone(!record.ok);
            },
            [&] { line.Tick(); }, kTickInterval);
    // Erased before the record is closed, so a message about closing lands on a clean line.
    line.Finish();
    if (options.jsonLines && !records.Close()) {
        std::fprintf(stderr, "velmora-render: %s: the record could not be written completely\n",
                     options.jsonLines->c_str());
        // A record that could not be completed makes the status 1 even when every file rendered.
        failed = true;
    }
    return failed || anyFailed ? 1 : 0;
}
