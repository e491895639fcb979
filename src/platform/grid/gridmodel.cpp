/*
 * Holds one grid's column definitions and records and serves them to Qt views. Records live in one
 * of two forms, a window onto a shared read in filled_ or plain rows in rows_, and value() picks
 * whichever is set. Code that changes a record first calls materialize(), which copies the window
 * into rows_ and drops the read. User edits arrive through setData(), which converts the input and
 * ends in setValue(). Column and band changes are announced with columnsChanged.
 */
#include "platform/grid/gridmodel.h"

#include "platform/db/rowreader.h"

#include <QFont>

#include <algorithm>
#include <stdexcept>

namespace kovantu::grid {

// A hiddenKey column keeps its place in each record, but visible and customizable are forced off
// whatever its definition says.
GridModel::GridModel(std::vector<GridColumn> columns, std::vector<GridBand> bands, QObject *parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), bands_(std::move(bands))
{
    for (GridColumn &c : columns_) {
        if (c.hiddenKey) {
            c.visible = false;
            c.customizable = false;
        }
    }
}

// Hands the live column to the callback, then puts the old field back, since columnIndex() and
// fillFrom() find columns by it. An index out of range throws from at().
void GridModel::updateColumn(int index, const std::function<void(GridColumn &)> &change)
{
    GridColumn &c = columns_.at(size_t(index));
    const QString field = c.field;
    change(c);
    c.field = field;
    emit columnsChanged();
    if (recordCount() > 0)
        emit dataChanged(this->index(0, index), this->index(recordCount() - 1, index));
}

// Linear search; the first of two columns with the same field wins, and -1 means none.
int GridModel::columnIndex(const QString &field) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// A band out of range is ignored, unlike a column index, which throws in the column setters below.
// An unchanged value sends no signal.
void GridModel::setBandVisible(int band, bool visible)
{
    if (band < 0 || band >= int(bands_.size()) || bands_[size_t(band)].visible == visible)
        return;
    bands_[size_t(band)].visible = visible;
    emit columnsChanged();
}

void GridModel::setBandCaption(int band, const QString &caption)
{
    if (band < 0 || band >= int(bands_.size()) || bands_[size_t(band)].caption == caption)
        return;
    bands_[size_t(band)].caption = caption;
    emit columnsChanged();
}

void GridModel::setColumnCaption(int column, const QString &caption)
{
    GridColumn &c = columns_.at(size_t(column));
    if (c.caption == caption)
        return;
    c.caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
    emit columnsChanged();
}

void GridModel::setColumnVisible(int column, bool visible)
{
    GridColumn &c = columns_.at(size_t(column));
    // A hiddenKey column cannot be shown this way; the request is dropped silently.
    if (c.hiddenKey || c.visible == visible)
        return;
    c.visible = visible;
    emit columnsChanged();
}

void GridModel::setRows(std::vector<Record> rows)
{
    beginResetModel();
    // recordCount() and value() prefer filled_ over rows_, so the old read must go or the new rows
    // would stay unseen.
    filled_.reset();
    rows_ = std::move(rows);
    const size_t n = columns_.size();
    // value() checks a column against columns_, not against the row's own size, so each row must
    // hold exactly one cell per column; longer rows are cut.
    for (Record &r : rows_)
        if (r.size() != n)
            r.resize(n);
    endResetModel();
}

void GridModel::fillFrom(std::shared_ptr<const db::RowSet> rows)
{
    std::vector<ReadColumn> columns(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c)
        columns[c].column = rows->columnIndex(columns_[c].field);
    fillFrom(std::move(rows), std::move(columns));
}

// Keeps the shared read and copies no cell. The window is cut to the read: with 10 rows, first 8
// and count 5 give 2 rows, and first 12 gives none.
void GridModel::fillFrom(std::shared_ptr<const db::RowSet> rows, std::vector<ReadColumn> columns, int first, int count)
{
    // filledValue() indexes this list by model column, so the sizes must match; added entries have
    // column -1 and show null.
    columns.resize(columns_.size());
    first = std::clamp(first, 0, rows->rowCount());
    count = count < 0 ? rows->rowCount() - first : std::min(count, rows->rowCount() - first);
    beginResetModel();
    // Swapping with an empty vector also gives back the memory, which clear() would keep.
    std::vector<Record>().swap(rows_);
    filled_ = Filled{std::move(rows), std::move(columns), first, count};
    endResetModel();
}

namespace {

// A compute function wins over the column number; with neither, the cell is an invalid QVariant.
QVariant cellOf(const ReadColumn &c, const db::RowSet &rows, int row)
{
    if (c.compute)
        return c.compute(rows, row);
    return c.column >= 0 ? rows.value(row, c.column) : QVariant();
}

} // namespace

Record recordOf(const std::vector<ReadColumn> &columns, const db::RowSet &rows, int row)
{
    Record record;
    record.reserve(columns.size());
    for (const ReadColumn &c : columns)
        record.push_back(cellOf(c, rows, row));
    return record;
}

// Needs filled_ set and a row within the window, and checks neither. Rows count from the window's
// start: with first 20, row 3 reads row 23 of the read.
QVariant GridModel::filledValue(int row, int column) const
{
    return cellOf(filled_->columns[size_t(column)], *filled_->rows, filled_->first + row);
}

// Turns the window into plain records and does nothing if they already are. No signal is needed,
// as neither the row count nor the values shown change.
void GridModel::materialize()
{
    if (!filled_)
        return;
    // Built aside because filledValue() reads filled_, which must stay until the last cell is
    // copied.
    std::vector<Record> rows(size_t(filled_->count));
    for (int r = 0; r < filled_->count; ++r) {
        Record &record = rows[size_t(r)];
        record.reserve(columns_.size());
        for (int c = 0; c < int(columns_.size()); ++c)
            record.push_back(filledValue(r, c));
    }
    filled_.reset();
    rows_ = std::move(rows);
}

Record GridModel::record(int row) const
{
    if (!filled_)
        return rows_.at(size_t(row));
    if (row < 0 || row >= filled_->count)
        throw std::out_of_range("GridModel::record");
    Record record;
    record.reserve(columns_.size());
    for (int c = 0; c < int(columns_.size()); ++c)
        record.push_back(filledValue(row, c));
    return record;
}

int GridModel::appendRecord(Record row)
{
    // Must come before rows_.size() is read: rows_ is empty while filled_ is set, so the new
    // record would get index 0.
    materialize();
    row.resize(columns_.size());
    const int at = int(rows_.size());
    beginInsertRows({}, at, at);
    rows_.push_back(std::move(row));
    endInsertRows();
    return at;
}

void GridModel::setRecord(int row, Record values)
{
    materialize();
    values.resize(columns_.size());
    rows_.at(size_t(row)) = std::move(values);
    emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

void GridModel::removeRecord(int row)
{
    // Checked before materialize(), so a call that removes nothing does not convert the whole
    // read.
    if (row < 0 || row >= recordCount())
        return;
    materialize();
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

// Out of range gives an invalid QVariant, not an exception; the overload by field relies on this,
// as columnIndex() returns -1 for an unknown field.
QVariant GridModel::value(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= int(columns_.size()))
        return {};
    return filled_ ? filledValue(row, column) : rows_[size_t(row)][size_t(column)];
}

QVariant GridModel::value(int row, const QString &field) const
{
    return value(row, columnIndex(field));
}

// The path for code: it emits dataChanged even for an equal value, and does not emit valueEdited.
void GridModel::setValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= int(columns_.size()))
        return;
    materialize();
    rows_[size_t(row)][size_t(column)] = value;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

void GridModel::setValue(int row, const QString &field, const QVariant &value)
{
    setValue(row, columnIndex(field), value);
}

int GridModel::findRecord(const QString &field, const QVariant &value) const
{
    const int c = columnIndex(field);
    if (c < 0)
        return -1;
    for (int r = 0; r < recordCount(); ++r)
        if (this->value(r, c) == value)
            return r;
    return -1;
}

QString GridModel::displayValue(int column, const QVariant &value) const
{
    const GridColumn &c = columns_.at(size_t(column));
    if (c.displayText)
        return c.displayText(value);
    switch (c.kind) {
    case ColumnKind::Number:
        if (value.isNull() || !value.isValid())
            return c.numberFormatSet ? text::nullText(c.numberFormat) : QString();
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        if (!c.numberFormatSet)
            return QString::number(value.toDouble(), 'g', 15);
        return text::formatValue(c.numberFormat, value.toDouble());
    case ColumnKind::Tick:
        return {};
    case ColumnKind::Image: {
        const CellImage *image = c.imageOf(value);
        return image ? image->word : QString();
    }
    default:
        return value.toString();
    }
}

QString GridModel::displayText(int row, int column) const
{
    return displayValue(column, value(row, column));
}

void GridModel::setRowStyle(RowStyleRule rule)
{
    rowStyle_ = std::move(rule);
    if (recordCount() > 0)
        emit dataChanged(index(0, 0), index(recordCount() - 1, int(columns_.size()) - 1));
}

void GridModel::setCellStyle(CellStyleRule rule)
{
    cellStyle_ = std::move(rule);
    if (recordCount() > 0)
        emit dataChanged(index(0, 0), index(recordCount() - 1, int(columns_.size()) - 1));
}

// The row rule gives the base and the cell rule is laid over it. Nothing is cached and data() asks
// once per style role, so a rule runs several times per cell and should be quick.
CellStyle GridModel::styleOf(int row, int column) const
{
    CellStyle s;
    if (rowStyle_)
        s = rowStyle_(*this, row);
    if (cellStyle_)
        s = s.overlaid(cellStyle_(*this, row, column));
    return s;
}

bool GridModel::isTicked(int row, const QString &field) const
{
    return value(row, field).toBool();
}

void GridModel::setTicked(int row, const QString &field, bool ticked)
{
    setValue(row, field, ticked);
}

std::vector<int> GridModel::tickedRecords(const QString &field) const
{
    std::vector<int> out;
    const int c = columnIndex(field);
    if (c < 0)
        return out;
    for (int r = 0; r < recordCount(); ++r)
        if (value(r, c).toBool())
            out.push_back(r);
    return out;
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : recordCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int col = index.column();
    const GridColumn &c = columns_.at(size_t(col));
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, col);
    case Qt::EditRole:
        return value(row, col);
    case Qt::CheckStateRole:
        if (c.kind == ColumnKind::Tick)
            return value(row, col).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return int(c.effectiveAlignment());
    case Qt::BackgroundRole: {
        const CellStyle s = styleOf(row, col);
        return s.background.isValid() ? QVariant(s.background) : QVariant();
    }
    case Qt::ForegroundRole: {
        const CellStyle s = styleOf(row, col);
        return s.foreground.isValid() ? QVariant(s.foreground) : QVariant();
    }
    case Qt::FontRole: {
        const CellStyle s = styleOf(row, col);
        if (!s.bold)
            return {};
        QFont f;
        f.setBold(true);
        return f;
    }
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !isEditable(index.column()))
        return false;
    const GridColumn &c = columns_.at(size_t(index.column()));
    QVariant v = value;
    if (c.kind == ColumnKind::Tick) {
        if (role != Qt::CheckStateRole && role != Qt::EditRole)
            return false;
        // Qt sends a check state as a number; only Qt::Checked becomes true, so a partial check is
        // stored as false.
        v = role == Qt::CheckStateRole ? QVariant(value.toInt() == Qt::Checked) : QVariant(value.toBool());
    } else if (role != Qt::EditRole) {
        return false;
    } else if (c.kind == ColumnKind::Number) {
        // Typed text may carry grouping commas: "1,200" is stored as 1200. Text that does not
        // parse, an empty one included, is stored as 0.0 and not as null.
        QString t = value.toString();
        t.remove(QLatin1Char(','));
        bool ok = false;
        const double d = t.trimmed().toDouble(&ok);
        v = ok ? QVariant(d) : QVariant(0.0);
    }
    // An unchanged value still counts as accepted, but sends neither dataChanged nor valueEdited.
    if (this->value(index.row(), index.column()) == v)
        return true;
    setValue(index.row(), index.column(), v);
    emit valueEdited(index.row(), index.column());
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A tick column gets the check flag and not the edit flag, so a view toggles it without
    // opening an editor.
    if (isEditable(index.column()))
        f |= columns_.at(size_t(index.column())).kind == ColumnKind::Tick ? Qt::ItemIsUserCheckable
                                                                           : Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return {};
    if (role == Qt::DisplayRole)
        return columns_[size_t(section)].caption;
    return {};
}

} // namespace kovantu::grid
