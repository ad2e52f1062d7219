/*
 * Runs the programs under test in two ways. RunProgram goes through the shell with popen, reading
 * standard output from the pipe and standard error back from a file in a temporary folder.
 * StartProgram uses posix_spawn with no shell and sends output to /dev/null; WaitForExit later
 * collects the status. Quoted prepares text to pass through the shell unchanged.
 */
#include "tests/tools/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

#include "tests/common/files.h"

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ProgramRun RunProgram(const std::string& program, const std::string& arguments)
{
    const TempFolder folder;
    const std::string errFile = folder.PathOf("stderr");
    ProgramRun run;
    // popen passes only standard output through the pipe, so standard error goes to the file; if
    // popen fails, the run comes back with status -1 and no output.
    FILE* pipe = popen(("\"" + program + "\" " + arguments + " 2>\"" + errFile + "\"").c_str(), "r");
    if (pipe == nullptr)
        return run;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        run.out.append(chunk, n);
    const int waited = pclose(pipe);
    run.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    run.err = ReadWholeFile(errFile);
    return run;
}

pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment)
{
    std::vector<std::string> texts = {program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries = environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so program must be a path; argv and envp point into texts
    // and entries, which outlive this call.
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

int WaitForExit(pid_t pid)
{
    int waited = 0;
    if (waitpid(pid, &waited, 0) != pid)
        return -1;
    return WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
}
