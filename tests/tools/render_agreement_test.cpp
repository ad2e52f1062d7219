// velmora-render and the viewer make the same picture: one file of each pixel kind,
// rendered by the tool and shown in the viewer's tiles at 1:1 with the same levels,
// stretch, colours and row order, compared pixel for pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "core/imagefile.h"
#include "display/colortable.h"
#include "display/picturetiles.h"
#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"
#include "tools/render_file.h"

namespace {
constexpr int kWidth = 37;  // not a multiple of 4: the tiles have padding columns the tool leaves out
constexpr int kHeight = 23;

struct PixelKind {
    const char* name;
    int bitpix;
    std::vector<std::string> extraCards;
    double first;  // the pixels run from first (file row 1, column 1) to last, in physical values
    double last;
    std::int32_t lower;  // levels between, so that both ends are cut off
    std::int32_t upper;
};

const std::vector<PixelKind> kKinds = {
        {"8-bit", 8, {}, 0, 255, 20, 200},
        {"16-bit signed", 16, {}, -32768, 32767, -1000, 20000},
        {"16-bit unsigned", 16, {ValueCard("BZERO", "32768")}, 0, 65535, 5000, 50000},
        {"32-bit", 32, {}, -2000000000, 2000000000, -100000000, 1500000000},
        {"float32 with NaN", -32, {}, -50.0, 150.0, 0, 100},
        {"float64 with NaN", -64, {}, -50.0, 150.0, 0, 100},
};

// The stored value of pixel k of a ramp from first to last: integers as stored (BZERO
// taken off), floats as their bits, every 11th float pixel NaN.
std::int64_t StoredPixel(const PixelKind& kind, std::int64_t k)
{
    const double value = kind.first + (kind.last - kind.first) * double(k) / double(kWidth * kHeight - 1);
    if (kind.bitpix == -32)
        return std::bit_cast<std::uint32_t>(k % 11 == 3 ? NAN : static_cast<float>(value));
    if (kind.bitpix == -64)
        return std::bit_cast<std::int64_t>(k % 11 == 3 ? NAN : value);
    const double zero = kind.extraCards.empty() ? 0.0 : 32768.0;
    return static_cast<std::int64_t>(std::llround(value - zero));
}

std::string FitsFileOf(const PixelKind& kind)
{
    FitsImage image;
    image.bitpix = kind.bitpix;
    image.width = kWidth;
    image.height = kHeight;
    image.extraCards = kind.extraCards;
    for (std::int64_t k = 0; k < std::int64_t {kWidth} * kHeight; ++k)
        image.pixels.push_back(StoredPixel(kind, k));
    return FitsBytes(image);
}

struct Colours {
    const char* name;
    const char* table;  // a shipped table's file; the grey ramp without
    bool reversed;
    std::int32_t screen;  // the screen's palette size: 256 gives 128 levels
};

const std::vector<Colours> kColours = {
        {"grey", nullptr, false, 0},
        {"grey reversed", nullptr, true, 0},
        {"grey of 128 levels", nullptr, false, 256},
        {"viridis", "viridis.pal", false, 0},
        {"viridis reversed", "viridis.pal", true, 0},
        {"heat of 128 levels", "heat.pal", false, 256},
};

Palette PaletteOf(const Colours& colours)
{
    PaletteColours table {};
    if (colours.table == nullptr)
        GreyColorTable(table, colours.reversed);
    else
        EXPECT_TRUE(ReadChosenColorTable(std::string(VELMORA_COLORTABLE_DIR) + "/" + colours.table, table,
                                         colours.reversed, std::string()));
    return MakeDisplayPalette(table, colours.screen);
}

// The first kWidth columns of what the tiles paint at 1:1.
QImage TilesPicture(const Timgbuffer& image, BufferRowOrder order, const ViewSettings& view)
{
    PictureTiles tiles;
    tiles.Show(image, order, view);
    QImage painted(int(tiles.PictureWidth()), int(tiles.PictureHeight()), QImage::Format_RGB32);
    painted.fill(Qt::white);
    QPainter painter(&painted);
    const QRect all = painted.rect();
    tiles.Paint(painter, all, all, 1.0);
    painter.end();
    return painted.copy(0, 0, kWidth, kHeight);
}

// Where two pictures first differ, for the failure message; empty when they agree.
std::string FirstDifference(const QImage& tool, const QImage& tiles)
{
    if (tool.size() != tiles.size())
        return "sizes differ";
    for (int y = 0; y < tool.height(); ++y)
        for (int x = 0; x < tool.width(); ++x)
            if (tool.pixel(x, y) != tiles.pixel(x, y))
                return "at (" + std::to_string(x) + ", " + std::to_string(y) + "): tool "
                        + QString::number(tool.pixel(x, y), 16).toStdString() + ", tiles "
                        + QString::number(tiles.pixel(x, y), 16).toStdString();
    return {};
}

TEST(RenderAgreement, TheToolWritesWhatTheViewersTilesShow)
{
    const TempFolder folder;
    for (const PixelKind& kind : kKinds) {
        const std::string input = folder.Write("image.fits", FitsFileOf(kind));
        for (const Stretch stretch : kStretches)
            for (const Colours& colours : kColours)
                for (const bool flip : {true, false}) {
                    SCOPED_TRACE(std::string(kind.name) + ", " + StretchName(stretch) + ", " + colours.name
                                 + (flip ? ", flip" : ", no flip"));
                    const Palette palette = PaletteOf(colours);
                    RenderSettings settings;
                    settings.lower = kind.lower;
                    settings.upper = kind.upper;
                    settings.flip = flip;
                    settings.stretch = stretch;
                    settings.metadata = false;
                    const std::string output = folder.PathOf("picture.png");
                    ASSERT_EQ(RenderFile({input, output, &settings, &palette, OutputFormat::Png, 1}).failure,
                              RenderFailure::None);
                    const QImage tool
                            = QImage(QString::fromStdString(output)).convertToFormat(QImage::Format_RGB32);

                    const ViewSettings view {double(kind.lower), double(kind.upper), stretch, palette,
                                             flip ? TopRow::FirstFileRow : TopRow::LastFileRow};
                    // The viewer loads the rows the way "Flip" wants them and shows the
                    // buffer as it lies.
                    const BufferRowOrder viewerOrder
                            = flip ? BufferRowOrder::FirstFileRowFirst : BufferRowOrder::LastFileRowFirst;
                    Timgbuffer viewer;
                    ASSERT_TRUE(LoadImageFile(viewer, input, viewerOrder).ok);
                    ViewSettings asItLies = view;
                    asItLies.top = TopRow::FirstFileRow;
                    EXPECT_EQ(
                            FirstDifference(
                                    tool, TilesPicture(viewer, BufferRowOrder::FirstFileRowFirst, asItLies)),
                            "")
                            << "the viewer's tiles";
                    // The buffer as the tool loads it: the recipe turns the rows over.
                    Timgbuffer loaded;
                    ASSERT_TRUE(LoadImageFile(loaded, input, BufferRowOrder::LastFileRowFirst).ok);
                    EXPECT_EQ(FirstDifference(tool,
                                              TilesPicture(loaded, BufferRowOrder::LastFileRowFirst, view)),
                              "")
                            << "tiles of the buffer as loaded";
                }
    }
}

// The undefined pixels of a float image are magenta in the tool's picture as in the viewer.
TEST(RenderAgreement, UndefinedPixelsAreMagentaInTheToolsPicture)
{
    const TempFolder folder;
    const std::string input = folder.Write("nan.fits", FitsFileOf(kKinds[4]));
    const Palette grey = PaletteOf(kColours[0]);
    RenderSettings settings;
    settings.lower = 0;
    settings.upper = 100;
    settings.flip = false;  // buffer row 1, the file's last row, at the top
    settings.metadata = false;
    ASSERT_EQ(RenderFile({input, folder.PathOf("nan.png"), &settings, &grey, OutputFormat::Png, 1}).failure,
              RenderFailure::None);
    const QImage picture = QImage(QString::fromStdString(folder.PathOf("nan.png")));
    // Pixel 3 of the file (row 1, column 4) is NaN: the bottom row here.
    EXPECT_EQ(picture.pixel(3, kHeight - 1), 0xFFFF00FFu);
    EXPECT_EQ(picture.pixel(0, kHeight - 1), 0xFF000000u) << "-50 is below the lower level";
}
}  // namespace
