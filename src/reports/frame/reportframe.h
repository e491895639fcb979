#pragma once

// The frame of every report window: a title, a period with "조회", a grid filled from one
// statement, the "표 기능" panel (layouts, subtotals, expand and collapse, help), print, the
// screen export and, where the window has one, the export in an import layout. A window gives
// a ReportDescription and derives only for what the description cannot say.

#include "app/daterange.h"
#include "app/picking.h"
#include "platform/db/database.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"
#include "reports/frame/itemlist.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QGroupBox;
class QHBoxLayout;
class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kovantu::app {
class Tdbmdl_f;
class ProgramFolder;
class TPublicDate1_f;
class WindowRead;
} // namespace kovantu::app

namespace kovantu::grid {
class ReportLayout;
}

namespace kovantu::reports {

// ---- cells ----

// How one grid cell (or one import-layout cell) is made of a result row.
struct CellRule {
    QString field;       // the grid column; unused in an import layout
    QStringList sources; // result columns, by name (resolved once per read)
    // Null: the first source as read (a text as text, a number as a double, an integer as an
    // integer; NULL as an empty text or 0). Otherwise the value made of the row, given the
    // sources' column indexes in the read, in the order of `sources` (-1: not in the read).
    std::function<QVariant(const db::RowSet &rows, int row, const std::vector<int> &columns)> make;
};

namespace cells {
// The source as read.
CellRule copy(const QString &field, const QString &source);
// The source as a double (NULL 0).
CellRule number(const QString &field, const QString &source);
// The source as an integer (NULL 0): master keys, row keys.
CellRule key(const QString &field, const QString &source);
// The texts of the sources joined by single blanks ("001 가나상사").
CellRule joined(const QString &field, const QStringList &sources);
// The list word of a tax letter ("포함", "별도", "면세", "영세", "없음"; other letters empty).
CellRule taxWord(const QString &field, const QString &source);
// A fixed text.
CellRule fixed(const QString &field, const QString &text);
// The seven date columns cxGrid1TV1year, month, day, weeknum, week, DATE and yearmonth of a
// "yyyy-mm-dd" source (datesplit.h).
std::vector<CellRule> dateSplit(const QString &source);
} // namespace cells

// The grid columns of the date split: the band "거래일자 확장" (년, 월, 일, 주일, 요일), the
// band "거래일자" (일자, `dateWidth` wide) and the hidden month key (`monthCaption`).
std::vector<grid::GridColumn> dateSplitColumns(int extendedBand, int dateBand, int dateWidth = 80,
                                               const QString &monthCaption = QStringLiteral("년월"));

// ---- what the frame does with the columns ----

// Which setting gives a number column its display: ki_sosu_su, ki_sosu_dan or always format_0.
enum class NumberRule { Quantity, UnitPrice, Amount };

// Cells of `fields` take the ZeroNo style when the row's hidden key `keyField` holds 0.
struct ZeroNoRule {
    QString keyField;
    QStringList fields;
};

// One subtotal choice: grouped by `first`, then by `second` where given. No fields: "소계 없음".
struct SubtotalAction {
    QString name;        // "ac_GroupMonthCustomer"
    QString caption;     // "년월 - 거래처"
    QString first;
    QString second;
    QString menuCaption; // its caption in the grid's pop-up menu where it differs
};

// One drop-down button of the "소계" box with its pop-up menu; the grid's pop-up menu holds the
// same actions in the submenu "소계 " + caption. With one action the button is a plain button and
// the grid's menu holds the action itself (its caption, or its menuCaption).
struct SubtotalMenu {
    QString button;  // "btn_month"
    QString caption; // "년월"
    QString popup;   // "PopupMonth"; unused with one action
    std::vector<SubtotalAction> actions;
    QString gridMenu = {}; // the grid's submenu where it is not "소계 " + caption; unused with one action
};

// A further criterion in the criteria bar: a choice box bound as the parameter `name`.
struct Criterion {
    QString name;        // the control's name and the parameter's
    QString caption;
    QStringList items;   // shown
    QVariantList values; // bound, by position; empty: the item's text
    bool emptiesGrid = true;
    // ---- period totals: criterion additions ----
    // Non-empty: the chosen item's SQL text stands for "{name}" in the statements, nothing bound.
    QStringList fragments = {};
    // Bands captioned by the chosen item: band index, then its caption per item.
    std::vector<std::pair<int, QStringList>> bandCaptions = {};
    bool shown = true; // false: kept in the window (and the print title) but never shown
    bool bound = true; // false: enters no statement
    // ---- end of period totals ----
};

// ---- period totals: a share column ----
// The row's share of a whole: the sum of the result columns `sources` ÷ the single value of
// `query` (same parameters), as a fraction that format_percent shows × 100. A whole of 0 leaves
// every share empty.
struct ShareColumn {
    QString field;
    QString query;
    QStringList sources;
};
// ---- end of period totals ----

// What a click on the face of "엑셀" runs.
enum class ExcelFace { Screen, Import, Nothing };
// Enter moves on to the next control: pressed anywhere in the window (the key goes on to the
// control), or only in the period edits (the key stops there).
enum class EnterKeys { EveryControl, PeriodOnly };

// One column of an import layout.
struct ImportColumn {
    enum Kind { Text, Number };
    QString header;
    Kind kind = Text;
    CellRule value; // made of the re-read row
};

// The export in the layout one of the Excel imports reads. The grid's filtered records, in the
// grid's order (collapsed groups included), are read again by their row keys in batches; the
// rows of one group (a deal) are written together at the place of its first row, and the memo
// column is written on that first row only. Records whose row is gone are skipped and counted.
struct ImportLayout {
    QString action = QStringLiteral("ac_excel");
    QString caption = QStringLiteral("가져오기용");
    // The re-read: its first column the row key, "%1" standing for the keys' parameters.
    QString select;
    QString groupSource;        // the re-read's column holding the group key; empty: no groups
    std::vector<ImportColumn> columns;
    int memoColumn = -1;        // the column filled from memoSelect once per group; -1 none
    QString memoSelect;         // "select <group key>, <memo> from ... where <group key> in (%1)"
};

// ---- row rule, row filter and code range (balance and stock reports) ----

// Numbers worked out of the whole read before the cells, one set per result row; cells read
// them as the source "=name" (a double). The filter keeps a row by its numbers.
struct RowRule {
    QStringList outputs;
    // Fills values: rows × outputs, row after row, off the screen thread after the read, on the
    // read's connection: it touches no widget. Throws db::DbError.
    std::function<void(db::Database &db, const db::RowSet &rows, std::vector<double> &values)> make;
    // On the screen thread; null: every row.
    std::function<bool(const double *values)> keep;
};

// A range of codes in the criteria bar: two name boxes ("부터" between them) whose Enter opens
// the picker with the box's text and whose button opens it with none. The picker writes the
// codes (StartCode, EndCode) and names back and empties the grid; the query binds :startcode
// and :endcode.
struct CodeRange {
    QString caption;            // the group box: "거래처"
    QString startEdit, endEdit; // "startcustomer", "endcustomer"
    QString startTag, endTag;   // the picker's caller tags
    QString pickClass;          // the class name the picker writes into
    // The default ends: code and name of the first row of each ("select first 1 ..."); a read of
    // no row leaves the range empty.
    QString firstSql, lastSql;
    std::function<void(QWidget *window, const QString &tag, const QString &text)> openPicker;
};

// ---- end of row rule, row filter and code range ----

// ---- item reports ----

// The item list above the grid of a report about one item (itemlist.h): its search group first in
// the criteria bar, its card strip between the criteria bar and the grid. The focused card is the
// item; the query binds its key as `param`.
struct ItemReport {
    ItemKind kind = ItemKind::Product;
    QString param = {};             // "pr_no", "cu_no", "da_no", "ac_no"
    QString caption = {};           // the search group's caption; empty: the kind's
    QStringList modeCaptions = {};  // other captions for the search modes, in order
    bool everyProduct = false; // "모두" lists products not on sale too
    bool everyRow = false;     // "모두" and "찾기" list every row, whatever its trade state
    QString languageSetting = QStringLiteral("ki_pr_language"); // "영어": the search box starts in Latin input
    QString noItemMessage = {};     // empty: the kind's (noItemMessage())
    QString firstFocus = {};        // a criterion taking the focus when shown; empty: edt_find
    bool itemLine = true;      // the print title starts with the item line
    bool codeWithGroup = false; // the product search "코드" also tests the group's code
};

// "조회할 품목이 선택되어있지 않습니다. 먼저 품목을 찾아 선택하세요." and its customer, employee and
// title forms.
QString noItemMessage(ItemKind kind);

// ---- end of item reports ----

// Everything a report window tells the frame.
struct ReportDescription {
    QString title;      // lab_title, the window caption, the page header, the export file name
    QString unit;       // the layout file TableConf/<unit>.ini
    QString viewRight;  // tested by the menu before the window opens
    QString printRight; // tested by print and by every export
    QString captionLine; // the line under the title (lab_caption); empty: none
    QString closeHint;   // the hint of "닫기"; empty: none

    // The period and the further criteria; the query binds :startdate, :enddate and each
    // criterion's :name.
    std::function<app::DateRange(const QDate &nowdate)> defaultPeriod; // null: month start to nowdate
    std::vector<Criterion> criteria;
    QString query;
    std::vector<CellRule> cells;

    std::vector<grid::GridBand> bands;
    std::vector<int> extendedBands; // hidden by "기본"
    bool detailLayout = true;       // the radio button "확장"
    std::vector<grid::GridColumn> columns; // footers and group sums in their Summary fields
    QString rowKey = QStringLiteral("cxGrid1TV1no");
    QStringList groupLinked;        // columns whose group rows carry the group sums; empty: all
    std::map<QString, NumberRule> numbers;
    std::vector<ZeroNoRule> zeroNo;
    // Number columns whose cells read red below 0 and black otherwise (balances, stock).
    QStringList signStyled;
    // A further look of a cell (kind words in colour, ...), laid over the ZeroNo and sign looks.
    grid::CellStyleRule cellStyle;
    std::vector<SubtotalMenu> subtotals; // none: no "소계" box and no subtotal menus
    QString groupEmptyName = QStringLiteral("ac_Groupempty"); // the action "소계 없음"
    bool groupEmptyShown = true; // false: no button and no menu entry runs "소계 없음"
    bool groupByBox = true;
    // False: no "그룹" box and no expand or collapse in the grid's menu (reports without groups).
    bool groupCommandsShown = true;
    // The shorter layout commands: "셋팅저장" stores without a question, "원래대로" deletes an
    // existing file with the notice and says nothing without one; neither changes the radio
    // buttons or the caption of btn_usergrid.
    bool quietLayoutCommands = false;

    ExcelFace excelFace = ExcelFace::Screen;
    EnterKeys enterKeys = EnterKeys::EveryControl;
    bool focusStartdate = false; // opens with the focus in startdate (EveryControl always does)
    QString helpCaption = QStringLiteral("Help");
    QString dateHint;
    // The print's report title; null: "기간 : " start " ~ " end.
    std::function<QString(const QString &start, const QString &end)> reportTitle;
    std::optional<ImportLayout> importLayout;

    // ---- period totals: description additions ----
    std::optional<ShareColumn> share;
    // False: a date change keeps the rows, and print carries the period of the run shown.
    bool dateChangeEmpties = true;
    bool footerShown = true;
    bool periodShown = true;
    QStringList openGrouping;  // the grouping when the window is shown
    QString titleCriterion;    // "<caption> : <chosen text>" leads the print title
    // ---- end of period totals ----
    // Balance and stock reports.
    std::optional<RowRule> rowRule;
    std::optional<CodeRange> codeRange;
    bool collapseAfterView = true; // CollapseToLevel after "조회" and after a grouping change
    // Reports about one item.
    std::optional<ItemReport> item;
};

// The display of a decimals setting "0" to "3"; false for any other value (the default display).
bool decimalsFormat(const QString &setting, text::NumberFormat *format, QString *sumFormat);

// What the import-layout export gathered: header row first, then one row per written record.
struct ImportSheet {
    QStringList headers;
    std::vector<std::vector<QVariant>> rows; // QString text cells, double number cells
    int skipped = 0;                         // records whose row was gone
};

// The import-layout rows of the records (row keys in grid order), read again in batches.
// Throws db::DbError.
ImportSheet gatherImportSheet(db::Database &db, const ImportLayout &layout, const std::vector<qint64> &keys,
                              const std::function<void()> &step = {});
// Writes the sheet to an .xlsx workbook: text cells as text, numbers as numbers.
bool writeImportSheet(const ImportSheet &sheet, const QString &path, QString *error = nullptr);

// How many rows were left out because they were deleted after "조회".
QString skippedRowsNotice(int skipped);

// ---- the window ----

// One 조회's read: made on the screen thread of what the widgets hold, run off it on the
// window's own connection. Throws db::DbError.
using RowRead = std::function<db::RowSet(db::Database &db)>;

class TReportFrame_f : public QWidget, public app::PickTarget {
    Q_OBJECT
public:
    TReportFrame_f(ReportDescription description, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                   const QDate &nowdate, QWidget *parent = nullptr);
    ~TReportFrame_f() override;

    const ReportDescription &description() const { return d_; }
    QString layoutPath() const;
    QAction *subtotalAction(const QString &name) const;

    // The title bar.
    QLabel *lab_title;
    QLabel *lab_caption = nullptr;
    QPushButton *btn_prt;
    QToolButton *btn_excel;
    QMenu *Popup_excel;
    QPushButton *btn_ext;
    // The criteria bar.
    QDateEdit *startdate;
    QPushButton *btn_date;
    QDateEdit *enddate;
    QPushButton *btn_view;
    std::map<QString, QComboBox *> criteria; // by name
    // The "표 기능" panel.
    QRadioButton *rdo_simple;
    QRadioButton *rdo_detail = nullptr;
    QRadioButton *rdo_user;
    QPushButton *btn_usergrid;
    QPushButton *btn_empty = nullptr;
    QPushButton *btn_expend;
    QPushButton *btn_collapse;
    QPushButton *btn_helpgrid;
    grid::Grid *cxGrid1TV1;
    QMenu *Popup_grid1;
    app::TPublicDate1_f *PublicDate1_f1;

    QAction *ac_view, *ac_print, *ac_excelscreen, *ac_excel = nullptr, *ac_ext;
    QAction *ac_SettingSave, *ac_SettingOriginal;
    QAction *ac_GridExpand, *ac_GridCollapse, *ac_Groupempty = nullptr, *ac_HelpGrid;

    // The code range, where the description has one.
    QLineEdit *startRange = nullptr, *endRange = nullptr;
    QString StartCode, EndCode;
    void setFormValue(const QString &name, const QVariant &value) override;
    void callMethod(const QString &) override {}

    // The item list, where the description has one.
    ItemListPane *itemPane = nullptr;

    // The reads of 조회, off the screen thread.
    app::WindowRead *viewRead() const { return viewRead_; }

public slots:
    // Runs the query off the screen thread and fills the grid; the window answers meanwhile,
    // and after 300 ms the gauge offers 취소. A failing query leaves the rows and says why; a
    // cancelled one, or one a second 조회 replaced, leaves them and says nothing.
    void ac_viewExecute();
    void ac_printExecute();
    void ac_excelscreenExecute();
    void ac_excelExecute();
    void ac_GroupemptyExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Empties the grid after a change of what is asked; a read still running gives no rows.
    void emptyGrid();

    // The read of the rows a window shows, made of the widgets now; the frame's by default.
    // An empty read: nothing is read and the grid stays.
    virtual RowRead readRows();
    // On the screen thread after a read came back whole, before the grid is filled.
    virtual void readShown() {}
    // The parameters of the query: the period texts and the criteria.
    db::Params queryParams() const;
    // ---- period totals: hooks ----
    // Parameters a window binds beyond the period and the criteria.
    virtual void addParams(db::Params &) const {}
    // The print's report title.
    virtual QString printTitle() const;
    // The query with the criteria fragments in place.
    QString statement(const QString &sql) const;
    QGroupBox *grp_period = nullptr;
    QHBoxLayout *criteriaBar = nullptr;
    // The period of the rows shown (empty before the first run).
    QString runStart_, runEnd_;
    // ---- end of period totals ----
    // The focused card of the item list; null without one.
    const ItemCard *focusedItem() const;
    // False, with the description's message said, when the item list has no card.
    bool itemPicked();
    app::Tdbmdl_f &dm_;

private:
    void FormCreate(const QDate &nowdate);
    void FormShow();
    void buildCodeRange(QBoxLayout *bar);
    // The kept rows by the rule's numbers of every row; the columns then read through them.
    int applyRowRule(const db::RowSet &rows, std::shared_ptr<std::vector<double>> values,
                     std::vector<grid::ReadColumn> &columns);
    void defaultCodeRange();
    void buildColumns(std::vector<grid::GridColumn> &columns);
    void groupBy(const SubtotalAction &action);
    void closeWindow();
    bool allowed(const QString &right);

    ReportDescription d_;
    const app::ProgramFolder &folder_;
    grid::ReportLayout *layout_ = nullptr;
    std::map<QString, QAction *> subtotalActions_;
    app::WindowRead *viewRead_;
    bool shown_ = false;
};

} // namespace kovantu::reports
