#pragma once
// The histogram window: a small tool window beside the main window that draws how many
// pixels of the loaded image take each value (bars on a logarithmic scale) with the two
// display levels as vertical lines. Dragging a line with the mouse picks that level. A
// float image's histogram has its value axis and levels in physical units.
#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "display/floathistogram.h"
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

// The same for a float image's physical values: first to last spread evenly over width
// device pixels from left (a range of one value widened around it).
struct PhysicalHistogramAxis {
    double first = 0.0;
    double last = 1.0;
    int left = 0;
    int width = 1;

    // The first pixel column of a value; values beyond the ends count as first or last,
    // whose column is the one after the plot.
    int StartOf(double value) const;
    // The column of a value's line, held inside the plot.
    int LineAt(double value) const;
    // The value at the middle of column x, x held inside the plot.
    double ValueAt(int x) const;
};

// The values to number on a physical axis: the multiples of one step of 1, 2 or 5 × 10^k
// (k of either sign) inside the range, the smallest such step giving at most maxTicks.
std::vector<double> PhysicalAxisTicks(double first, double last, int maxTicks);

class THistogramWindow : public QWidget {
    Q_OBJECT

public:
    // A tool window of owner, hidden until shown; captioned "Histogramm".
    explicit THistogramWindow(QWidget* owner);

    // Draws histogram from now on (one of a load; no bins shows the empty state).
    void ShowHistogram(ValueHistogram histogram);
    // The same for a float image: its axis and levels are physical values from now on.
    void ShowFloatHistogram(FloatHistogram histogram);
    // The empty state: no image, no bars, no lines.
    void Clear();
    bool HasHistogram() const;
    bool ShowsPhysicalValues() const { return floatHistogram_.has_value(); }
    // The lines move to levels (ShowLevels for an integer image's histogram,
    // ShowPhysicalLevels for a float image's).
    void ShowLevels(DisplayLevels levels);
    void ShowPhysicalLevels(PhysicalLevels levels);

    // The axis spans the values around the two levels (a quarter of their distance, at
    // least 1, beyond each, within the histogram's range), or again the whole range. The
    // window's context menu offers both ("Um die Grenzen vergrößern", "Ganzer Wertebereich");
    // a new histogram shows its whole range.
    void ZoomToLevels();
    void ShowFullRange();

    // The plot's place in the window, and its axis; the axis is meaningless without a
    // histogram of its kind.
    QRect PlotArea() const;
    HistogramAxis Axis() const;
    PhysicalHistogramAxis PhysicalAxis() const;

signals:
    // The levels while a line is dragged: the dragged level at the value under the mouse,
    // the other as it was.
    void levelsDragged(DisplayLevels levels);
    // The same for a float image's histogram, in physical units.
    void physicalLevelsDragged(PhysicalLevels levels);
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
    // The bars, the axis and the lines of a float image's histogram.
    void PaintPhysical(QPainter& painter, const QRect& plot) const;
    // The columns of the lower and the upper line.
    std::pair<int, int> LineColumns() const;
    std::optional<Line> LineNear(int x) const;
    void DragTo(int x);

    ValueHistogram histogram_;
    std::optional<std::pair<std::int64_t, std::int64_t>> shownRange_;  // none: the whole range
    DisplayLevels levels_;
    std::optional<FloatHistogram> floatHistogram_;  // a float image's, instead of histogram_
    std::optional<std::pair<double, double>> shownPhysicalRange_;
    PhysicalLevels physicalLevels_;
    std::optional<Line> dragged_;
    bool placed_ = false;
};

// The colours of the lines.
inline constexpr QRgb kLowerLineColour = 0xFF0050D0;
inline constexpr QRgb kUpperLineColour = 0xFFD02000;
