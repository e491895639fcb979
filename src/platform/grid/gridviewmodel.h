#pragma once

#include "platform/grid/griddetail.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridtext.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

namespace kovantu::grid {

enum class RowKind {
    Data,
    Group,
    GroupFooter,
    // The rows of a master record's detail (GridDetail) under an expanded data row.
    DetailCaption,
    DetailGroup,
    DetailRecord,
};

// The records of a GridModel as the grid shows them: filtered, sorted and grouped into a tree
// of group rows (and group footers) over the data rows. View column 0 is the indent column
// that holds the group levels; view column c + 1 is source column c. It is rebuilt as a whole
// on every change (O(n log n)), which for 100 000 records stays well under a second and keeps
// the code free of incremental-update faults.
class GridViewModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kLead = 1;
    enum Role {
        RowKindRole = Qt::UserRole + 100, // int(RowKind)
        LevelRole,                        // group level (0 outermost); data rows: the depth
        SourceRowRole,                    // data rows: the record index in the GridModel
        GroupTextRole,                    // group rows: "caption : value (Count=n)"
        SummaryTextRole,                  // group rows and footers: the summary of the column
        SummaryNegativeRole,              // true when that summary is negative
    };

    explicit GridViewModel(GridModel *source, QObject *parent = nullptr);
    GridModel *source() const { return source_; }
    static int sourceColumn(int viewColumn) { return viewColumn - kLead; }
    static int viewColumn(int sourceColumn) { return sourceColumn + kLead; }

    // Batches changes: nothing is rebuilt until the last endUpdate.
    void beginUpdate() { ++updating_; }
    void endUpdate();

    // Filter: the filter row's pattern per column (see FilterPattern) and a window's own test.
    void setFilterText(int column, const QString &text);
    QString filterText(int column) const;
    void clearFilters();
    void setRecordFilter(std::function<bool(const GridModel &, int record)> filter);
    bool passesFilter(int record) const;
    // The find panel: a record passes when one of the columns shows the text (literally, any
    // letter case); an empty text or no column lets everything through.
    void setFindText(const QString &text, std::vector<int> columns);
    const QString &findText() const { return findText_; }

    // Sort keys by column, first key first; grouped columns sort their groups by their key here
    // when they have one, ascending otherwise.
    void setSortKeys(std::vector<std::pair<int, Qt::SortOrder>> keys);
    const std::vector<std::pair<int, Qt::SortOrder>> &sortKeys() const { return sortKeys_; }
    void setGroupColumns(std::vector<int> columns);
    const std::vector<int> &groupColumns() const { return groupColumns_; }
    // The count shown in every group row after its value ("Count=#,##0"); empty: none.
    void setGroupCountFormat(const QString &format);
    void setGroupFooters(bool on);
    bool groupFooters() const { return groupFooters_; }

    // Records that pass the filter, in display order (sorted, grouped; collapsed ones included).
    const std::vector<int> &orderedRecords() const { return order_; }
    int filteredCount() const { return int(order_.size()); }
    // A cell's summary items with a value, one line each: the text (its lines joined by "\n"
    // in footerText and summaryText) and whether the value is below 0.
    struct SummaryItem {
        QString text;
        bool negative = false;
    };
    std::vector<SummaryItem> footerItems(int column) const;
    std::vector<SummaryItem> summaryItems(const QModelIndex &index, int column) const;
    QString footerText(int column) const;
    // The footer summary's value; false when the column has none or no value to show.
    bool footerValue(int column, double *value) const;

    RowKind kind(const QModelIndex &index) const;
    int level(const QModelIndex &index) const;
    int sourceRow(const QModelIndex &index) const; // -1 for group rows and footers
    int groupRecordCount(const QModelIndex &index) const;
    int groupColumn(const QModelIndex &index) const; // source column of a group row
    QVariant groupValue(const QModelIndex &index) const;
    QString groupText(const QModelIndex &index) const;
    QString summaryText(const QModelIndex &index, int column) const;
    bool summaryNegative(const QModelIndex &index, int column) const;
    // Stable name of a group row across rebuilds, for keeping its expanded state.
    QString groupKey(const QModelIndex &index) const;
    QModelIndex indexOfRecord(int record, int viewColumn = 0) const;
    // Every group row index, outer groups before their inner ones.
    std::vector<QModelIndex> groupIndexes() const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // ---- detail level ----
    // Data rows whose master key holds detail records get those as child rows (null: none).
    // The detail is not owned.
    void setDetail(GridDetail *detail);
    GridDetail *detail() const { return detail_; }
    // Detail rows: the master record they stand under and their block (null elsewhere).
    int detailMaster(const QModelIndex &index) const;
    const GridDetail::Block *detailBlock(const QModelIndex &index) const;
    // Detail rows: their line of the block (caption, group, record).
    GridDetail::Row detailRow(const QModelIndex &index) const;

signals:
    void summariesChanged();

private:
    struct Acc {
        double sum = 0;
        int rows = 0;    // rows seen, empty cells included
        int numbers = 0; // numeric values seen
        double min = 0, max = 0;
        void add(const QVariant &v, bool numeric);
        void merge(const Acc &o);
    };
    struct Node {
        int level = -1;
        int column = -1;
        int begin = 0, end = 0; // range in order_
        Node *parent = nullptr;
        int indexInParent = 0;
        std::vector<std::unique_ptr<Node>> children;
        std::vector<Acc> acc; // one per column with a group summary (groupSlots_)
        int detailOf = -1;    // the rows of a master record's detail: that record
        int block = -1;       // and its block in the detail
    };
    bool isLeaf(const Node *n) const { return n->level + 1 >= int(groupColumns_.size()); }
    bool hasFooterRow(const Node *n) const { return groupFooters_ && n != &root_; }
    Node *nodeOf(const QModelIndex &index) const; // the group an index is, or nullptr
    Node *parentNode(const QModelIndex &index) const;
    void rebuild();
    void recomputeSummaries();
    void recomputeFooter();
    void recomputeGroups();
    void accumulate(Node *n);
    void buildGroups(Node *n, int level, const std::vector<int> &groupKeyIndex);
    int compareKey(int key, int a, int b) const;
    // Several items per cell and computed items.
    class PlaceValues;
    bool itemValue(const Acc &acc, const Summary &summary, const SummaryValues &place, double *out) const;
    QString itemText(double value, int column, const Summary &summary) const;
    std::vector<SummaryItem> itemsOf(const Acc &acc, int column, const Summary &first,
                                     const std::vector<Summary> &more, const SummaryValues &place) const;
    bool hasFooterSummary(int column) const;
    bool hasGroupSummary(int column) const;
    bool summaryShown(const Node *n) const;
    bool isNumericColumn(int column) const;
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    GridModel *source_;
    int updating_ = 0;
    bool dirty_ = false;
    bool summariesDirty_ = false;
    bool footerValid_ = false;
    std::vector<FilterPattern> filters_;
    std::function<bool(const GridModel &, int)> recordFilter_;
    QString findText_;
    std::vector<int> findColumns_;
    std::vector<std::pair<int, Qt::SortOrder>> sortKeys_;
    std::vector<int> groupColumns_;
    QString groupCountFormat_;
    bool groupFooters_ = false;

    std::vector<int> order_;
    std::vector<int> position_; // record -> place in order_, -1 when filtered out
    Node root_;
    std::vector<Acc> footer_;
    std::vector<int> groupSlots_; // columns with a group summary, in column order
    std::vector<int> slotOf_;     // column -> its slot in Node::acc, -1 none
    // Sort keys extracted once per rebuild: per key column either numbers or texts.
    // Sort keys extracted once per rebuild: numbers, or the ranks of texts.
    struct KeyColumn {
        int column = -1;
        bool descending = false;
        std::vector<double> numbers;
        std::vector<char> isNull;
    };
    void rankTexts(int column, KeyColumn &k) const;
    std::vector<KeyColumn> keys_;

    // Detail level: one node per shown master record with detail rows.
    static bool isDetailNode(const Node *n) { return n && n->detailOf >= 0; }
    void buildDetailNodes();
    GridDetail *detail_ = nullptr;
    std::vector<std::unique_ptr<Node>> detailNodes_;
    std::vector<Node *> detailNodeOf_; // by record, null for none
};

} // namespace kovantu::grid
