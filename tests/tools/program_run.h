#pragma once
// The command-line programs run as a user runs them, through the shell.
#include <sys/types.h>

#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// text in single quotes for the shell, so that it reaches the program as it is.
std::string Quoted(const std::string& text);

// Runs program with arguments (the rest of a shell command line, quoted by the caller)
// and collects what it printed on standard output and standard error.
ProgramRun RunProgram(const std::string& program, const std::string& arguments);

// Starts program with arguments (not through a shell) and environment entries
// ("NAME=value") added to this process's; its output is dropped. The process id, or -1.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment = {});

// Waits for a started program: its exit status, or -1 when a signal ended it.
int WaitForExit(pid_t pid);
