#pragma once
// Files for tests: one private temporary folder per test, whole-file reads and writes,
// and a file outside such a folder that is removed when its scope ends.
#include <string>
#include <string_view>

// A fresh folder under the system's temporary directory (TMPDIR), removed with all it
// holds when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The full name of name inside the folder; nothing is written.
    std::string PathOf(const std::string& name) const;
    // Writes bytes to name inside the folder and returns its full name.
    std::string Write(const std::string& name, std::string_view bytes) const;

private:
    std::string path_;
};

// Writes bytes to path, replacing what was there; throws std::runtime_error when the file
// cannot be written, which fails the test that called it.
void WriteFile(const std::string& path, std::string_view bytes);

// The whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// A file written where no TempFolder can hold it (beside the program, say), removed when
// the object goes, whether the test passed or not.
class ScopedFile {
public:
    ScopedFile(std::string path, std::string_view bytes);
    ~ScopedFile();
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
