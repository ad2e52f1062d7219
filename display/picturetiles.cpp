/*
 * Shows an image's zoomed picture in tiles of kTileSize device pixels, made only where Paint needs
 * them. Show records the source and builds a RenderRecipe; ShowLevels rebuilds the recipe and
 * bumps colouring_, so kept tiles are later recoloured from the samples they hold rather than read
 * again. Paint finds, recolours or makes each tile in the area; MakeTile runs LayOut into layout_,
 * then TakeSamples and ColourTile, which both read layout_. Tiles meeting keep stay in tiles_,
 * others are drawn from scratch_, and dropped tiles go to spare_ so their memory is reused.
 */
#include "display/picturetiles.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// Qt's rectangles count in int: a longer picture is shown up to that length.
int ClampedToInt(std::int64_t length)
{
    // Lengths above INT_MAX are capped at INT_MAX.
    return static_cast<int>(std::min<std::int64_t>(length, std::numeric_limits<int>::max()));
}
}  // namespace

void PictureTiles::Show(const Timgbuffer& image, BufferRowOrder order, const ViewSettings& view)
{
    // A bare buffer has no document and generation 0; its pointer and size are what
    // SourceUnchanged later compares.
    ShowSource({&image, nullptr, 0, image.Data.get(), image.Width, image.Height, image.PixelSize()}, order,
               view);
}

void PictureTiles::Show(const ImageDocument& document, BufferRowOrder order, const ViewSettings& view)
{
    const Timgbuffer& image = document.Image();
    ShowSource({&image, &document, document.Generation(), image.Data.get(), image.Width, image.Height,
                image.PixelSize()},
               order, view);
}

void PictureTiles::ShowSource(const Source& source, BufferRowOrder order, const ViewSettings& view)
{
    // Tiles are dropped before source_ changes, and recipe_ is reset so ShowLevels sees no earlier
    // row reversal.
    DropAllTiles();
    source_ = source;
    order_ = order;
    recipe_.reset();
    ShowLevels(view);
}

void PictureTiles::ShowLevels(const ViewSettings& view)
{
    if (source_.image == nullptr)
        return;
    if (!SourceUnchanged())
        DropAllTiles();  // the pixels they took are no longer the image's
    // The reversal is read before emplace replaces the recipe.
    const bool wasReversed = recipe_ && recipe_->RowsReversed();
    recipe_.emplace(*source_.image, order_, view);
    if (recipe_->RowsReversed() != wasReversed)
        DropAllTiles();  // they took the rows of the other end
    // Every kept tile's colouring now differs, so Paint recolours it before drawing.
    ++colouring_;
}

void PictureTiles::Clear()
{
    DropAllTiles();
    source_ = {};
    recipe_.reset();
}

void PictureTiles::SetZoom(double zoom)
{
    // An equal zoom keeps every tile.
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    DropAllTiles();
}

std::int64_t PictureTiles::Columns() const
{
    if (source_.image == nullptr || source_.width <= 0 || source_.height <= 0)
        return 0;
    return IndexRowStride(source_.width);
}

std::int64_t PictureTiles::Rows() const { return Columns() > 0 ? source_.height : 0; }

std::optional<QPoint> PictureTiles::PixelAt(QPoint position) const
{
    if (position.x() < 0 || position.y() < 0 || position.x() >= PictureWidth()
        || position.y() >= PictureHeight())
        return std::nullopt;
    // While nothing is shown the picture is 0 × 0 and the bounds test returns early, so recipe_ is
    // set by here.
    const std::int64_t column = SampledPixel(position.x(), zoom_, Columns());
    const auto row = static_cast<std::int32_t>(SampledPixel(position.y(), zoom_, Rows()));
    return QPoint(static_cast<int>(column), recipe_->BufferRow(row, source_.height));
}

bool PictureTiles::SourceUnchanged() const
{
    const Timgbuffer* image = source_.image;
    if (image == nullptr)
        return false;
    // For a document only the generation counts; the bare-buffer fields are not compared.
    if (source_.document != nullptr)
        return source_.document->Generation() == source_.generation;
    return image->Data.get() == source_.data && image->Width == source_.width
            && image->Height == source_.height && image->PixelSize() == source_.pixelSize;
}

QRect PictureTiles::TileRect(QPoint index) const
{
    const QRect picture(0, 0, ClampedToInt(PictureWidth()), ClampedToInt(PictureHeight()));
    // Edge tiles are trimmed: a picture 300 wide gives tile column 2 the span 256 to 300, 44
    // pixels.
    return QRect(index.x() * kTileSize, index.y() * kTileSize, kTileSize, kTileSize) & picture;
}

void PictureTiles::LayOut(QPoint index, TileLayout& layout) const
{
    layout.rect = TileRect(index);
    layout.rows.clear();
    layout.rowOf.resize(static_cast<std::size_t>(layout.rect.height()));
    for (int y = 0; y < layout.rect.height(); ++y) {
        const auto shown = static_cast<std::int32_t>(SampledPixel(layout.rect.top() + y, zoom_, Rows()));
        const std::int32_t row = recipe_->BufferRow(shown, source_.height);
        // Only a change from the previous device row adds a row, so at zoom 2 device rows 0 and 1
        // share one entry and rowOf reads [0, 0].
        if (layout.rows.empty() || layout.rows.back() != row)
            layout.rows.push_back(row);
        layout.rowOf[static_cast<std::size_t>(y)] = static_cast<std::int32_t>(layout.rows.size()) - 1;
    }
    // Without pixels to read (none held, or of a size the mapping does not read), every
    // column shows index 0, like a padding column.
    const std::int64_t readable
            = source_.data != nullptr && recipe_->Mapping().ReadsPixels() ? source_.width : 0;
    layout.columns.clear();
    layout.columnOf.resize(static_cast<std::size_t>(layout.rect.width()));
    for (int x = 0; x < layout.rect.width(); ++x) {
        const auto column = static_cast<std::int32_t>(SampledPixel(layout.rect.left() + x, zoom_, Columns()));
        std::int32_t& of = layout.columnOf[static_cast<std::size_t>(x)];
        // Columns at or past readable, padding or all of them when no pixels are read, take no
        // sample.
        if (column >= readable) {
            of = -1;
            continue;
        }
        if (layout.columns.empty() || layout.columns.back() != column)
            layout.columns.push_back(column);
        of = static_cast<std::int32_t>(layout.columns.size()) - 1;
    }
}

void PictureTiles::TakeSamples(Tile& tile)
{
    const std::vector<std::int32_t>& columns = layout_.columns;
    const std::size_t size = static_cast<std::size_t>(source_.pixelSize);
    const std::size_t rowBytes = columns.size() * size;
    tile.samples.resize(layout_.rows.size() * rowBytes);
    if (columns.empty())
        return;
    // Zoomed in or at 1:1 the columns are neighbours: each row's part is one copy.
    const bool neighbours = columns.back() - columns.front() + 1 == static_cast<std::int32_t>(columns.size());
    for (std::size_t i = 0; i < layout_.rows.size(); ++i) {
        // The row offset is formed in 64 bits, as row × width × pixelSize can exceed the int
        // range.
        const std::uint8_t* row
                = source_.data + std::int64_t {layout_.rows[i]} * source_.width * source_.pixelSize;
        std::uint8_t* out = tile.samples.data() + i * rowBytes;
        if (neighbours) {
            std::memcpy(out, row + static_cast<std::size_t>(columns.front()) * size, rowBytes);
            continue;
        }
        for (std::size_t k = 0; k < columns.size(); ++k)
            std::memcpy(out + k * size, row + static_cast<std::size_t>(columns[k]) * size, size);
    }
}

void PictureTiles::ColourTile(Tile& tile)
{
    const int width = layout_.rect.width();
    const std::size_t count = layout_.columns.size();
    const std::size_t rowBytes = count * static_cast<std::size_t>(source_.pixelSize);
    indices_.resize(count);
    const std::int32_t* columnOf = layout_.columnOf.data();
    const RenderRecipe& recipe = *recipe_;
    const QRgb* colours = recipe.Colours().data();
    std::int32_t previous = -1;
    for (int y = 0; y < layout_.rect.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.colours.scanLine(y));
        const std::int32_t row = layout_.rowOf[static_cast<std::size_t>(y)];
        // A device row showing the same buffer row as the one above is copied rather than mapped
        // again; the first row always maps, as previous starts at -1.
        if (row == previous) {
            std::memcpy(line, tile.colours.constScanLine(y - 1),
                        static_cast<std::size_t>(width) * sizeof(QRgb));
            continue;
        }
        previous = row;
        recipe.Mapping().MapRun(tile.samples.data() + static_cast<std::size_t>(row) * rowBytes,
                                static_cast<std::int64_t>(count), indices_.data());
        for (int x = 0; x < width; ++x) {
            const std::int32_t column = columnOf[x];
            // Columns without a sample show the colour of index 0.
            line[x] = colours[column < 0 ? 0 : indices_[static_cast<std::size_t>(column)]];
        }
    }
    // Recording colouring_ lets Paint tell this tile is current until the next ShowLevels or Show.
    tile.colouring = colouring_;
    ++renderings_;
}

bool PictureTiles::MakeTile(QPoint index, Tile& tile)
{
    // Tiles from spare_ and scratch_ keep their colour image, so only a new Tile allocates one.
    if (tile.colours.isNull())
        tile.colours = QImage(kTileSize, kTileSize, QImage::Format_RGB32);
    if (tile.colours.isNull())
        return false;
    tile.index = index;
    LayOut(index, layout_);
    TakeSamples(tile);
    ColourTile(tile);
    return true;
}

PictureTiles::Tile* PictureTiles::KeptTile(QPoint index)
{
    const auto kept = std::find_if(tiles_.begin(), tiles_.end(),
                                   [index](const Tile& tile) { return tile.index == index; });
    return kept == tiles_.end() ? nullptr : &*kept;
}

void PictureTiles::Paint(QPainter& painter, const QRect& area, const QRect& keep, double devicePixelRatio)
{
    complete_ = true;
    DropTilesAwayFrom(keep);
    const QRect todo = area & QRect(0, 0, ClampedToInt(PictureWidth()), ClampedToInt(PictureHeight()));
    if (todo.isEmpty())
        return;
    // Read once per paint: with a changed source no tile is made, yet kept tiles can still be
    // recoloured from their own samples.
    const bool readable = SourceUnchanged();
    for (int ty = todo.top() / kTileSize; ty <= todo.bottom() / kTileSize; ++ty)
        for (int tx = todo.left() / kTileSize; tx <= todo.right() / kTileSize; ++tx) {
            const QPoint index(tx, ty);
            const QRect rect = TileRect(index);
            Tile* tile = KeptTile(index);
            if (tile != nullptr && tile->colouring != colouring_) {
                // ColourTile reads layout_, which holds the last tile laid out, so this tile's
                // layout is rebuilt first.
                LayOut(index, layout_);
                ColourTile(*tile);
            } else if (tile == nullptr && readable && rect.intersects(keep)) {
                Tile made;
                // A spare tile's buffers are reused before any fresh allocation.
                if (!spare_.empty()) {
                    made = std::move(spare_.back());
                    spare_.pop_back();
                }
                if (MakeTile(index, made)) {
                    tiles_.push_back(std::move(made));
                    tile = &tiles_.back();
                }
            } else if (tile == nullptr && readable && MakeTile(index, scratch_)) {
                tile = &scratch_;
            }
            if (tile == nullptr) {
                // Only a tile that could have been read but was not made marks the paint
                // incomplete.
                complete_ = complete_ && !readable;  // a tile due could not be made
                continue;
            }
            tile->colours.setDevicePixelRatio(devicePixelRatio);
            const QRect part = rect & todo;
            // The target point is divided by the ratio into painter units, while the source
            // rectangle is in the tile's own pixels.
            painter.drawImage(QPointF(part.topLeft()) / devicePixelRatio, tile->colours,
                              QRectF(part.translated(-rect.topLeft())));
        }
}

void PictureTiles::DropTilesAwayFrom(const QRect& keep)
{
    // Tiles meeting keep stay at the front, order kept; the rest move to spare_. An empty keep
    // meets nothing, so DropAllTiles drops every tile.
    const auto away = std::stable_partition(tiles_.begin(), tiles_.end(), [this, &keep](const Tile& tile) {
        return TileRect(tile.index).intersects(keep);
    });
    std::move(away, tiles_.end(), std::back_inserter(spare_));
    tiles_.erase(away, tiles_.end());
}

void PictureTiles::DropAllTiles() { DropTilesAwayFrom(QRect()); }
