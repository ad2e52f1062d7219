/*
 * Finds the running program's directory by reading the /proc/self/exe link and cutting its path
 * after the last separator.
 */
#include "support/exedir.h"

#include <filesystem>
#include <system_error>

#include "support/textutil.h"

std::string ProgramDirOf(const std::string& programPath)
{
    const std::string::size_type last = programPath.rfind('/');
    if (last == std::string::npos)
        return std::string();
    // The root keeps its separator; any other directory loses it before AddBackslash.
    return AddBackslash(last == 0 ? std::string("/") : programPath.substr(0, last));
}

std::string ProgramDirectory()
{
    std::error_code error;
    // Without /proc, or with an unreadable link, the error code gives an empty result instead of
    // an exception.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : ProgramDirOf(self.string());
}
