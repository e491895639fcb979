#pragma once

#include "platform/grid/gridcolumn.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kovantu::db {
class RowSet;
}

namespace kovantu::grid {

class GridModel;

using Record = std::vector<QVariant>;

// What a model column shows of a read it was filled from (GridModel::fillFrom): a column of the
// read as it is, or what `compute` makes of the read's row (read by column index, no names).
struct ReadColumn {
    int column = -1; // of the read; -1 with no compute: the column stays null
    std::function<QVariant(const db::RowSet &rows, int row)> compute;
};
// Row looks by rule: the window's styles chosen from the row's values.
using RowStyleRule = std::function<CellStyle(const GridModel &model, int row)>;
using CellStyleRule = std::function<CellStyle(const GridModel &model, int row, int column)>;

// The record a read's row makes through those columns, as a filled model shows it.
Record recordOf(const std::vector<ReadColumn> &columns, const db::RowSet &rows, int row);

// The records of one grid, unbound: filled in bulk by code, one QVariant per column, or from a
// read whose typed columns it keeps, a cell becoming a QVariant only when asked for (the first
// change of a record turns them all into QVariants). The model knows nothing of filter, sort or
// grouping (the grid's view model does that), so a record's index here stays what the window
// filled ("the order the rows were filled").
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(std::vector<GridColumn> columns, std::vector<GridBand> bands = {},
                       QObject *parent = nullptr);

    const std::vector<GridColumn> &columns() const { return columns_; }
    const GridColumn &column(int index) const { return columns_.at(size_t(index)); }
    // Changes a column's definition (caption, format, summaries...); its field stays.
    void updateColumn(int index, const std::function<void(GridColumn &)> &change);
    int columnIndex(const QString &field) const;
    int columnCount() const { return int(columns_.size()); }

    const std::vector<GridBand> &bands() const { return bands_; }
    void setBandVisible(int band, bool visible);
    // Captions a window sets after it was built (by a criterion's choice, by its months).
    void setBandCaption(int band, const QString &caption);
    void setColumnCaption(int column, const QString &caption);
    void setColumnVisible(int column, bool visible);
    // The width a column comes back with when shown again; the header holds the live one.
    void setColumnWidth(int column, int width) { columns_.at(size_t(column)).width = width; }

    // Replaces every record in one reset; rows shorter than the columns are padded with nulls.
    void setRows(std::vector<Record> rows);
    // Every record replaced by the rows of a read, in one reset: each column takes the result
    // column named as its field (looked up once), every cell by index; a column the result
    // does not name stays null.
    void fillFrom(std::shared_ptr<const db::RowSet> rows);
    // The same with the columns given, one per model column, and the rows [first, first + count)
    // of the read (count -1: to its end).
    void fillFrom(std::shared_ptr<const db::RowSet> rows, std::vector<ReadColumn> columns, int first = 0,
                  int count = -1);
    void clear() { setRows({}); }
    int appendRecord(Record row);
    void setRecord(int row, Record values);
    void removeRecord(int row);
    int recordCount() const { return filled_ ? filled_->count : int(rows_.size()); }
    Record record(int row) const;

    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &field) const;
    void setValue(int row, int column, const QVariant &value);
    void setValue(int row, const QString &field, const QVariant &value);
    // The first record whose field equals value, or -1.
    int findRecord(const QString &field, const QVariant &value) const;

    // The cell's text as the grid shows it (code words, number formats, the null text).
    QString displayText(int row, int column) const;
    QString displayValue(int column, const QVariant &value) const;

    void setRowStyle(RowStyleRule rule);
    void setCellStyle(CellStyleRule rule);
    CellStyle styleOf(int row, int column) const;

    // Tick columns.
    bool isTicked(int row, const QString &field) const;
    void setTicked(int row, const QString &field, bool ticked);
    std::vector<int> tickedRecords(const QString &field) const;

    // Read-only switches every editor and tick box off.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }
    bool isEditable(int column) const { return !readOnly_ && columns_.at(size_t(column)).editable; }

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A value changed by the user's editing (not by code): a tick or an editor.
    void valueEdited(int row, int column);
    void columnsChanged();

private:
    std::vector<GridColumn> columns_;
    std::vector<GridBand> bands_;
    // The read the records come from until one of them changes.
    struct Filled {
        std::shared_ptr<const db::RowSet> rows;
        std::vector<ReadColumn> columns;
        int first = 0, count = 0;
    };
    QVariant filledValue(int row, int column) const;
    // The read's cells into records, before a record changes.
    void materialize();

    std::vector<Record> rows_;
    std::optional<Filled> filled_;
    RowStyleRule rowStyle_;
    CellStyleRule cellStyle_;
    bool readOnly_ = false;
};

} // namespace kovantu::grid
