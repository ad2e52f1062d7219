/*
 * Gives each test a folder made by mkdtemp and removed by the destructor, and writes or reads
 * whole files through binary streams. ScopedFile removes its single file the same way, even when
 * the write fails.
 */
#include "tests/common/files.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <utility>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the folder it
    // created.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::PathOf(const std::string& name) const { return path_ + "/" + name; }

std::string TempFolder::Write(const std::string& name, std::string_view bytes) const
{
    const std::string path = PathOf(name);
    WriteFile(path, bytes);
    return path;
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check makes a failed flush of buffered bytes count as a write failure.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, which gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ScopedFile::ScopedFile(std::string path, std::string_view bytes) : path_(std::move(path))
{
    try {
        WriteFile(path_, bytes);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);  // the destructor will not run
        throw;
    }
}

ScopedFile::~ScopedFile()
{
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}
