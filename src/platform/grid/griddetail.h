#pragma once

#include "platform/grid/gridmodel.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <vector>

namespace kovantu::grid {

// A second level of records under a grid's master records: a master record opens the detail
// records whose link field holds its own key, under a caption row of the detail's own columns,
// grouped by one detail column with each group's count and summaries in its group row. The
// detail is read-only and neither filtered nor sorted of its own: the master's filter decides
// which master rows (and so which details) show, and the records keep the order they were
// filled in within their group. Groups follow their shown text.
class GridDetail : public QObject {
    Q_OBJECT
public:
    GridDetail(std::vector<GridColumn> columns, QString masterField, QString detailField,
               QObject *parent = nullptr);

    GridModel &model() { return *model_; }
    const GridModel &model() const { return *model_; }
    int recordCount() const { return model_->recordCount(); }
    QVariant value(int record, const QString &field) const { return model_->value(record, field); }
    const QString &masterField() const { return masterField_; }

    // The detail column its records are grouped by; empty: no groups.
    void setGrouping(const QString &field);
    QString grouping() const;
    // The count every group row shows after its value ("Count=#,##0"); empty: none.
    void setGroupCountFormat(const QString &format);
    // The detail columns shown, in their order (hidden keys and hidden columns left out).
    std::vector<int> shownColumns() const;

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
    };
    // The block of a master key, -1 when no detail record holds it; nothing is built yet.
    int blockIndex(const QVariant &masterKey) const;
    // A block by its index, built the first time it is asked for.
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

    GridModel *model_;
    QString masterField_;
    QString detailField_;
    int groupColumn_ = -1;
    QString groupCountFormat_;
    std::vector<int> summaryColumns_; // detail columns with a group summary
    mutable std::vector<Block> blocks_;
    QHash<qint64, int> byNumber_; // master key -> block
    QHash<QString, int> byText_;
};

} // namespace kovantu::grid
