/*
 * Renders one image file to a PNG or PGM. It loads the image, picks display levels, maps every
 * pixel to a palette index, optionally averages down to a smaller size, turns the indices into
 * grey or RGB rows, and writes them through a temporary that is committed only after a successful
 * write. Once levels are known, a later failure still returns the size and levels. RenderFile
 * turns allocation and other exceptions into a result. DisplayRenderPalette and LevelsText give
 * the palette and level text the batch uses.
 */
#include "tools/render_file.h"

#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "core/imagefile.h"
#include "display/autolevels.h"
#include "display/bitmap256.h"
#include "display/colortable.h"
#include "display/levelmap.h"
#include "display/levels.h"
#include "display/picturepixels.h"
#include "display/renderrecipe.h"
#include "display/shippedtables.h"
#include "display/viewsettings.h"
#include "support/exedir.h"
#include "support/pageblock.h"
#include "tools/pgmwrite.h"
#include "tools/pngtexts.h"
#include "tools/pngwrite.h"
#include "tools/temporary_output.h"
#include "tools/thumbnail.h"

namespace {
constexpr const char* kNoMemory = "no memory for the picture";

// The levels in the units the mapping takes: a float image's physical, an integer
// image's the integers it is mapped between. The rows stay as the reader left them (the
// flip is only a reading order), so zscale counts file rows from the buffer's last row.
PhysicalLevels LevelsFor(const RenderSettings& settings, const Timgbuffer& image)
{
    const std::int32_t lowerPosition = settings.lowerPosition.value_or(0);
    const std::int32_t upperPosition = settings.upperPosition.value_or(100);
    if (image.Format != PixelFormat::Integer) {
        if (settings.automatic)
            return AutomaticLevelsInUnits(image, *settings.automatic, BufferRowOrder::LastFileRowFirst);
        // Given levels count only as a pair: upper is read whenever lower is set.
        if (settings.lower)
            return {*settings.lower, *settings.upper};
        return PhysicalLevelsFromPositions(image.FloatMinValue, image.FloatMaxValue, lowerPosition,
                                           upperPosition);
    }
    DisplayLevels levels;
    if (settings.automatic)
        levels = AutomaticLevels(image, *settings.automatic, BufferRowOrder::LastFileRowFirst);
    else if (settings.lower)
        levels = {IntegerLevel(*settings.lower), IntegerLevel(*settings.upper)};
    else
        levels = LevelsFromPositions(image.MaxValue, lowerPosition, upperPosition);
    // Integer levels are widened to double, so both formats return one type.
    return {static_cast<double>(levels.lower), static_cast<double>(levels.upper)};
}

// The viewer's display bitmap refuses rows longer than its 32-bit counts hold: an index
// row of more than 2^31 - 1 bytes, or a picture row whose bits pass an int.
bool ViewerCanShow(std::int32_t width)
{
    // Eight bits per pixel plus up to 31 padding bits must fit an int, e.g. (2147483647 - 31) / 8
    // = 268435452 pixels at most.
    constexpr std::int64_t kMostPictureWidth = (std::numeric_limits<int>::max() - 31) / 8;
    return IndexRowStride(width) <= std::numeric_limits<std::int32_t>::max() && width <= kMostPictureWidth;
}

// The display indices of the whole image, rows in buffer order, width bytes each.
PageBlock IndexRowsOf(const Timgbuffer& image, const RenderRecipe& recipe)
{
    // Both factors are positive here, because Render returns earlier for an empty image.
    const std::size_t bytes = static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height);
    PageBlock rows = AllocatePageBlock(bytes);  // zeroed: an image the mapping cannot read shows index 0
    if (rows == nullptr)
        return rows;
    // Rows are packed with stride image.Width, so the block holds width × height bytes in buffer
    // order.
    recipe.Mapping().MapRows(image, rows.get(), image.Width);
    return rows;
}

// Whether any pixel of the rows shows index.
bool ShowsIndex(const IndexRows& rows, std::uint8_t index)
{
    // Steps by bytesPerLine, so a reversed view with a negative stride and a thumbnail with a
    // packed stride are both searched.
    for (std::int32_t y = 0; y < rows.size.height; ++y)
        if (std::memchr(rows.first + y * rows.bytesPerLine, index, static_cast<std::size_t>(rows.size.width)))
            return true;
    return false;
}

// The recipe's colours; a float picture without undefined pixels keeps the palette's last
// entry, so that it stays grey (and fits a PGM) when the palette is.
PaletteColours ColoursOfPicture(const RenderRecipe& recipe, const Palette& palette, bool undefinedShown)
{
    PaletteColours colours = recipe.Colours();
    if (const std::optional<std::uint8_t> undefined = recipe.UndefinedIndex(); undefined && !undefinedShown)
        colours[*undefined] = palette.colours[*undefined] | 0xFF000000u;
    return colours;
}

// The picture to write: indices replaced by their colours, in place when grey.
struct ColouredRows {
    PngRows rows;
    PageBlock owned;  // the RGB rows, when made
};

std::optional<ColouredRows> Colour(std::uint8_t* indices, const IndexRows& view,
                                   const PaletteColours& colours)
{
    const auto width = static_cast<std::size_t>(view.size.width);
    ColouredRows result;
    if (const std::optional<GreyLevels> grey = GreyLevelsOf(colours.data(), kPaletteEntries)) {
        // A grey ramp has each index equal to its grey level, so the rewrite would change nothing
        // and is skipped.
        if (!IsGreyRamp(*grey, kPaletteEntries))
            for (std::int32_t y = 0; y < view.size.height; ++y) {
                // Rewritten in the packed buffer order rather than the view order. Every row is
                // rewritten once either way, so the view's direction does not matter.
                std::uint8_t* row = indices + y * static_cast<std::ptrdiff_t>(width);
                for (std::size_t x = 0; x < width; ++x)
                    row[x] = (*grey)[row[x]];
            }
        // Grey rows point into the caller's indices rather than a copy, so those must outlive the
        // written picture.
        result.rows
                = PngRows {view.first, view.size.width, view.size.height, view.bytesPerLine, PngColour::Grey};
        return result;
    }
    const std::size_t rowBytes = 3 * width;
    result.owned = AllocatePageBlock(rowBytes * static_cast<std::size_t>(view.size.height));
    if (result.owned == nullptr)
        return std::nullopt;
    for (std::int32_t y = 0; y < view.size.height; ++y) {
        // Walks the view in display order and writes the RGB rows top-down, so they get a positive
        // stride even when the view was reversed.
        const std::uint8_t* in = view.first + y * view.bytesPerLine;
        std::uint8_t* out = result.owned.get() + y * rowBytes;
        for (std::size_t x = 0; x < width; ++x) {
            const QRgb colour = colours[in[x]];
            out[3 * x] = static_cast<std::uint8_t>(qRed(colour));
            out[3 * x + 1] = static_cast<std::uint8_t>(qGreen(colour));
            out[3 * x + 2] = static_cast<std::uint8_t>(qBlue(colour));
        }
    }
    result.rows = PngRows {result.owned.get(), view.size.width, view.size.height,
                           static_cast<std::ptrdiff_t>(rowBytes), PngColour::Rgb};
    return result;
}

RenderResult Render(const RenderJob& job)
{
    const RenderSettings& settings = *job.settings;
    RenderResult result;
    Timgbuffer image;
    const ImageLoadResult loaded = LoadImageFile(image, job.input, BufferRowOrder::LastFileRowFirst,
                                                 settings.image, HduListing::Skipped);
    if (!loaded.ok)
        return {RenderFailure::Load, loaded.reason};
    result.width = image.Width;
    result.height = image.Height;
    // Size is stored before this check, so a NoPixels result reports the size it found.
    if (image.Width <= 0 || image.Height <= 0)
        return {RenderFailure::NoPixels, "the image has no pixels", image.Width, image.Height};
    const PhysicalLevels levels = LevelsFor(settings, image);
    result.hasLevels = true;
    result.physicalLevels = image.Format != PixelFormat::Integer;
    result.lower = levels.lower;
    result.upper = levels.upper;
    // Unlike the earlier returns, this keeps the size and levels already filled in.
    const auto fail = [&](RenderFailure failure, std::string reason) {
        result.failure = failure;
        result.reason = std::move(reason);
        return result;
    };
    if (!ViewerCanShow(image.Width))
        return fail(RenderFailure::Display, kCreateBitmapErrorMessage);

    const ViewSettings shown {levels.lower, levels.upper, settings.stretch, *job.palette,
                              settings.flip ? TopRow::FirstFileRow : TopRow::LastFileRow};
    const RenderRecipe recipe(image, BufferRowOrder::LastFileRowFirst, shown);
    PageBlock indices = IndexRowsOf(image, recipe);
    if (indices == nullptr)
        return fail(RenderFailure::NoMemory, kNoMemory);
    // From here on only the indices and the header are used; the header still gives the metadata
    // texts below.
    image.Data.reset();  // only the header is needed from here on
    const std::ptrdiff_t width = image.Width;
    IndexRows view {indices.get(), {image.Width, image.Height}, width};
    if (recipe.RowsReversed())
        view = {indices.get() + (image.Height - 1) * width, view.size, -width};

    std::vector<std::uint8_t> thumbnail;
    if (settings.maxSize) {
        const PictureSize size = FitWithin(view.size, *settings.maxSize);
        if (!(size == view.size)) {
            thumbnail = AverageDown(view, size, recipe.UndefinedIndex());
            // The indices are freed once the thumbnail holds its own packed rows with a positive
            // stride.
            indices.reset();
            view = {thumbnail.data(), size, size.width};
        }
    }
    // The packed, writable rows behind the view; Colour may turn them into grey levels in place.
    std::uint8_t* own = thumbnail.empty() ? indices.get() : thumbnail.data();
    const std::optional<std::uint8_t> undefined = recipe.UndefinedIndex();
    const bool undefinedShown = undefined && ShowsIndex(view, *undefined);
    // Refused before any temporary is created, so PGM leaves no file behind here.
    if (undefinedShown && job.format == OutputFormat::Pgm)
        return fail(RenderFailure::Write,
                    "its undefined (NaN) pixels need their own colour, which PGM has not: write PNG");
    const std::optional<ColouredRows> picture
            = Colour(own, view, ColoursOfPicture(recipe, *job.palette, undefinedShown));
    if (!picture)
        return fail(RenderFailure::NoMemory, kNoMemory);

    std::string error;
    const std::unique_ptr<TemporaryOutput> output = TemporaryOutput::Create(job.output, error);
    if (output == nullptr)
        return fail(RenderFailure::Write, error);
    if (job.format == OutputFormat::Pgm) {
        error = WritePgm(output->Stream(), picture->rows);
    } else {
        PngWriteOptions options;
        options.threads = job.encoderThreads;
        if (settings.metadata) {
            const auto headerParts = image.HeaderParts();
            // BMP inputs get no header parts among their texts.
            options.texts = RenderTexts(job.input, LevelsText(result),
                                        loaded.isBmp ? std::span<const std::string_view>() : headerParts);
        }
        error = WritePng(output->Stream(), picture->rows, options);
    }
    // Commit runs only after a successful write, so only a complete picture is given the output
    // name.
    if (error.empty())
        error = output->Commit();
    if (!error.empty())
        return fail(RenderFailure::Write, error);
    return result;
}
}  // namespace

std::string LevelsText(const RenderResult& result)
{
    return ToolLevelText(result.lower, result.physicalLevels) + " "
            + ToolLevelText(result.upper, result.physicalLevels);
}

std::optional<Palette> DisplayRenderPalette(const RenderSettings& settings)
{
    PaletteColours table {};
    // With no table named, a grey table is used. A table that cannot be found or read gives
    // nullopt, and the caller reports it.
    if (!settings.colorTable) {
        GreyColorTable(table, settings.reversed);
    } else {
        const std::optional<std::string> path = FindColorTable(*settings.colorTable, ProgramDirectory());
        if (!path || !ReadChosenColorTable(*path, table, settings.reversed, std::string()))
            return std::nullopt;
    }
    return MakeDisplayPalette(table, settings.paletteSize);
}

RenderResult RenderFile(const RenderJob& job)
{
    try {
        return Render(job);
    } catch (const std::bad_alloc&) {
        return {RenderFailure::NoMemory, kNoMemory};
    } catch (const std::exception& error) {
        return {RenderFailure::Load, error.what()};
    }
}
