#pragma once

#include "platform/grid/gridmodel.h"
#include "platform/grid/gridviewmodel.h"

#include <QFrame>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

class QFont;
class QHeaderView;
class QLineEdit;
class QMenu;
class QScrollBar;
class QTreeView;

namespace kovantu::grid {

class BandHeader;
class FooterBar;
class GridTreeView;
class GroupByBox;
class IndicatorStrip;
class FindPanel;

// The width in pixels of an amount of 13 digits with its separators and a sign in `font`, and
// of a grid cell showing it whole (the text and the cell's margins).
int amountTextWidth(const QFont &font);
int amountColumnWidth(const QFont &font);

// When the find panel above the grid is shown: never, always, or from Ctrl+F until closed.
enum class FindPanelMode { Never, Always, Manual };

// One row as the grid shows it: after filter, sort and grouping, inside expanded groups only.
struct DisplayedRow {
    RowKind kind = RowKind::Data;
    int level = 0;         // group rows and footers: the group level (0 outermost); data: the depth
    int record = -1;       // data rows: the record index in the GridModel
    int groupColumn = -1;  // group rows and footers: the grouped column
    QVariant groupValue;
    QString groupText;     // group rows: "caption : value (Count=n)"
    int count = 0;         // group rows and footers: the records of the group
    bool expanded = false; // group rows
    QStringList summaries; // group rows and footers: the summary text per column ("" none)
    // Data rows with detail: whether it is open (`expanded`). Detail rows (DetailCaption,
    // DetailGroup, DetailRecord): their master record; `record` a DetailRecord's detail record;
    // a DetailGroup's groupText, count and summaries (per detail column).
    int master = -1;
    bool hasDetail = false; // data rows whose master key holds detail records
};

// The one grid of the program: a tree view over the records (GridModel) through the view
// model (filter, sort, grouping), with band headers, a filter row in the header, a group-by box
// above, a footer of summaries below, a row indicator at the left whose corner button opens the
// band and column chooser, and the layout file. Windows fill the model and set options; they
// never subclass a Qt view on their own.
class Grid : public QFrame {
    Q_OBJECT
public:
    explicit Grid(std::vector<GridColumn> columns, std::vector<GridBand> bands = {},
                  QWidget *parent = nullptr);
    ~Grid() override;

    GridModel &model() { return *model_; }
    const GridModel &model() const { return *model_; }
    GridViewModel &viewModel() { return *viewModel_; }
    const GridViewModel &viewModel() const { return *viewModel_; }
    QTreeView *view() const;
    QHeaderView *header() const;

    // ---- options (the view options the windows switch on when shown) ----
    void setGroupByBoxVisible(bool visible);
    bool isGroupByBoxVisible() const;
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;
    // Group footers: a summary row closing every expanded group.
    void setGroupFootersVisible(bool visible);
    // The count every group row shows after its value ("Count=#,##0"); empty: none.
    void setGroupCountFormat(const QString &format);
    void setIndicatorVisible(bool visible);
    // The row indicator's look; a window gives it the EditedGrid style when a layout was restored.
    void setIndicatorStyle(const CellStyle &style);
    CellStyle indicatorStyle() const { return indicatorStyle_; }
    void setColumnMoving(bool on);
    // Off: header clicks and the header menu no longer sort; the present order stays.
    void setSortingEnabled(bool on);
    bool isSortingEnabled() const { return sortingEnabled_; }
    // Off: the filter row and the find panel take no input; filters in force stay in force.
    void setFilteringEnabled(bool on);
    bool isFilteringEnabled() const { return filteringEnabled_; }
    void setGroupingEnabled(bool on); // dragging headers into the group-by box
    // The pop-up menu of the data area (the header, the footer and the box keep their own).
    void setContextMenu(QMenu *menu);
    // Switches off every editor and tick box (SetGridsReadOnly).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return model_->isReadOnly(); }

    // ---- data ----
    void setRows(std::vector<Record> rows) { model_->setRows(std::move(rows)); }
    int recordCount() const { return model_->recordCount(); }
    QVariant value(int record, const QString &field) const { return model_->value(record, field); }

    // ---- columns and bands ----
    int columnIndex(const QString &field) const { return model_->columnIndex(field); }
    void setColumnVisible(const QString &field, bool visible);
    bool isColumnVisible(const QString &field) const; // the column's own switch
    bool isColumnShown(const QString &field) const;   // really on screen now
    void setColumnWidth(const QString &field, int width);
    int columnWidth(const QString &field) const;
    // Fields in their visual order, hidden ones included.
    QStringList columnOrder() const;
    void setColumnOrder(const QStringList &fields); // fields not named keep their places
    void setBandVisible(int band, bool visible);
    bool isBandVisible(int band) const;
    // Every band and every column placed in a band (every column of a grid without bands)
    // visible; hidden keys stay hidden.
    void showAllColumns();
    // The band and column chooser pop-up at the top left corner; non-modal.
    void openCustomization();
    QWidget *customizationPopup() const { return chooser_; }

    // ---- filter ----
    void setFilterText(const QString &field, const QString &text);
    QString filterText(const QString &field) const;
    void clearFilter();
    void setRecordFilter(std::function<bool(const GridModel &, int record)> filter);

    // ---- find panel ----
    // A text box above the grid: only records with the text in one of their shown columns
    // pass (the text as the cell shows it, literally, case-insensitive). Part of the filter:
    // filterChanged follows every change, filteredRecords() honours it. Hiding the panel
    // clears its text.
    void setFindPanelMode(FindPanelMode mode);
    FindPanelMode findPanelMode() const { return findMode_; }
    bool isFindPanelShown() const;
    void showFindPanel(); // Manual mode: as Ctrl+F
    void hideFindPanel(); // Manual mode: as its close button
    void setFindText(const QString &text);
    QString findText() const { return findText_; }
    // The panel's text box; null until a mode other than Never was set.
    QLineEdit *findEdit() const;

    // ---- sort ----
    void setSort(const std::vector<SortKey> &keys);
    std::vector<SortKey> sort() const;
    // A header click: the column alone, flipping its order; with add, as a further key.
    void toggleSort(const QString &field, bool add = false);

    // ---- grouping ----
    void setGrouping(const QStringList &fields);
    QStringList grouping() const;
    void insertGrouping(const QString &field, int position = -1);
    void removeGrouping(const QString &field);
    void clearGrouping() { setGrouping({}); }
    void expandAll();
    void collapseAll();
    // Expanded down to the level: group rows of a deeper level (0 outermost) are collapsed.
    void collapseToLevel(int level);
    bool isGroupExpanded(const QModelIndex &groupIndex) const;

    // ---- rows ----
    std::vector<DisplayedRow> displayedRows() const;
    // Records that pass the filter, in display order, those in collapsed groups included.
    std::vector<int> filteredRecords() const { return viewModel_->orderedRecords(); }
    std::vector<int> tickedRecords(const QString &field, bool filteredOnly = false) const;
    // Ticks or clears a tick column on every record that passes the filter.
    void setTickedFiltered(const QString &field, bool ticked);
    // The kept state of a headerTickToggle column (true until its header is first clicked),
    // which a window reads to tick the rows it loads.
    bool headerTickState(const QString &field) const;
    void setHeaderTickState(const QString &field, bool ticked);
    int currentRecord() const;
    // Focuses the record's row, expanding its groups and clearing the selection; the cell
    // cursor stands in the first shown column it may enter.
    void focusRecord(int record);
    // Focuses the record, clearing the filter first when it hides the record.
    void revealRecord(int record);
    // Writes what the open cell editor holds into the model and closes it, so that a save
    // started from a button sees the last typed value.
    void commitOpenEditor();
    // Focuses the first row the filter shows; false when it shows none.
    bool focusFirstShown();
    // Moves the cell cursor to the next shown column of the row it may enter; false at the
    // row's end (the cursor stays).
    bool focusNextCell();
    // The field of the column the cell cursor stands in, empty when there is none.
    QString currentField() const;
    QString footerText(const QString &field) const;

    // ---- two-line records ----
    // The lines a record takes: 2 while a column stands under a shown one (GridColumn::under)
    // or a shown column spans two lines, else 1. Rows, headers, footers, print and export follow.
    int recordLines() const { return recordLines_; }
    // The column standing under the shown column in its place, or -1 (source columns).
    int lowerColumn(int column) const;
    // The line count of a column (GridColumn::lineCount), switched while the grid is shown.
    void setColumnLineCount(const QString &field, int lines);
    int columnLineCount(const QString &field) const;
    // The columns a shown column's place holds, as they stand in a record's height: the column
    // itself (line 0, one line or both) and the one under it (line 1).
    struct CellLine {
        int column;
        int line;
        int lines;
    };
    std::vector<CellLine> cellLines(int column) const;
    // The part of a cell's rectangle a line of it takes.
    QRect lineRect(const QRect &cell, const CellLine &line) const;
    // ---- end of two-line records ----

    // ---- layout files ----
    // Order, widths, visibility, sort, grouping and band visibility; the file is replaced.
    bool saveLayout(const QString &path, QString *error = nullptr) const;
    // Unknown columns in the file are ignored; columns the file lacks keep their designed place.
    // A missing or unreadable file changes nothing and returns false.
    bool restoreLayout(const QString &path);
    static bool hasLayout(const QString &path);

    // ---- fixed bands ----
    // The view that keeps the fixed bands' columns over the left edge of the main view; null
    // for a grid without fixed bands. It shares the model, selection and delegate.
    QTreeView *fixedView() const;
    // Width of the fixed columns shown now (the indent column included), 0 without any.
    int fixedWidth() const;

    // ---- detail level ----
    // Child records under the master records: a record whose masterField holds the
    // detailField of detail records opens them under its row, with the detail's own columns,
    // grouping and group summaries. Made once; the grid owns it. Shown rows, print and export
    // hold the details of the opened master rows.
    GridDetail *setDetail(std::vector<GridColumn> columns, const QString &masterField, const QString &detailField);
    GridDetail *detail() const { return detail_; }
    void setDetailExpanded(int record, bool expanded);
    bool isDetailExpanded(int record) const;

    // Internal parts, for the grid's own widgets.
    BandHeader *bandHeader() const { return header_; }
    bool isShowable(int column) const;
    // A view column the cell cursor may enter (the lead column and focusable data columns).
    bool isFocusableViewColumn(int logical) const;
    // The first shown view column the cell cursor may enter; the first shown one when none may.
    int firstFocusViewColumn() const;
    // The next shown data column the cell cursor may enter, after the given view column in
    // screen order (step 1) or before it (step -1); -1 when there is none.
    int nextFocusViewColumn(int logical, int step) const;
    int indentation() const;
    // A column of a fixed band.
    bool isFixedColumn(int column) const;

signals:
    void recordClicked(int record);
    void recordDoubleClicked(int record);
    void currentRecordChanged(int record);
    void groupingChanged();
    void sortChanged();
    void filterChanged();
    // A tick or an editor changed a record's value.
    void valueEdited(int record, const QString &field);
    // A headerTickToggle header was clicked and every record set to the new state.
    void headerTickToggled(const QString &field, bool ticked);

private:
    friend class BandHeader;
    friend class GroupByBox;
    friend class FooterBar;
    void applyColumnStates();
    void updateIndent();
    void syncScrollBar();
    void captureState();
    void restoreState();
    void buildChooser();
    void showHeaderMenu(int column, const QPoint &globalPos);
    void showFooterMenu(int column, const QPoint &globalPos);
    void viewContextMenu(const QPoint &pos);
    void applySortToModel();
    void applyFind();
    void ensureFindPanel();
    void buildFixedView();
    void syncFixedView();
    void keepFixedBandsFirst();
    void fitColumnsToValues();
    void updateUniformRows(); // several summary items per group footer cell: rows of their own height

    GridModel *model_;
    GridViewModel *viewModel_;
    GridTreeView *view_;
    BandHeader *header_;
    GroupByBox *groupBox_;
    FooterBar *footer_;
    IndicatorStrip *indicator_;
    QWidget *footerCorner_;
    QWidget *scrollCorner_;
    QScrollBar *hscroll_;
    QWidget *chooser_ = nullptr;
    QMenu *contextMenu_ = nullptr;
    CellStyle indicatorStyle_;
    std::vector<SortKey> sort_;
    QStringList grouping_;
    FindPanel *findPanel_ = nullptr;
    FindPanelMode findMode_ = FindPanelMode::Never;
    bool findManualOpen_ = false;
    QString findText_;
    bool fitting_ = false;
    GridTreeView *fixed_ = nullptr;
    BandHeader *fixedHeader_ = nullptr;
    QWidget *fixedEdge_ = nullptr;
    bool movingSections_ = false;
    bool syncingFixed_ = false;
    bool filteringEnabled_ = true;
    bool sortingEnabled_ = true;
    QSet<QString> headerTickCleared_; // headerTickToggle fields whose kept state is cleared
    bool groupingEnabled_ = true;
    bool footerVisible_ = false;
    bool groupBoxVisible_ = false;
    bool indicatorVisible_ = true;
    // Kept across the view model's rebuilds.
    QSet<QString> expandedKeys_;
    bool sourceResetting_ = false;
    std::pair<int, int> recordShift_{0, 0}; // (first record, count moved by)
    int currentBeforeReset_ = -1;
    bool stateCaptured_ = false;
    GridDetail *detail_ = nullptr;
    QSet<QString> expandedMasters_; // master keys whose detail was open before a rebuild
    // ---- two-line records ----
    void applyRecordLines();
    int recordLines_ = 1;
    std::vector<int> lowerOf_; // source column -> the column standing under it, -1 none
    // ---- end of two-line records ----
};

} // namespace kovantu::grid
