#include "tools/input_discovery.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
namespace fs = std::filesystem;

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

std::string BaseName(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The folder's image entries, relative names from it; errors of unreadable folders.
void SearchFolder(const std::string& folder, bool recursive, DiscoveredInputs& found)
{
    std::error_code error;
    const auto options = fs::directory_options::skip_permission_denied;
    fs::recursive_directory_iterator it(folder, options, error);
    if (error) {
        found.errors.push_back({folder, error.message()});
        return;
    }
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (!recursive)
            it.disable_recursion_pending();
        const fs::path relative = it->path().lexically_relative(folder);
        if (HasImageExtension(it->path().filename().string()))
            found.inputs.push_back({prefix + relative.string(), relative.string()});
    }
    if (error)
        found.errors.push_back({folder, error.message()});
}
}  // namespace

bool HasImageExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
        return false;
    const std::string extension = LowerCase(name.substr(dot));
    return extension == ".fit" || extension == ".fits" || extension == ".fts" || extension == ".bmp";
}

DiscoveredInputs DiscoverInputs(const std::vector<std::string>& arguments, bool recursive)
{
    DiscoveredInputs found;
    for (const std::string& argument : arguments) {
        std::error_code error;
        if (fs::is_directory(argument, error))
            SearchFolder(argument, recursive, found);
        else
            found.inputs.push_back({argument, BaseName(argument)});
    }
    std::sort(found.inputs.begin(), found.inputs.end(), [](const RenderInput& a, const RenderInput& b) {
        return a.path != b.path ? a.path < b.path : a.relative < b.relative;
    });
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
    for (std::size_t k = static_cast<std::size_t>(shard.index); k < inputs.size();
         k += static_cast<std::size_t>(shard.count))
        taken.push_back(inputs[k]);
    return taken;
}

std::string OutputPathFor(const std::string& folder, const std::string& relative, OutputFormat format)
{
    const std::size_t slash = relative.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = relative.rfind('.');
    // A name that only begins with a dot (".hidden") has no extension.
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    const std::string stem = hasExtension ? relative.substr(0, dot) : relative;
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    return prefix + stem + (format == OutputFormat::Png ? ".png" : ".pgm");
}
