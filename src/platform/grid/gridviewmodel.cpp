/*
 * Turns the flat records of a GridModel into the tree a view shows: filtered, sorted and grouped
 * rows with summaries, group footers and optional detail rows. rebuild() runs the chain: filter
 * into order_, sort it by keys, cut it into nested Node ranges, then total and attach details. A
 * QModelIndex carries its parent's Node as internal pointer, and kind(), sourceRow() and the other
 * queries work from that node and the row number. Source signals lead to a rebuild or just to new
 * summaries. While updating_ is above zero, rebuild() only sets a flag for endUpdate().
 */
#include "platform/grid/gridviewmodel.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace kovantu::grid {

// ---- summaries ----

void GridViewModel::Acc::add(const QVariant &v, bool numeric)
{
    ++rows; // a count counts rows, an empty cell too
    if (v.isNull() || !v.isValid())
        return;
    if (!numeric)
        return; // a code "000123" in a text column is no number to sum
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return;
    // The first number sets both bounds, so what they held before does not matter: cells -5 and -2
    // give a max of -2, not 0.
    if (numbers == 0) {
        min = max = d;
    } else {
        min = std::min(min, d);
        max = std::max(max, d);
    }
    // rows and numbers part ways on empty cells: 10, empty and 20 give rows 3, numbers 2 and sum
    // 30, hence an average of 15.
    sum += d;
    ++numbers;
}

void GridViewModel::Acc::merge(const Acc &o)
{
    // A side without numbers has no real bounds, so its min and max must not take part; its rows
    // still count.
    if (o.numbers > 0) {
        if (numbers == 0) {
            min = o.min;
            max = o.max;
        } else {
            min = std::min(min, o.min);
            max = std::max(max, o.max);
        }
    }
    sum += o.sum;
    rows += o.rows;
    numbers += o.numbers;
}

namespace {

// False means there is nothing to show. Without any numbers Average, Min and Max return false,
// while Count and Sum still succeed.
bool summaryValue(double sum, int rows, int numbers, double min, double max, SummaryKind kind,
                  double *out)
{
    switch (kind) {
    case SummaryKind::None:
    case SummaryKind::Computed: // the item's own rule, not the accumulator
        return false;
    case SummaryKind::Count:
        *out = rows;
        return true;
    case SummaryKind::Sum:
        *out = sum;
        return true;
    case SummaryKind::Average:
        if (numbers == 0)
            return false;
        *out = sum / numbers;
        return true;
    case SummaryKind::Min:
        if (numbers == 0)
            return false;
        *out = min;
        return true;
    case SummaryKind::Max:
        if (numbers == 0)
            return false;
        *out = max;
        return true;
    }
    return false;
}

} // namespace

// ---- several items per cell, computed items ----

// The footer, or one group, as a computed item sees it.
class GridViewModel::PlaceValues : public SummaryValues {
public:
    // Keeps only pointers, so it must not outlive the accumulators; callers build it on the stack
    // for one evaluation.
    PlaceValues(const GridViewModel *vm, const std::vector<Acc> *accs, const std::vector<int> *slotOf, int count,
                int level)
        : vm_(vm), accs_(accs), slotOf_(slotOf), count_(count), level_(level) {}
    std::optional<double> value(const QString &field, SummaryKind kind) const override
    {
        // A computed item may not ask for another computed item, which also rules out endless
        // recursion.
        if (kind == SummaryKind::None || kind == SummaryKind::Computed)
            return std::nullopt;
        const int c = vm_->source_->columnIndex(field);
        if (c < 0)
            return std::nullopt;
        // The footer has an accumulator for every column but fills only those with a summary, so
        // this check keeps an unfilled one from passing as a real zero. In a group the column must
        // go through the slot map first, as only columns with a group summary have a slot.
        const bool has = slotOf_ ? vm_->hasGroupSummary(c) : vm_->hasFooterSummary(c);
        const int at = slotOf_ ? (c < int(slotOf_->size()) ? (*slotOf_)[size_t(c)] : -1) : c;
        if (!has || at < 0 || at >= int(accs_->size()))
            return std::nullopt;
        const Acc &a = (*accs_)[size_t(at)];
        double v = 0;
        if (!summaryValue(a.sum, a.rows, a.numbers, a.min, a.max, kind, &v))
            return std::nullopt;
        return v;
    }
    int recordCount() const override { return count_; }
    int level() const override { return level_; }

private:
    const GridViewModel *vm_;
    const std::vector<Acc> *accs_;
    const std::vector<int> *slotOf_; // groups: column -> slot; the footer: null (by column)
    int count_;
    int level_;
};

bool GridViewModel::hasFooterSummary(int column) const
{
    const GridColumn &c = source_->column(column);
    return c.footer.active()
           || std::any_of(c.footerMore.begin(), c.footerMore.end(), [](const Summary &s) { return s.active(); });
}

bool GridViewModel::hasGroupSummary(int column) const
{
    const GridColumn &c = source_->column(column);
    return c.group.active()
           || std::any_of(c.groupMore.begin(), c.groupMore.end(), [](const Summary &s) { return s.active(); });
}

// A computed item gets its number from its own function and the values of the place; a missing
// function, no result, infinity or NaN all leave the item out.
bool GridViewModel::itemValue(const Acc &acc, const Summary &summary, const SummaryValues &place, double *out) const
{
    if (summary.kind == SummaryKind::Computed) {
        if (!summary.compute)
            return false;
        const std::optional<double> v = summary.compute(place);
        if (!v || !std::isfinite(*v))
            return false;
        *out = *v;
        return true;
    }
    return summaryValue(acc.sum, acc.rows, acc.numbers, acc.min, acc.max, summary.kind, out);
}

std::vector<GridViewModel::SummaryItem> GridViewModel::itemsOf(const Acc &acc, int column, const Summary &first,
                                                               const std::vector<Summary> &more,
                                                               const SummaryValues &place) const
{
    std::vector<SummaryItem> out;
    auto add = [&](const Summary &s) {
        double v = 0;
        if (!s.active() || !itemValue(acc, s, place, &v))
            return;
        // The small margin keeps a rounding remainder such as -1e-15 from being marked negative.
        out.push_back({itemText(v, column, s), v < 0 && std::fabs(v) > 1e-12});
    };
    add(first);
    for (const Summary &s : more)
        add(s);
    return out;
}

namespace {
QString joinedLines(const std::vector<GridViewModel::SummaryItem> &items)
{
    QStringList lines;
    for (const auto &i : items)
        lines << i.text;
    return lines.join(QLatin1Char('\n'));
}
} // namespace

// ---- end several items per cell ----

QString GridViewModel::itemText(double v, int column, const Summary &summary) const
{
    // The item's own format wins. A count ignores the column's format, so 3 rows do not appear as
    // 3.00; other kinds take a number column's format, or up to six decimals without one.
    if (!summary.format.isEmpty())
        return formatDisplay(summary.format, v);
    const GridColumn &c = source_->column(column);
    if (summary.kind == SummaryKind::Count)
        return text::formatNumber(v, 0);
    if (c.kind == ColumnKind::Number && c.numberFormatSet)
        return text::formatValue(c.numberFormat, v);
    return text::formatNumber(v, 0, 6);
}

// Ticks count as numbers, 1 or 0, so a sum over them gives how many are ticked.
bool GridViewModel::isNumericColumn(int column) const
{
    const ColumnKind k = source_->column(column).kind;
    return k == ColumnKind::Number || k == ColumnKind::Tick;
}

// ---- construction ----

GridViewModel::GridViewModel(GridModel *source, QObject *parent)
    : QAbstractItemModel(parent), source_(source)
{
    filters_.resize(size_t(source_->columnCount()));
    // When records are replaced, added or removed, the set that passes may differ, so the footer
    // goes stale along with the tree.
    auto recordsChanged = [this] {
        footerValid_ = false;
        rebuild();
    };
    connect(source_, &QAbstractItemModel::modelReset, this, recordsChanged);
    connect(source_, &QAbstractItemModel::rowsInserted, this, recordsChanged);
    connect(source_, &QAbstractItemModel::rowsRemoved, this, recordsChanged);
    connect(source_, &QAbstractItemModel::dataChanged, this, &GridViewModel::sourceDataChanged);
    connect(source_, &GridModel::columnsChanged, this, [this] {
        // Formats and summary items may have changed; the tree itself did not.
        recomputeSummaries();
        emit summariesChanged();
    });
    rebuild();
}

void GridViewModel::endUpdate()
{
    // An unmatched call is ignored and, in nested brackets, only the outermost end does the work.
    if (updating_ == 0 || --updating_ > 0)
        return;
    if (dirty_) {
        rebuild();
    } else if (summariesDirty_) {
        summariesDirty_ = false;
        recomputeSummaries();
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit summariesChanged();
    }
}

void GridViewModel::setFilterText(int column, const QString &text)
{
    if (column < 0 || column >= int(filters_.size()) || filters_[size_t(column)].text() == text)
        return;
    filters_[size_t(column)] = FilterPattern(text, source_->column(column).kind);
    // Must be cleared before rebuild(), which otherwise keeps the old totals.
    footerValid_ = false;
    rebuild();
}

QString GridViewModel::filterText(int column) const
{
    return column >= 0 && column < int(filters_.size()) ? filters_[size_t(column)].text() : QString();
}

void GridViewModel::clearFilters()
{
    for (FilterPattern &f : filters_)
        f = FilterPattern();
    footerValid_ = false;
    rebuild();
}

void GridViewModel::setRecordFilter(std::function<bool(const GridModel &, int)> filter)
{
    recordFilter_ = std::move(filter);
    footerValid_ = false;
    rebuild();
}

// A record must pass every column filter, then hold the find text in at least one of the searched
// columns, then satisfy the record filter if one is set.
bool GridViewModel::passesFilter(int record) const
{
    for (size_t c = 0; c < filters_.size(); ++c) {
        const FilterPattern &f = filters_[c];
        if (f.isEmpty())
            continue;
        const QVariant raw = source_->value(record, int(c));
        const ColumnKind kind = source_->column(int(c)).kind;
        // A text column without its own display function shows raw.toString() anyway, so the
        // detour through displayValue() is skipped in this test, which runs for every record.
        const QString shown = kind == ColumnKind::Text && !source_->column(int(c)).displayText
                                  ? raw.toString()
                                  : source_->displayValue(int(c), raw);
        if (!f.matches(raw, shown))
            return false;
    }
    if (!findText_.isEmpty() && !findColumns_.empty()) {
        bool found = false;
        for (int c : findColumns_)
            if (source_->displayText(record, c).contains(findText_, Qt::CaseInsensitive)) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return !recordFilter_ || recordFilter_(*source_, record);
}

void GridViewModel::setFindText(const QString &text, std::vector<int> columns)
{
    if (text == findText_ && columns == findColumns_)
        return;
    findText_ = text;
    findColumns_ = std::move(columns);
    footerValid_ = false;
    rebuild();
}

void GridViewModel::setSortKeys(std::vector<std::pair<int, Qt::SortOrder>> keys)
{
    if (keys == sortKeys_)
        return;
    sortKeys_ = std::move(keys);
    // The footer stays valid, since sorting does not change which records pass.
    rebuild();
}

void GridViewModel::setGroupColumns(std::vector<int> columns)
{
    if (columns == groupColumns_)
        return;
    groupColumns_ = std::move(columns);
    rebuild();
}

void GridViewModel::setGroupCountFormat(const QString &format)
{
    groupCountFormat_ = format;
    emit summariesChanged();
}

void GridViewModel::setGroupFooters(bool on)
{
    if (on == groupFooters_)
        return;
    groupFooters_ = on;
    rebuild();
}

// ---- rebuilding ----

int GridViewModel::compareKey(int key, int a, int b) const
{
    // The vectors are indexed by source record, not by place in order_. Nulls are smallest and
    // equal to each other, so they come first ascending, last descending, and form one group.
    const KeyColumn &k = keys_[size_t(key)];
    int r = 0;
    const bool na = k.isNull[size_t(a)], nb = k.isNull[size_t(b)];
    if (na || nb) {
        r = na == nb ? 0 : (na ? -1 : 1);
    } else {
        const double x = k.numbers[size_t(a)], y = k.numbers[size_t(b)];
        r = x < y ? -1 : (x > y ? 1 : 0);
    }
    return k.descending ? -r : r;
}

void GridViewModel::rankTexts(int column, KeyColumn &k) const
{
    // Texts sort by rank: each distinct text is compared once with the others, then the
    // records compare numbers. Lists repeat their texts (customers, employees, months), so
    // this is far cheaper than comparing strings in the main sort, and never much dearer.
    QHash<QString, int> ids;
    std::vector<QString> distinct; // shared copies: a hash moves its keys when it grows
    std::vector<int> idOf(size_t(k.numbers.size()), -1);
    for (int r : order_) {
        const QVariant v = source_->value(r, column);
        if (v.isNull() || !v.isValid()) {
            k.isNull[size_t(r)] = 1;
            continue;
        }
        // Reading a string in place avoids a conversion; values of other types sort by their text
        // form.
        QString text = v.typeId() == QMetaType::QString ? *static_cast<const QString *>(v.constData()) : v.toString();
        auto it = ids.constFind(text);
        if (it == ids.constEnd()) {
            it = ids.insert(text, int(distinct.size()));
            distinct.push_back(text);
        }
        idOf[size_t(r)] = it.value();
    }
    // Without regard to letter case first; the texts themselves break ties, so the order is
    // total and an equal rank means the same text.
    std::vector<QString> folded(distinct.size());
    for (size_t i = 0; i < distinct.size(); ++i)
        folded[i] = distinct[i].toCaseFolded();
    // byText lists the ids in sorted order and rank is its inverse. For records "b", "A", "a", "b"
    // the ids are 0, 1, 2, 0; byText becomes 1, 2, 0 and rank 2, 0, 1, so the records get 2, 0, 1,
    // 2. "A" and "a" stand side by side but form separate groups.
    std::vector<int> byText(distinct.size());
    for (size_t i = 0; i < byText.size(); ++i)
        byText[i] = int(i);
    std::sort(byText.begin(), byText.end(), [&](int a, int b) {
        const int r = QString::compare(folded[size_t(a)], folded[size_t(b)], Qt::CaseSensitive);
        if (r != 0)
            return r < 0;
        return QString::compare(distinct[size_t(a)], distinct[size_t(b)], Qt::CaseSensitive) < 0;
    });
    std::vector<int> rank(distinct.size());
    for (size_t i = 0; i < byText.size(); ++i)
        rank[size_t(byText[i])] = int(i);
    for (int r : order_)
        if (idOf[size_t(r)] >= 0)
            k.numbers[size_t(r)] = rank[size_t(idOf[size_t(r)])];
}

// Replaces order_, position_ and the nodes inside one model reset, because old indexes point at
// nodes that are freed here. The order of steps matters: keys need the filtered order_, groups
// need the sorted one, and summaries and detail rows need the finished tree.
void GridViewModel::rebuild()
{
    if (updating_ > 0) {
        dirty_ = true;
        return;
    }
    dirty_ = false;
    summariesDirty_ = false;
    beginResetModel();

    const int n = source_->recordCount();
    // passesFilter() uses the place in filters_ as column number, so the size must follow the
    // source before filtering starts.
    if (int(filters_.size()) != source_->columnCount())
        filters_.resize(size_t(source_->columnCount()));
    order_.clear();
    order_.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        if (passesFilter(r))
            order_.push_back(r);

    // Keys: the grouped columns first (their order from a sort key of the same column), then
    // the sort keys of the other columns.
    keys_.clear();
    std::vector<int> groupKeyIndex;
    auto addKey = [&](int column, Qt::SortOrder order) {
        KeyColumn k;
        k.column = column;
        const ColumnKind kind = source_->column(column).kind;
        k.descending = order == Qt::DescendingOrder;
        // Sized for all records, not only the passing ones, because keys are looked up by record
        // number.
        k.isNull.assign(size_t(n), 0);
        k.numbers.assign(size_t(n), 0.0);
        if (kind == ColumnKind::Number || kind == ColumnKind::Tick) {
            for (int r : order_) {
                const QVariant v = source_->value(r, column);
                if (v.isNull() || !v.isValid())
                    k.isNull[size_t(r)] = 1;
                else
                    k.numbers[size_t(r)] = kind == ColumnKind::Tick ? double(v.toBool()) : v.toDouble();
            }
        } else {
            rankTexts(column, k);
        }
        keys_.push_back(std::move(k));
        return int(keys_.size()) - 1;
    };
    for (int g : groupColumns_) {
        Qt::SortOrder order = Qt::AscendingOrder;
        // A grouped column that is also sorted takes the direction of its sort key; without one it
        // is ascending.
        for (const auto &[c, o] : sortKeys_)
            if (c == g)
                order = o;
        groupKeyIndex.push_back(addKey(g, order));
    }
    for (const auto &[c, o] : sortKeys_)
        if (std::find(groupColumns_.begin(), groupColumns_.end(), c) == groupColumns_.end())
            addKey(c, o);
    if (!keys_.empty()) {
        // order_ was filled in source order and the sort is stable, so records equal in each key
        // keep the order they were filled in.
        std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) {
            for (size_t k = 0; k < keys_.size(); ++k) {
                const int r = compareKey(int(k), a, b);
                if (r != 0)
                    return r < 0;
            }
            return false;
        });
    }
    // The inverse of order_, with -1 for records filtered out: five records with order_ 3, 0, 4, 2
    // give position_ 1, -1, 3, 0, 2.
    position_.assign(size_t(n), -1);
    for (size_t i = 0; i < order_.size(); ++i)
        position_[size_t(order_[i])] = int(i);

    root_.children.clear();
    root_.begin = 0;
    root_.end = int(order_.size());
    if (!groupColumns_.empty())
        buildGroups(&root_, 0, groupKeyIndex);
    keys_.clear(); // the texts are only needed while sorting and grouping
    keys_.shrink_to_fit();
    // The footer depends on which records pass, not on their order.
    if (!footerValid_)
        recomputeFooter();
    recomputeGroups();
    buildDetailNodes();
    endResetModel();
    emit summariesChanged();
}

// Cuts a node's range into runs of equal keys, one child per run, then does the same inside each
// child for the next level. It relies on the sort having put equal keys side by side: keys 1, 1, 2
// at places 0 to 2 give the ranges 0 to 2 and 2 to 3, end not included.
void GridViewModel::buildGroups(Node *n, int level, const std::vector<int> &groupKeyIndex)
{
    if (level >= int(groupColumns_.size()))
        return;
    const int key = groupKeyIndex[size_t(level)];
    int i = n->begin;
    while (i < n->end) {
        int j = i + 1;
        while (j < n->end && compareKey(key, order_[size_t(i)], order_[size_t(j)]) == 0)
            ++j;
        auto child = std::make_unique<Node>();
        child->level = level;
        child->column = groupColumns_[size_t(level)];
        child->begin = i;
        child->end = j;
        child->parent = n;
        // Taken before the push, so it equals the child's row under n, which parent() needs.
        child->indexInParent = int(n->children.size());
        buildGroups(child.get(), level + 1, groupKeyIndex);
        n->children.push_back(std::move(child));
        i = j;
    }
}

// Works from the bottom up: a node without children reads its records, any other merges its
// children, so a cell is read once however deep the grouping goes.
void GridViewModel::accumulate(Node *n)
{
    // Only the columns with a group summary hold accumulators: a grid grouped into 100 000
    // single-record groups must not carry one per column.
    n->acc.assign(groupSlots_.size(), Acc());
    if (n->children.empty()) {
        for (size_t s = 0; s < groupSlots_.size(); ++s) {
            const size_t c = size_t(groupSlots_[s]);
            const bool numeric = isNumericColumn(int(c));
            Acc &a = n->acc[s];
            if (!numeric) {
                a.rows = n->end - n->begin; // a text cell counts as a row whatever it holds
                continue;
            }
            for (int i = n->begin; i < n->end; ++i)
                a.add(source_->value(order_[size_t(i)], int(c)), numeric);
        }
        return;
    }
    for (auto &child : n->children) {
        accumulate(child.get());
        for (size_t s = 0; s < groupSlots_.size(); ++s)
            n->acc[s].merge(child->acc[s]);
    }
}

void GridViewModel::recomputeSummaries()
{
    recomputeFooter();
    recomputeGroups();
}

// One accumulator per column, indexed directly and filled only where a footer summary is defined.
// It runs over order_, so filtered-out records do not count.
void GridViewModel::recomputeFooter()
{
    const int cols = source_->columnCount();
    footerValid_ = true;
    footer_.assign(size_t(cols), Acc());
    for (int c = 0; c < cols; ++c) {
        if (!hasFooterSummary(c))
            continue;
        Acc &a = footer_[size_t(c)];
        const bool numeric = isNumericColumn(c);
        if (!numeric) {
            a.rows = int(order_.size()); // a text cell counts as a row whatever it holds
            continue;
        }
        for (int r : order_)
            a.add(source_->value(r, c), numeric);
    }
}

// groupSlots_ maps slot to column and slotOf_ maps back: with group summaries in columns 1 and 3
// of 5 they hold 1, 3 and -1, 0, -1, 1, -1. Both must be ready before accumulate(), which sizes
// each node by them.
void GridViewModel::recomputeGroups()
{
    const int cols = source_->columnCount();
    groupSlots_.clear();
    slotOf_.assign(size_t(cols), -1);
    for (int c = 0; c < cols; ++c) {
        if (hasGroupSummary(c)) {
            slotOf_[size_t(c)] = int(groupSlots_.size());
            groupSlots_.push_back(c);
        }
    }
    for (auto &child : root_.children)
        accumulate(child.get());
}

// Takes source coordinates and passes on view coordinates. There are three outcomes, tried in this
// order: a rebuild, a flag for endUpdate() inside a bracket, or new totals with the change
// forwarded to the views.
void GridViewModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    footerValid_ = false;
    // A change in a column the rows are filtered, sorted or grouped by moves rows: rebuild.
    for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
        bool structural = !filters_[size_t(c)].isEmpty()
                          || std::find(groupColumns_.begin(), groupColumns_.end(), c) != groupColumns_.end();
        for (const auto &k : sortKeys_)
            structural = structural || k.first == c;
        if (structural) {
            rebuild();
            return;
        }
    }
    if (recordFilter_) {
        rebuild();
        return;
    }
    if (updating_ > 0) {
        summariesDirty_ = true; // many edits in one bracket: one summary pass at its end
        return;
    }
    recomputeSummaries();
    if (topLeft.row() == bottomRight.row()) {
        // The row is looked up by record, as its place in the view differs; a filtered-out record
        // has no index, and then only the summaries are announced.
        const QModelIndex i = indexOfRecord(topLeft.row());
        if (i.isValid())
            emit dataChanged(i.siblingAtColumn(viewColumn(topLeft.column())),
                             i.siblingAtColumn(viewColumn(bottomRight.column())));
    } else if (rowCount() > 0) {
        // Neighbouring records may stand far apart in the view, so the span of top-level rows is
        // reported instead.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    emit summariesChanged();
}

// ---- queries ----

std::vector<GridViewModel::SummaryItem> GridViewModel::footerItems(int column) const
{
    if (column < 0 || column >= int(footer_.size()))
        return {};
    const GridColumn &c = source_->column(column);
    // The null slot map tells PlaceValues to index by column, and level -1 sets the footer apart
    // from groups, which start at 0.
    const PlaceValues place(this, &footer_, nullptr, filteredCount(), -1);
    return itemsOf(footer_[size_t(column)], column, c.footer, c.footerMore, place);
}

QString GridViewModel::footerText(int column) const
{
    return joinedLines(footerItems(column));
}

bool GridViewModel::footerValue(int column, double *value) const
{
    if (column < 0 || column >= int(footer_.size()))
        return false;
    const PlaceValues place(this, &footer_, nullptr, filteredCount(), -1);
    return itemValue(footer_[size_t(column)], source_->column(column).footer, place, value);
}

// The node stored in an index is that of its parent, not its own; top-level rows carry root_.
GridViewModel::Node *GridViewModel::parentNode(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

// Finds the node of a group row itself. An invalid index means the root, while data rows, detail
// rows and group footers have no node and give null.
GridViewModel::Node *GridViewModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return const_cast<Node *>(&root_);
    Node *p = parentNode(index);
    if (!p || isDetailNode(p) || isLeaf(p) || index.row() >= int(p->children.size()))
        return nullptr;
    return p->children[size_t(index.row())].get();
}

// Worked out from the parent node and the row number alone. Under a leaf the data rows come first
// and the group footer after them; under other nodes the child groups come first. In a leaf of 3
// records, rows 0 to 2 are data and row 3 is the footer.
RowKind GridViewModel::kind(const QModelIndex &index) const
{
    Node *p = parentNode(index);
    if (!p)
        return RowKind::Data;
    if (isDetailNode(p)) {
        switch (detailRow(index).kind) {
        case GridDetail::Line::Caption:
            return RowKind::DetailCaption;
        case GridDetail::Line::Group:
            return RowKind::DetailGroup;
        case GridDetail::Line::Record:
            break;
        }
        return RowKind::DetailRecord;
    }
    if (isLeaf(p))
        return index.row() < p->end - p->begin ? RowKind::Data : RowKind::GroupFooter;
    return index.row() < int(p->children.size()) ? RowKind::Group : RowKind::GroupFooter;
}

// Groups count from 0 and a footer takes its group's level. With two group columns the groups are
// 0 and 1, data rows 2 and detail rows 3.
int GridViewModel::level(const QModelIndex &index) const
{
    Node *p = parentNode(index);
    if (!p)
        return 0;
    switch (kind(index)) {
    case RowKind::Group:
        return p->children[size_t(index.row())]->level;
    case RowKind::GroupFooter:
        return p->level;
    case RowKind::Data:
        break;
    case RowKind::DetailCaption:
    case RowKind::DetailGroup:
    case RowKind::DetailRecord:
        return int(groupColumns_.size()) + 1; // one step in from their master row
    }
    return int(groupColumns_.size());
}

// Maps a data row to its source record: the leaf's begin plus the row is a place in order_, so
// with begin 4, row 1 is order_[5]. Any other kind of row gives -1, which callers use as their
// test for a data row.
int GridViewModel::sourceRow(const QModelIndex &index) const
{
    Node *p = parentNode(index);
    if (!p || isDetailNode(p) || !isLeaf(p) || index.row() >= p->end - p->begin)
        return -1;
    return order_[size_t(p->begin + index.row())];
}

int GridViewModel::groupRecordCount(const QModelIndex &index) const
{
    // A footer belongs to its parent node, a group row to its own. Data rows find no node and
    // count 0; groupColumn() and groupValue() choose the node the same way.
    const Node *n = kind(index) == RowKind::GroupFooter ? parentNode(index) : nodeOf(index);
    return n && n != &root_ ? n->end - n->begin : 0;
}

int GridViewModel::groupColumn(const QModelIndex &index) const
{
    const Node *n = kind(index) == RowKind::GroupFooter ? parentNode(index) : nodeOf(index);
    return n && n != &root_ ? n->column : -1;
}

QVariant GridViewModel::groupValue(const QModelIndex &index) const
{
    const Node *n = kind(index) == RowKind::GroupFooter ? parentNode(index) : nodeOf(index);
    if (!n || n == &root_)
        return {};
    return source_->value(order_[size_t(n->begin)], n->column);
}

// With caption "Month", value "May", count format "Count=#,##0" and 3 records the text is "Month :
// May (Count=3)"; an empty count format leaves the bracket out.
QString GridViewModel::groupText(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    if (!n || n == &root_ || kind(index) != RowKind::Group)
        return {};
    const QString value = source_->displayValue(n->column, source_->value(order_[size_t(n->begin)], n->column));
    QString text = source_->column(n->column).caption + QStringLiteral(" : ") + value;
    if (!groupCountFormat_.isEmpty())
        text += QStringLiteral(" (") + formatDisplay(groupCountFormat_, n->end - n->begin) + QLatin1Char(')');
    return text;
}

// Summaries appear only for groups whose column has groupLinked set; root_ stands for no group
// column and is ruled out first.
bool GridViewModel::summaryShown(const Node *n) const
{
    return n && n != &root_ && source_->column(n->column).groupLinked;
}

std::vector<GridViewModel::SummaryItem> GridViewModel::summaryItems(const QModelIndex &index, int column) const
{
    const RowKind k = kind(index);
    // A group's own row and its footer lead to the same node, so both give the same items; other
    // rows yield null and no items.
    const Node *n = k == RowKind::GroupFooter ? parentNode(index) : (k == RowKind::Group ? nodeOf(index) : nullptr);
    const int slot = column >= 0 && column < int(slotOf_.size()) ? slotOf_[size_t(column)] : -1;
    if (!summaryShown(n) || slot < 0 || slot >= int(n->acc.size()))
        return {};
    const GridColumn &c = source_->column(column);
    const PlaceValues place(this, &n->acc, &slotOf_, n->end - n->begin, n->level);
    return itemsOf(n->acc[size_t(slot)], column, c.group, c.groupMore, place);
}

QString GridViewModel::summaryText(const QModelIndex &index, int column) const
{
    return joinedLines(summaryItems(index, column));
}

bool GridViewModel::summaryNegative(const QModelIndex &index, int column) const
{
    const auto items = summaryItems(index, column);
    return std::any_of(items.begin(), items.end(), [](const SummaryItem &i) { return i.negative; });
}

// Climbs to the root and prepends each step, so the outermost group comes first: value A in column
// 2 with B in column 4 inside it gives 2=A, then 4=B, each closed by the character 0x1f. Built
// from columns and values, not from positions, the key of a group survives a rebuild.
QString GridViewModel::groupKey(const QModelIndex &index) const
{
    const Node *n = kind(index) == RowKind::Group ? nodeOf(index) : nullptr;
    QString key;
    for (; n && n != &root_; n = n->parent) {
        const QVariant v = source_->value(order_[size_t(n->begin)], n->column);
        key.prepend(QString::number(n->column) + QLatin1Char('=') + v.toString() + QChar(0x1f));
    }
    return key;
}

// position_ gives the place in order_, then each level is searched by range. With children
// beginning at 0, 4 and 7, place 5 makes upper_bound stop at 7, so the child before it holds the
// record, at row 5 - 4 = 1 if it is a leaf. A filtered-out record gives an invalid index.
QModelIndex GridViewModel::indexOfRecord(int record, int viewColumn) const
{
    if (record < 0 || record >= int(position_.size()) || position_[size_t(record)] < 0)
        return {};
    const int pos = position_[size_t(record)];
    const Node *n = &root_;
    while (!isLeaf(n)) {
        // Children are in order of their ranges: find the one holding pos.
        auto it = std::upper_bound(n->children.begin(), n->children.end(), pos,
                                   [](int p, const std::unique_ptr<Node> &c) { return p < c->begin; });
        if (it == n->children.begin())
            return {};
        n = (it - 1)->get();
    }
    return createIndex(pos - n->begin, viewColumn, const_cast<Node *>(n));
}

// Each group stands before the groups inside it. Group footers have no node and are not listed.
std::vector<QModelIndex> GridViewModel::groupIndexes() const
{
    std::vector<QModelIndex> out;
    std::function<void(const Node *)> walk = [&](const Node *n) {
        if (isLeaf(n))
            return;
        for (size_t i = 0; i < n->children.size(); ++i) {
            out.push_back(createIndex(int(i), 0, const_cast<Node *>(n)));
            walk(n->children[i].get());
        }
    };
    walk(&root_);
    return out;
}

// ---- QAbstractItemModel ----

QModelIndex GridViewModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    // nodeOf() gives null for a data row, so a master row is tried next: its detail node, if it
    // has one, becomes the parent stored in the new index.
    Node *n = nodeOf(parent);
    if (!n && parent.isValid() && !detailNodeOf_.empty() && parent.column() == 0) // a master row's detail
        if (const int record = sourceRow(parent); record >= 0)
            n = detailNodeOf_[size_t(record)];
    if (!n || row >= rowCount(parent))
        return {};
    return createIndex(row, column, n);
}

// root_ stands for the invalid index. A detail node carries its master's leaf and row in parent
// and indexInParent, so the same line serves groups and details.
QModelIndex GridViewModel::parent(const QModelIndex &child) const
{
    Node *p = parentNode(child);
    if (!p || p == &root_)
        return {};
    return createIndex(p->indexInParent, 0, p->parent);
}

int GridViewModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    if (!detailNodeOf_.empty() && parent.isValid())
        if (const int record = sourceRow(parent); record >= 0) {
            const Node *d = detailNodeOf_[size_t(record)];
            return d ? detail_->block(d->block).rowCount() : 0;
        }
    const Node *n = nodeOf(parent);
    if (!n)
        return 0;
    // The footer is one extra row after the data rows or child groups; kind() relies on that
    // place.
    const int footer = hasFooterRow(n) ? 1 : 0;
    if (isLeaf(n))
        return n->end - n->begin + footer;
    return int(n->children.size()) + footer;
}

int GridViewModel::columnCount(const QModelIndex &) const
{
    return source_->columnCount() + kLead;
}

bool GridViewModel::hasChildren(const QModelIndex &parent) const
{
    // A master row's detail is built only when it is opened.
    if (!detailNodeOf_.empty() && parent.isValid() && parent.column() == 0)
        if (const int record = sourceRow(parent); record >= 0)
            return detailNodeOf_[size_t(record)] != nullptr;
    return rowCount(parent) > 0;
}

QVariant GridViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const RowKind k = kind(index);
    switch (role) {
    case RowKindRole:
        return int(k);
    case LevelRole:
        return level(index);
    case SourceRowRole:
        return sourceRow(index);
    case GroupTextRole:
        return groupText(index);
    case SummaryTextRole:
        return summaryText(index, sourceColumn(index.column()));
    case SummaryNegativeRole:
        return summaryNegative(index, sourceColumn(index.column()));
    default:
        break;
    }
    // Standard roles from here on. A group answers with its text in column 0, while footers,
    // leading columns and detail rows give nothing. Data rows pass to the source with a source
    // index, so its formats and styles apply unchanged.
    if (k == RowKind::Group) {
        if (role == Qt::DisplayRole && index.column() == 0)
            return groupText(index);
        return {};
    }
    if (k == RowKind::GroupFooter || index.column() < kLead || isDetailNode(parentNode(index)))
        return {};
    const int row = sourceRow(index);
    return source_->data(source_->index(row, sourceColumn(index.column())), role);
}

bool GridViewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int row = sourceRow(index);
    if (row < 0 || index.column() < kLead)
        return false;
    // The source sends dataChanged from inside this call, which may rebuild the tree, so index
    // must not be used afterwards.
    return source_->setData(source_->index(row, sourceColumn(index.column())), value, role);
}

Qt::ItemFlags GridViewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const RowKind k = kind(index);
    if (k == RowKind::Group)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (k == RowKind::GroupFooter || isDetailNode(parentNode(index)))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (index.column() < kLead) {
        const int record = detailNodeOf_.empty() ? -1 : sourceRow(index);
        if (record >= 0 && detailNodeOf_[size_t(record)])
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable; // opens its detail
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }
    return source_->flags(source_->index(sourceRow(index), sourceColumn(index.column())));
}

QVariant GridViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section < kLead)
        return {};
    return source_->headerData(sourceColumn(section), orientation, role);
}

// ---- detail level ----

void GridViewModel::setDetail(GridDetail *detail)
{
    if (detail_ == detail)
        return;
    // The old detail is disconnected, not deleted; otherwise its later changes would still trigger
    // rebuilds here.
    if (detail_)
        disconnect(detail_, nullptr, this, nullptr);
    detail_ = detail;
    if (detail_)
        connect(detail_, &GridDetail::changed, this, [this] { rebuild(); });
    rebuild();
}

// Gives each shown record whose master value has a block a node of its own, placed under the data
// row. detailNodes_ owns the nodes and detailNodeOf_ finds them by source record. An empty
// detailNodeOf_ switches detail handling off in index(), rowCount(), hasChildren() and flags().
void GridViewModel::buildDetailNodes()
{
    detailNodes_.clear();
    detailNodeOf_.clear();
    const int key = detail_ ? source_->columnIndex(detail_->masterField()) : -1;
    if (key < 0)
        return;
    detailNodeOf_.assign(size_t(source_->recordCount()), nullptr);
    std::function<void(Node *)> walk = [&](Node *n) {
        if (!isLeaf(n)) {
            for (auto &child : n->children)
                walk(child.get());
            return;
        }
        for (int i = n->begin; i < n->end; ++i) {
            const int record = order_[size_t(i)];
            // Two records with the same master value share a block but get separate nodes, since
            // their place in the tree differs.
            const int block = detail_->blockIndex(source_->value(record, key));
            if (block < 0)
                continue;
            auto d = std::make_unique<Node>();
            d->detailOf = record;
            d->block = block;
            d->parent = n;
            d->indexInParent = i - n->begin;
            detailNodeOf_[size_t(record)] = d.get();
            detailNodes_.push_back(std::move(d));
        }
    };
    walk(&root_);
}

int GridViewModel::detailMaster(const QModelIndex &index) const
{
    const Node *p = parentNode(index);
    return isDetailNode(p) ? p->detailOf : -1;
}

const GridDetail::Block *GridViewModel::detailBlock(const QModelIndex &index) const
{
    const Node *p = parentNode(index);
    return isDetailNode(p) ? &detail_->block(p->block) : nullptr;
}

GridDetail::Row GridViewModel::detailRow(const QModelIndex &index) const
{
    const GridDetail::Block *b = detailBlock(index);
    if (!b || index.row() < 0 || index.row() >= b->rowCount())
        return {GridDetail::Line::Record, -1};
    return b->row(index.row());
}

} // namespace kovantu::grid
