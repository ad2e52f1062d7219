// LoadWithCfitsio: the image HDUs of a file, the chosen one's header, and its pixels read
// row by row straight into the buffer's memory in the row order asked for.
#include "core/cfitsioreader.h"

#include <fitsio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <cstring>

#include "core/compressedtiles.h"
#include "core/gzipunpack.h"
#include "core/headercard.h"
#include "core/headerprescan.h"
#include "core/observationtime.h"
#include "support/filereason.h"
#include "support/regularfile.h"

namespace {

constexpr int kMaxAxes = 9;
constexpr std::int64_t kMaxBufferBytes = std::numeric_limits<std::int32_t>::max();

struct FitsCloser {
    void operator()(fitsfile* file) const
    {
        int status = 0;
        fits_close_file(file, &status);
    }
};
using FitsHandle = std::unique_ptr<fitsfile, FitsCloser>;

std::string CfitsioText(int status)
{
    char text[FLEN_STATUS] = {};
    fits_get_errstatus(status, text);
    return std::string(" (cfitsio: ") + text + ")";
}

bool CompressedStart(int descriptor)
{
    unsigned char start[3] = {};
    const std::size_t got = ReadFullyAt(descriptor, start, sizeof start, 0);
    return got >= 2
            && ((start[0] == 0x1F && (start[1] == 0x8B || start[1] == 0x9D))
                || (got == 3 && start[0] == 'B' && start[1] == 'Z' && start[2] == 'h'));
}

// A gzip file's last four bytes give its unpacked size (modulo 2^32), taken as the
// memory to set aside for it: a size no deflate stream of this length can unpack to (at
// most 1032 bytes out per byte in), or one below the file's length, is refused first.
bool GzipSizePlausible(int descriptor)
{
    unsigned char start[2] = {};
    struct stat file { };
    if (ReadFullyAt(descriptor, start, 2, 0) != 2 || start[0] != 0x1F || start[1] != 0x8B
        || ::fstat(descriptor, &file) != 0 || file.st_size < 4)
        return true;
    unsigned char tail[4] = {};
    if (ReadFullyAt(descriptor, tail, 4, file.st_size - 4) != 4)
        return true;
    const std::uint64_t unpacked = tail[0] | tail[1] << 8 | tail[2] << 16 | std::uint64_t {tail[3]} << 24;
    const auto packed = static_cast<std::uint64_t>(file.st_size);
    return unpacked >= packed && unpacked <= 1032 * packed + 1024;
}

struct DescriptorCloser {
    void operator()(int* descriptor) const
    {
        ::close(*descriptor);
        delete descriptor;
    }
};

struct OpenedFits {
    std::unique_ptr<UnpackedBytes> unpacked;  // declared first: outlives the file reading it
    FitsHandle file;
    std::int64_t plainBytes = -1;  // the file's size, unpacked
    // The file itself when it is not packed, for reading plain float data directly.
    std::unique_ptr<int, DescriptorCloser> plain;

    // The plain bytes for direct reading, when they are at hand.
    std::optional<FileBytes> Bytes() const
    {
        if (plain)
            return FileBytes {*plain, nullptr};
        if (unpacked)
            return FileBytes {-1, unpacked.get()};
        return std::nullopt;
    }
};

bool StartsGzip(int descriptor)
{
    unsigned char start[2] = {};
    return ReadFullyAt(descriptor, start, 2, 0) == 2 && start[0] == 0x1F && start[1] == 0x8B;
}

FitsHandle OpenFailed(fitsfile* file, int error, std::string& reason)
{
    if (file != nullptr) {
        int ignored = 0;
        fits_close_file(file, &ignored);
    }
    reason = "Keine lesbare FITS-Datei" + CfitsioText(error);
    return nullptr;
}

// A gzip file unpacked by us and checked like a plain one, then given to cfitsio as a
// memory file, so cfitsio never unpacks (nor trusts) anything itself.
FitsHandle OpenGzip(int descriptor, OpenedFits& opened, std::string& reason)
{
    if (!GzipSizePlausible(descriptor)) {
        reason = "Die gzip-Datei ist beschädigt: ihre Größenangabe passt nicht zu ihrer Länge";
        return nullptr;
    }
    opened.unpacked = UnpackGzip(descriptor, kMaxUnpackedBytes, reason);
    if (!opened.unpacked)
        return nullptr;
    reason = HostileHeaderReason(FileBytes {-1, opened.unpacked.get()});
    if (!reason.empty())
        return nullptr;
    fitsfile* file = nullptr;
    int error = 0;
    fits_open_memfile(&file, "unpacked.fits", READONLY, &opened.unpacked->bytes, &opened.unpacked->size, 0,
                      nullptr, &error);
    return error == 0 ? FitsHandle(file) : OpenFailed(file, error, reason);
}

// cfitsio reads the descriptor's file through its /proc name, so a FIFO or device is
// never waited on; a plain file is kept open for reading float data directly.
FitsHandle OpenPlain(int descriptor, OpenedFits& opened, std::string& reason)
{
    reason = HostileHeaderReason(FileBytes {descriptor, nullptr});
    if (!reason.empty())
        return nullptr;
    const std::string procName = "/proc/self/fd/" + std::to_string(descriptor);
    fitsfile* file = nullptr;
    int error = 0;
    fits_open_diskfile(&file, procName.c_str(), READONLY, &error);
    if (error != 0)
        return OpenFailed(file, error, reason);
    opened.plain.reset(new int(descriptor));
    return FitsHandle(file);
}

// The file opened as it is (no extended file-name syntax), and only when it is a regular
// file. Of the packed kinds only gzip is unpacked: compress and bzip2 would be unpacked
// by cfitsio unchecked.
OpenedFits OpenFits(const std::string& name, std::string& reason)
{
    OpenedFits opened;
    const int descriptor = OpenRegularFileForReading(name);
    if (descriptor < 0) {
        reason = WhyFileCannotBeRead(name);
        if (reason.empty())
            reason = "Die Datei ist keine gewöhnliche Datei";
        return opened;
    }
    if (!CompressedStart(descriptor)) {
        opened.file = OpenPlain(descriptor, opened, reason);
        if (!opened.plain)
            ::close(descriptor);
    } else {
        if (StartsGzip(descriptor))
            opened.file = OpenGzip(descriptor, opened, reason);
        else
            reason = "Mit compress (.Z) oder bzip2 gepackte Dateien werden nicht gelesen: bitte entpacken "
                     "oder mit gzip packen";
        ::close(descriptor);
    }
    if (opened.file)
        opened.plainBytes = opened.file->Fptr->logfilesize;
    return opened;
}

bool IsImageHdu(fitsfile* file, bool& tileCompressed)
{
    int status = 0;
    int type = 0;
    fits_get_hdu_type(file, &type, &status);
    // cfitsio calls a compressed-image table an image HDU too.
    tileCompressed = status == 0 && fits_is_compressed_image(file, &status) == 1;
    return status == 0 && (type == IMAGE_HDU || tileCompressed);
}

// The current HDU as an image of at least two axes, none of them empty; false otherwise.
bool DescribeImage(fitsfile* file, std::int32_t index, ImageHdu& image)
{
    bool tileCompressed = false;
    if (!IsImageHdu(file, tileCompressed))
        return false;
    int status = 0;
    int bitpix = 0;
    int naxis = 0;
    LONGLONG naxes[kMaxAxes] = {};
    if (fits_get_img_paramll(file, kMaxAxes, &bitpix, &naxis, naxes, &status) != 0 || naxis < 2
        || naxis > kMaxAxes)
        return false;
    image = ImageHdu {index, {}, {}, bitpix, tileCompressed};
    for (int k = 0; k < naxis; ++k) {
        if (naxes[k] < 1)
            return false;
        image.axes.push_back(naxes[k]);
    }
    char extname[FLEN_VALUE] = {};
    if (fits_read_key(file, TSTRING, "EXTNAME", extname, nullptr, &status) == 0)
        image.name = extname;
    return true;
}

std::vector<ImageHdu> ImagesOf(fitsfile* file)
{
    std::vector<ImageHdu> images;
    int status = 0;
    for (int hdu = 1; fits_movabs_hdu(file, hdu, nullptr, &status) == 0; ++hdu) {
        ImageHdu image;
        if (DescribeImage(file, hdu - 1, image))
            images.push_back(std::move(image));
    }
    return images;
}

// fits_hdr2str, or fits_convert_hdr2str that gives a compressed image's cards as the image's.
using HeaderToText = int (*)(fitsfile*, int, char**, int, char**, int*, int*);

// The current HDU's cards through read, 80 columns each, ending with END; empty when it fails.
std::string CardsThrough(fitsfile* file, HeaderToText read)
{
    char* text = nullptr;
    int keys = 0;
    int status = 0;
    if (read(file, 0, nullptr, 0, &text, &keys, &status) != 0) {
        int freeStatus = 0;  // cfitsio does nothing for a status already set
        if (text != nullptr)
            fits_free_memory(text, &freeStatus);
        return {};
    }
    std::string cards(text);
    fits_free_memory(text, &status);
    cards.resize(cards.size() / kCardLength * kCardLength);
    return cards;
}

// The current HDU's cards (a compressed image's as the image it holds); empty when cfitsio
// cannot give them. cfitsio fails to rebuild a compressed image's header whose ZTENSION
// follows other cards (astropy writes such files): then the table's own cards, which hold
// the image's other cards (its WCS) unchanged.
std::string HeaderOf(fitsfile* file)
{
    std::string cards = CardsThrough(file, fits_convert_hdr2str);
    return cards.empty() ? CardsThrough(file, fits_hdr2str) : cards;
}

std::string_view KeywordOf(const std::string& cards, std::size_t at)
{
    return CardKeyword(std::string_view(cards).substr(at, kCardLength));
}

bool InheritsPrimary(const std::string& cards)
{
    for (std::size_t at = 0; at + kCardLength <= cards.size(); at += kCardLength)
        if (KeywordOf(cards, at) == "INHERIT ") {
            const std::string value = cards.substr(at + 10, 20);
            const std::size_t first = value.find_first_not_of(' ');
            return first != std::string::npos && value[first] == 'T';
        }
    return false;
}

bool IsStructural(std::string_view keyword)
{
    return keyword.starts_with("NAXIS") || keyword == "SIMPLE  " || keyword == "BITPIX  "
            || keyword == "EXTEND  " || IsEndCard(keyword) || IsCommentaryCard(keyword)
            || keyword == "CHECKSUM" || keyword == "DATASUM ";
}

// The primary's cards the extension lacks, put before the extension's END, as astropy
// inherits them for an extension that says INHERIT = T.
std::string WithInheritedCards(const std::string& extension, const std::string& primary)
{
    std::string extra;
    for (std::size_t at = 0; at + kCardLength <= primary.size(); at += kCardLength) {
        const std::string_view keyword = KeywordOf(primary, at);
        if (IsStructural(keyword))
            continue;
        bool present = false;
        for (std::size_t own = 0; own + kCardLength <= extension.size() && !present; own += kCardLength)
            present = KeywordOf(extension, own) == keyword;
        if (!present)
            extra += primary.substr(at, kCardLength);
    }
    const std::size_t end = extension.size() - kCardLength;
    return extension.substr(0, end) + extra + extension.substr(end);
}

// The cards into the card area and, beyond its 144 cards, whole blocks of later cards.
void StoreHeader(Timgbuffer& buffer, const std::string& cards)
{
    buffer.Header.fill(' ');
    const std::size_t inArea = std::min<std::size_t>(cards.size(), kHeaderSize);
    cards.copy(buffer.Header.data(), inArea);
    buffer.ExtraHeaderCards.clear();
    if (cards.size() > inArea) {
        buffer.ExtraHeaderCards = cards.substr(inArea);
        const std::size_t blocks = (buffer.ExtraHeaderCards.size() + kFitsBlockSize - 1) / kFitsBlockSize;
        buffer.ExtraHeaderCards.resize(blocks * kFitsBlockSize, ' ');
    }
    buffer.CardIndex = static_cast<std::int32_t>(std::min<std::size_t>(cards.size() / kCardLength, 1u << 30));
}

// The HDU's header (with the primary's cards where it inherits them) into the buffer.
void ReadHeader(fitsfile* file, std::int32_t hdu, Timgbuffer& buffer)
{
    std::string cards = HeaderOf(file);
    if (cards.empty())
        return;
    int status = 0;
    if (hdu > 0 && InheritsPrimary(cards) && fits_movabs_hdu(file, 1, nullptr, &status) == 0) {
        cards = WithInheritedCards(cards, HeaderOf(file));
        fits_movabs_hdu(file, hdu + 1, nullptr, &status);
    }
    StoreHeader(buffer, cards);
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    if (fits_get_hduaddrll(file, &headStart, &dataStart, &dataEnd, &status) == 0)
        buffer.DataOffset = static_cast<std::int32_t>(std::min<LONGLONG>(dataStart, kMaxBufferBytes));
}

// Float32 for 8-, 16- and 32-bit float data, Float64 for the wider kinds, as astropy does.
PixelFormat FormatFor(std::int32_t bitpix)
{
    return bitpix == 8 || bitpix == 16 || bitpix == -32 ? PixelFormat::Float32 : PixelFormat::Float64;
}

struct PlaneLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t planeCount = 1;
};

// The sizes of the image, or the reason they do not fit a buffer.
std::optional<PlaneLayout> LayoutOf(const ImageHdu& image, std::int32_t bytesPerPixel, std::string& reason)
{
    PlaneLayout layout;
    std::int64_t planes = 1;
    for (std::size_t k = 2; k < image.axes.size(); ++k) {
        planes *= image.axes[k];
        if (planes > std::numeric_limits<std::int32_t>::max()) {
            reason = "Das Bild hat zu viele Ebenen (NAXIS3 und folgende)";
            return std::nullopt;
        }
    }
    const std::int64_t width = image.axes[0];
    const std::int64_t height = image.axes[1];
    if (width > kMaxBufferBytes || height > kMaxBufferBytes || width * height > kMaxBufferBytes
        || width * height * bytesPerPixel > kMaxBufferBytes) {
        reason = "Das Bild ist zu groß für einen Puffer (höchstens 2 GiB): NAXIS1 = " + std::to_string(width)
                + ", NAXIS2 = " + std::to_string(height);
        return std::nullopt;
    }
    layout.width = static_cast<std::int32_t>(width);
    layout.height = static_cast<std::int32_t>(height);
    layout.planeCount = static_cast<std::int32_t>(planes);
    return layout;
}

// Smallest and largest defined value; NaN compares false and so stays out.
template <typename T> void FloatRange(const std::uint8_t* data, std::int64_t count, double& low, double& high)
{
    T lowest = std::numeric_limits<T>::infinity();
    T highest = -std::numeric_limits<T>::infinity();
    const T* values = reinterpret_cast<const T*>(data);
    for (std::int64_t i = 0; i < count; ++i) {
        lowest = values[i] < lowest ? values[i] : lowest;
        highest = values[i] > highest ? values[i] : highest;
    }
    const bool any = lowest <= highest;
    low = any ? static_cast<double>(lowest) : std::numeric_limits<double>::quiet_NaN();
    high = any ? static_cast<double>(highest) : std::numeric_limits<double>::quiet_NaN();
}

std::int32_t HeldInInt32(double value)
{
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, kLow, kHigh));
}

void SetRange(Timgbuffer& buffer)
{
    const std::int64_t count = std::int64_t {buffer.Width} * buffer.Height;
    if (buffer.Format == PixelFormat::Float32)
        FloatRange<float>(buffer.Data.get(), count, buffer.FloatMinValue, buffer.FloatMaxValue);
    else
        FloatRange<double>(buffer.Data.get(), count, buffer.FloatMinValue, buffer.FloatMaxValue);
}

// MinValue and MaxValue from the float range, for code that knows integers only.
void SetIntegerRange(Timgbuffer& buffer)
{
    const bool any = !std::isnan(buffer.FloatMinValue);
    buffer.MinValue = any ? HeldInInt32(std::floor(buffer.FloatMinValue)) : 0;
    buffer.MaxValue = any ? HeldInInt32(std::ceil(buffer.FloatMaxValue)) : 0;
}

// BSCALE and BZERO of the current HDU leave values as stored.
bool Unscaled(fitsfile* file)
{
    double scale = 1.0, zero = 0.0;
    int status = 0;
    fits_read_key(file, TDOUBLE, "BSCALE", &scale, nullptr, &status);
    status = 0;
    fits_read_key(file, TDOUBLE, "BZERO", &zero, nullptr, &status);
    return scale == 1.0 && zero == 0.0;
}

// Big-endian floats in host order, and their range, in one pass.
template <typename T, typename Bits>
void SwapAndRange(std::uint8_t* data, std::int64_t count, double& low, double& high)
{
    T lowest = std::numeric_limits<T>::infinity();
    T highest = -std::numeric_limits<T>::infinity();
    for (std::int64_t i = 0; i < count; ++i) {
        Bits bits;
        std::memcpy(&bits, data + i * sizeof(Bits), sizeof bits);
        if constexpr (sizeof(Bits) == 4)
            bits = __builtin_bswap32(bits);
        else
            bits = __builtin_bswap64(bits);
        T value;
        std::memcpy(&value, &bits, sizeof value);
        std::memcpy(data + i * sizeof(Bits), &value, sizeof value);
        lowest = value < lowest ? value : lowest;
        highest = value > highest ? value : highest;
    }
    const bool any = lowest <= highest;
    low = any ? static_cast<double>(lowest) : std::numeric_limits<double>::quiet_NaN();
    high = any ? static_cast<double>(highest) : std::numeric_limits<double>::quiet_NaN();
}

// Unscaled float data read straight from the file or its unpacked bytes: cfitsio's reading costs
// about twice as much here. Rows go to the buffer rows the order gives them; then byte
// order and range in one pass.
bool ReadPlainFloatPlane(fitsfile* file, const FileBytes& source, std::int32_t plane, BufferRowOrder order,
                         Timgbuffer& buffer, std::string& reason)
{
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    int status = 0;
    fits_get_hduaddrll(file, &headStart, &dataStart, &dataEnd, &status);
    const std::int64_t rowBytes = std::int64_t {buffer.Width} * buffer.BytesPerPixel;
    const std::int64_t planeStart = dataStart + (plane - 1) * rowBytes * buffer.Height;
    for (std::int32_t row = 1; row <= buffer.Height; ++row) {
        std::uint8_t* target = buffer.Data.get() + (FileRowOf(order, row, buffer.Height) - 1) * rowBytes;
        if (source.ReadAt(target, static_cast<std::size_t>(rowBytes), planeStart + (row - 1) * rowBytes)
            != static_cast<std::size_t>(rowBytes)) {
            reason = "Lesefehler in den Bilddaten";
            return false;
        }
    }
    const std::int64_t count = std::int64_t {buffer.Width} * buffer.Height;
    if (buffer.Format == PixelFormat::Float32)
        SwapAndRange<float, std::uint32_t>(buffer.Data.get(), count, buffer.FloatMinValue,
                                           buffer.FloatMaxValue);
    else
        SwapAndRange<double, std::uint64_t>(buffer.Data.get(), count, buffer.FloatMinValue,
                                            buffer.FloatMaxValue);
    return true;
}

// The plane's rows, each read into the buffer row the order gives it; NaN for undefined.
bool ReadPlane(fitsfile* file, const ImageHdu& image, std::int32_t plane, BufferRowOrder order,
               Timgbuffer& buffer, std::string& reason)
{
    LONGLONG first[kMaxAxes] = {1, 1};
    std::int64_t rest = plane - 1;
    for (std::size_t k = 2; k < image.axes.size(); ++k) {
        first[k] = 1 + rest % image.axes[k];
        rest /= image.axes[k];
    }
    const bool single = buffer.Format == PixelFormat::Float32;
    float nullFloat = std::numeric_limits<float>::quiet_NaN();
    double nullDouble = std::numeric_limits<double>::quiet_NaN();
    const std::int64_t rowBytes = std::int64_t {buffer.Width} * buffer.BytesPerPixel;
    int status = 0;
    for (std::int32_t row = 1; row <= buffer.Height && status == 0; ++row) {
        first[1] = row;
        std::uint8_t* target = buffer.Data.get() + (FileRowOf(order, row, buffer.Height) - 1) * rowBytes;
        int anyNull = 0;
        fits_read_pixll(file, single ? TFLOAT : TDOUBLE, first, buffer.Width,
                        single ? static_cast<void*>(&nullFloat) : static_cast<void*>(&nullDouble), target,
                        &anyNull, &status);
    }
    if (status != 0)
        reason = "Die Bilddaten sind unvollständig oder beschädigt" + CfitsioText(status);
    return status == 0;
}

// An uncompressed image's data unit lies whole in the (unpacked) file, checked before any
// pixel memory is taken; cfitsio would only say it read past the end.
bool DataUnitComplete(fitsfile* file, const ImageHdu& image, std::int64_t plainBytes, std::string& reason)
{
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    int status = 0;
    if (image.tileCompressed || plainBytes < 0
        || fits_get_hduaddrll(file, &headStart, &dataStart, &dataEnd, &status) != 0)
        return true;
    std::int64_t expected = std::abs(image.bitpix) / 8;
    for (const std::int64_t axis : image.axes)
        expected = axis > 0 && expected > std::numeric_limits<std::int64_t>::max() / axis ? -1
                                                                                          : expected * axis;
    const std::int64_t found = std::max<std::int64_t>(0, plainBytes - dataStart);
    if (expected >= 0 && found >= expected)
        return true;
    reason = "Die Bilddaten sind unvollständig: " + std::to_string(expected) + " Bytes erwartet, "
            + std::to_string(found) + " gefunden";
    return false;
}

// Which of images the choice names, or the reason there is none.
const ImageHdu* ChosenImage(fitsfile* file, const std::vector<ImageHdu>& images, const ImageChoice& choice,
                            std::string& reason)
{
    for (const ImageHdu& image : images)
        if (choice.hdu < 0 || image.index == choice.hdu)
            return &image;
    int count = 0;
    int status = 0;
    fits_get_num_hdus(file, &count, &status);
    const std::int32_t broken = count;  // cfitsio counts the HDUs up to the first it cannot read
    fits_movabs_hdu(file, broken + 1, nullptr, &status);
    if (status != 0 && status != END_OF_FILE && (choice.hdu < 0 || choice.hdu == broken))
        reason = "HDU " + std::to_string(broken) + " ist beschädigt" + CfitsioText(status);
    else if (choice.hdu < 0)
        reason = kNoImageReason;
    else if (choice.hdu >= count)
        reason = "HDU " + std::to_string(choice.hdu) + " gibt es nicht (die Datei hat "
                + std::to_string(count) + ")";
    else
        reason = "HDU " + std::to_string(choice.hdu) + " enthält kein Bild";
    return nullptr;
}

void SetLoadedFields(Timgbuffer& buffer, PixelFormat format)
{
    buffer.Format = format;
    buffer.BZero = 0.0;
    buffer.BScale = 1.0;
    buffer.IsUnsigned = false;
    buffer.BlankPixel.reset();
    SetObservationTime(buffer, ObservationOfCards(buffer.HeaderCards()));
}

}  // namespace

std::vector<ImageHdu> ListImageHdus(const std::string& name)
{
    std::string reason;
    const OpenedFits opened = OpenFits(name, reason);
    return opened.file ? ImagesOf(opened.file.get()) : std::vector<ImageHdu> {};
}

bool LoadWithCfitsio(Timgbuffer& buffer, const std::string& name, const ImageChoice& choice,
                     BufferRowOrder order, LoadedImage& loaded)
{
    buffer.FileName = name;
    buffer.LastLoadError.clear();
    const OpenedFits opened = OpenFits(name, buffer.LastLoadError);
    const FitsHandle& file = opened.file;
    if (!file)
        return false;
    loaded.images = ImagesOf(file.get());
    const ImageHdu* image = ChosenImage(file.get(), loaded.images, choice, buffer.LastLoadError);
    const std::int32_t hdu = image != nullptr ? image->index : std::max(choice.hdu, 0);
    int status = 0;
    if (fits_movabs_hdu(file.get(), hdu + 1, nullptr, &status) == 0)
        ReadHeader(file.get(), hdu, buffer);
    if (image == nullptr)
        return false;

    const PixelFormat format = FormatFor(image->bitpix);
    const std::int32_t bytesPerPixel = format == PixelFormat::Float32 ? 4 : 8;
    const std::optional<PlaneLayout> layout = LayoutOf(*image, bytesPerPixel, buffer.LastLoadError);
    if (!layout)
        return false;
    if (choice.plane < 1 || choice.plane > layout->planeCount) {
        buffer.LastLoadError = "Ebene " + std::to_string(choice.plane) + " gibt es nicht (das Bild hat "
                + std::to_string(layout->planeCount) + ")";
        return false;
    }
    if (!DataUnitComplete(file.get(), *image, opened.plainBytes, buffer.LastLoadError)
        || !CompressedTilesSound(file.get(), image->index, buffer.LastLoadError))
        return false;
    loaded.hdu = image->index;
    loaded.plane = choice.plane;
    loaded.planeCount = layout->planeCount;

    buffer.Allocate(layout->width, layout->height, bytesPerPixel);
    buffer.Width = layout->width;
    buffer.Height = layout->height;
    buffer.BytesPerPixel = bytesPerPixel;
    SetLoadedFields(buffer, format);
    const std::optional<FileBytes> bytes = opened.Bytes();
    if (bytes && !image->tileCompressed && image->bitpix < 0 && Unscaled(file.get())) {
        if (!ReadPlainFloatPlane(file.get(), *bytes, choice.plane, order, buffer, buffer.LastLoadError))
            return false;
    } else {
        if (!ReadPlane(file.get(), *image, choice.plane, order, buffer, buffer.LastLoadError))
            return false;
        SetRange(buffer);
    }
    SetIntegerRange(buffer);
    return true;
}

bool StartsCompressed(const std::string& name)
{
    const int descriptor = OpenRegularFileForReading(name);
    if (descriptor < 0)
        return false;
    const bool compressed = CompressedStart(descriptor);
    ::close(descriptor);
    return compressed;
}
