/*
 * Paints a chart of value series onto a plain widget. ChartCanvas keeps series, the two end texts
 * under the plot, axis ticks and markers; each setter replaces one of them whole and asks for a
 * repaint, and paintEvent redraws everything from the stored state. paintEvent first fits the plot
 * rectangle between the legend line, an optional marker line, the widths of the value texts and
 * the time-text line, then draws grid, frame, texts, series and markers in that order. QtChart
 * hands the canvas to the toolkit as a control and passes every setter through to it.
 */
#include "ui/qt/qt_chart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kcon::qtui {

namespace {

constexpr int kMinimumWidth = 380;
constexpr int kMinimumHeight = 170;
constexpr int kMargin = 6;
constexpr int kGridLines = 4;
constexpr int kTickGap = 4;
const QColor kMarkerColor(0, 128, 0);

QColor toQColor(ui::Color color) {
    return QColor(color.r, color.g, color.b);
}

}  // namespace

ChartCanvas::ChartCanvas(QWidget* parent) : QWidget(parent) {
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartCanvas::setSeries(std::vector<ui::ChartSeries> series) {
    m_series = std::move(series);
    update();
}

void ChartCanvas::setAxisTexts(const QString& left, const QString& right) {
    m_left = left;
    m_right = right;
    update();
}

void ChartCanvas::setAxes(ui::ChartAxes axes) {
    m_axes = std::move(axes);
    update();
}

void ChartCanvas::setMarkers(std::vector<ui::ChartMarker> markers) {
    m_markers = std::move(markers);
    update();
}

void ChartCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height();
    const QColor text = palette().color(QPalette::WindowText);
    const auto widest = [&](const std::vector<ui::ChartTick>& ticks) {
        int width = 0;
        for (const ui::ChartTick& tick : ticks) {
            width = std::max(width, metrics.horizontalAdvance(tick.text));
        }
        // No ticks, or only empty texts, reserve no column at all; otherwise the widest text plus
        // the gap to the plot.
        return width == 0 ? 0 : width + kTickGap;
    };
    // Legend on top, then a line for the markers' texts where there are any; the values of the
    // two axes beside the plot, the time axis's texts below it.
    const int markerLine = m_markers.empty() ? 0 : line;
    const int left = kMargin + widest(m_axes.left);
    const int right = kMargin + widest(m_axes.right);
    const int top = kMargin + line + markerLine;
    // The height leaves the bottom margin, one line for the time texts and 2 pixels between plot
    // and texts. Example: a 380x170 widget, 16-pixel lines, no markers and no ticks gives left 6,
    // right 6, top 22, a plot 368 wide and 170-22-6-16-2 = 124 high.
    const QRect plot(left, top, width() - left - right, height() - top - kMargin - line - 2);
    // A widget too small for any plot keeps only the white fill.
    if (plot.width() <= 0 || plot.height() <= 0) {
        return;
    }
    // Share 0 is the plot's bottom and 1 its top; values outside 0..1 stick to the edge. Example:
    // bottom 145 and height 124 put share 0.25 at 145 - 31 = 114.
    const auto yOf = [&](double share) {
        return double(plot.bottom()) - std::clamp(share, 0.0, 1.0) * double(plot.height());
    };
    const auto xOf = [&](double share) {
        return double(plot.left()) + std::clamp(share, 0.0, 1.0) * double(plot.width());
    };
    // The grid follows the left axis's values where it has them.
    painter.setPen(QColor(225, 225, 225));
    // Without left ticks, three even lines split the plot into quarters.
    if (m_axes.left.empty()) {
        for (int i = 1; i < kGridLines; ++i) {
            const int y = plot.top() + plot.height() * i / kGridLines;
            painter.drawLine(plot.left(), y, plot.right(), y);
        }
    }
    for (const ui::ChartTick& tick : m_axes.left) {
        painter.drawLine(QPointF(plot.left(), yOf(tick.at)), QPointF(plot.right(), yOf(tick.at)));
    }
    for (const ui::ChartTick& tick : m_axes.time) {
        painter.drawLine(QPointF(xOf(tick.at), plot.top()), QPointF(xOf(tick.at), plot.bottom()));
    }
    painter.setPen(Qt::gray);
    painter.drawRect(plot);

    // The 2 pixels kept free in the plot's height.
    const int below = plot.bottom() + 2;
    painter.setPen(text);
    painter.drawText(QRect(plot.left(), below, plot.width(), line), Qt::AlignLeft, m_left);
    painter.drawText(QRect(plot.left(), below, plot.width(), line), Qt::AlignRight, m_right);
    // Time values centred under their place, moved in to stay inside the widget, and left out
    // where they would run into the one before or into the end texts.
    int taken = m_left.isEmpty() ? 0 : plot.left() + metrics.horizontalAdvance(m_left) + kTickGap;
    const int limit =
        m_right.isEmpty() ? width() : plot.right() - metrics.horizontalAdvance(m_right) - kTickGap;
    for (const ui::ChartTick& tick : m_axes.time) {
        const int textWidth = metrics.horizontalAdvance(tick.text);
        // Example: a tick at share 0 with plot left 6 and a 40-pixel text wants x = 6 - 20 = -14
        // and is clamped to 0.
        const int x = std::clamp(int(std::lround(xOf(tick.at))) - textWidth / 2, 0,
                                 std::max(0, width() - textWidth));
        // A skipped tick leaves taken as it was, so it does not push out the ticks after it.
        if (x < taken || x + textWidth > limit) {
            continue;
        }
        painter.drawText(QRect(x, below, textWidth, line), Qt::AlignLeft, tick.text);
        taken = x + textWidth + kTickGap;
    }
    const auto valueTexts = [&](const std::vector<ui::ChartTick>& ticks, bool atLeft) {
        for (const ui::ChartTick& tick : ticks) {
            // Centred on the tick's height and kept inside the widget vertically.
            const int y = std::clamp(int(std::lround(yOf(tick.at))) - line / 2, 0,
                                     std::max(0, height() - line));
            // Left texts are right-aligned to end one gap before the plot; right texts start one
            // gap after it.
            const QRect box = atLeft ? QRect(kMargin, y, plot.left() - kMargin - kTickGap, line)
                                     : QRect(plot.right() + kTickGap, y,
                                             width() - plot.right() - kTickGap - kMargin, line);
            painter.drawText(box, (atLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                             tick.text);
        }
    };
    valueTexts(m_axes.left, true);
    valueTexts(m_axes.right, false);

    // Legend entries run left to right from the plot's left edge without wrapping: a 14-pixel
    // swatch, 18 pixels on, the name, then 16 pixels to the next.
    int legendX = plot.left();
    for (const ui::ChartSeries& series : m_series) {
        const QColor color = toQColor(series.color);
        painter.fillRect(QRect(legendX, kMargin + line / 2 - 2, 14, 4), color);
        legendX += 18;
        painter.setPen(text);
        painter.drawText(QRect(legendX, kMargin, width(), line), Qt::AlignLeft, series.name);
        legendX += metrics.horizontalAdvance(series.name) + 16;

        const auto steps = series.points.size();
        if (steps == 0) {
            continue;
        }
        QPainterPath path;
        // The one point of a run just begun stands for the whole of it: a line across.
        if (steps == 1) {
            // An empty single point draws nothing.
            if (series.points.front()) {
                const double y = yOf(*series.points.front());
                path.moveTo(plot.left(), y);
                path.lineTo(plot.right(), y);
            }
        } else {
            bool drawing = false;
            for (std::size_t i = 0; i < steps; ++i) {
                // A missing point breaks the line; the next present point starts a new subpath.
                if (!series.points[i]) {
                    drawing = false;
                    continue;
                }
                // Each point sits in the middle of its slot. Example: 4 points lie at shares
                // 0.125, 0.375, 0.625 and 0.875.
                const QPointF point(xOf((double(i) + 0.5) / double(steps)), yOf(*series.points[i]));
                if (drawing) {
                    path.lineTo(point);
                } else {
                    path.moveTo(point);
                    // A lone point still shows.
                    path.addEllipse(point, 1.5, 1.5);
                    // addEllipse leaves the path's current position on the circle's rim, so this
                    // moves it back to the point for the next lineTo.
                    path.moveTo(point);
                    drawing = true;
                }
            }
        }
        painter.setPen(QPen(color, 2));
        // No brush, so the closed dot subpaths are only stroked by the 2-pixel pen.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }

    // Markers last, over the lines: a dashed line across the plot and its text above it, cut
    // short where the next marker's text begins.
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        const ui::ChartMarker& marker = m_markers[i];
        const double x = xOf(marker.at);
        painter.setPen(QPen(kMarkerColor, 1, Qt::DashLine));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        // Room runs to the right margin and is cut one gap short of the next marker; a next marker
        // at or left of this one leaves no room, and the text is elided to nothing.
        int room = width() - kMargin - int(x);
        if (i + 1 < m_markers.size()) {
            room = std::min(room, int(xOf(m_markers[i + 1].at) - x) - kTickGap);
        }
        const QString shown = metrics.elidedText(marker.text, Qt::ElideRight, std::max(room, 0));
        painter.setPen(kMarkerColor);
        painter.drawText(QRect(int(x) + 2, kMargin + line, std::max(room, 0), line), Qt::AlignLeft,
                         shown);
    }
}

// The cast holds because the widget given to QtControl is the ChartCanvas made here.
QtChart::QtChart(const Scope& scope, std::string name, QWidget* parent)
    : QtControl(scope, std::move(name), new ChartCanvas(parent)) {
    m_canvas = static_cast<ChartCanvas*>(widget());
}

void QtChart::setSeries(std::vector<ui::ChartSeries> series) {
    m_canvas->setSeries(std::move(series));
}

void QtChart::setAxisTexts(const QString& left, const QString& right) {
    m_canvas->setAxisTexts(left, right);
}

void QtChart::setAxes(ui::ChartAxes axes) {
    m_canvas->setAxes(std::move(axes));
}

void QtChart::setMarkers(std::vector<ui::ChartMarker> markers) {
    m_canvas->setMarkers(std::move(markers));
}

}  // namespace kcon::qtui
