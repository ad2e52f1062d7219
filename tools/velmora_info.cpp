// velmora-info FILE: loads FILE as the viewer would and prints what the image buffer
// then holds as one JSON object.
// --help and --version print and exit 0.
#include <cstdio>
#include <cstring>

#include "core/imagefile.h"
#include "tools/infojson.h"
#include "velmora_version.h"

namespace {
constexpr const char* kUsage = "usage: velmora-info FILE\n";
}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("%sPrints what the viewer makes of FILE as one JSON object.\n"
                    "Exit status: 0 loaded, 1 the load failed, 2 a usage error.\n",
                    kUsage);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("velmora-info %s\n", kVelmoraVersion);
        return 0;
    }
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Timgbuffer buffer;
    const ImageLoadResult result = LoadImageFile(buffer, argv[1]);
    std::printf("%s\n", InfoJson(buffer, result.ok, result.isBmp).c_str());
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.failureMessage);
        return 1;
    }
    return 0;
}
