#pragma once
// The zoomed picture of an image as the screen shows it, made in tiles of screen colours
// as they come into view and kept while they stay near it: no picture of the whole image
// is ever made, and a contrast change costs what is on the screen, not the image's size.
// Positions are device pixels of the zoomed picture, (0, 0) at its top-left. The picture
// is the one TBitmap256::Render makes (IndexRowStride(Width) pixels wide, padding columns
// index 0, buffer row 1 at the top), zoomed as display/zoom.h lays it out.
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
#include "display/colortable.h"
#include "display/displaymapping.h"
#include "display/imagedocument.h"
#include "display/levelmap.h"
#include "display/zoom.h"

class QPainter;

class PictureTiles {
public:
    static constexpr int kTileSize = 128;

    // From now on shows the document's image between the two levels along stretch in
    // palette's colours; every tile is made anew. The image is read whenever a tile is made,
    // until the next Show or Clear, and the document must live that long. Once its pixels
    // are of another generation (a load, failed or not, or a flip), tiles still to be made
    // stay empty instead of showing what the buffer holds then.
    // The levels are in physical units for a float image (its undefined pixels shown in
    // kUndefinedColour); an integer image's are whole numbers, rounded if need be.
    void Show(const ImageDocument& document, double lower, double upper, const Palette& palette,
              Stretch stretch = Stretch::Linear);
    // The same for an image held elsewhere, which must stay unchanged until the next Show
    // or Clear.
    void Show(const Timgbuffer& image, double lower, double upper, const Palette& palette,
              Stretch stretch = Stretch::Linear);
    // The pixels of the last Show between other levels, along another stretch or in another
    // palette: the tiles are
    // coloured anew from the pixels they took, not read again. For pixels that may have
    // changed since (a flip, a load), Show instead.
    void ShowLevels(double lower, double upper, const Palette& palette, Stretch stretch = Stretch::Linear);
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

    // The picture pixel shown at a position: column (padding columns included) and buffer
    // row, both from 0. None outside the zoomed picture.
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

    // Which image row and column each device row and column of a tile shows: an index into
    // the tile's own lists of distinct rows and columns; -1 for a padding column.
    struct TileLayout {
        QRect rect;
        std::vector<std::int32_t> rows;
        std::vector<std::int32_t> rowOf;
        std::vector<std::int32_t> columns;
        std::vector<std::int32_t> columnOf;
    };

    // What Show was given: the image as it was then, and the generation of its pixels.
    struct Source {
        const Timgbuffer* image = nullptr;
        const ImageDocument* document = nullptr;  // none for an image held elsewhere
        std::uint64_t generation = 0;
        bool hasPixels = false;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t pixelSize = 0;
    };

    void ShowSource(const Source& source, double lower, double upper, const Palette& palette,
                    Stretch stretch);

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
    std::optional<DisplayMapping> mapping_;  // none while nothing is shown
    PaletteColours colours_ {};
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
