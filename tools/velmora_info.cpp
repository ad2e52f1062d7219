// velmora-info FILE: loads FILE as the viewer would and prints what the image buffer
// then holds as one JSON object.
#include <cstdio>
#include <exception>
#include <new>

#include "core/imagefile.h"
#include "tools/infojson.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-info FILE\n");
        return 2;
    }
    try {
        Timgbuffer buffer;
        const ImageLoadResult result = LoadImageFile(buffer, argv[1]);
        std::printf("%s\n", InfoJson(buffer, result.ok, result.isBmp, result.reason).c_str());
        if (!result.ok) {
            std::fprintf(stderr, "velmora-info: %s: %s\n", argv[1], result.reason.c_str());
            return 1;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "velmora-info: %s: out of memory\n", argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmora-info: %s: %s\n", argv[1], error.what());
    }
    return 1;
}
