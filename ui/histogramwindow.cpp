/*
 * Draws a histogram as bars on a logarithmic scale, with the two display levels as vertical lines,
 * and lets the left mouse drag either line, for integer or float images. The two axis structs turn
 * values into pixel columns and back. Painting, hit-testing and dragging each rebuild their axis
 * from PlotArea and the optional shown range, so the zoom, the window size and the drawing always
 * agree. A press picks the nearest line through LineNear, and each move calls DragTo, which only
 * emits the new levels; levels_ and physicalLevels_ change only when ShowLevels or
 * ShowPhysicalLevels is called back. While floatHistogram_ is set, it replaces histogram_ in every
 * path.
 */
#include "ui/histogramwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "ui/formfont.h"

namespace {
// Space left on each side of the plot; the constructor's width makes the plot exactly
// kHistogramBins columns wide at first.
constexpr int kMargin = 8;
// How near the mouse must come to a line to take it.
constexpr int kGrip = 4;
// Where the window first appears: this far in from its owner's right edge, and this far
// down from its top, below the menu and the contrast panel.
constexpr int kOwnerGap = 16;
constexpr int kOwnerTopGap = 96;
constexpr QRgb kPlotBackground = 0xFFFFFFFF;
constexpr QRgb kBarColour = 0xFF404040;
constexpr int kTickLength = 4;
// The least room a number of the axis takes, so that numbers never touch.
constexpr int kTickSpacing = 56;
}  // namespace

std::vector<std::int64_t> AxisTicks(std::int64_t first, std::int64_t last, int maxTicks)
{
    std::vector<std::int64_t> ticks;
    if (last < first || maxTicks < 1)
        return ticks;
    // Steps 1, 2, 5, 10, 20, ... until few enough multiples lie in the range; the last
    // step (above every 32-bit span) always does.
    std::int64_t step = 1;
    // count(size) is how many multiples of size lie in [first, last]. floorDiv rounds toward minus
    // infinity, where plain division truncates. Example: first -5, last 7, size 5 gives
    // floorDiv(7, 5) = 1 and floorDiv(-6, 5) = -2, a count of 3 (-5, 0, 5).
    const auto count = [&](std::int64_t size) {
        const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && a < 0); };
        return floorDiv(last, size) - floorDiv(first - 1, size);
    };
    // Step sequence: k 0 doubles 1 to 2, k 1 makes 2/2*5 = 5, k 2 doubles to 10, k 3 to 20, k 4
    // makes 50, and so on.
    for (int k = 0; count(step) > maxTicks; ++k)
        step = (k % 3 == 1) ? step / 2 * 5 : step * 2;
    // The smallest multiple of step not below first. Example: first 7, step 5 gives 7 + 5 - 2 =
    // 10; first -7 gives -7 % 5 = -2, so -7 + 2 = -5.
    const std::int64_t start = first % step == 0 ? first : first + ((first > 0 ? step : 0) - first % step);
    for (std::int64_t value = start; value <= last; value += step)
        ticks.push_back(value);
    return ticks;
}

std::vector<double> PhysicalAxisTicks(double first, double last, int maxTicks)
{
    std::vector<double> ticks;
    // The negated comparison also rejects NaN bounds.
    if (!(first <= last) || !std::isfinite(first) || !std::isfinite(last) || maxTicks < 1)
        return ticks;
    if (first == last)
        return {first};
    // From a step below a tenth of the range per tick up through 1, 2 and 5 × 10^k until
    // few enough multiples lie in the range.
    const double span = last - first;
    // Example: first 0, last 100, maxTicks 4 starts at 10^(floor(log10 25) - 1) = 1. Steps 1, 2,
    // 5, 10 and 20 give too many ticks; 50 gives 0, 50, 100.
    double decade = std::pow(10.0, std::floor(std::log10(span / maxTicks)) - 1);
    for (;; decade *= 10)
        for (const double factor : {1.0, 2.0, 5.0}) {
            const double step = decade * factor;
            const double from = std::ceil(first / step);
            const double to = std::floor(last / step);
            if (to - from + 1 > maxTicks)
                continue;
            for (double k = from; k <= to; ++k)
                ticks.push_back(k == 0 ? 0.0 : k * step);
            return ticks;
        }
}

int PhysicalHistogramAxis::StartOf(double value) const
{
    // Needs first < last, which PhysicalAxis ensures. The share is held to 0..1, so last maps to
    // left + width, the column after the plot.
    const double share = std::clamp((value - first) / (last - first), 0.0, 1.0);
    return left + static_cast<int>(std::floor(share * width));
}

int PhysicalHistogramAxis::LineAt(double value) const
{
    return std::clamp(StartOf(value), left, left + width - 1);
}

double PhysicalHistogramAxis::ValueAt(int x) const
{
    const int column = std::clamp(x, left, left + width - 1) - left;
    // Example: first 0, last 10, width 100; column 0 gives 0.05, the middle of its span.
    return first + (column + 0.5) / width * (last - first);
}

int HistogramAxis::StartOf(std::int64_t value) const
{
    const std::int64_t span = last - first + 1;
    // Example: first 0, last 9 (span 10), width 4; value 3 gives 3 * 4 / 10 = 1, so left + 1.
    const std::int64_t offset = std::clamp(value, first, last + 1) - first;
    return left + static_cast<int>(offset * width / span);
}

int HistogramAxis::LineAt(std::int64_t value) const
{
    const std::int64_t held = std::clamp(value, first, last);
    const int start = StartOf(held);
    // A value narrower than a column still gets the column it starts in. Example: span 4, width
    // 100; value 1 spans 25..49, so its line is (25 + 49) / 2 = 37.
    const int end = std::max(StartOf(held + 1), start + 1);
    return std::clamp((start + end - 1) / 2, left, left + width - 1);
}

std::int64_t HistogramAxis::ValueAt(int x) const
{
    // The lowest value starting at column x or later; the one before it when that starts
    // further right, x lying inside the share of a value wider than a column.
    const std::int64_t span = last - first + 1;
    const std::int64_t column = std::clamp(x, left, left + width - 1) - left;
    // A ceiling division: the lowest value starting at or after column. Example: span 4, width
    // 100, column 37 gives (148 + 99) / 100 = 2. Value 2 starts at 50, not 37, so the result is 1,
    // whose share holds 37.
    const std::int64_t value = first + (column * span + width - 1) / width;
    const std::int64_t start = StartOf(value) - left;
    return std::clamp(start == column ? value : value - 1, first, last);
}

THistogramWindow::THistogramWindow(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("HistogramWindow"));
    setWindowTitle(QStringLiteral("Histogramm"));
    UseFormFont(*this);
    resize(static_cast<int>(kHistogramBins) + 2 * kMargin, 180);
    setMinimumSize(120, 80);
    auto* zoom = new QAction(QStringLiteral("Um die Grenzen vergrößern"), this);
    zoom->setObjectName(QStringLiteral("HistogrammZoom"));
    auto* full = new QAction(QStringLiteral("Ganzer Wertebereich"), this);
    full->setObjectName(QStringLiteral("HistogrammGanz"));
    connect(zoom, &QAction::triggered, this, [this] { ZoomToLevels(); });
    connect(full, &QAction::triggered, this, [this] { ShowFullRange(); });
    addActions({zoom, full});
    // Right-clicking shows the actions added above as the context menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void THistogramWindow::ZoomToLevels()
{
    if (!HasHistogram())
        return;
    if (floatHistogram_) {
        const double lower = physicalLevels_.lower;
        // Levels in the wrong order count as a single point at lower.
        const double upper = std::max(physicalLevels_.upper, lower);
        // A quarter of the levels' distance beyond each, at least one bin's width.
        const double bin = (floatHistogram_->last - floatHistogram_->first) / kHistogramBins;
        // Example: levels 10..50 give a margin of 10, shown as 0..60 when that lies inside the
        // histogram's range. A margin of at least one bin keeps equal levels from giving an empty
        // range.
        const double margin = std::max((upper - lower) / 4, bin);
        const double first = std::max(floatHistogram_->first, lower - margin);
        const double last = std::min(floatHistogram_->last, upper + margin);
        // A range that the clipping leaves empty keeps the previous view.
        if (first < last)
            shownPhysicalRange_.emplace(first, last);
        update();
        return;
    }
    const std::int64_t lower = levels_.lower;
    const std::int64_t upper = std::max<std::int64_t>(levels_.upper, lower);
    // Example: levels 100..180 give a margin of 80 / 4 + 1 = 21, so 79..201, clipped to the
    // histogram's range.
    const std::int64_t margin = (upper - lower) / 4 + 1;
    const std::int64_t first = std::max<std::int64_t>(histogram_.first, lower - margin);
    const std::int64_t last = std::min<std::int64_t>(histogram_.last, upper + margin);
    if (first < last)
        shownRange_.emplace(first, last);
    update();
}

void THistogramWindow::ShowFullRange()
{
    shownRange_.reset();
    shownPhysicalRange_.reset();
    update();
}

void THistogramWindow::ShowHistogram(ValueHistogram histogram)
{
    // A new histogram drops the zoom and any drag in progress, since the old columns no longer
    // mean the same values.
    histogram_ = std::move(histogram);
    floatHistogram_.reset();
    shownRange_.reset();
    shownPhysicalRange_.reset();
    dragged_.reset();
    update();
}

void THistogramWindow::ShowFloatHistogram(FloatHistogram histogram)
{
    // Runs first because ShowHistogram clears floatHistogram_; the update it schedules paints
    // after the float histogram below is set.
    ShowHistogram(ValueHistogram());
    floatHistogram_ = std::move(histogram);
}

void THistogramWindow::Clear() { ShowHistogram(ValueHistogram()); }

bool THistogramWindow::HasHistogram() const
{
    // The kind of histogram present decides which count list is checked.
    return floatHistogram_ ? !floatHistogram_->counts.empty() : !histogram_.counts.empty();
}

void THistogramWindow::ShowPhysicalLevels(PhysicalLevels levels)
{
    physicalLevels_ = levels;
    update();
}

void THistogramWindow::ShowLevels(DisplayLevels levels)
{
    levels_ = levels;
    update();
}

QRect THistogramWindow::PlotArea() const
{
    // Room below for the axis' ticks and numbers.
    const int axisHeight = fontMetrics().height() + kTickLength;
    // The strip at the bottom holds the tick marks and the numbers under them.
    return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin - axisHeight);
}

HistogramAxis THistogramWindow::Axis() const
{
    const QRect plot = PlotArea();
    const auto [first, last]
            = shownRange_.value_or(std::pair<std::int64_t, std::int64_t>(histogram_.first, histogram_.last));
    // Width is at least 1, so that StartOf and ValueAt never divide by zero in a collapsed window.
    return {first, last, plot.left(), std::max(plot.width(), 1)};
}

PhysicalHistogramAxis THistogramWindow::PhysicalAxis() const
{
    const QRect plot = PlotArea();
    auto [first, last] = floatHistogram_
            ? shownPhysicalRange_.value_or(std::pair(floatHistogram_->first, floatHistogram_->last))
            : std::pair(0.0, 1.0);
    // Example: 4..4 becomes 2..6, and 0..0 becomes -0.5..0.5. Without a float histogram the axis
    // is 0..1.
    if (!(first < last)) {  // one value: it sits in the middle
        const double half = first == 0 ? 0.5 : std::abs(first) / 2;
        first -= half;
        last += half;
    }
    return {first, last, plot.left(), std::max(plot.width(), 1)};
}

void THistogramWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect plot = PlotArea();
    painter.fillRect(plot, QColor(kPlotBackground));
    if (!HasHistogram()) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Kein Bild geladen"));
        return;
    }
    if (floatHistogram_) {
        PaintPhysical(painter, plot);
        return;
    }
    const HistogramAxis axis = Axis();
    PaintBars(painter, axis, plot);
    PaintValueAxis(painter, axis, plot);
    // The lines are drawn after the bars and the axis, so they stay visible on top.
    PaintLine(painter, axis, plot, levels_.lower, QColor(kLowerLineColour));
    PaintLine(painter, axis, plot, levels_.upper, QColor(kUpperLineColour));
}

void THistogramWindow::PaintBars(QPainter& painter, const HistogramAxis& axis, const QRect& plot) const
{
    for (std::size_t bin = 0; bin < histogram_.counts.size(); ++bin) {
        // Bars whose rounded height is 0, or whose values lie wholly outside the zoomed range, are
        // skipped.
        const int height = static_cast<int>(histogram_.LogHeight(bin) * plot.height() + 0.5);
        if (height == 0 || histogram_.HighestValue(bin) < axis.first
            || histogram_.LowestValue(bin) > axis.last)
            continue;
        const int start = axis.StartOf(histogram_.LowestValue(bin));
        // A bin ends where the value after its highest starts; each drawn bar is at least one
        // column wide.
        const int end = std::max(axis.StartOf(histogram_.HighestValue(bin) + 1), start + 1);
        painter.fillRect(QRect(start, plot.bottom() + 1 - height, end - start, height), QColor(kBarColour));
    }
}

void THistogramWindow::PaintValueAxis(QPainter& painter, const HistogramAxis& axis, const QRect& plot) const
{
    const int numberTop = plot.bottom() + 1 + kTickLength;
    const int height = fontMetrics().height();
    for (const std::int64_t value :
         AxisTicks(axis.first, axis.last, std::max(plot.width() / kTickSpacing, 1))) {
        const int x = axis.LineAt(value);
        painter.fillRect(QRect(x, plot.bottom() + 1, 1, kTickLength), QColor(kBarColour));
        const QRect room(x - kTickSpacing / 2, numberTop, kTickSpacing, height);
        painter.drawText(room, Qt::AlignHCenter | Qt::AlignTop, QString::number(value));
    }
}

void THistogramWindow::PaintLine(QPainter& painter, const HistogramAxis& axis, const QRect& plot,
                                 std::int32_t level, const QColor& colour) const
{
    painter.fillRect(QRect(axis.LineAt(level), plot.top(), 1, plot.height()), colour);
}

void THistogramWindow::PaintPhysical(QPainter& painter, const QRect& plot) const
{
    const FloatHistogram& histogram = *floatHistogram_;
    const PhysicalHistogramAxis axis = PhysicalAxis();
    for (std::size_t bin = 0; bin < histogram.counts.size(); ++bin) {
        const int height = static_cast<int>(histogram.LogHeight(bin) * plot.height() + 0.5);
        if (height == 0 || histogram.Edge(bin + 1) < axis.first || histogram.Edge(bin) > axis.last)
            continue;
        // The start is held inside the plot, because StartOf puts the last edge one column past
        // the plot.
        const int start = std::min(axis.StartOf(histogram.Edge(bin)), axis.left + axis.width - 1);
        const int end = std::max(axis.StartOf(histogram.Edge(bin + 1)), start + 1);
        painter.fillRect(QRect(start, plot.bottom() + 1 - height, end - start, height), QColor(kBarColour));
    }
    const int numberTop = plot.bottom() + 1 + kTickLength;
    const int textHeight = fontMetrics().height();
    for (const double value :
         PhysicalAxisTicks(axis.first, axis.last, std::max(plot.width() / kTickSpacing, 1))) {
        const int x = axis.LineAt(value);
        painter.fillRect(QRect(x, plot.bottom() + 1, 1, kTickLength), QColor(kBarColour));
        const QRect room(x - kTickSpacing / 2, numberTop, kTickSpacing, textHeight);
        // At most 6 significant digits, so labels fit their kTickSpacing box.
        painter.drawText(room, Qt::AlignHCenter | Qt::AlignTop, QString::number(value, 'g', 6));
    }
    const auto [lower, upper] = LineColumns();
    painter.fillRect(QRect(lower, plot.top(), 1, plot.height()), QColor(kLowerLineColour));
    painter.fillRect(QRect(upper, plot.top(), 1, plot.height()), QColor(kUpperLineColour));
}

std::pair<int, int> THistogramWindow::LineColumns() const
{
    if (floatHistogram_) {
        const PhysicalHistogramAxis axis = PhysicalAxis();
        return {axis.LineAt(physicalLevels_.lower), axis.LineAt(physicalLevels_.upper)};
    }
    const HistogramAxis axis = Axis();
    return {axis.LineAt(levels_.lower), axis.LineAt(levels_.upper)};
}

std::optional<THistogramWindow::Line> THistogramWindow::LineNear(int x) const
{
    if (!HasHistogram())
        return std::nullopt;
    const auto [lower, upper] = LineColumns();
    const int toLower = std::abs(x - lower);
    const int toUpper = std::abs(x - upper);
    // Farther than kGrip from both lines, a press drags nothing.
    if (std::min(toLower, toUpper) > kGrip)
        return std::nullopt;
    // Lines on one column: the lower is taken from its left, the upper from its right.
    if (toLower == toUpper)
        return x <= lower ? Line::Lower : Line::Upper;
    return toLower < toUpper ? Line::Lower : Line::Upper;
}

void THistogramWindow::DragTo(int x)
{
    if (floatHistogram_) {
        PhysicalLevels levels = physicalLevels_;
        (*dragged_ == Line::Lower ? levels.lower : levels.upper) = PhysicalAxis().ValueAt(x);
        emit physicalLevelsDragged(levels);
        return;
    }
    DisplayLevels levels = levels_;
    const auto value = static_cast<std::int32_t>(Axis().ValueAt(x));
    (*dragged_ == Line::Lower ? levels.lower : levels.upper) = value;
    emit levelsDragged(levels);
}

void THistogramWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragged_ = LineNear(event->position().toPoint().x());
}

void THistogramWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (dragged_ && (event->buttons() & Qt::LeftButton))
        DragTo(event->position().toPoint().x());
}

void THistogramWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // The level is where the last move left it: a click on a line without a move keeps
    // it, though the column may stand for several values.
    if (event->button() == Qt::LeftButton)
        dragged_.reset();
}

void THistogramWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placed only on the first show; later shows keep wherever the user moved it.
    if (placed_ || parentWidget() == nullptr)
        return;
    placed_ = true;
    const QWidget& owner = *parentWidget();
    const QPoint ownerTopRight = owner.mapToGlobal(QPoint(owner.width(), 0));
    // The frame's width, not the client's, keeps the whole window with its border inside the
    // owner's right edge.
    move(ownerTopRight + QPoint(-frameGeometry().width() - kOwnerGap, kOwnerTopGap));
}

void THistogramWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Emitted after Qt has handled the close.
    emit closed();
}
