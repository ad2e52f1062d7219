#include "tests/tools/program_run.h"

#include <sys/wait.h>

#include <cstdio>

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
