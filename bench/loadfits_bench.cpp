// LoadFits of an 8192 x 8192 16-bit BZERO 32768 file against the I/O floor (the file's
// bytes read with one call) and cfitsio's fits_read_img into TUSHORT. Where the pixels
// land matters as much as the reading: first touches of fresh pages can cost more than
// the copy, so the floor and cfitsio are measured with fresh and with warm memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fitsio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/imgbuffer.h"

namespace {

constexpr long kSide = 8192;
const std::string kPath = "/tmp/velmora_loadfits_bench_" + std::to_string(getpid()) + ".fits";

std::string Card(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// One header block and the data unit, pseudo-random big-endian values, padded to 2880.
void WriteBenchFile()
{
    std::string header = Card("SIMPLE  =                    T") + Card("BITPIX  =                   16")
            + Card("NAXIS   =                    2") + Card("NAXIS1  =                 8192")
            + Card("NAXIS2  =                 8192") + Card("BZERO   =                32768")
            + Card("BSCALE  =                    1") + Card("END");
    header.resize(2880, ' ');
    std::vector<std::uint8_t> data(kSide * kSide * 2);
    std::uint32_t state = 2463534242u;
    for (std::size_t i = 0; i < data.size(); i += 2) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        data[i] = static_cast<std::uint8_t>(state >> 24);
        data[i + 1] = static_cast<std::uint8_t>(state >> 16);
    }
    data.resize((data.size() + 2879) / 2880 * 2880, 0);
    FILE* file = std::fopen(kPath.c_str(), "wb");
    if (file == nullptr || std::fwrite(header.data(), 1, header.size(), file) != header.size()
        || std::fwrite(data.data(), 1, data.size(), file) != data.size() || std::fflush(file) != 0
        || fsync(fileno(file)) != 0 || std::fclose(file) != 0)  // written back before timing starts
        throw std::runtime_error("cannot write " + kPath);
}

void BM_LoadFits(benchmark::State& state)
{
    Timgbuffer buffer;  // kept across loads, as the viewer keeps its one buffer
    for (auto _ : state) {
        if (!buffer.LoadFits(kPath))
            state.SkipWithError("LoadFits failed");
        benchmark::DoNotOptimize(buffer.Data.get());
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 2);
}

enum class Memory {
    Fresh,     // calloc per read: new pages, each first touched by the read
    Allocate,  // Timgbuffer::Allocate per read: new pages obtained as LoadFits obtains them
    Warm,      // one buffer, already touched, reused for every read: the copy alone
};

// The file's bytes, header included, read with one call into memory of the given kind.
void ReadWholeFile(benchmark::State& state, Memory memory)
{
    const int fd = open(kPath.c_str(), O_RDONLY);
    const auto size = static_cast<std::size_t>(lseek(fd, 0, SEEK_END));
    std::vector<std::uint8_t> warm(memory == Memory::Warm ? size : 0, 1);
    Timgbuffer buffer;
    for (auto _ : state) {
        std::uint8_t* bytes = warm.data();
        if (memory == Memory::Fresh)
            bytes = static_cast<std::uint8_t*>(std::calloc(size, 1));
        if (memory == Memory::Allocate) {
            buffer.Allocate(static_cast<std::int32_t>(size), 1, 1);
            bytes = buffer.Data.get();
        }
        if (pread(fd, bytes, size, 0) != static_cast<ssize_t>(size))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes);
        if (memory == Memory::Fresh)
            std::free(bytes);
    }
    close(fd);
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 2);
}

void BM_ReadFloorFresh(benchmark::State& state) { ReadWholeFile(state, Memory::Fresh); }
void BM_ReadFloorAllocate(benchmark::State& state) { ReadWholeFile(state, Memory::Allocate); }
void BM_ReadFloorWarm(benchmark::State& state) { ReadWholeFile(state, Memory::Warm); }

// fits_read_img into fresh memory per load, or into one warm buffer (its best case).
void CfitsioRead(benchmark::State& state, bool freshMemory)
{
    std::vector<std::uint16_t> warm(freshMemory ? 0 : kSide * kSide, 1);
    for (auto _ : state) {
        fitsfile* fits = nullptr;
        int status = 0;
        int anynul = 0;
        auto* pixels
                = freshMemory ? static_cast<std::uint16_t*>(std::malloc(kSide * kSide * 2)) : warm.data();
        fits_open_file(&fits, kPath.c_str(), READONLY, &status);
        fits_read_img(fits, TUSHORT, 1, kSide * kSide, nullptr, pixels, &anynul, &status);
        fits_close_file(fits, &status);
        if (status != 0)
            state.SkipWithError("cfitsio failed");
        benchmark::DoNotOptimize(pixels);
        if (freshMemory)
            std::free(pixels);
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 2);
}

void BM_CfitsioReadImgFresh(benchmark::State& state) { CfitsioRead(state, true); }
void BM_CfitsioReadImgWarm(benchmark::State& state) { CfitsioRead(state, false); }

BENCHMARK(BM_ReadFloorFresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFloorAllocate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFloorWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CfitsioReadImgFresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CfitsioReadImgWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    WriteBenchFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(kPath.c_str());
    return 0;
}
