/*
 * Turns the tool's INPUT arguments into the list of files to render and the folders that could not
 * be read. DiscoverInputs passes file arguments through under their base names and hands folder
 * arguments to SearchFolder, which walks them with a stack of pending sub-folders; both results
 * are then sorted and the inputs made unique by path. TakeShard then picks one run's share of that
 * list, OutputPathFor maps each relative name to its picture's path, and ReadNameList reads
 * arguments from a list, one a line.
 */
#include "tools/input_discovery.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "support/textutil.h"

namespace {
namespace fs = std::filesystem;

std::string BaseName(const std::string& path)
{
    std::string_view trimmed = path;
    // Trailing slashes are dropped so that "a/b//" names "b" rather than an empty last part; the
    // loop stops at one character, so "/" stays "/".
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    return std::string(trimmed == "/" ? trimmed : FileNameOf(trimmed));
}

bool IsFitsExtension(const std::string& lowerExtension)
{
    return lowerExtension == ".fit" || lowerExtension == ".fits" || lowerExtension == ".fts";
}

// The folder's image entries, relative names from it; each folder that cannot be read
// (the folder itself or one met under it) is an error, never a silent gap.
void SearchFolder(const std::string& folder, bool recursive, DiscoveredInputs& found)
{
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    // The empty name stands for the folder itself; the order folders are read in does not matter,
    // since DiscoverInputs sorts everything afterwards.
    std::vector<std::string> pending {""};  // relative names of the folders still to read
    while (!pending.empty()) {
        const std::string relativeFolder = std::move(pending.back());
        pending.pop_back();
        // The top folder is read under the name as given, so its error names it as the user wrote
        // it.
        const std::string path = relativeFolder.empty() ? folder : prefix + relativeFolder;
        std::error_code error;
        fs::directory_iterator it(path, error);
        // increment(error) ends the loop at a read error; entries read before it stay found, and
        // the folder is still reported below.
        for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            const std::string relative = relativeFolder.empty() ? name : relativeFolder + "/" + name;
            std::error_code typeError;
            // A type that cannot be read counts as not a folder and is not descended into;
            // is_directory follows links, so the is_symlink test is what keeps links to folders
            // from being followed.
            if (recursive && it->is_directory(typeError) && !it->is_symlink(typeError))
                pending.push_back(relative);
            // Only the name is tested, so a folder named "x.fits" is both searched and listed as
            // an input.
            if (HasImageExtension(name))
                found.inputs.push_back({prefix + relative, relative});
        }
        if (error)
            found.errors.push_back({path, error.message()});
    }
}
}  // namespace

bool HasImageExtension(const std::string& name)
{
    const std::string extension = LowerShortString(FileExtension(name));
    // For example "a.FITS.gz" gives ".fits" under ".gz" and counts, while "a.bmp.gz" does not.
    if (extension == ".gz")  // a packed FITS file: the extension under ".gz" decides
        return IsFitsExtension(LowerShortString(FileExtension(WithoutExtension(name))));
    return IsFitsExtension(extension) || extension == ".fz" || extension == ".bmp";
}

DiscoveredInputs DiscoverInputs(const std::vector<std::string>& arguments, bool recursive)
{
    DiscoveredInputs found;
    for (const std::string& argument : arguments) {
        std::error_code error;
        // A path whose type cannot be read is taken as a file input; it fails later, when it is
        // loaded.
        if (fs::is_directory(argument, error))
            SearchFolder(argument, recursive, found);
        else
            found.inputs.push_back({argument, BaseName(argument)});
    }
    // Equal paths sort by relative name, and std::unique keeps the first of each run, so a
    // duplicate keeps its smallest relative name.
    std::sort(found.inputs.begin(), found.inputs.end(), [](const RenderInput& a, const RenderInput& b) {
        return a.path != b.path ? a.path < b.path : a.relative < b.relative;
    });
    std::sort(found.errors.begin(), found.errors.end(),
              [](const FolderError& a, const FolderError& b) { return a.folder < b.folder; });
    found.inputs.erase(
            std::unique(found.inputs.begin(), found.inputs.end(),
                        [](const RenderInput& a, const RenderInput& b) { return a.path == b.path; }),
            found.inputs.end());
    return found;
}

std::vector<std::string> ReadNameList(std::istream& in)
{
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        // Drops the CR of a CRLF line end, so that lists written on Windows give the same names.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            names.push_back(line);
    }
    return names;
}

std::vector<RenderInput> TakeShard(const std::vector<RenderInput>& inputs, const Shard& shard)
{
    std::vector<RenderInput> taken;
    // Strided pick: index 1 with count 3 over seven inputs takes inputs 1 and 4.
    for (std::size_t k = static_cast<std::size_t>(shard.index); k < inputs.size();
         k += static_cast<std::size_t>(shard.count))
        taken.push_back(inputs[k]);
    return taken;
}

std::string OutputPathFor(const std::string& folder, const std::string& relative, OutputFormat format)
{
    // A name that is all extension (".hidden") keeps it: its picture is ".hidden.png",
    // not a bare ".png".
    const bool wholeName = FileExtension(relative).size() == FileNameOf(relative).size();
    // For example "sub/a.fits" gives the stem "sub/a" and the picture "sub/a.png", and ".hidden"
    // stays whole, giving ".hidden.png".
    const std::string stem(wholeName ? relative : WithoutExtension(relative));
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    return prefix + stem + (format == OutputFormat::Png ? ".png" : ".pgm");
}
