#pragma once

// The table control of the Qt backend: a QTableView over a model that asks the console for the
// texts of the rows in view, so a long log costs a screenful per repaint.

#include "ui/qt/qt_widgets.h"

#include <QAbstractTableModel>

#include <vector>

class QTableView;

namespace kcon::qtui {

class RowSourceModel final : public QAbstractTableModel {
public:
    explicit RowSourceModel(QObject* parent) : QAbstractTableModel(parent) {}

    void setColumns(const std::vector<QString>& headers);
    void setSource(ui::Table::CellText cell, ui::Table::RowTip tip);
    void rowsChanged(int rows, int droppedAtFront);
    void resetRows(int rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<QString> m_headers;
    ui::Table::CellText m_cell;
    ui::Table::RowTip m_tip;
    int m_rows = 0;
};

class QtTable final : public QtControl<ui::Table> {
public:
    QtTable(const Scope& scope, std::string name, QWidget* parent);
    void setColumns(const std::vector<QString>& headers) override;
    void setColumnWidth(int column, int pixels) override;
    void setSource(CellText cell, RowTip tip) override;
    void rowsChanged(int rows, int droppedAtFront) override;
    void resetRows(int rows) override;
    int rowCount() const override;
    std::vector<int> selectedRows() const override;

    void watchMouse() override;

private:
    QTableView* m_view;
    RowSourceModel* m_model;
    // The view keeps to the newest row until the operator moves it elsewhere and again once
    // they bring it back to the end; a resize, new rows or dropped rows never change this.
    bool m_follow = true;
    bool m_scrolling = false;  // the table moves the view itself
};

}  // namespace kcon::qtui
