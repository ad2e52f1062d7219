// velmora-info FILE: loads FILE as the viewer would and prints what the image buffer
// then holds as one JSON object.
#include <cstdio>

#include "core/imagefile.h"
#include "tools/infojson.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-info FILE\n");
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
