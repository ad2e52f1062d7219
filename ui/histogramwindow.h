#pragma once
// The histogram window: a small tool window beside the main window that draws how many
// pixels of the loaded image take each value (bars on a logarithmic scale) with the two
// display levels as vertical lines. Dragging a line with the mouse picks that level.
#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "display/histogram.h"
#include "display/levels.h"

// Where values lie across the plot: the values from the histogram's first to its last
// spread evenly over width device pixels from left, each value over the same share.
struct HistogramAxis {
    std::int64_t first = 0;
    std::int64_t last = 0;
    int left = 0;
    int width = 1;

    // The first pixel column of a value's share; a value beyond the ends counts as first
    // or as last + 1, whose share starts at the column after the plot.
    int StartOf(std::int64_t value) const;
    // The column of a value's line: the middle of its share, held inside the plot.
    int LineAt(std::int64_t value) const;
    // The value whose share holds column x, x held inside the plot; of values sharing a
    // column, the lowest. ValueAt(LineAt(v)) is v while every value has a column.
    std::int64_t ValueAt(int x) const;
};

// The values to number on an axis from first to last: the multiples of one step of
// 1, 2 or 5 × 10^k inside the range, the smallest such step giving at most maxTicks of them
// (at least one tick for a range of one value).
std::vector<std::int64_t> AxisTicks(std::int64_t first, std::int64_t last, int maxTicks);

class THistogramWindow : public QWidget {
    Q_OBJECT

public:
    // A tool window of owner, hidden until shown; captioned "Histogramm".
    explicit THistogramWindow(QWidget* owner);

    // Draws histogram from now on (one of a load; no bins shows the empty state).
    void ShowHistogram(ValueHistogram histogram);
    // The empty state: no image, no bars, no lines.
    void Clear();
    bool HasHistogram() const { return !histogram_.counts.empty(); }
    // The lines move to levels.
    void ShowLevels(DisplayLevels levels);

    // The axis spans the values around the two levels (a quarter of their distance, at
    // least 1, beyond each, within the histogram's range), or again the whole range. The
    // window's context menu offers both ("Um die Grenzen vergrößern", "Ganzer Wertebereich");
    // a new histogram shows its whole range.
    void ZoomToLevels();
    void ShowFullRange();

    // The plot's place in the window, and its axis; the axis is meaningless without a
    // histogram.
    QRect PlotArea() const;
    HistogramAxis Axis() const;

signals:
    // The levels while a line is dragged: the dragged level at the value under the mouse,
    // the other as it was.
    void levelsDragged(DisplayLevels levels);
    // The user closed the window.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Shown the first time, the window goes to the top-right of its owner's client area,
    // where the image window (at the top-left) leaves room.
    void showEvent(QShowEvent* event) override;

private:
    enum class Line { Lower, Upper };

    void PaintBars(QPainter& painter, const HistogramAxis& axis, const QRect& plot) const;
    // The value axis below the plot: a tick and the number at each of AxisTicks.
    void PaintValueAxis(QPainter& painter, const HistogramAxis& axis, const QRect& plot) const;
    void PaintLine(QPainter& painter, const HistogramAxis& axis, const QRect& plot, std::int32_t level,
                   const QColor& colour) const;
    std::optional<Line> LineNear(int x) const;
    void DragTo(int x);

    ValueHistogram histogram_;
    std::optional<std::pair<std::int64_t, std::int64_t>> shownRange_;  // none: the whole range
    DisplayLevels levels_;
    std::optional<Line> dragged_;
    bool placed_ = false;
};

// The colours of the lines.
inline constexpr QRgb kLowerLineColour = 0xFF0050D0;
inline constexpr QRgb kUpperLineColour = 0xFFD02000;
