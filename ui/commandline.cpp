#include "ui/commandline.h"

#include <filesystem>
#include <system_error>

std::optional<std::string> CommandLineFile(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    const std::filesystem::path name(argv[1]);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(name, error);
    // Without a current folder the name is tried as given; the load then says why it fails.
    return error ? name.native() : absolute.lexically_normal().native();
}
