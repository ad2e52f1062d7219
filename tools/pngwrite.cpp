#include "tools/pngwrite.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/pixelbands.h"
#include "tools/piecedeflate.h"

namespace {
constexpr std::array<std::uint8_t, 8> kSignature {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
// Deflated data goes out in IDAT chunks of this size; small enough to keep the output
// buffer in cache, large enough that chunk headers cost nothing.
constexpr std::size_t kChunkBytes = std::size_t {1} << 18;
// Filtered bytes deflated as one piece: large enough that the history lost at each
// piece boundary costs nothing measurable, small enough to stay in the cache.
constexpr std::size_t kPieceBytes = std::size_t {1} << 21;
// About this many rows are looked at to choose the filter.
constexpr std::int32_t kSampleRows = 256;

void PutBigEndian32(std::uint8_t* out, std::uint32_t value)
{
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

std::int64_t BytesPerPixel(const PngRows& rows) { return rows.colour == PngColour::Rgb ? 3 : 1; }

std::int64_t RowBytes(const PngRows& rows) { return rows.width * BytesPerPixel(rows); }

const std::uint8_t* RowAt(const PngRows& rows, std::int64_t y) { return rows.first + y * rows.bytesPerLine; }

// The filtered stream is every row as one filter-type byte and the filtered row. Writes
// its bytes from offset on into out, count of them; pieces may cut rows anywhere.
void FillFiltered(const PngRows& rows, PngRowFilter filter, std::uint64_t offset, std::size_t count,
                  std::uint8_t* out)
{
    const std::int64_t rowBytes = RowBytes(rows);
    const std::int64_t pixelBytes = BytesPerPixel(rows);
    const auto lineBytes = static_cast<std::uint64_t>(rowBytes + 1);
    std::int64_t y = static_cast<std::int64_t>(offset / lineBytes);
    std::int64_t at = static_cast<std::int64_t>(offset % lineBytes);  // 0 is the filter byte
    while (count > 0) {
        if (at == 0) {
            *out++ = static_cast<std::uint8_t>(filter);
            --count;
            ++at;
            continue;
        }
        const std::uint8_t* row = RowAt(rows, y);
        const std::int64_t first = at - 1;
        const std::int64_t n = std::min<std::int64_t>(rowBytes - first, static_cast<std::int64_t>(count));
        if (filter == PngRowFilter::None) {
            std::memcpy(out, row + first, static_cast<std::size_t>(n));
        } else {
            // Bytes left of the first pixel count as 0.
            const std::int64_t end = first + n;
            std::int64_t x = first;
            for (; x < std::min(end, pixelBytes); ++x)
                out[x - first] = row[x];
            for (; x < end; ++x)
                out[x - first] = static_cast<std::uint8_t>(row[x] - row[x - pixelBytes]);
        }
        out += n;
        count -= static_cast<std::size_t>(n);
        at += n;
        if (at > rowBytes) {
            at = 0;
            ++y;
        }
    }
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

bool IsLatin1Printable(unsigned char c) { return (c >= 32 && c <= 126) || c >= 161; }

// The file written to; its owner closes it.
class OutputFile {
public:
    explicit OutputFile(std::FILE* file) : file_(file) { }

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
            crc = crc32_z(crc, data, size);
        std::array<std::uint8_t, 4> tail;
        PutBigEndian32(tail.data(), static_cast<std::uint32_t>(crc));
        return Write(head.data(), head.size()) && Write(data, size) && Write(tail.data(), tail.size());
    }

    // False when the data written could not all be handed to the system.
    bool Flush() { return std::fflush(file_) == 0 && std::ferror(file_) == 0; }

private:
    std::FILE* file_;
};

// Collects the zlib stream and writes it out in IDAT chunks of kChunkBytes.
class ImageDataChunks {
public:
    explicit ImageDataChunks(OutputFile& file) : file_(file) { chunk_.reserve(kChunkBytes); }

    bool Append(const std::uint8_t* data, std::size_t size)
    {
        while (size > 0) {
            const std::size_t n = std::min(size, kChunkBytes - chunk_.size());
            chunk_.insert(chunk_.end(), data, data + n);
            data += n;
            size -= n;
            if (chunk_.size() == kChunkBytes && !Flush())
                return false;
        }
        return true;
    }

    bool Flush()
    {
        if (chunk_.empty())
            return true;
        const bool ok = file_.WriteChunk("IDAT", chunk_.data(), chunk_.size());
        chunk_.clear();
        return ok;
    }

private:
    OutputFile& file_;
    std::vector<std::uint8_t> chunk_;
};

// What one thread needs for its pieces, kept from round to round so that its memory is
// touched once per picture.
struct PieceSlot {
    PieceDeflater deflater;
    ByteBlock filtered;
    DeflatedPiece piece;
    bool ok = false;

    void Deflate(const PngRows& rows, PngRowFilter filter, std::uint64_t offset, std::size_t count, bool last)
    {
        ok = filtered.Reserve(count);
        if (!ok)
            return;
        FillFiltered(rows, filter, offset, count, filtered.Data());
        ok = deflater.Deflate(filtered.Data(), count, last, piece);
    }
};

// Deflates the filtered stream piece by piece, up to threads pieces at once, and writes
// the pieces in order. Empty text when all is written.
std::string WriteImageData(OutputFile& file, const PngRows& rows, int threads)
{
    const PngRowFilter filter = ChooseRowFilter(rows);
    const std::uint64_t total
            = static_cast<std::uint64_t>(RowBytes(rows) + 1) * static_cast<std::uint64_t>(rows.height);
    const std::uint64_t pieces = (total + kPieceBytes - 1) / kPieceBytes;
    const auto batch = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(1, threads)), pieces);
    ImageDataChunks chunks(file);
    if (!chunks.Append(kZlibHeader, sizeof kZlibHeader))
        return std::strerror(errno);
    std::uint32_t adler = 1;
    std::vector<PieceSlot> pieceSlots(batch);
    for (std::uint64_t first = 0; first < pieces; first += batch) {
        const std::uint64_t count = std::min(batch, pieces - first);
        // One band per piece: piece k on a thread of its own, piece 0 and any piece that
        // gets no thread here.
        pixelbands::ForEachBand(
                static_cast<std::int64_t>(count), count, [&](std::size_t k, std::int64_t, std::int64_t) {
                    const std::uint64_t offset = (first + k) * kPieceBytes;
                    const auto size
                            = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, total - offset));
                    pieceSlots[k].Deflate(rows, filter, offset, size, first + k + 1 == pieces);
                });
        for (std::uint64_t k = 0; k < count; ++k) {
            const PieceSlot& slot = pieceSlots[k];
            if (!slot.ok)
                return "no memory for the compressor";
            if (!chunks.Append(slot.piece.output.Data(), slot.piece.size))
                return std::strerror(errno);
            adler = CombineAdler(adler, slot.piece.adler, slot.piece.inputSize);
        }
    }
    std::array<std::uint8_t, 4> trailer;
    PutBigEndian32(trailer.data(), adler);
    if (!chunks.Append(trailer.data(), trailer.size()) || !chunks.Flush())
        return std::strerror(errno);
    return {};
}

bool WriteText(OutputFile& file, const PngText& text)
{
    std::vector<std::uint8_t> data(text.keyword.begin(), text.keyword.end());
    data.push_back(0);
    data.insert(data.end(), text.text.begin(), text.text.end());
    return file.WriteChunk("tEXt", data.data(), data.size());
}

std::string WriteChunks(OutputFile& file, const PngRows& rows, const PngWriteOptions& options)
{
    std::array<std::uint8_t, 13> header {};
    PutBigEndian32(header.data(), static_cast<std::uint32_t>(rows.width));
    PutBigEndian32(header.data() + 4, static_cast<std::uint32_t>(rows.height));
    header[8] = kBitDepth;
    header[9] = static_cast<std::uint8_t>(rows.colour);
    // Compression method, filter method and interlace method are all 0.
    if (!file.Write(kSignature.data(), kSignature.size())
        || !file.WriteChunk("IHDR", header.data(), header.size()))
        return std::strerror(errno);
    for (const PngText& text : options.texts)
        if (!WriteText(file, text))
            return std::strerror(errno);
    std::string error = WriteImageData(file, rows, options.threads);
    if (!error.empty())
        return error;
    if (!file.WriteChunk("IEND", nullptr, 0) || !file.Flush())
        return std::strerror(errno);
    return {};
}
}  // namespace

PngRowFilter ChooseRowFilter(const PngRows& rows)
{
    std::array<std::uint64_t, 256> plain {};
    std::array<std::uint64_t, 256> differences {};
    const std::int64_t rowBytes = RowBytes(rows);
    const std::int64_t pixelBytes = BytesPerPixel(rows);
    const std::int32_t step = std::max(1, rows.height / kSampleRows);
    for (std::int32_t y = 0; y < rows.height; y += step) {
        const std::uint8_t* row = RowAt(rows, y);
        for (std::int64_t x = 0; x < rowBytes; ++x) {
            ++plain[row[x]];
            ++differences[static_cast<std::uint8_t>(row[x] - (x >= pixelBytes ? row[x - pixelBytes] : 0))];
        }
    }
    return Concentration(differences) > Concentration(plain) ? PngRowFilter::Sub : PngRowFilter::None;
}

bool IsValidPngText(const PngText& text)
{
    const std::string& key = text.keyword;
    if (key.empty() || key.size() > 79 || key.front() == ' ' || key.back() == ' '
        || key.find("  ") != std::string::npos)
        return false;
    for (const char c : key)
        if (!IsLatin1Printable(static_cast<unsigned char>(c)))
            return false;
    // A chunk's length is a 31-bit number: a longer text would make the file invalid.
    constexpr std::size_t kMostChunkBytes = 0x7FFFFFFF;
    return key.size() + 1 + text.text.size() <= kMostChunkBytes && text.text.find('\0') == std::string::npos;
}

namespace {
// Why rows and options cannot be written; empty when they can.
std::string RefusalOf(const PngRows& rows, const PngWriteOptions& options)
{
    if (rows.first == nullptr || rows.width <= 0 || rows.height <= 0)
        return "the picture has no pixels";
    for (const PngText& text : options.texts)
        if (!IsValidPngText(text))
            return "invalid text chunk \"" + text.keyword + "\"";
    return {};
}
}  // namespace

std::string WritePng(const std::string& name, const PngRows& rows, const PngWriteOptions& options)
{
    if (std::string refusal = RefusalOf(rows, options); !refusal.empty())
        return refusal;
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return std::strerror(errno);
    std::string error = WritePng(file, rows, options);
    if (std::fclose(file) != 0 && error.empty())
        error = std::strerror(errno);
    if (!error.empty())
        std::remove(name.c_str());  // no truncated picture is left behind
    return error;
}

std::string WritePng(std::FILE* file, const PngRows& rows, const PngWriteOptions& options)
{
    if (std::string refusal = RefusalOf(rows, options); !refusal.empty())
        return refusal;
    OutputFile output(file);
    return WriteChunks(output, rows, options);
}
