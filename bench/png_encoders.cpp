// PNG encoders side by side on one rendered picture: the previous zlib run-length writer,
// libdeflate, Qt's writer, libpng and libspng (with the filter our writer chooses and
// zlib level 1, run-length strategy), ISA-L whole-picture at levels 0 to 2, and our
// writer (ISA-L level 1 in 2 MiB pieces) on one and on two threads. Every file is read
// back by Qt and compared with the picture before its time counts.
//
//   png_encoders [SIDE] [RUNS] [OUTDIR]     (defaults 8192, 5, /tmp)
//
// Prints the median wall time and the file size of each, for a noisy star field and a
// smooth galaxy rendered as velmora-render would (levels 900 to 1400 of 16-bit data).
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tools/pngwrite.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// A square grey picture with one byte per pixel and rows packed with no padding, so Rows gives the
// writer side for each of its three sizes.
struct Picture {
    Bytes pixels;
    int side = 0;
    PngRows Rows() const { return PngRows {pixels.data(), side, side, side}; }
};

// Seeds its generator with 1, so every call with the same arguments gives the same picture. The
// star field is flat at 1000 with noise of 30, and about one pixel in a thousand gets up to 60000
// more. The galaxy is a Gaussian bump of 300 over 1000 with noise of 3.
Picture Render(int side, bool galaxy)
{
    Picture p;
    p.side = side;
    p.pixels.resize(static_cast<std::size_t>(side) * side);
    std::mt19937_64 rng(1);
    std::normal_distribution<double> noise(0.0, galaxy ? 3.0 : 30.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The bump is centred a little off the middle, at 0.49 and 0.51 of the side, with a
            // width of 0.15 of the side: for 8192 that is about 1229 pixels.
            const double dx = x - side * 0.49, dy = y - side * 0.51, r = side * 0.15;
            double v = galaxy ? 1000 + 300 * std::exp(-(dx * dx + dy * dy) / (2 * r * r)) : 1000;
            v += noise(rng);
            if (!galaxy && uniform(rng) < 0.001)
                v += uniform(rng) * 60000.0;
            // Maps levels 900 to 1400 onto 0 to 255 and rounds. For example, 1000 gives 100 × 0.51
            // = 51 and 1300 gives 204. A star above 1400 is clamped to 255 by the next line.
            const double grey = std::nearbyint((v - 900) * 255.0 / 500.0);
            p.pixels[static_cast<std::size_t>(y) * side + x]
                    = static_cast<std::uint8_t>(std::clamp(grey, 0.0, 255.0));
        }
    return p;
}

// The filtered stream: filter byte and row, row after row. The buffers of the whole-picture
// candidates are kept from run to run: fresh pages cost a fault each, which would count
// against them.
const Bytes& Filtered(const Picture& p, PngRowFilter filter)
{
    // Each output line is one filter byte followed by side bytes of pixels. For 8192 that is 8193
    // bytes per line.
    const std::size_t line = static_cast<std::size_t>(p.side) + 1;
    // Static so that its pages are faulted in once, in the checking pass. The returned reference
    // is overwritten by the next call, so each encoder must use it before calling again.
    static Bytes out;
    out.resize(line * static_cast<std::size_t>(p.side));
    for (int y = 0; y < p.side; ++y) {
        const std::uint8_t* row = &p.pixels[static_cast<std::size_t>(y) * p.side];
        std::uint8_t* to = &out[static_cast<std::size_t>(y) * line];
        to[0] = static_cast<std::uint8_t>(filter);
        // The first pixel has no left neighbour, which Sub counts as 0, so it is copied as is.
        // With Sub, a row 51, 53, 50 becomes 51, 2, 253, because the differences wrap modulo 256.
        to[1] = row[0];
        for (int x = 1; x < p.side; ++x)
            to[x + 1]
                    = filter == PngRowFilter::None ? row[x] : static_cast<std::uint8_t>(row[x] - row[x - 1]);
    }
    return out;
}

// Writes big-endian, as PNG needs. For example, 8192 becomes 00 00 20 00.
void Put32(Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(Bytes& out, const char* type, const std::uint8_t* data, std::size_t size)
{
    Put32(out, static_cast<std::uint32_t>(size));
    // The CRC covers the type and the data but not the length, so its start is taken after the
    // length has been written.
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    Put32(out, static_cast<std::uint32_t>(crc32_z(0, out.data() + at, size + 4)));
}

// A grey PNG around a whole zlib stream.
bool SavePng(const std::string& name, const Picture& p, const Bytes& zlibStream)
{
    // The eight-byte PNG signature.
    Bytes file {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(p.side));
    Put32(ihdr, static_cast<std::uint32_t>(p.side));
    // Bit depth 8 and colour type 0 (grey), followed by compression, filter and interlace methods,
    // all 0.
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    Chunk(file, "IHDR", ihdr.data(), ihdr.size());
    // Splits one zlib stream over IDAT chunks of 262144 bytes. A decoder joins the chunks' data
    // back into the stream.
    for (std::size_t at = 0; at < zlibStream.size(); at += 1 << 18)
        Chunk(file, "IDAT", zlibStream.data() + at, std::min<std::size_t>(1 << 18, zlibStream.size() - at));
    Chunk(file, "IEND", nullptr, 0);
    std::FILE* f = std::fopen(name.c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose runs whenever the file opened, even after a short write, so the file is always
    // closed.
    return f != nullptr && std::fclose(f) == 0 && ok;
}

// One static buffer shared by the whole-picture candidates, for the same reason as Filtered's
// buffer.
Bytes& OutputBuffer(std::size_t size)
{
    static Bytes out;
    out.resize(size);
    return out;
}

// The previous writer: rows filtered one at a time into a zlib stream, written out in
// IDAT chunks of 256 KiB.
bool ZlibRle(const Picture& p, const std::string& name)
{
    // One filter is chosen for the whole picture and written as the filter byte of every row.
    const PngRowFilter filter = ChooseRowFilter(p.Rows());
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr)
        return false;
    Bytes head {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(p.side));
    Put32(ihdr, static_cast<std::uint32_t>(p.side));
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    Chunk(head, "IHDR", ihdr.data(), ihdr.size());
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    z_stream s {};
    // Level 1, a 15-bit window, memory level 9, and the run-length strategy.
    deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, 15, 9, Z_RLE);
    Bytes line(static_cast<std::size_t>(p.side) + 1);
    Bytes chunk(1 << 18);
    // Wraps the first size bytes of the output buffer in an IDAT chunk. It then points deflate
    // back at the start of the buffer, so every full buffer becomes one chunk.
    const auto writeChunk = [&](std::size_t size) {
        Bytes out;
        Chunk(out, "IDAT", chunk.data(), size);
        s.next_out = chunk.data();
        s.avail_out = static_cast<uInt>(chunk.size());
        return std::fwrite(out.data(), 1, out.size(), f) == out.size();
    };
    s.next_out = chunk.data();
    s.avail_out = static_cast<uInt>(chunk.size());
    for (int y = 0; y < p.side && ok; ++y) {
        const std::uint8_t* row = &p.pixels[static_cast<std::size_t>(y) * p.side];
        line[0] = static_cast<std::uint8_t>(filter);
        line[1] = row[0];
        for (int x = 1; x < p.side; ++x)
            line[x + 1]
                    = filter == PngRowFilter::None ? row[x] : static_cast<std::uint8_t>(row[x] - row[x - 1]);
        s.next_in = line.data();
        s.avail_in = static_cast<uInt>(line.size());
        // Only the last row finishes the stream. Earlier rows use no flush, so matches can span
        // rows.
        const int flush = y + 1 == p.side ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        // Earlier rows loop until deflate has taken all their input. The last row loops until the
        // stream ends. Each time the buffer fills, it goes out as a full chunk.
        do {
            status = deflate(&s, flush);
            if (s.avail_out == 0)
                ok = ok && writeChunk(chunk.size());
        } while (ok && (flush == Z_FINISH ? status != Z_STREAM_END : s.avail_in != 0));
    }
    // Writes whatever the last deflate calls left in the buffer.
    ok = ok && writeChunk(chunk.size() - s.avail_out);
    deflateEnd(&s);
    Bytes tail;
    Chunk(tail, "IEND", nullptr, 0);
    ok = ok && std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
    // Closes before ok is checked, so a failed write still closes the file.
    return std::fclose(f) == 0 && ok;
}

// Compresses the filtered stream in one call. The bound is libdeflate's worst case for this input.
// A result of 0 means failure, which leaves out empty and returns false.
bool Libdeflate(const Picture& p, const std::string& name, int level)
{
    const Bytes& in = Filtered(p, ChooseRowFilter(p.Rows()));
    // The compressor is allocated and freed inside each timed call.
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    Bytes& out = OutputBuffer(libdeflate_zlib_compress_bound(c, in.size()));
    out.resize(libdeflate_zlib_compress(c, in.data(), in.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return !out.empty() && SavePng(name, p, out);
}

// Compresses the whole filtered stream in one stateless call, with end_of_stream set. IGZIP_ZLIB
// adds the zlib header and trailer that PNG's IDAT data needs.
bool IsalWhole(const Picture& p, const std::string& name, int level)
{
    const Bytes& in = Filtered(p, ChooseRowFilter(p.Rows()));
    // Output room is the input plus a sixteenth plus 4096. For 8192 that is 67117056 + 4194816 +
    // 4096 = 71315968 bytes.
    Bytes& out = OutputBuffer(in.size() + in.size() / 16 + 4096);
    // Sized to the level-3 default and kept, so any of levels 0 to 2 gets the same buffer.
    static Bytes levelBuffer(ISAL_DEF_LVL3_DEFAULT);
    isal_zstream s {};
    isal_deflate_stateless_init(&s);
    s.level = static_cast<std::uint32_t>(level);
    s.level_buf = levelBuffer.data();
    s.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
    s.gzip_flag = IGZIP_ZLIB;
    s.end_of_stream = 1;
    s.next_in = const_cast<std::uint8_t*>(in.data());
    s.avail_in = static_cast<std::uint32_t>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<std::uint32_t>(out.size());
    const bool ok = isal_deflate_stateless(&s) == COMP_OK;
    // Shrinks to the bytes actually written: what deflate left unused in avail_out is cut off.
    out.resize(out.size() - s.avail_out);
    return ok && SavePng(name, p, out);
}

bool QtWriter(const Picture& p, const std::string& name, int quality)
{
    // Wraps the pixels with side bytes per line. A quality of -1 leaves Qt's default.
    const QImage image(p.pixels.data(), p.side, p.side, p.side, QImage::Format_Grayscale8);
    QImageWriter writer(QString::fromStdString(name), "png");
    writer.setQuality(quality);
    return writer.write(image);
}

bool Libpng(const Picture& p, const std::string& name)
{
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any error, and the structures and the file are released before
    // returning false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.side), static_cast<png_uint_32>(p.side), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Only Sub or None reaches libpng, following the same choice as the other candidates.
    png_set_filter(png, 0, ChooseRowFilter(p.Rows()) == PngRowFilter::Sub ? PNG_FILTER_SUB : PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (int y = 0; y < p.side; ++y)
        png_write_row(png, &p.pixels[static_cast<std::size_t>(y) * p.side]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool Libspng(const Picture& p, const std::string& name)
{
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr)
        return false;
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_png_file(ctx, f);
    // Width, height, bit depth 8, grey, then compression, filter and interlace methods, all 0.
    spng_ihdr ihdr {static_cast<std::uint32_t>(p.side),
                    static_cast<std::uint32_t>(p.side),
                    8,
                    SPNG_COLOR_TYPE_GRAYSCALE,
                    0,
                    0,
                    0};
    spng_set_ihdr(ctx, &ihdr);
    spng_set_option(ctx, SPNG_FILTER_CHOICE,
                    ChooseRowFilter(p.Rows()) == PngRowFilter::Sub ? SPNG_FILTER_CHOICE_SUB
                                                                   : SPNG_FILTER_CHOICE_NONE);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_STRATEGY, Z_RLE);
    // SPNG_FMT_PNG takes the buffer as already in the file's pixel format. FINALIZE completes the
    // file in this one call.
    const int error
            = spng_encode_image(ctx, p.pixels.data(), p.pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    spng_ctx_free(ctx);
    return std::fclose(f) == 0 && error == 0;
}

bool Ours(const Picture& p, const std::string& name, int threads)
{
    PngWriteOptions options;
    options.threads = threads;
    // An empty result from WritePng counts as success.
    return WritePng(name, p.Rows(), options).empty();
}

bool ReadsBack(const Picture& p, const std::string& name)
{
    QImageReader reader(QString::fromStdString(name), "png");
    reader.setAllocationLimit(0);  // an 8192 x 8192 picture passes Qt's default limit
    // Converts to 8-bit grey in case Qt decodes into another format, so that each line holds side
    // bytes comparable with the picture.
    const QImage read = reader.read().convertToFormat(QImage::Format_Grayscale8);
    if (read.width() != p.side || read.height() != p.side)
        return false;
    // Compares line by line, because Qt's lines may be padded beyond side bytes.
    for (int y = 0; y < p.side; ++y)
        if (std::memcmp(read.constScanLine(y), &p.pixels[static_cast<std::size_t>(y) * p.side], p.side) != 0)
            return false;
    return true;
}

// A label to print and an encoder that writes the named file and returns false on failure.
struct Candidate {
    const char* name;
    std::function<bool(const Picture&, const std::string&)> encode;
};
}  // namespace

int main(int argc, char** argv)
{
    // Arguments are taken by position, and a missing one takes its default.
    const int side = argc > 1 ? std::atoi(argv[1]) : 8192;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string dir = argc > 3 ? argv[3] : "/tmp";
    const std::vector<Candidate> candidates = {
            {"zlib 1 Z_RLE (previous writer)", ZlibRle},
            {"libdeflate 1", [](const Picture& p, const std::string& n) { return Libdeflate(p, n, 1); }},
            {"libdeflate 2", [](const Picture& p, const std::string& n) { return Libdeflate(p, n, 2); }},
            {"Qt QImageWriter default",
             [](const Picture& p, const std::string& n) { return QtWriter(p, n, -1); }},
            {"Qt QImageWriter zlib 1",
             [](const Picture& p, const std::string& n) { return QtWriter(p, n, 80); }},
            {"libpng zlib 1 Z_RLE", Libpng},
            {"libspng zlib 1 Z_RLE", Libspng},
            {"ISA-L 0 whole", [](const Picture& p, const std::string& n) { return IsalWhole(p, n, 0); }},
            {"ISA-L 1 whole", [](const Picture& p, const std::string& n) { return IsalWhole(p, n, 1); }},
            {"ISA-L 2 whole", [](const Picture& p, const std::string& n) { return IsalWhole(p, n, 2); }},
            {"ours: ISA-L 1 pieces, 1 thread",
             [](const Picture& p, const std::string& n) { return Ours(p, n, 1); }},
            {"ours: ISA-L 1 pieces, 2 threads",
             [](const Picture& p, const std::string& n) { return Ours(p, n, 2); }},
    };
    for (const bool galaxy : {false, true}) {
        const Picture picture = Render(side, galaxy);
        std::printf("%s %d x %d, median of %d runs:\n", galaxy ? "smooth galaxy" : "noisy star field", side,
                    side, runs);
        std::printf("  %-34s %10s %12s\n", "encoder", "ms", "bytes");
        // Each candidate once to check its file, then all of them in turn in every round,
        // so that a busy moment of the machine spreads over all of them.
        const std::string name = dir + "/png_encoders.png";
        std::vector<bool> ok;
        std::vector<long long> sizes;
        // In the checking pass every candidate writes the same file. Each file is read back and
        // its size recorded before the next candidate overwrites it.
        for (const Candidate& c : candidates) {
            ok.push_back(c.encode(picture, name) && ReadsBack(picture, name));
            // info starts zeroed, so if stat fails the size printed is 0.
            struct stat info { };
            ::stat(name.c_str(), &info);
            sizes.push_back(static_cast<long long>(info.st_size));
        }
        std::vector<std::vector<double>> ms(candidates.size());
        for (int r = 0; r < runs; ++r)
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                const auto start = std::chrono::steady_clock::now();
                // Timed runs include opening and writing the file. Their results are not checked
                // again, because the checking pass already did that.
                candidates[i].encode(picture, name);
                ms[i].push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                .count());
            }
        std::remove(name.c_str());
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            // Sorts the times and prints the middle one. With 5 runs that is the third fastest;
            // with an even count it is the upper of the two middle times.
            std::sort(ms[i].begin(), ms[i].end());
            std::printf("  %-34s %10.1f %12lld%s\n", candidates[i].name, ms[i][ms[i].size() / 2], sizes[i],
                        ok[i] ? "" : "  FAILED");
        }
    }
    // Returns 0 even when a candidate was marked FAILED.
    return 0;
}
