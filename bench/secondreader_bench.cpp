// The second FITS reader against its yardsticks, plain timing with medians:
//   secondreader_bench INT32.fits FLOAT32.fits RICE16.fits FLOAT32.fits.gz [REPEATS]
// (8192 x 8192 each, as astropy writes them: BITPIX 32 and -32 of the same size, a Rice
// compressed 16-bit image, and the float file gzipped). It prints, in ms:
//   LoadFits of the 32-bit integer file, LoadImageFile of the float file, one read of the
//   float file into fresh memory; LoadImageFile of the Rice file against cfitsio's
//   fits_read_img (TFLOAT) plus a range pass; UnpackGzip of the gzip file alone and its whole
//   LoadImageFile (compare both with `zcat FILE >/dev/null`: bench/second_reader.sh runs it all).
#include <fcntl.h>
#include <fitsio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/gzipunpack.h"
#include "core/imagefile.h"

namespace {

double MedianMs(int repeats, const std::function<bool()>& run)
{
    std::vector<double> times;
    for (int k = 0; k < repeats; ++k) {
        const auto start = std::chrono::steady_clock::now();
        if (!run()) {
            std::fprintf(stderr, "a run failed\n");
            std::exit(1);
        }
        times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool FreshRead(const std::string& name)
{
    const int fd = open(name.c_str(), O_RDONLY);
    const auto size = static_cast<std::size_t>(lseek(fd, 0, SEEK_END));
    auto* bytes = static_cast<char*>(std::calloc(size, 1));
    const bool ok = pread(fd, bytes, size, 0) == static_cast<ssize_t>(size);
    std::free(bytes);
    close(fd);
    return ok;
}

bool CfitsioWithRange(const std::string& name)
{
    fitsfile* file = nullptr;
    int status = 0;
    int anyNull = 0;
    long axes[2] = {};
    fits_open_image(&file, name.c_str(), READONLY, &status);
    fits_get_img_size(file, 2, axes, &status);
    const std::size_t count = static_cast<std::size_t>(axes[0]) * axes[1];
    auto* pixels = static_cast<float*>(std::malloc(count * sizeof(float)));
    float null = std::numeric_limits<float>::quiet_NaN();
    fits_read_img(file, TFLOAT, 1, static_cast<LONGLONG>(count), &null, pixels, &anyNull, &status);
    fits_close_file(file, &status);
    float low = INFINITY, high = -INFINITY;
    for (std::size_t i = 0; i < count; ++i) {
        low = pixels[i] < low ? pixels[i] : low;
        high = pixels[i] > high ? pixels[i] : high;
    }
    std::free(pixels);
    return status == 0 && low <= high;
}

bool Unpack(const std::string& name)
{
    const int fd = open(name.c_str(), O_RDONLY);
    std::string reason;
    const bool ok = UnpackGzip(fd, kMaxUnpackedBytes, reason) != nullptr;
    close(fd);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return std::fprintf(stderr, "usage: secondreader_bench INT32 FLOAT32 RICE16 FLOAT32.gz [REPEATS]\n"),
               2;
    const int repeats = argc > 5 ? std::atoi(argv[5]) : 7;
    const auto load = [](const char* name) {
        return [name] {
            Timgbuffer buffer;
            return LoadImageFile(buffer, name).ok;
        };
    };
    const double integer = MedianMs(repeats, load(argv[1]));
    const double floats = MedianMs(repeats, load(argv[2]));
    const double read = MedianMs(repeats, [&] { return FreshRead(argv[2]); });
    const double rice = MedianMs(repeats, load(argv[3]));
    const double cfitsio = MedianMs(repeats, [&] { return CfitsioWithRange(argv[3]); });
    const double unpack = MedianMs(repeats, [&] { return Unpack(argv[4]); });
    const double gzip = MedianMs(repeats, load(argv[4]));
    std::printf("LoadFits int32          %8.1f ms\n", integer);
    std::printf("float32 load            %8.1f ms  (%.2f x int32, %.2f x fresh read)\n", floats,
                floats / integer, floats / read);
    std::printf("fresh read of the file  %8.1f ms\n", read);
    std::printf("Rice 16-bit load        %8.1f ms  (%.2f x cfitsio + range)\n", rice, rice / cfitsio);
    std::printf("cfitsio + range pass    %8.1f ms\n", cfitsio);
    std::printf("gzip unpack alone       %8.1f ms\n", unpack);
    std::printf("gzip float32 load       %8.1f ms\n", gzip);
    return 0;
}
