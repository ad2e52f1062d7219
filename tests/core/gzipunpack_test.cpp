// gzip files unpacked by us before cfitsio sees them: bounded in size, checked for
// hostile tile sizes like a plain file, and loading the same pixels as the plain file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include "tests/common/files.h"
#include "core/cfitsioreader.h"
#include "core/gzipunpack.h"
#include "core/imagefile.h"

namespace {

const std::string kData = std::string(VELMORA_TEST_DATA_DIR);

std::string Gzip(const std::string& raw)
{
    z_stream stream {};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string packed(deflateBound(&stream, raw.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

// The gzip bytes with the trailer's unpacked size replaced by size.
std::string ClaimingSize(std::string packed, std::uint32_t size)
{
    for (int k = 0; k < 4; ++k)
        packed[packed.size() - 4 + k] = static_cast<char>(size >> (8 * k));
    return packed;
}

struct Unpacked {
    bool ok = false;
    std::string bytes;
    std::string reason;
};

Unpacked UnpackFile(const std::string& path, std::size_t limit)
{
    Unpacked result;
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    EXPECT_GE(descriptor, 0);
    const std::unique_ptr<UnpackedBytes> unpacked = UnpackGzip(descriptor, limit, result.reason);
    ::close(descriptor);
    result.ok = unpacked != nullptr;
    if (unpacked)
        result.bytes.assign(static_cast<const char*>(unpacked->bytes), unpacked->size);
    return result;
}

// The limit holds whatever the trailer says; members in a row are joined; a damaged
// stream is told apart from a cut one.
TEST(GzipUnpack, BoundedAndWhole)
{
    std::mt19937 random(3);
    std::string raw(5000, '\0');  // noise, so that a cut falls inside its stored data
    for (char& byte : raw)
        byte = static_cast<char>(random());
    const std::string other = "second member";
    const std::string packed = Gzip(raw);
    struct Case {
        const char* what;
        std::string file;
        std::size_t limit;
        std::string bytes;   // the unpacked bytes when it succeeds
        std::string reason;  // the beginning of the reason when it fails
    };
    std::string damaged = packed;
    damaged[12] = static_cast<char>(damaged[12] ^ 0xFF);
    const Case cases[] = {
            {"fits the limit exactly", packed, 5000, raw, ""},
            {"honest size past the limit", packed, 4999, "", "Die gzip-Datei ist zu groß"},
            {"trailer claims little, stream gives more", ClaimingSize(packed, 10), 4096, "",
             "Die gzip-Datei ist zu groß"},
            {"trailer claims more than the limit", ClaimingSize(packed, 1u << 30), 1u << 20, "",
             "Die gzip-Datei ist zu groß"},
            {"two members", packed + Gzip(other), 1u << 20, raw + other, ""},
            {"cut in half, honest size", packed.substr(0, packed.size() / 2) + std::string("\x88\x13\0\0", 4),
             1u << 20, "", "Die gzip-Datei ist beschädigt: ihr gepackter Inhalt bricht ab"},
            {"damaged", damaged, 1u << 20, "",
             "Die gzip-Datei ist beschädigt: ihr gepackter Inhalt ist fehlerhaft"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Unpacked result = UnpackFile(folder.Write("case.gz", c.file), c.limit);
        EXPECT_EQ(result.ok, c.reason.empty());
        EXPECT_EQ(result.bytes, c.bytes);
        EXPECT_EQ(result.reason.substr(0, c.reason.size()), c.reason);
    }
}

// Hostile compressed images packed with gzip (ZTILE1 = 0 made cfitsio divide by zero), a
// trailer claiming more than a buffer may hold, and the packings not unpacked at all:
// each a clear reason, no crash.
TEST(GzipUnpack, HostilePackedFilesSayWhy)
{
    const std::string other = kData + "/otherimages/";
    std::mt19937 random(7);
    std::string noise(3u << 20, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
        bool listsImages;  // whether cfitsio is let open it at all
    };
    const Case cases[] = {
            {"ZTILE1 = 0", Gzip(ReadWholeFile(other + "bad_ztile_zero.fits")),
             "HDU 1 ist beschädigt: eine Kachelgröße (ZTILEn) ist keine Zahl ab 1", false},
            // its first tile, as large as the header says, is more than the stream holds
            {"ZTILE1 past the image", Gzip(ReadWholeFile(other + "bad_ztile_large.fits")),
             "HDU 1 ist beschädigt: Kachel 1 ist kein vollständiger Rice-Strom", true},
            // 2.5 GiB claimed by 3 MiB of packed noise: plausible for its length, past the limit
            {"2.5 GiB claimed", ClaimingSize(Gzip(noise), 2560u << 20), "Die gzip-Datei ist zu groß", false},
            {"compress", std::string("\x1f\x9d\x90SIMPLE", 9),
             "Mit compress (.Z) oder bzip2 gepackte Dateien", false},
            {"bzip2", "BZh91AY&SY", "Mit compress (.Z) oder bzip2 gepackte Dateien", false},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Timgbuffer buffer;
        const ImageLoadResult result = LoadImageFile(buffer, folder.Write("hostile.fits.gz", c.bytes));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason.substr(0, c.reason.size()), c.reason) << result.reason;
        EXPECT_EQ(ListImageHdus(folder.PathOf("hostile.fits.gz")).empty(), !c.listsImages);
    }
}

// A file packed with gzip loads as the plain file does: the same image, header and pixels,
// through each way of reading (floats read directly, scaled integers, cubes, tiles).
TEST(GzipUnpack, PackedLoadsAsPlain)
{
    struct Case {
        const char* file;
        ImageChoice choice;
    };
    const Case cases[] = {
            {"fitskinds/float32_nan.fits", {}},
            {"fitskinds/float64_nan.fits", {}},
            {"fitskinds/scaled_ext.fits", {}},
            {"fitskinds/cube_float32.fits", {-1, 2}},
            {"fitskinds/tile_rice_1.fits", {}},
            {"fitskinds/several_ext.fits", {}},
            {"otherimages/tiled_gzip_1_float32.fits", {}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string plainName = kData + "/" + c.file;
        const std::string packedName = folder.Write("packed.fits.gz", Gzip(ReadWholeFile(plainName)));
        Timgbuffer plain, packed;
        const ImageLoadResult plainResult
                = LoadImageFile(plain, plainName, BufferRowOrder::LastFileRowFirst, c.choice);
        const ImageLoadResult packedResult
                = LoadImageFile(packed, packedName, BufferRowOrder::LastFileRowFirst, c.choice);
        ASSERT_TRUE(plainResult.ok) << plainResult.reason;
        ASSERT_TRUE(packedResult.ok) << packedResult.reason;
        EXPECT_EQ(packedResult.image.hdu, plainResult.image.hdu);
        EXPECT_EQ(packedResult.image.planeCount, plainResult.image.planeCount);
        EXPECT_EQ(packed.HeaderCards(), plain.HeaderCards());
        ASSERT_EQ(packed.Format, plain.Format);
        ASSERT_EQ(packed.Width, plain.Width);
        ASSERT_EQ(packed.Height, plain.Height);
        const std::size_t bytes = std::size_t(plain.Width) * plain.Height * plain.BytesPerPixel;
        EXPECT_EQ(std::memcmp(packed.Data.get(), plain.Data.get(), bytes), 0);
        EXPECT_EQ(packed.FloatMinValue, plain.FloatMinValue);
        EXPECT_EQ(packed.FloatMaxValue, plain.FloatMaxValue);
    }
}

}  // namespace
