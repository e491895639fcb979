/*
 * Splits the detail records of one model into blocks by link key and lays each block out as
 * caption, group and record rows the first time it is asked for. Without a source, reindex finds
 * the blocks by walking the model; with one, setSource makes an empty block per held key, and load
 * or fetchAll gathers rows in read_, from which take refills the model and hands out record
 * numbers. Blocks hold positions in the model, so a change of its records has to renew them. Keys
 * find their block through two hashes, one for numbers and one for text.
 */
#include "platform/grid/griddetail.h"

#include "platform/db/rowreader.h"
#include "platform/grid/gridtext.h"

#include <QSignalBlocker>

#include <algorithm>
#include <functional>
#include <cmath>

namespace kovantu::grid {

GridDetail::GridDetail(std::vector<GridColumn> columns, QString masterField, QString detailField, QObject *parent)
    : QObject(parent), model_(new GridModel(std::move(columns), {}, this)), masterField_(std::move(masterField)),
      detailField_(std::move(detailField))
{
    model_->setReadOnly(true);
    // The source's own reads fill the model with its signals held: a change seen here is the
    // window's, whose records replace the source's.
    const auto refill = [this] {
        // Dropping the source sends reindex down its other path, where blocks come from the
        // model's own records; the raised generation tells a fetchAll still waiting for its read
        // to discard the result.
        if (source_) {
            source_.reset();
            read_.reset();
            ++generation_;
        }
        reindex();
        emit changed();
    };
    connect(model_, &QAbstractItemModel::modelReset, this, refill);
    connect(model_, &QAbstractItemModel::rowsInserted, this, refill);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, refill);
    connect(model_, &QAbstractItemModel::dataChanged, this, refill);
    // A change of columns leaves the source in place: only the summary columns and the layout of
    // the blocks depend on it.
    connect(model_, &GridModel::columnsChanged, this, [this] {
        reindex();
        emit changed();
    });
    reindex();
}

int GridDetail::recordCount() const
{
    // After a cancelled read the count covers just the records already in the model.
    fetchAll();
    return model_->recordCount();
}

void GridDetail::setSource(Source source)
{
    ++generation_;
    {
        // With signals on, a reset from clear would run refill and announce a change while the
        // blocks still belong to the old content.
        const QSignalBlocker quiet(model_);
        model_->clear();
    }
    source_ = std::move(source);
    // A new row set, not the old one emptied: load compares this pointer to learn whether its read
    // still belongs to the current source.
    read_ = std::make_shared<db::RowSet>();
    blocks_.clear();
    byNumber_.clear();
    byText_.clear();
    for (const QVariant &key : source_->held) {
        if (key.isNull() || !key.isValid())
            continue;
        bool number = false;
        const qint64 n = key.toLongLong(&number);
        int &at = number ? byNumber_[n] : byText_[key.toString()];
        // A non-zero entry means the key came earlier. Held keys 7, "7" and 9 give two blocks,
        // since the text "7" converts to the same number; the hash then holds 1 for 7 and 2 for 9.
        if (at != 0)
            continue;
        blocks_.emplace_back();
        blocks_.back().key_ = key;
        blocks_.back().loaded_ = false;
        at = int(blocks_.size());
    }
    reindex();
    emit changed();
}

// Refills the model from all rows read so far, so a row's place in read_ is its record number and
// numbers given out by earlier reads stay valid. Signals are held because refill would otherwise
// take this for a change by the window and drop the source.
void GridDetail::take(int from, const std::vector<char> &into, bool lastFirst) const
{
    {
        const QSignalBlocker quiet(model_);
        model_->fillFrom(read_, source_->columns);
    }
    const int key = model_->columnIndex(detailField_);
    if (key < 0)
        return;
    const int count = model_->recordCount();
    for (int i = from; i < count; ++i) {
        // With from 10 and 13 records, a last-first read is taken as 12, 11, 10, which turns it
        // back into the filled order.
        const int r = lastFirst ? count - 1 - (i - from) : i;
        // Rows of a key that was not asked for are passed over, so a block that is already loaded
        // gets no record twice.
        if (const int at = blockIndex(model_->value(r, key)); at >= 0 && into[size_t(at)]) {
            blocks_[size_t(at)].records_.push_back(r);
            blocks_[size_t(at)].lastFirst_ = lastFirst;
        }
    }
}

void GridDetail::load(const std::vector<QVariant> &keys) const
{
    if (!source_)
        return;
    // One flag per block: a key given twice is read once, and take uses the same flags to choose
    // the blocks it fills.
    std::vector<char> wanted(blocks_.size(), 0);
    std::vector<QVariant> missing;
    for (const QVariant &k : keys) {
        const int at = blockIndex(k);
        if (at < 0 || blocks_[size_t(at)].loaded_ || wanted[size_t(at)])
            continue;
        wanted[size_t(at)] = 1;
        missing.push_back(blocks_[size_t(at)].key_);
    }
    if (missing.empty())
        return;
    // Marked read before the read: one that fails leaves its keys empty instead of asking again
    // on every paint.
    for (size_t at = 0; at < wanted.size(); ++at)
        if (wanted[at])
            blocks_[at].loaded_ = true;
    // This second owner keeps the row set alive if the source is replaced during the read; the
    // pointer comparison below then discards the outcome.
    const std::shared_ptr<db::RowSet> into = read_;
    const int from = into->rowCount();
    bool lastFirst = false;
    if (source_->some(missing, *into, lastFirst) && into == read_)
        take(from, wanted, lastFirst);
}

bool GridDetail::fetchAll(bool *fetched) const
{
    if (fetched)
        *fetched = false;
    if (!source_ || std::all_of(blocks_.begin(), blocks_.end(), [](const Block &b) { return b.loaded_; }))
        return true;
    // Compared after the read, because setSource or a change of the model may come while it runs,
    // and its rows would then belong to other blocks.
    const int generation = generation_;
    bool lastFirst = false;
    std::shared_ptr<db::RowSet> rows = source_->all(lastFirst);
    if (!rows || generation != generation_)
        return false; // cancelled, or a new source came meanwhile
    // One read of them all: the records read one key at a time before are read again with it.
    read_ = std::move(rows);
    // Record numbers point into the row set just replaced, so blocks that were read and built
    // before are emptied too, and take hands out all numbers afresh from row 0.
    for (Block &b : blocks_) {
        b.records_.clear();
        b.rows_.clear();
        b.groups_.clear();
        b.built_ = false;
        b.loaded_ = true;
        b.lastFirst_ = false;
    }
    take(0, std::vector<char>(blocks_.size(), 1), lastFirst);
    if (fetched)
        *fetched = true;
    return true;
}

bool GridDetail::loadAll()
{
    bool fetched = false;
    const bool done = fetchAll(&fetched);
    // The signal goes out just when a read took place; a call that finds everything loaded returns
    // true in silence.
    if (fetched)
        emit changed();
    return done;
}

void GridDetail::setGrouping(const QString &field)
{
    // A negative column stands for no grouping, which build and groupText test for.
    groupColumn_ = field.isEmpty() ? -1 : model_->columnIndex(field);
    reindex();
    emit changed();
}

QString GridDetail::grouping() const
{
    return groupColumn_ >= 0 ? model_->column(groupColumn_).field : QString();
}

void GridDetail::setGroupCountFormat(const QString &format)
{
    // The format is applied when groupText makes its text, so the built blocks stay as they are.
    groupCountFormat_ = format;
    emit changed();
}

std::vector<int> GridDetail::shownColumns() const
{
    std::vector<int> out;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->column(c).visible && !model_->column(c).hiddenKey)
            out.push_back(c);
    return out;
}

void GridDetail::reindex()
{
    summaryColumns_.clear();
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->column(c).group.active())
            summaryColumns_.push_back(c);
    if (source_) {
        // The records read stay; the blocks are built anew from their filled order.
        for (Block &b : blocks_) {
            // A grouped build leaves records_ in group order. Sorting by record number restores
            // the filled order, descending for a last-first read, so that the next grouping keeps
            // it within each group.
            if (b.lastFirst_)
                std::sort(b.records_.begin(), b.records_.end(), std::greater<>());
            else
                std::sort(b.records_.begin(), b.records_.end());
            b.rows_.clear();
            b.groups_.clear();
            b.built_ = false;
        }
        // The blocks and hashes come from the held keys here; a walk over the model would lose the
        // keys not read yet.
        return;
    }
    blocks_.clear();
    byNumber_.clear();
    byText_.clear();
    const int key = model_->columnIndex(detailField_);
    if (key < 0)
        return;
    for (int r = 0; r < model_->recordCount(); ++r) {
        const QVariant v = model_->value(r, key);
        if (v.isNull() || !v.isValid())
            continue; // a record of no master
        bool number = false;
        const qint64 n = v.toLongLong(&number);
        int &at = number ? byNumber_[n] : byText_[v.toString()];
        if (at == 0) {
            blocks_.emplace_back();
            at = int(blocks_.size()); // 1-based: a new hash entry holds 0
        }
        blocks_[size_t(at - 1)].records_.push_back(r);
    }
}

int GridDetail::blockIndex(const QVariant &masterKey) const
{
    if (masterKey.isNull() || !masterKey.isValid())
        return -1;
    bool number = false;
    const qint64 n = masterKey.toLongLong(&number);
    // A key in neither hash gives 0, which becomes -1; stored places start at 1.
    return (number ? byNumber_.value(n) : byText_.value(masterKey.toString())) - 1;
}

const GridDetail::Block &GridDetail::block(int index) const
{
    Block &b = blocks_.at(size_t(index));
    // Loading has to come before building. If the read fails, the block has no records and is
    // built with its caption row alone.
    if (!b.loaded_)
        load({b.key_});
    if (!b.built_)
        build(b);
    return b;
}

const GridDetail::Block *GridDetail::blockOf(const QVariant &masterKey) const
{
    const int at = blockIndex(masterKey);
    return at < 0 ? nullptr : &block(at);
}

void GridDetail::build(Block &b) const
{
    // Built the first time a master row asks: a run reads many more lines than anyone opens.
    b.built_ = true;
    b.rows_.push_back({Line::Caption, -1});
    const size_t slotCount = summaryColumns_.size();
    auto addGroup = [&](const QString &value, int first, int count) {
        Block::Group g;
        g.value = value;
        g.first = first;
        g.count = count;
        // The four lists run parallel to summaryColumns_: slot s here belongs to column
        // summaryColumns_[s], and summaryText relies on that.
        g.sums.assign(slotCount, 0);
        g.numbers.assign(slotCount, 0);
        g.mins.assign(slotCount, 0);
        g.maxs.assign(slotCount, 0);
        for (size_t s = 0; s < slotCount; ++s) {
            const int column = summaryColumns_[s];
            const ColumnKind kind = model_->column(column).kind;
            // A ticked boolean converts to 1, so the sum of a tick column is the number of ticked
            // boxes. In other columns ok stays false and no value is taken.
            const bool numeric = kind == ColumnKind::Number || kind == ColumnKind::Tick;
            for (int i = first; i < first + count; ++i) {
                const QVariant v = model_->value(b.records_[size_t(i)], column);
                if (v.isNull() || !v.isValid())
                    continue;
                bool ok = false;
                const double d = numeric ? v.toDouble(&ok) : 0;
                if (!ok)
                    continue;
                // The first number sets both bounds; starting from the assigned 0, the values 5
                // and 8 would give a minimum of 0.
                g.mins[s] = g.numbers[s] == 0 ? d : std::min(g.mins[s], d);
                g.maxs[s] = g.numbers[s] == 0 ? d : std::max(g.maxs[s], d);
                g.sums[s] += d;
                ++g.numbers[s];
            }
        }
        b.groups_.push_back(std::move(g));
    };
    if (groupColumn_ < 0) {
        // Ungrouped, the whole block is group 0 with no row of its own, so summaryText can still
        // give totals over all its records.
        addGroup(QString(), 0, int(b.records_.size()));
        for (int r : b.records_)
            b.rows_.push_back({Line::Record, r});
        return;
    }
    std::vector<std::pair<QString, int>> keyed;
    keyed.reserve(b.records_.size());
    for (int r : b.records_)
        keyed.emplace_back(model_->displayText(r, groupColumn_), r);
    // Without regard to letter case first, as the grid groups; within a group the filled order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &x, const auto &y) {
        // The case-sensitive second step brings equal texts together: "ab", "AB", "ab" becomes
        // "AB", "ab", "ab", two groups. Comparing without case alone would leave them as they were
        // and the loop below would make three.
        const int folded = QString::compare(x.first, y.first, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : QString::compare(x.first, y.first, Qt::CaseSensitive) < 0;
    });
    // Groups are stored as a first place and a count in records_, so it has to follow the sorted
    // order before addGroup reads it.
    for (size_t i = 0; i < keyed.size(); ++i)
        b.records_[i] = keyed[i].second;
    size_t i = 0;
    while (i < keyed.size()) {
        size_t j = i + 1;
        while (j < keyed.size() && keyed[j].first == keyed[i].first)
            ++j;
        // The group's index is the list's size before addGroup appends to it, so the row is pushed
        // first.
        b.rows_.push_back({Line::Group, int(b.groups_.size())});
        addGroup(keyed[i].first, int(i), int(j - i));
        for (size_t k = i; k < j; ++k)
            b.rows_.push_back({Line::Record, keyed[k].second});
        i = j;
    }
}

QString GridDetail::groupText(const Block &block, int group) const
{
    if (groupColumn_ < 0 || group < 0 || group >= block.groupCount())
        return {};
    const Block::Group &g = block.groups_[size_t(group)];
    QString text = model_->column(groupColumn_).caption + QStringLiteral(" : ") + g.value;
    if (!groupCountFormat_.isEmpty())
        text += QStringLiteral(" (") + formatDisplay(groupCountFormat_, g.count) + QLatin1Char(')');
    return text;
}

QString GridDetail::summaryText(const Block &block, int group, int column, bool *negative) const
{
    if (negative)
        *negative = false;
    // The column's place among the summary columns is also its slot in the group's totals.
    const auto slot = std::find(summaryColumns_.begin(), summaryColumns_.end(), column);
    if (group < 0 || group >= block.groupCount() || slot == summaryColumns_.end())
        return {};
    const size_t s = size_t(slot - summaryColumns_.begin());
    const Block::Group &g = block.groups_[size_t(group)];
    const GridColumn &c = model_->column(column);
    double v = 0;
    switch (c.group.kind) {
    case SummaryKind::None:
    case SummaryKind::Computed: // the detail level's groups work out no rule over other sums
        return {};
    case SummaryKind::Count: // the group's lines, empty cells included
        v = g.count;
        break;
    case SummaryKind::Sum:
        v = g.sums[s];
        break;
    case SummaryKind::Average:
    case SummaryKind::Min:
    case SummaryKind::Max:
        // Without a number these have no result and the cell stays empty, whereas a sum shows its
        // 0.
        if (g.numbers[s] == 0)
            return {};
        v = c.group.kind == SummaryKind::Average ? g.sums[s] / g.numbers[s]
                                                 : (c.group.kind == SummaryKind::Min ? g.mins[s] : g.maxs[s]);
        break;
    }
    // Rounding leftovers such as -1e-13 do not count as negative.
    if (negative)
        *negative = v < 0 && std::fabs(v) > 1e-12;
    // The summary's own format goes first, then whole digits for a count, then the column's number
    // format.
    if (!c.group.format.isEmpty())
        return formatDisplay(c.group.format, v);
    if (c.group.kind == SummaryKind::Count)
        return text::formatNumber(v, 0);
    if (c.kind == ColumnKind::Number && c.numberFormatSet)
        return text::formatValue(c.numberFormat, v);
    return text::formatNumber(v, 0, 6);
}

} // namespace kovantu::grid
