#pragma once

// The chart control of the Qt backend: a few lines painted on a plain widget, which is all a
// glance at a drift or a dropout needs (Qt Charts would bring a whole graphics scene for it).

#include "ui/qt/qt_widgets.h"

#include <QStringList>
#include <QWidget>

#include <vector>

namespace kcon::qtui {

class ChartCanvas final : public QWidget {
public:
    explicit ChartCanvas(QWidget* parent);

    void setSeries(std::vector<ui::ChartSeries> series);
    void setAxisTexts(const QString& left, const QString& right);
    void setAxes(ui::ChartAxes axes);
    void setMarkers(std::vector<ui::ChartMarker> markers);
    const std::vector<ui::ChartSeries>& series() const { return m_series; }
    const ui::ChartAxes& axes() const { return m_axes; }
    const std::vector<ui::ChartMarker>& markers() const { return m_markers; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ui::ChartSeries> m_series;
    QString m_left;
    QString m_right;
    ui::ChartAxes m_axes;
    std::vector<ui::ChartMarker> m_markers;
};

class QtChart final : public QtControl<ui::Chart> {
public:
    QtChart(const Scope& scope, std::string name, QWidget* parent);
    void setSeries(std::vector<ui::ChartSeries> series) override;
    void setAxisTexts(const QString& left, const QString& right) override;
    void setAxes(ui::ChartAxes axes) override;
    void setMarkers(std::vector<ui::ChartMarker> markers) override;

private:
    ChartCanvas* m_canvas;
};

}  // namespace kcon::qtui
