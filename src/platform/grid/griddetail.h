#pragma once

#include "platform/grid/gridmodel.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace kovantu::grid {

// A second level of records under a grid's master records: a master record opens the detail
// records whose link field holds its own key, under a caption row of the detail's own columns,
// grouped by one detail column with each group's count and summaries in its group row. The
// detail is read-only and neither filtered nor sorted of its own: the master's filter decides
// which master rows (and so which details) show, and the records keep the order they were
// filled in within their group. Groups follow their shown text.
// The records are either filled into the model up front or, through a source, read one master
// key's at a time when its block is first asked for.
class GridDetail : public QObject {
    Q_OBJECT
public:
    GridDetail(std::vector<GridColumn> columns, QString masterField, QString detailField,
               QObject *parent = nullptr);

    GridModel &model() { return *model_; }
    const GridModel &model() const { return *model_; }
    // Every record: with a source, the ones not read yet are read first.
    int recordCount() const;
    QVariant value(int record, const QString &field) const { return model_->value(record, field); }
    const QString &masterField() const { return masterField_; }

    // The detail column its records are grouped by; empty: no groups.
    void setGrouping(const QString &field);
    QString grouping() const;
    // The count every group row shows after its value ("Count=#,##0"); empty: none.
    void setGroupCountFormat(const QString &format);
    // The detail columns shown, in their order (hidden keys and hidden columns left out).
    std::vector<int> shownColumns() const;

    // Records read when first asked for instead of filled up front: for a master level whose
    // many records few users open. Filling the model by code leaves the source.
    struct Source {
        std::vector<QVariant> held;      // the master keys that have records
        std::vector<ReadColumn> columns; // the model's columns of the reads, as fillFrom takes them
        // Appends the records of these keys to `into`: a read made on the screen thread. False
        // when it failed: the keys then show none. Each key's records come in their filled order,
        // or the last first when it sets `lastFirst` (a walk down a descending index).
        std::function<bool(const std::vector<QVariant> &keys, db::RowSet &into, bool &lastFirst)> some;
        // The records of every key, as `some` gives them: a read that may be long; null when it
        // was cancelled.
        std::function<std::shared_ptr<db::RowSet>(bool &lastFirst)> all;
        // The most keys `some` reads at once; a grid that would reopen more after a refresh
        // reads them all through `all` once the refresh is over.
        std::size_t someAtMost = std::numeric_limits<std::size_t>::max();
    };
    void setSource(Source source);
    bool hasSource() const { return source_.has_value(); }
    // How many keys load() reads at once; no limit without a source.
    std::size_t loadAtMost() const
    {
        return source_ ? source_->someAtMost : std::numeric_limits<std::size_t>::max();
    }
    // The records of these keys not read yet, in one read: for a grid about to open them.
    void load(const std::vector<QVariant> &keys) const;
    // Every record not read yet; false when that read was cancelled or a new source came.
    bool loadAll();

    enum class Line { Caption, Group, Record };
    struct Row {
        Line kind = Line::Record;
        int index = -1; // Group: the group of the block; Record: the detail record
    };
    // The detail of one master key, as it shows under its master row.
    class Block {
    public:
        int rowCount() const { return int(rows_.size()); }
        const Row &row(int i) const { return rows_.at(size_t(i)); }
        int groupCount() const { return int(groups_.size()); }
        int groupSize(int group) const { return groups_.at(size_t(group)).count; }
        int recordCount() const { return int(records_.size()); }
        const std::vector<int> &records() const { return records_; } // in shown order

    private:
        friend class GridDetail;
        struct Group {
            QString value;              // the grouped column's text
            int first = 0, count = 0;   // range of records_
            std::vector<double> sums;   // per detail column with a group summary
            std::vector<int> numbers;   // numeric values
            std::vector<double> mins, maxs;
        };
        std::vector<int> records_;
        std::vector<Group> groups_;
        std::vector<Row> rows_;
        bool built_ = false;
        QVariant key_;
        bool loaded_ = true;     // its records are in the model
        bool lastFirst_ = false; // they were read last first
    };
    // The block of a master key, -1 when no detail record holds it; nothing is built or read yet.
    int blockIndex(const QVariant &masterKey) const;
    // A block by its index, read and built the first time it is asked for.
    const Block &block(int index) const;
    // The detail of a master key; null when no detail record holds it.
    const Block *blockOf(const QVariant &masterKey) const;
    // A group row's text: "caption : value (Count=n)".
    QString groupText(const Block &block, int group) const;
    // A group's summary under a detail column; empty when the column has none.
    QString summaryText(const Block &block, int group, int column, bool *negative = nullptr) const;

signals:
    // The records or the grouping changed: every block is made anew.
    void changed();

private:
    void reindex();
    void build(Block &block) const;
    // Every record not read yet, with no signal; false as loadAll.
    bool fetchAll(bool *fetched = nullptr) const;
    // The model filled from the source's rows; the rows from `from` on go to the blocks marked,
    // the last first when `lastFirst`.
    void take(int from, const std::vector<char> &into, bool lastFirst) const;

    GridModel *model_;
    QString masterField_;
    QString detailField_;
    int groupColumn_ = -1;
    QString groupCountFormat_;
    std::vector<int> summaryColumns_; // detail columns with a group summary
    mutable std::vector<Block> blocks_;
    std::optional<Source> source_;
    mutable std::shared_ptr<db::RowSet> read_; // what the source gave so far
    int generation_ = 0;                       // a new source (or none) every time
    QHash<qint64, int> byNumber_; // master key -> block
    QHash<QString, int> byText_;
};

} // namespace kovantu::grid
