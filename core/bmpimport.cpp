#include "core/bmpimport.h"

#include <QColor>
#include <QImage>
#include <QImageReader>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <vector>

#include "core/imgbuffer.h"
#include "support/filereason.h"
#include "support/regularfile.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2 BITMAPCOREHEADER: 16-bit sizes
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER and its longer successors
constexpr std::uint32_t kUncompressed = 0;     // BI_RGB
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;
// Qt refuses pictures above 128 MB of decoded pixels unless told otherwise; this lets
// through every picture whose 2-byte buffer Allocate can provide.
constexpr int kDecodeLimitMiB = 1024;
constexpr std::int64_t kMaxBufferBytes = std::numeric_limits<std::int32_t>::max();
// Run-length codes let a few bytes describe a huge picture (a jump or an early end leaves
// the rest blank), and the decoder allocates the whole picture before it reads a code.
// Such a picture is refused unless it is small or its codes could plausibly fill it: an
// honest run covers at most 255 pixels with 2 bytes, so this allows eight times that.
constexpr std::int64_t kRlePixelsPerByte = 1024;
constexpr std::int64_t kRlePixelsAlwaysAllowed = std::int64_t {1} << 20;

std::uint32_t Little32(const unsigned char* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t Little16(const unsigned char* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

struct BmpLayout {
    std::int64_t pixelOffset = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative when the rows are stored top row first
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = kUncompressed;
    std::uint32_t imageSize = 0;
};

bool ReadLayout(int fd, BmpLayout& layout)
{
    std::array<unsigned char, kFileHeaderSize + kInfoHeaderSize> head {};
    const std::size_t got = ReadFullyAt(fd, head.data(), head.size(), 0);
    if (got < kFileHeaderSize + kCoreHeaderSize || head[0] != 'B' || head[1] != 'M')
        return false;
    const unsigned char* info = head.data() + kFileHeaderSize;
    layout.pixelOffset = Little32(head.data() + 10);
    const std::uint32_t infoSize = Little32(info);
    if (infoSize == kCoreHeaderSize) {
        layout.width = Little16(info + 4);
        layout.height = Little16(info + 6);
        layout.bitsPerPixel = Little16(info + 10);
        return true;
    }
    if (infoSize < kInfoHeaderSize || got < head.size())
        return false;
    layout.width = static_cast<std::int32_t>(Little32(info + 4));
    layout.height = static_cast<std::int32_t>(Little32(info + 8));
    layout.bitsPerPixel = Little16(info + 14);
    layout.compression = Little32(info + 16);
    layout.imageSize = Little32(info + 20);
    return true;
}

// Bytes the file must hold; 0 when the header cannot tell.
std::int64_t RequiredLength(const BmpLayout& layout)
{
    switch (layout.compression) {
        case kUncompressed:
        case kBitFields:
        case kAlphaBitFields: {
            const std::int64_t stride = (std::abs(layout.width) * layout.bitsPerPixel + 31) / 32 * 4;
            const std::int64_t rows = std::abs(layout.height);
            // Header sizes whose product passes the 64-bit range describe no file that exists.
            if (rows != 0 && stride > (std::numeric_limits<std::int64_t>::max() - layout.pixelOffset) / rows)
                return std::numeric_limits<std::int64_t>::max();
            return layout.pixelOffset + stride * rows;
        }
        case kRle8:
        case kRle4:
            return layout.pixelOffset + layout.imageSize;
        default:
            return 0;
    }
}

bool PlausibleRunLengthPicture(const BmpLayout& layout, std::int64_t fileLength)
{
    if (layout.compression != kRle8 && layout.compression != kRle4)
        return true;
    const std::int64_t pixels = std::abs(layout.width) * std::abs(layout.height);
    const std::int64_t codeBytes = std::max<std::int64_t>(0, fileLength - layout.pixelOffset);
    return pixels <= kRlePixelsAlwaysAllowed || pixels / kRlePixelsPerByte <= codeBytes;
}

QImage DecodeBmp(const std::string& fileName)
{
    QImageReader reader(QString::fromLocal8Bit(fileName.c_str()), "bmp");
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(kDecodeLimitMiB);
    return reader.read();
}

// The 1-based buffer row of the picture's row top (0 for its top row) of height rows:
// the file's first row is the picture's top row.
std::int32_t BufferRow(std::int64_t top, std::int64_t height, BufferRowOrder order)
{
    return static_cast<std::int32_t>(order == BufferRowOrder::FirstFileRowFirst ? top + 1 : height - top);
}

// The blue channel of a decoded picture, one row at a time: 32-bit rows are read as they
// are, palette rows through their colour table, and any other format one row converted
// to 32-bit colour at a time, so no whole-picture copy is made. Each row goes straight
// into its buffer row for the order asked for.
void TakeBlueChannel(const QImage& decoded, BufferRowOrder order, Timgbuffer& buffer)
{
    const bool direct = decoded.format() == QImage::Format_RGB32 || decoded.format() == QImage::Format_ARGB32;
    const bool indexed = decoded.format() == QImage::Format_Indexed8;
    const QList<QRgb> colours = decoded.colorTable();
    for (int y = 0; y < decoded.height(); ++y) {
        const std::int32_t row = BufferRow(y, decoded.height(), order);
        QImage converted;
        const uchar* line = decoded.constScanLine(y);
        if (!direct && !indexed) {
            converted = decoded.copy(0, y, decoded.width(), 1).convertToFormat(QImage::Format_ARGB32);
            line = converted.constScanLine(0);
        }
        for (int x = 0; x < decoded.width(); ++x) {
            QRgb colour = 0;
            if (indexed)
                colour = line[x] < colours.size() ? colours[line[x]] : 0;
            else
                colour = reinterpret_cast<const QRgb*>(line)[x];
            buffer.SetPixel(x + 1, row, qBlue(colour));
        }
    }
}

bool IsPlain24Bit(const BmpLayout& layout)
{
    return layout.bitsPerPixel == 24 && layout.compression == kUncompressed;
}

bool FitsBuffer(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width * height * 2 <= kMaxBufferBytes;
}

// Uncompressed 24-bit rows need no decoder: each stored row is read on its own and its
// blue bytes (the first of each pixel) go straight into its buffer row, so any picture
// the 2-byte buffer can hold loads without a second copy of it, whatever order the file
// stores the rows in. A row the file no longer holds (changed since it was checked)
// stays black.
void ReadPlainRows(int fd, const BmpLayout& layout, BufferRowOrder order, Timgbuffer& buffer)
{
    const std::int64_t width = std::abs(layout.width);
    const std::int64_t height = std::abs(layout.height);
    const std::int64_t stride = (width * 24 + 31) / 32 * 4;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(stride));
    for (std::int64_t stored = 0; stored < height; ++stored) {
        const std::int64_t top = layout.height < 0 ? stored : height - 1 - stored;
        const std::int32_t row = BufferRow(top, height, order);
        const std::int64_t offset = layout.pixelOffset + stored * stride;
        if (ReadFullyAt(fd, bytes.data(), bytes.size(), offset) < bytes.size())
            return;
        for (std::int64_t x = 0; x < width; ++x)
            buffer.SetPixel(static_cast<std::int32_t>(x + 1), row, bytes[3 * x]);
    }
}

void SetModificationTime(Timgbuffer& buffer, const std::string& fileName)
{
    FileStamp stamp;
    if (FileModificationStamp(fileName, stamp)) {
        SetObservationTime(buffer, StampParts(stamp), ObsTextPrecision::Second);
    } else {
        // No time known: say nothing rather than keep the previous picture's time.
        buffer.ObsJD = 0.0;
        buffer.ObsText.clear();
    }
}

constexpr const char* kNotBmp = "Keine BMP-Datei";
constexpr const char* kCutShort = "Die BMP-Datei ist abgeschnitten";
constexpr const char* kTooLarge = "Das Bild ist zu groß für einen Puffer (höchstens 2 GiB)";

// The header of a regular file at least as long as the header says; nullopt otherwise,
// with why in why.
std::optional<BmpLayout> CompleteLayout(const std::string& fileName, std::string& why)
{
    // Opening a FIFO would wait for a writer, and a device never ends: only a regular
    // file is a picture file.
    const int fd = OpenRegularFileForReading(fileName);
    if (fd < 0) {
        why = WhyFileCannotBeRead(fileName);
        return std::nullopt;
    }
    BmpLayout layout;
    const bool isBmp = ReadLayout(fd, layout);
    const std::int64_t length = FileLength(fd);
    ::close(fd);
    if (!isBmp) {
        why = kNotBmp;
        return std::nullopt;
    }
    if (length < 0 || length < RequiredLength(layout)) {
        why = kCutShort;
        return std::nullopt;
    }
    if (!PlausibleRunLengthPicture(layout, length)) {
        why = "Die komprimierte BMP-Datei beschreibt ein unglaubhaft großes Bild";
        return std::nullopt;
    }
    return layout;
}

// Why a picture of that size cannot go into the 2-byte buffer; empty when it can.
std::string SizeProblem(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        return "Das Bild hat keine Pixel";
    return FitsBuffer(width, height) ? std::string() : kTooLarge;
}

// The length was checked against the header as read here; a decoder that reads the
// header otherwise (for example an info-header size it does not know, read as the old
// 16-bit form) must not turn a few bytes into a far larger picture.
bool HasHeaderSize(const QImage& image, const BmpLayout& layout)
{
    return image.width() == std::abs(layout.width) && image.height() == std::abs(layout.height);
}

// Checks the file and takes its blue channel into the buffer's fresh 2-byte pixels, its
// rows in the order asked for; an empty text when done, else why not (the buffer then
// untouched).
std::string LoadBmpPixels(Timgbuffer& buffer, const std::string& fileName, BufferRowOrder order)
{
    std::string why;
    const std::optional<BmpLayout> layout = CompleteLayout(fileName, why);
    if (!layout)
        return why;
    if (IsPlain24Bit(*layout)) {
        if (layout->width < 0)
            return kNotBmp;
        const std::int64_t height = std::abs(layout->height);
        if (std::string problem = SizeProblem(layout->width, height); !problem.empty())
            return problem;
        const int fd = OpenRegularFileForReading(fileName);
        if (fd < 0)
            return WhyFileCannotBeRead(fileName);
        if (buffer.Allocate(static_cast<std::int32_t>(layout->width), static_cast<std::int32_t>(height), 2)
            == 0)
            ReadPlainRows(fd, *layout, order, buffer);
        ::close(fd);
        return {};
    }
    const QImage decoded = DecodeBmp(fileName);
    if (decoded.isNull() || !HasHeaderSize(decoded, *layout))
        return "Diese BMP-Datei kann nicht gelesen werden";
    if (std::string problem = SizeProblem(decoded.width(), decoded.height()); !problem.empty())
        return problem;
    buffer.Allocate(decoded.width(), decoded.height(), 2);
    TakeBlueChannel(decoded, order, buffer);
    return {};
}

}  // namespace

bool BmpFileIsComplete(const std::string& fileName)
{
    std::string why;
    return CompleteLayout(fileName, why).has_value();
}

bool FileModificationStamp(const std::string& fileName, FileStamp& stamp)
{
    struct stat info { };
    if (::stat(fileName.c_str(), &info) != 0)
        return false;
    std::tm local {};
    if (::localtime_r(&info.st_mtim.tv_sec, &local) == nullptr)
        return false;
    stamp.year = local.tm_year + 1900;
    stamp.month = local.tm_mon + 1;
    stamp.day = local.tm_mday;
    stamp.hour = local.tm_hour;
    stamp.minute = local.tm_min;
    stamp.second = local.tm_sec / 2 * 2;
    stamp.millisecond = 0;
    return true;
}

ObservationParts StampParts(const FileStamp& stamp)
{
    return {stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, static_cast<float>(stamp.second)};
}

std::string StampText(const FileStamp& stamp)
{
    return ObservationText(StampParts(stamp), ObsTextPrecision::Second);
}

// The picture is checked (and, but for plain 24-bit rows, decoded) completely before the
// buffer is touched, so a refused file leaves the buffer (FileName included) as it was. A
// picture without pixels, or too large for a 2-byte buffer, is refused the same way.
bool Timgbuffer::LoadBmp(const std::string& fileName, BufferRowOrder order)
{
    LastLoadError = LoadBmpPixels(*this, fileName, order);
    if (!LastLoadError.empty())
        return false;
    FileName = fileName;
    Format = PixelFormat::Integer;
    SetModificationTime(*this, fileName);
    ComputeRange();
    return true;
}
