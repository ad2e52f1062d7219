/*
 * Locates the shipped colour-table folder, lists its ".pal" files and resolves a user's table name
 * to a file. The installed share folder beside the program is tried first, then the compiled-in
 * source folder. Filesystem queries report through a local error_code, so an unreadable or missing
 * path counts as absent instead of throwing.
 */
#include "display/shippedtables.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "support/textutil.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kTableExtension = ".pal";

bool IsFolder(const fs::path& path)
{
    std::error_code error;
    // With the error_code overload a failed query yields false rather than an exception.
    return fs::is_directory(path, error);
}

bool IsFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A table needs a name before its extension: that name is its menu entry.
bool IsTableName(std::string_view name)
{
    return FileExtension(name) == kTableExtension && !WithoutExtension(name).empty();
}
}  // namespace

std::string ShippedColorTableFolder(const std::string& programDir)
{
    if (programDir.empty())
        return {};
    const fs::path installed = fs::path(programDir) / ".." / "share" / "velmora" / "colortables";
    // weakly_canonical removes the ".." so the folder returned is the resolved path.
    if (IsFolder(installed))
        return fs::weakly_canonical(installed).string() + "/";
    const fs::path sources = VELMORA_SOURCE_COLORTABLE_DIR;
    return IsFolder(sources) ? sources.string() + "/" : std::string();
}

std::vector<std::string> ShippedColorTables(const std::string& programDir)
{
    std::vector<std::string> tables;
    const std::string folder = ShippedColorTableFolder(programDir);
    if (folder.empty())
        return tables;
    std::error_code error;
    // A folder that cannot be opened gives an empty loop; subfolders named like tables are dropped
    // by IsFile.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (IsTableName(entry.path().filename().native()) && IsFile(entry.path()))
            tables.push_back(entry.path().string());
    // All entries share the folder, so sorting full paths orders them by file name.
    std::sort(tables.begin(), tables.end());
    return tables;
}

std::optional<std::string> FindColorTable(const std::string& name, const std::string& programDir)
{
    if (name.empty())
        return std::nullopt;
    // An existing file wins over a shipped table of the same name; its absolute path is returned,
    // or the name as given when that fails.
    if (IsFile(name)) {
        std::error_code error;
        const fs::path absolute = fs::absolute(name, error);
        return error ? name : absolute.string();
    }
    // A path that is not an existing file is never searched for among shipped tables.
    if (name.find('/') != std::string::npos)
        return std::nullopt;
    const std::string folder = ShippedColorTableFolder(programDir);
    if (folder.empty())
        return std::nullopt;
    // The exact name is tried before the one with ".pal" added.
    for (const std::string& candidate : {folder + name, folder + name + kTableExtension})
        if (IsFile(candidate))
            return candidate;
    return std::nullopt;
}
