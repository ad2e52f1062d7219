/*
 * Makes a uniquely named temporary folder for each object and removes it, contents and all, in the
 * destructor; WriteText and ReadText write and read whole files in binary mode.
 */
#pragma once
// A private temporary folder for one test, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class SettingsTempDir {
public:
    SettingsTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-settings-XXXXXX").string();
        // mkdtemp replaces the Xs in place. If it fails, path_ stays empty, path() returns an
        // empty string and the destructor removes nothing.
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~SettingsTempDir()
    {
        if (!path_.empty())
            std::filesystem::remove_all(path_);
    }
    SettingsTempDir(const SettingsTempDir&) = delete;
    SettingsTempDir& operator=(const SettingsTempDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline void WriteText(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
