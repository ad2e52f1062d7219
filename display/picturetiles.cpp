#include "display/picturetiles.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// Qt's rectangles count in int: a longer picture is shown up to that length.
int ClampedToInt(std::int64_t length)
{
    return static_cast<int>(std::min<std::int64_t>(length, std::numeric_limits<int>::max()));
}
}  // namespace

void PictureTiles::Show(const ImageDocument& document, double lower, double upper, const Palette& palette,
                        Stretch stretch)
{
    const Timgbuffer& image = document.Image();
    ShowSource({&image, &document, document.Generation(), image.Data != nullptr, image.Width, image.Height,
                image.PixelSize()},
               lower, upper, palette, stretch);
}

void PictureTiles::Show(const Timgbuffer& image, double lower, double upper, const Palette& palette,
                        Stretch stretch)
{
    ShowSource({&image, nullptr, 0, image.Data != nullptr, image.Width, image.Height, image.PixelSize()},
               lower, upper, palette, stretch);
}

void PictureTiles::ShowSource(const Source& source, double lower, double upper, const Palette& palette,
                              Stretch stretch)
{
    DropAllTiles();
    source_ = source;
    ShowLevels(lower, upper, palette, stretch);
}

void PictureTiles::ShowLevels(double lower, double upper, const Palette& palette, Stretch stretch)
{
    if (source_.image == nullptr)
        return;
    if (!SourceUnchanged())
        DropAllTiles();  // the pixels they took are no longer the image's
    const Timgbuffer& image = *source_.image;
    mapping_ = DisplayMapping::ForLevels(image, lower, upper, palette.TopIndex(), stretch);
    const Palette shown = mapping_->MapsFloats() ? WithUndefinedColour(palette) : palette;
    // Screen pixels are opaque: the colours carry a full alpha byte, as Format_RGB32 wants.
    for (std::size_t i = 0; i < colours_.size(); ++i)
        colours_[i] = shown.colours[i] | 0xFF000000u;
    ++colouring_;
}

void PictureTiles::Clear()
{
    DropAllTiles();
    source_ = {};
    mapping_.reset();
}

void PictureTiles::SetZoom(double zoom)
{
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
    const std::int64_t column = SampledPixel(position.x(), zoom_, Columns());
    const std::int64_t row = SampledPixel(position.y(), zoom_, Rows());
    return QPoint(static_cast<int>(column), static_cast<int>(row));
}

bool PictureTiles::SourceUnchanged() const
{
    return source_.image != nullptr
            && (source_.document == nullptr || source_.document->Generation() == source_.generation);
}

QRect PictureTiles::TileRect(QPoint index) const
{
    const QRect picture(0, 0, ClampedToInt(PictureWidth()), ClampedToInt(PictureHeight()));
    return QRect(index.x() * kTileSize, index.y() * kTileSize, kTileSize, kTileSize) & picture;
}

void PictureTiles::LayOut(QPoint index, TileLayout& layout) const
{
    layout.rect = TileRect(index);
    layout.rows.clear();
    layout.rowOf.resize(static_cast<std::size_t>(layout.rect.height()));
    for (int y = 0; y < layout.rect.height(); ++y) {
        const auto row = static_cast<std::int32_t>(SampledPixel(layout.rect.top() + y, zoom_, Rows()));
        if (layout.rows.empty() || layout.rows.back() != row)
            layout.rows.push_back(row);
        layout.rowOf[static_cast<std::size_t>(y)] = static_cast<std::int32_t>(layout.rows.size()) - 1;
    }
    // Without pixels to read (none held, or of a size the mapping does not read), every
    // column shows index 0, like a padding column.
    const std::int64_t readable
            = source_.hasPixels && mapping_ && mapping_->ReadsPixels() ? source_.width : 0;
    layout.columns.clear();
    layout.columnOf.resize(static_cast<std::size_t>(layout.rect.width()));
    for (int x = 0; x < layout.rect.width(); ++x) {
        const auto column = static_cast<std::int32_t>(SampledPixel(layout.rect.left() + x, zoom_, Columns()));
        std::int32_t& of = layout.columnOf[static_cast<std::size_t>(x)];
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
        const std::uint8_t* row = source_.image->Data.get()
                + std::int64_t {layout_.rows[i]} * source_.width * source_.pixelSize;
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
    std::int32_t previous = -1;
    for (int y = 0; y < layout_.rect.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.colours.scanLine(y));
        const std::int32_t row = layout_.rowOf[static_cast<std::size_t>(y)];
        if (row == previous) {
            std::memcpy(line, tile.colours.constScanLine(y - 1),
                        static_cast<std::size_t>(width) * sizeof(QRgb));
            continue;
        }
        previous = row;
        mapping_->MapRun(tile.samples.data() + static_cast<std::size_t>(row) * rowBytes,
                         static_cast<std::int64_t>(count), indices_.data());
        for (int x = 0; x < width; ++x) {
            const std::int32_t column = columnOf[x];
            line[x] = colours_[column < 0 ? 0 : indices_[static_cast<std::size_t>(column)]];
        }
    }
    tile.colouring = colouring_;
    ++renderings_;
}

bool PictureTiles::MakeTile(QPoint index, Tile& tile)
{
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
    const bool readable = SourceUnchanged();
    for (int ty = todo.top() / kTileSize; ty <= todo.bottom() / kTileSize; ++ty)
        for (int tx = todo.left() / kTileSize; tx <= todo.right() / kTileSize; ++tx) {
            const QPoint index(tx, ty);
            const QRect rect = TileRect(index);
            Tile* tile = KeptTile(index);
            if (tile != nullptr && tile->colouring != colouring_) {
                LayOut(index, layout_);
                ColourTile(*tile);
            } else if (tile == nullptr && readable && rect.intersects(keep)) {
                Tile made;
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
                complete_ = complete_ && !readable;  // a tile due could not be made
                continue;
            }
            tile->colours.setDevicePixelRatio(devicePixelRatio);
            const QRect part = rect & todo;
            painter.drawImage(QPointF(part.topLeft()) / devicePixelRatio, tile->colours,
                              QRectF(part.translated(-rect.topLeft())));
        }
}

void PictureTiles::DropTilesAwayFrom(const QRect& keep)
{
    const auto away = std::stable_partition(tiles_.begin(), tiles_.end(), [this, &keep](const Tile& tile) {
        return TileRect(tile.index).intersects(keep);
    });
    std::move(away, tiles_.end(), std::back_inserter(spare_));
    tiles_.erase(away, tiles_.end());
}

void PictureTiles::DropAllTiles() { DropTilesAwayFrom(QRect()); }
