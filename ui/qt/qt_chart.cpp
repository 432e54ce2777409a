#include "ui/qt/qt_chart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kcon::qtui {

namespace {

constexpr int kMinimumWidth = 380;
constexpr int kMinimumHeight = 130;
constexpr int kMargin = 6;
constexpr int kGridLines = 4;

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

void ChartCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height();

    // Legend on top, axis texts below, the plot between.
    const QRect plot(kMargin, kMargin + line, width() - 2 * kMargin,
                     height() - 2 * kMargin - 2 * line);
    if (plot.width() <= 0 || plot.height() <= 0) {
        return;
    }
    painter.setPen(QColor(225, 225, 225));
    for (int i = 1; i < kGridLines; ++i) {
        const int y = plot.top() + plot.height() * i / kGridLines;
        painter.drawLine(plot.left(), y, plot.right(), y);
    }
    painter.setPen(Qt::gray);
    painter.drawRect(plot);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(kMargin, plot.bottom() + 2, plot.width(), line), Qt::AlignLeft, m_left);
    painter.drawText(QRect(kMargin, plot.bottom() + 2, plot.width(), line), Qt::AlignRight,
                     m_right);

    int legendX = kMargin;
    for (const ui::ChartSeries& series : m_series) {
        const QColor color = toQColor(series.color);
        painter.fillRect(QRect(legendX, kMargin + line / 2 - 2, 14, 4), color);
        legendX += 18;
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(legendX, kMargin, width(), line), Qt::AlignLeft, series.name);
        legendX += metrics.horizontalAdvance(series.name) + 16;

        std::vector<std::optional<double>> points = series.points;
        // The one stretch of a run just begun stands for the whole of it: a line across.
        if (points.size() == 1) {
            points.push_back(points.front());
        }
        const auto steps = points.size();
        if (steps == 0) {
            continue;
        }
        const double dx = steps > 1 ? double(plot.width()) / double(steps - 1) : 0;
        QPainterPath path;
        bool drawing = false;
        for (std::size_t i = 0; i < steps; ++i) {
            if (!points[i]) {
                drawing = false;
                continue;
            }
            const double share = std::clamp(*points[i], 0.0, 1.0);
            const QPointF point(plot.left() + dx * double(i),
                                plot.bottom() - share * double(plot.height()));
            if (drawing) {
                path.lineTo(point);
            } else {
                path.moveTo(point);
                // A lone point still shows.
                path.addEllipse(point, 1.5, 1.5);
                path.moveTo(point);
                drawing = true;
            }
        }
        painter.setPen(QPen(color, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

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

}  // namespace kcon::qtui
