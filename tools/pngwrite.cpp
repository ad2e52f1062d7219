#include "tools/pngwrite.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr std::array<std::uint8_t, 8> kSignature {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kGreyscale = 0;  // colour type
// Deflated data goes out in IDAT chunks of this size; small enough to keep the output
// buffer in cache, large enough that chunk headers cost nothing.
constexpr std::size_t kChunkBytes = std::size_t {1} << 18;
// About this many rows are looked at to choose the filter.
constexpr std::int32_t kSampleRows = 256;

void PutBigEndian32(std::uint8_t* out, std::uint32_t value)
{
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

const std::uint8_t* RowAt(const GreyRows& rows, std::int32_t y) { return rows.first + y * rows.bytesPerLine; }

// line[0] is the filter-type byte, line[1 ..] the filtered row.
void FilterRow(const std::uint8_t* row, std::int32_t width, PngRowFilter filter, std::uint8_t* line)
{
    line[0] = static_cast<std::uint8_t>(filter);
    if (filter == PngRowFilter::None) {
        std::memcpy(line + 1, row, static_cast<std::size_t>(width));
        return;
    }
    line[1] = row[0];  // the pixel left of the first counts as 0
    for (std::int32_t x = 1; x < width; ++x)
        line[x + 1] = static_cast<std::uint8_t>(row[x] - row[x - 1]);
}

// Σ c log2 c over a histogram: the larger it is, the smaller the entropy of the same
// number of bytes.
double Concentration(const std::array<std::uint64_t, 256>& histogram)
{
    double sum = 0.0;
    for (const std::uint64_t count : histogram)
        if (count > 1)
            sum += static_cast<double>(count) * std::log2(static_cast<double>(count));
    return sum;
}

// The output file; closed when it goes out of scope.
class OutputFile {
public:
    explicit OutputFile(const std::string& name) : file_(std::fopen(name.c_str(), "wb")) { }
    ~OutputFile()
    {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }

    bool Write(const void* data, std::size_t size)
    {
        return size == 0 || std::fwrite(data, 1, size, file_) == size;
    }

    // A chunk: data length, type, data, and the CRC of type and data.
    bool WriteChunk(const char (&type)[5], const std::uint8_t* data, std::size_t size)
    {
        std::array<std::uint8_t, 8> head;
        PutBigEndian32(head.data(), static_cast<std::uint32_t>(size));
        std::memcpy(head.data() + 4, type, 4);
        uLong crc = crc32(0L, head.data() + 4, 4);
        if (size > 0)  // zlib's CRC starts afresh when given no data
            crc = crc32(crc, data, static_cast<uInt>(size));
        std::array<std::uint8_t, 4> tail;
        PutBigEndian32(tail.data(), static_cast<std::uint32_t>(crc));
        return Write(head.data(), head.size()) && Write(data, size) && Write(tail.data(), tail.size());
    }

    // False when the data written could not all reach the file.
    bool Close()
    {
        if (file_ == nullptr)
            return true;
        const bool ok = std::fclose(file_) == 0;
        file_ = nullptr;
        return ok;
    }

private:
    std::FILE* file_;
};

// A deflate stream for one picture; ended when it goes out of scope.
class Deflater {
public:
    Deflater()
    {
        // Run-length matching only: rendered sky has long runs of clipped black and white
        // but few longer repeats, and it runs several times faster than the fastest level.
        constexpr int kWindowBits = 15;
        constexpr int kMemoryLevel = 9;
        ready_ = deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_RLE) == Z_OK;
    }
    ~Deflater()
    {
        if (ready_)
            deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool IsReady() const { return ready_; }
    z_stream& Stream() { return stream_; }

private:
    z_stream stream_ {};
    bool ready_ = false;
};

// Deflates the filtered rows into IDAT chunks. Empty text when all is written.
std::string WriteImageData(OutputFile& file, const GreyRows& rows, PngRowFilter filter)
{
    Deflater deflater;
    if (!deflater.IsReady())
        return "no memory for the compressor";
    z_stream& stream = deflater.Stream();
    std::vector<std::uint8_t> line(static_cast<std::size_t>(rows.width) + 1);
    std::vector<std::uint8_t> chunk(kChunkBytes);
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    const auto writeChunk = [&](std::size_t size) {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        return file.WriteChunk("IDAT", chunk.data(), size);
    };
    for (std::int32_t y = 0; y < rows.height; ++y) {
        FilterRow(RowAt(rows, y), rows.width, filter, line.data());
        stream.next_in = line.data();
        stream.avail_in = static_cast<uInt>(line.size());
        const int flush = y + 1 == rows.height ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            status = deflate(&stream, flush);
            if (status == Z_STREAM_ERROR)
                return "the compressor failed";
            if (stream.avail_out == 0 && !writeChunk(chunk.size()))
                return std::strerror(errno);
        } while (flush == Z_FINISH ? status != Z_STREAM_END : stream.avail_in != 0);
    }
    const std::size_t rest = chunk.size() - stream.avail_out;
    if (rest > 0 && !writeChunk(rest))
        return std::strerror(errno);
    return {};
}

std::string WritePng(OutputFile& file, const GreyRows& rows)
{
    std::array<std::uint8_t, 13> header {};
    PutBigEndian32(header.data(), static_cast<std::uint32_t>(rows.width));
    PutBigEndian32(header.data() + 4, static_cast<std::uint32_t>(rows.height));
    header[8] = kBitDepth;
    header[9] = kGreyscale;
    // Compression method, filter method and interlace method are all 0.
    if (!file.Write(kSignature.data(), kSignature.size())
        || !file.WriteChunk("IHDR", header.data(), header.size()))
        return std::strerror(errno);
    std::string error = WriteImageData(file, rows, ChooseRowFilter(rows));
    if (!error.empty())
        return error;
    if (!file.WriteChunk("IEND", nullptr, 0) || !file.Close())
        return std::strerror(errno);
    return {};
}
}  // namespace

PngRowFilter ChooseRowFilter(const GreyRows& rows)
{
    std::array<std::uint64_t, 256> plain {};
    std::array<std::uint64_t, 256> differences {};
    const std::int32_t step = std::max(1, rows.height / kSampleRows);
    for (std::int32_t y = 0; y < rows.height; y += step) {
        const std::uint8_t* row = RowAt(rows, y);
        std::uint8_t left = 0;
        for (std::int32_t x = 0; x < rows.width; ++x) {
            ++plain[row[x]];
            ++differences[static_cast<std::uint8_t>(row[x] - left)];
            left = row[x];
        }
    }
    return Concentration(differences) > Concentration(plain) ? PngRowFilter::Sub : PngRowFilter::None;
}

std::string WriteGreyPng(const std::string& name, const GreyRows& rows)
{
    if (rows.first == nullptr || rows.width <= 0 || rows.height <= 0)
        return "the picture has no pixels";
    OutputFile file(name);
    if (!file.IsOpen())
        return std::strerror(errno);
    std::string error = WritePng(file, rows);
    if (!error.empty()) {
        file.Close();
        std::remove(name.c_str());  // no truncated picture is left behind
    }
    return error;
}
