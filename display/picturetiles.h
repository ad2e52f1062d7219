#pragma once
// The zoomed picture of an image as the screen shows it, made in tiles of screen colours
// as they come into view and kept while they stay near it: no picture of the whole image
// is ever made, and a contrast change costs what is on the screen, not the image's size.
// Positions are device pixels of the zoomed picture, (0, 0) at its top-left. The picture
// is the one RenderRecipe describes, IndexRowStride(Width) pixels wide (padding columns
// index 0), zoomed as display/zoom.h lays it out.
//
// Each tile keeps the image pixels it shows (each once), so that other levels or another
// palette colour it anew without reading the image again.
#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/imgbuffer.h"
#include "core/roworder.h"
#include "display/imagedocument.h"
#include "display/levelmap.h"
#include "display/renderrecipe.h"
#include "display/viewsettings.h"
#include "display/zoom.h"

class QPainter;

class PictureTiles {
public:
    static constexpr int kTileSize = 128;

    // From now on shows image, whose buffer holds file row order first, as view asks
    // (RenderRecipe); every tile is made anew. The image is read whenever a tile is made,
    // until the next Show or Clear, and must live that long. Should its pixel memory or
    // size change meanwhile (a failed load), tiles still to be made stay empty instead of
    // showing what it holds then. A buffer its owner turns over itself for "Flip", as the
    // viewer does, is shown as it lies: FirstFileRowFirst, first file row at the top.
    void Show(const Timgbuffer& image, BufferRowOrder order, const ViewSettings& view);
    // The same for the document's image: once its pixels are of another generation (a load,
    // failed or not, or a flip), tiles still to be made stay empty instead of showing what
    // the buffer holds then. The document must live until the next Show or Clear.
    void Show(const ImageDocument& document, BufferRowOrder order, const ViewSettings& view);
    // The pixels of the last Show as view asks now: other levels, stretch or colours
    // colour the tiles anew from the pixels they took, not read again; the other end at
    // the top makes them anew. For pixels that may have changed since (a flip, a load),
    // Show instead.
    void ShowLevels(const ViewSettings& view);
    // Shows nothing.
    void Clear();

    // The zoom (1 at the start) outlasts Show and Clear; a new zoom makes every tile anew.
    void SetZoom(double zoom);
    double Zoom() const { return zoom_; }

    // Width and height of the picture at 1:1 (IndexRowStride(Width) × Height) and zoomed;
    // 0 × 0 when nothing is shown or the image has no pixels.
    std::int64_t Columns() const;
    std::int64_t Rows() const;
    std::int64_t PictureWidth() const { return ZoomedLength(Columns(), zoom_); }
    std::int64_t PictureHeight() const { return ZoomedLength(Rows(), zoom_); }

    // The picture pixel shown at a position: column (padding columns included) and the
    // buffer row it shows, both from 0. None outside the zoomed picture.
    std::optional<QPoint> PixelAt(QPoint position) const;

    // Paints the picture's part inside area at its own place with painter, whose device
    // has devicePixelRatio device pixels per unit. Tiles meeting keep are kept for later
    // paints (tiles made before and now away from keep are dropped); others are made for
    // this paint only.
    void Paint(QPainter& painter, const QRect& area, const QRect& keep, double devicePixelRatio);

    // How many times a tile has been made or coloured anew: a paint that adds nothing to
    // it draws what was there.
    std::uint64_t Renderings() const { return renderings_; }
    // False when a tile of the last paint could not be made for want of memory.
    bool LastPaintComplete() const { return complete_; }

private:
    struct Tile {
        QPoint index;  // column and row of tiles
        QImage colours;
        // The image pixels the tile shows, each once: its image rows one after another,
        // each holding its image columns' pixels back to back.
        std::vector<std::uint8_t> samples;
        std::uint64_t colouring = 0;  // the colouring (Show, ShowLevels) its colours follow
    };

    // Which buffer row and column each device row and column of a tile shows: an index into
    // the tile's own lists of distinct rows and columns; -1 for a padding column.
    struct TileLayout {
        QRect rect;
        std::vector<std::int32_t> rows;
        std::vector<std::int32_t> rowOf;
        std::vector<std::int32_t> columns;
        std::vector<std::int32_t> columnOf;
    };

    // What Show was given, to tell whether the buffer still holds that image: the
    // document's generation, or for a bare buffer its memory and size.
    struct Source {
        const Timgbuffer* image = nullptr;
        const ImageDocument* document = nullptr;
        std::uint64_t generation = 0;
        const std::uint8_t* data = nullptr;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t pixelSize = 0;
    };

    void ShowSource(const Source& source, BufferRowOrder order, const ViewSettings& view);

    bool SourceUnchanged() const;
    QRect TileRect(QPoint index) const;
    void LayOut(QPoint index, TileLayout& layout) const;
    bool MakeTile(QPoint index, Tile& tile);
    void TakeSamples(Tile& tile);
    void ColourTile(Tile& tile);
    Tile* KeptTile(QPoint index);
    void DropTilesAwayFrom(const QRect& keep);
    void DropAllTiles();

    Source source_;
    BufferRowOrder order_ = BufferRowOrder::LastFileRowFirst;
    std::optional<RenderRecipe> recipe_;  // none while nothing is shown
    std::uint64_t colouring_ = 0;
    double zoom_ = 1.0;
    std::vector<Tile> tiles_;
    std::vector<Tile> spare_;  // dropped tiles, their memory used again
    Tile scratch_;             // a tile made for one paint only
    TileLayout layout_;
    std::vector<std::uint8_t> indices_;
    std::uint64_t renderings_ = 0;
    bool complete_ = true;
};
