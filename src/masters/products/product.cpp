/*
 * Runs the product register: a list of products beside an edit panel, with buttons for
 * registering, copying, changing, deleting and switching between sale and stop. Showing the window
 * applies the settings and reads the list; choosing a row stores its key in no and reloads that
 * product from the database into the panel through binding_. Saving checks the values as they will
 * be stored, writes only the changes of an existing row and then refreshes that one line.
 * InsEdtCheck says whether a save inserts or updates, and loadedNo_ with loadedInout_ remember the
 * product and sale state last read for the sale switch. Windows of other modules are reached
 * through productWindowHooks, where an empty hook disables its button.
 */
#include "masters/products/product.h"

#include "app/amountbox.h"
#include "app/bulklist.h"
#include "app/codeproposal.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/settings.h"
#include "app/smallwindows.h"
#include "app/styles.h"
#include "masters/products/productexport.h"
#include "masters/products/producthooks.h"
#include "masters/products/productrecord.h"
#include "platform/db/rowreader.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace kovantu::app {

namespace {

// The list's columns: field, caption, width, kind. Quantities and prices take their decimals
// from the settings when the window is shown.
enum class Col { Text, Quantity, Price, Key, Letter, TaxWord };
// One entry describes a list column for both sides: gridColumns builds the grid from it and
// listSources builds the cell readers. Both walk the table in the same order, so a column added
// here appears in both at the same position.
struct ListColumn {
    const char *field;
    const char *caption;
    int width;
    Col kind;
};

// Field names have to match the columns of kSelect. TaxType is the exception: it is not read but
// made from pr_tex, which is also carried as a hidden letter.
const std::vector<ListColumn> &listColumns()
{
    static const std::vector<ListColumn> cols{
        {"pr_no", "순번", 0, Col::Key},
        {"pr_code", "코드", 80, Col::Text},
        {"pr_pummyung", "품명", 150, Col::Text},
        {"pr_gukuk", "규격", 90, Col::Text},
        {"pr_danwi", "단위", 50, Col::Text},
        {"pr_nowsu", "재고", 70, Col::Quantity},
        {"pr_barcode", "바코드", 100, Col::Text},
        {"pb_code", "분류코드", 70, Col::Text},
        {"pb_name", "분류명", 90, Col::Text},
        {"pr_outprice", "출고가A", 80, Col::Price},
        {"pr_outprice_b", "출고가B", 80, Col::Price},
        {"pr_outprice_c", "출고가C", 80, Col::Price},
        {"pr_outprice_d", "출고가D", 80, Col::Price},
        {"pr_outprice_e", "출고가E", 80, Col::Price},
        {"pr_outprice_f", "출고가F", 80, Col::Price},
        {"pr_inprice", "입고가", 80, Col::Price},
        {"TaxType", "과세구분", 60, Col::TaxWord},
        {"pr_safesu", "적정재고", 70, Col::Quantity},
        {"pr_su", "기초재고", 70, Col::Quantity},
        {"pr_baseprice", "기초재고단가", 90, Col::Price},
        {"pr_memo", "메모", 150, Col::Text},
        {"pr_inout", "", 0, Col::Letter},
        {"pr_tex", "", 0, Col::Letter},
    };
    return cols;
}

// Runs parallel to kPriceSettings: the same index names a price column here and the setting with
// its caption there, so both lists have to keep the order A to F.
const QStringList kPriceColumns{"pr_outprice",   "pr_outprice_b", "pr_outprice_c",
                                "pr_outprice_d", "pr_outprice_e", "pr_outprice_f"};
const QStringList kPriceSettings{"ki_price_a", "ki_price_b", "ki_price_c", "ki_price_d", "ki_price_e", "ki_price_f"};

// Turns the column table into grid columns, adding what depends on the kind of column or on a
// particular field.
std::vector<grid::GridColumn> gridColumns()
{
    std::vector<grid::GridColumn> out;
    // Grouping by these shows the count and the stock sum on group rows and footers.
    const QStringList grouped{"pb_name", "pr_code", "pr_pummyung", "pr_gukuk", "pr_danwi", "TaxType"};
    for (const ListColumn &l : listColumns()) {
        grid::GridColumn c;
        c.field = QLatin1String(l.field);
        c.caption = QString::fromUtf8(l.caption);
        c.width = l.width;
        // Numbers start without decimals; applyNumberFormats replaces the format when the window
        // is shown, if the settings give a known number of decimals.
        if (l.kind == Col::Quantity || l.kind == Col::Price) {
            c.kind = grid::ColumnKind::Number;
            c.numberFormat = text::NumberFormat::format_0;
        }
        // Hidden columns stay in the grid because the code reads them: rowChosen takes the key
        // from pr_no and the row style looks at pr_inout. They are kept out of customizing so that
        // the user cannot bring them up.
        if (l.kind == Col::Key || l.kind == Col::Letter) {
            c.visible = false;
            c.hiddenKey = true;
            c.customizable = false;
        }
        c.groupLinked = grouped.contains(c.field);
        if (c.field == QLatin1String("pr_pummyung")) {
            c.footer = {grid::SummaryKind::Count, QStringLiteral("Count=#,##0")};
            // The same count appears on group rows and in the footer.
            c.group = c.footer;
        } else if (c.field == QLatin1String("pr_nowsu")) {
            c.footer = {grid::SummaryKind::Sum, QStringLiteral("#,##0")};
            c.group = {grid::SummaryKind::Sum, QStringLiteral("#,##0")};
            // A negative stock total is shown in red, in line with the red of a single negative
            // stock cell.
            c.negativeSummaryRed = true;
        }
        out.push_back(c);
    }
    return out;
}

// The left join keeps products without a group in the list, with empty group cells. The text ends
// before any where clause, so listSql can add its own.
const char *kSelect =
    "select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_inprice, p.pr_outprice, "
    "p.pr_outprice_b, p.pr_outprice_c, p.pr_outprice_d, p.pr_outprice_e, p.pr_outprice_f, p.pr_su, "
    "p.pr_baseprice, p.pr_nowsu, p.pr_safesu, p.pr_tex, p.pr_inout, p.pr_barcode, p.pr_memo, b.pb_code, b.pb_name "
    "from product p left join pr_bunryu b on p.pr_pb_no = b.pb_no";

// What each list column shows of a read, the positions looked up once per read; every cell by
// its column's type, so the list keeps the read and makes a cell only when it shows it.
std::vector<grid::ReadColumn> listSources(const db::RowSet &rows)
{
    using Rows = db::RowSet;
    std::vector<grid::ReadColumn> out;
    for (const ListColumn &l : listColumns()) {
        // The tax column has no field of its own in the read, so it looks up pr_tex and turns the
        // letter into a word further down.
        const int c = rows.columnIndex(l.kind == Col::TaxWord ? QStringLiteral("pr_tex") : QLatin1String(l.field));
        // A column missing from the read still gets an empty entry; leaving it out would shift
        // every later column one place to the left.
        if (c < 0) {
            out.push_back({});
            continue;
        }
        switch (l.kind) {
        case Col::Key:
            // The position c is copied into each reader, so making a cell later needs no search by
            // name.
            out.push_back({-1, [c](const Rows &s, int r) { return QVariant(int(s.integer(r, c))); }});
            break;
        case Col::Quantity:
        case Col::Price:
            out.push_back({-1, [c](const Rows &s, int r) { return QVariant(s.real(r, c)); }});
            break;
        case Col::TaxWord:
            out.push_back({-1, [c](const Rows &s, int r) { return QVariant(taxTypeListWord(s.string(r, c))); }});
            break;
        case Col::Text:
        case Col::Letter:
            out.push_back({-1, [c](const Rows &s, int r) { return QVariant(s.string(r, c)); }});
            break;
        }
    }
    return out;
}

// The decimals a setting "0" to "3" gives; -1 for any other value, which keeps the design.
int decimalsOf(const QString &setting)
{
    static const QStringList kKnown{"0", "1", "2", "3"};
    // The position in the list is the number itself: "2" is found at 2, while an empty text or "4"
    // is not found and gives -1.
    return kKnown.indexOf(setting);
}

} // namespace

// The order is part of the search: SearchProducts switches on the index, 1 for the code, 2 for the
// barcode and anything else for the name, and FormShow preselects by the same numbers.
QStringList TProduct_f::searchModes()
{
    return {QStringLiteral("품목으로"), QStringLiteral("코드로"), QStringLiteral("바코드로")};
}

TProduct_f::TProduct_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : RegisterWindow(dm, folder, parent)
{
    setObjectName(QStringLiteral("product_f"));
    setWindowTitle(QStringLiteral("품목 관리"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setFont(QFont(QStringLiteral("굴림"), 9));

    // An action without a key gets an empty shortcut list rather than a list holding an empty
    // shortcut.
    auto action = [this](const char *name, const char *text, QKeySequence key = {}) {
        return makeAction(name, text, key.isEmpty() ? QList<QKeySequence>{} : QList<QKeySequence>{key});
    };
    ac_new = action("ac_new", "등록", QKeySequence(Qt::Key_F2));
    ac_dannew = action("ac_dannew", "복사등록", QKeySequence(Qt::CTRL | Qt::Key_F2));
    ac_edt = action("ac_edt", "수정", QKeySequence(Qt::Key_F8));
    ac_del = action("ac_del", "삭제", QKeySequence(Qt::Key_F9));
    ac_sav = action("ac_sav", "저장", QKeySequence(Qt::Key_F3));
    ac_cnc = action("ac_cnc", "취소", QKeySequence(Qt::Key_F4));
    ac_ext = action("ac_ext", "닫기", QKeySequence(Qt::Key_Escape));
    ac_help1 = action("ac_help1", "품목 관리", QKeySequence(Qt::Key_F1));
    ac_help2 = action("ac_help2", "품목 복사 등록");
    ac_blocname = action("ac_blocname", "일괄 품목 수정");
    ac_BlockDelete = action("ac_BlockDelete", "일괄 품목 삭제");
    ac_ProductMerge = action("ac_ProductMerge", "품목 병합");
    ac_excelimport = action("ac_excelimport", "가져오기");
    ac_excelexport = action("ac_excelexport", "가져오기용");
    ac_excelscreen = action("ac_excelscreen", "화면");
    ac_print = action("ac_print", "출력");
    ac_SettingSave = action("ac_SettingSave", "형식 저장");
    ac_SettingOriginal = action("ac_SettingOriginal", "형식 제거");
    ac_GridExpand = action("ac_GridExpand", "그룹 펼침");
    ac_GridCollapse = action("ac_GridCollapse", "그룹 접기");
    ac_BunryuNew = action("ac_BunryuNew", "+");
    ac_BunryuClear = action("ac_BunryuClear", "X");

    // ---- title strip
    makeTitle(QStringLiteral("품목 관리"));
    // The click runs the bulk edit, so the button takes that action; its caption is replaced
    // because the menu beside it covers all three bulk jobs.
    btn_manage = actionButton(QStringLiteral("btn_manage"), ac_blocname, this);
    btn_manage->setText(QStringLiteral("관리"));
    auto *manageMenu = new QMenu(btn_manage);
    manageMenu->addAction(ac_blocname);
    manageMenu->addAction(ac_BlockDelete);
    manageMenu->addAction(ac_ProductMerge);
    btn_print = actionButton(QStringLiteral("btn_print"), ac_print, this);
    btn_print->setToolTip(QStringLiteral("표 내용을 출력합니다."));
    // As with the management button, the click runs one action, the export for a later import,
    // while the menu offers the others under a neutral caption.
    btn_excel = actionButton(QStringLiteral("btn_excel"), ac_excelexport, this);
    btn_excel->setText(QStringLiteral("엑셀"));
    btn_excel->setToolTip(QStringLiteral("등록된 품목을 엑셀 파일로 내보내기 하거나, 엑셀에 정리된 품목 목록을 "
                                         "가져오기 할 수 있습니다."));
    auto *excelMenu = new QMenu(btn_excel);
    QMenu *exportMenu = excelMenu->addMenu(QStringLiteral("내보내기"));
    exportMenu->addAction(ac_excelscreen);
    exportMenu->addAction(ac_excelexport);
    excelMenu->addAction(ac_excelimport);
    btn_ext = actionButton(QStringLiteral("btn_ext"), ac_ext, this);
    btn_ext->setToolTip(QStringLiteral("품목관리 창을 닫습니다."));

    // ---- search / view / manage strip
    QGroupBox *grpFind = makeSearchBox(searchModes(), [this] { showFound(); }, [this] { showAll(); });
    edt_find->setMinimumWidth(150);
    auto *grpView = new QGroupBox(QStringLiteral("보기"), this);
    rb_in = new QRadioButton(QStringLiteral("판매"), grpView);
    rb_in->setObjectName(QStringLiteral("rb_in"));
    rb_out = new QRadioButton(QStringLiteral("중단"), grpView);
    rb_out->setObjectName(QStringLiteral("rb_out"));
    rb_every = new QRadioButton(QStringLiteral("모두"), grpView);
    rb_every->setObjectName(QStringLiteral("rb_every"));
    rb_in->setChecked(true);
    auto *vl = new QHBoxLayout(grpView);
    for (QRadioButton *r : {rb_in, rb_out, rb_every}) {
        vl->addWidget(r);
        // Connected to clicked, which only a user's click emits. Checking a button from code, as
        // FormShow does, therefore starts no extra read.
        connect(r, &QRadioButton::clicked, this, &TProduct_f::showAll);
    }
    auto *grpManage = new QGroupBox(QStringLiteral("관리"), this);
    btn_inout = new QPushButton(QStringLiteral("판매/중단"), grpManage);
    btn_inout->setObjectName(QStringLiteral("btn_inout"));
    auto *ml = new QHBoxLayout(grpManage);
    ml->addWidget(btn_inout);
    btn_inout->setAutoDefault(false);
    auto *strip = new QHBoxLayout;
    strip->addWidget(grpFind, 1);
    strip->addWidget(grpView);
    strip->addWidget(grpManage);

    connect(btn_inout, &QPushButton::clicked, this, &TProduct_f::btn_inoutClick);

    // ---- list
    prGrid1 = makeList(gridColumns(), QStringLiteral("prGrid1"));
    prGrid1->setToolTip(QStringLiteral("품목 LIST."));
    const GridStyles styles;
    // The styles are captured by value because the local object is gone once the constructor ends,
    // while the grid calls this whenever it draws.
    prGrid1->model().setRowStyle([styles](const grid::GridModel &m, int row) {
        if (m.value(row, QStringLiteral("pr_inout")).toString() == kProductStopped)
            return grid::CellStyle{{}, styles.IOStyle_O.text};
        return grid::CellStyle{};
    });
    // The position is looked up once here, so the style function compares numbers instead of names
    // for every cell.
    const int stockCol = prGrid1->columnIndex(QStringLiteral("pr_nowsu"));
    prGrid1->model().setCellStyle([stockCol, styles](const grid::GridModel &m, int row, int column) {
        if (column != stockCol)
            return grid::CellStyle{};
        // Only a stock below 0 turns red; exactly 0 stays black.
        return grid::CellStyle{{}, m.value(row, column).toDouble() < 0 ? styles.RedText.text : styles.BlackText.text};
    });
    pm_grid = makeListMenu(ac_SettingSave, ac_SettingOriginal, ac_GridExpand, ac_GridCollapse,
                           [this]() -> grid::RegisterLayout & { return listLayout(); });

    // ---- edit panel
    pnl_edit = new QWidget(this);
    pnl_edit->setObjectName(QStringLiteral("pnl_edit"));
    // Each box made here reports its keys to eventFilter; a box created without this would lose
    // the Enter handling of the panel.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(pnl_edit);
        e->setObjectName(QLatin1String(name));
        e->installEventFilter(this);
        return e;
    };
    // The number boxes share the same event filter as the text boxes, so Enter reaches eventFilter
    // from them as well.
    auto number = [this](const char *name) {
        auto *s = new AmountBox(pnl_edit);
        s->setObjectName(QLatin1String(name));
        s->setAlignment(Qt::AlignRight);
        s->installEventFilter(this);
        return s;
    };
    edt_code = edit("edt_code");
    edt_code->setToolTip(QStringLiteral("자동 생성 됨. F1을 눌러 도움말을 꼭 보세요."));
    chb_fill = new QCheckBox(QStringLiteral("채움"), pnl_edit);
    chb_fill->setObjectName(QStringLiteral("chb_fill"));
    chb_fill->setChecked(true);
    chb_fill->setFocusPolicy(Qt::ClickFocus); // Enter and Tab go from the code to the name
    chb_fill->setToolTip(
        QStringLiteral("체크 : 왼쪽 표에서 선택한 품목 코드의 연속된 코드들 중에 비어 있는 코드를 생성합니다."));
    edt_pummyung = edit("edt_pummyung");
    edt_pummyung->setToolTip(QStringLiteral("검색 가능한 품목의 이름. 거래 입력시 품목 찾기는 품명과 규격에서 "
                                            "찾아오기가 기본 설정입니다. "));
    edt_gukuk = edit("edt_gukuk");
    edt_gukuk->setToolTip(QStringLiteral("검색 가능한 품목의 규격. 거래 입력시 품목 찾기는 품명과 규격에서 "
                                         "찾아오기가 기본 설정입니다."));
    edt_danwi = edit("edt_danwi");
    edt_bunryu = edit("edt_bunryu");
    edt_bunryu->setToolTip(QStringLiteral("해당 품목에 품목 분류를 연결합니다. 품목 분류별 보고서가 제공됩니다."));
    btn_bunryuFind = new QPushButton(QStringLiteral("..."), pnl_edit);
    btn_bunryuFind->setObjectName(QStringLiteral("btn_bunryuFind"));
    btn_bunryuClear = actionButton(QStringLiteral("btn_bunryuClear"), ac_BunryuClear, pnl_edit);
    btn_bunryuClear->setToolTip(QStringLiteral("해당 품목과 연결된 품목 분류 연결을 해제합니다."));
    btn_bunryu = actionButton(QStringLiteral("btn_bunryu"), ac_BunryuNew, pnl_edit);
    btn_bunryu->setToolTip(
        QStringLiteral("품목 분류 관리 화면을 열어 품목 분류를 등록하거나 수정할 수 있습니다."));
    // These three stay out of the Tab order and never become the default button, so typing moves
    // from the group box straight on to the barcode and Enter does not press one of them.
    for (QPushButton *b : {btn_bunryuFind, btn_bunryuClear, btn_bunryu}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(26);
    }
    edt_barcode = edit("edt_barcode");
    ced_inprice = number("ced_inprice");
    ced_outprice = number("ced_outprice");
    ced_outprice_b = number("ced_outprice_b");
    ced_outprice_c = number("ced_outprice_c");
    ced_outprice_d = number("ced_outprice_d");
    ced_outprice_e = number("ced_outprice_e");
    ced_outprice_f = number("ced_outprice_f");
    const QString priceHint = QStringLiteral(
        "거래 작성 시 불러올 단가 등급. [P/G관리]-[환경설정]-[종합1]-[2.단가적용]항목이 [등록단가]일 경우, "
        "[거래처관리]에 등록된 출고등급에 맞는 출고가를 불러오기 합니다.");
    // The six sale prices share one hint; the purchase price is left out because it is not one of
    // the price grades.
    for (QDoubleSpinBox *b : {ced_outprice, ced_outprice_b, ced_outprice_c, ced_outprice_d, ced_outprice_e,
                              ced_outprice_f})
        b->setToolTip(priceHint);
    auto priceLabel = [this](const char *name) {
        auto *l = new QLabel(pnl_edit);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    lab_price_A = priceLabel("lab_price_A");
    lab_price_B = priceLabel("lab_price_B");
    lab_price_C = priceLabel("lab_price_C");
    lab_price_D = priceLabel("lab_price_D");
    lab_price_E = priceLabel("lab_price_E");
    lab_price_F = priceLabel("lab_price_F");
    cmb_tax = new QComboBox(pnl_edit);
    cmb_tax->setObjectName(QStringLiteral("cmb_tax"));
    // The words have to stand in the same order as kTaxTypeLetters, because the list index is used
    // to go from a stored letter to the entry shown.
    cmb_tax->addItems(kTaxTypeListWords);
    cmb_tax->installEventFilter(this);
    cmb_tax->setToolTip(QStringLiteral("거래 입력 시 적용될 세액 계산 방법. [P/G관리]-[환경설정]-[종합1]-[5.부가세]"
                                       "항목이 [품목기준]일 경우, 선택된 방법으로 부가세를 계산합니다."));
    edt_su = number("edt_su");
    edt_su->setToolTip(QStringLiteral("시작 재고. 거래를 입력하면 여기에 등록한 재고량부터 계산됩니다."));
    edt_baseprice = number("edt_baseprice");
    edt_baseprice->setToolTip(QStringLiteral("기초 재고량의 원가를 계산할 때 사용. [매출이익] 또는 [재고액]을 산출 "
                                             "할 때 [원가]항목을 [이동평균]으로 선택하세요."));
    edt_safesu = number("edt_safesu");
    edt_safesu->setToolTip(QStringLiteral("매출 입력 시 적정 재고 이하가 되면 알림메세지가 나타나게 할 수 있습니다. "
                                          "[P/G관리]-[환경설정]-[종합1]-[6.잔액알림]항목을 [적정재고 부족시]로 "
                                          "변경하세요. "));
    lab_note = new QLabel(QStringLiteral("주의:기초재고량를 변경하면 현재고량도 변경됨."), pnl_edit);
    lab_note->setObjectName(QStringLiteral("lab_note"));
    lab_note->setStyleSheet(QStringLiteral("color: red"));
    edt_memo = edit("edt_memo");
    enterSaves_ = edt_memo;
    // Built only now because the binding takes the pointers of the boxes, so every box it names
    // has to exist already.
    binding_ = productBinding();
    // The group box holds the picker's search text, as long as a group name.
    limitToCp949(edt_bunryu, productColumnWidth(QStringLiteral("pb_name")));

    auto *form = new QGridLayout(pnl_edit);
    form->setContentsMargins(4, 4, 4, 4);
    form->setVerticalSpacing(3);
    int r = 0;
    // Adds one line to the form and moves r on by itself, which is why r is captured by reference.
    // The label goes into column 0 and all widgets of the line share column 1.
    auto rowOf = [&](QLabel *label, std::initializer_list<QWidget *> widgets) {
        form->addWidget(label, r, 0);
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        // Boxes take the spare width; buttons and check boxes get a stretch of 0 and keep their
        // own size.
        for (QWidget *w : widgets)
            h->addWidget(w, qobject_cast<QPushButton *>(w) || qobject_cast<QCheckBox *>(w) ? 0 : 1);
        form->addLayout(h, r, 1);
        ++r;
    };
    // The labels of the group and the barcode are drawn in blue, all others made here in the
    // normal colour.
    auto label = [this](const char *text, bool blue = false) {
        auto *l = new QLabel(QString::fromUtf8(text), pnl_edit);
        if (blue)
            l->setStyleSheet(QStringLiteral("color: blue"));
        return l;
    };
    rowOf(label("*코드"), {edt_code, chb_fill});
    rowOf(label("*품명"), {edt_pummyung});
    rowOf(label("규격"), {edt_gukuk});
    rowOf(label("단위"), {edt_danwi});
    rowOf(label("분류", true), {edt_bunryu, btn_bunryuFind, btn_bunryuClear, btn_bunryu});
    rowOf(label("바코드", true), {edt_barcode});
    rowOf(label("입고가"), {ced_inprice});
    rowOf(lab_price_A, {ced_outprice});
    rowOf(lab_price_B, {ced_outprice_b});
    rowOf(lab_price_C, {ced_outprice_c});
    rowOf(lab_price_D, {ced_outprice_d});
    rowOf(lab_price_E, {ced_outprice_e});
    rowOf(lab_price_F, {ced_outprice_f});
    rowOf(label("과세구분"), {cmb_tax});
    rowOf(label("기초재고량"), {edt_su});
    rowOf(label("기초재고단가"), {edt_baseprice});
    rowOf(label("적정재고량"), {edt_safesu});
    // The note spans both columns and does not go through rowOf, so r is moved on by hand; without
    // that the memo line would land on top of it.
    form->addWidget(lab_note, r++, 0, 1, 2);
    rowOf(label("메모"), {edt_memo});
    // By now r is the first row below the form. Giving it the stretch pushes the lines together at
    // the top when the panel is taller than they are.
    form->setRowStretch(r, 1);

    // ---- right-hand buttons
    btn_new = actionButton(QStringLiteral("btn_new"), ac_new, this);
    btn_new->setToolTip(QStringLiteral("품목 신규 등록. 입력 내용이 비슷한 품목 표에서 품목을 선택한 다음, ▼를 "
                                       "눌러 [복사등록]을 선택하세요."));
    auto *newMenu = new QMenu(btn_new);
    newMenu->addAction(ac_new);
    newMenu->addAction(ac_dannew);
    btn_edt = actionButton(QStringLiteral("btn_edt"), ac_edt, this);
    btn_edt->setToolTip(QStringLiteral("선택한 품목 수정."));
    btn_del = actionButton(QStringLiteral("btn_del"), ac_del, this);
    btn_del->setToolTip(QStringLiteral("선택한 품목 삭제."));
    btn_sav = actionButton(QStringLiteral("btn_sav"), ac_sav, this);
    btn_sav->setToolTip(QStringLiteral("등록 및 수정 사항 저장."));
    btn_cnc = actionButton(QStringLiteral("btn_cnc"), ac_cnc, this);
    btn_cnc->setToolTip(QStringLiteral("등록 및 수정 작업 취소."));
    btn_help = actionButton(QStringLiteral("btn_help"), ac_help1, this);
    btn_help->setText(QStringLiteral("Help"));
    btn_help->setToolTip(QStringLiteral("도움말."));
    auto *helpMenu = new QMenu(btn_help);
    helpMenu->addAction(ac_help1);
    helpMenu->addAction(ac_help2);
    // A click runs the button's action; its menu opens from the arrow beside it.
    auto arrowFor = [](QPushButton *b, QMenu *menu) {
        // The arrow gets the same parent as its button, and both are returned in one layout
        // without spacing so that they look like one control.
        auto *arrow = new QPushButton(b->parentWidget());
        arrow->setObjectName(b->objectName() + QStringLiteral("_menu"));
        arrow->setFixedWidth(18);
        arrow->setAutoDefault(false);
        arrow->setFocusPolicy(Qt::NoFocus);
        // The menu belongs to the arrow alone, so clicking the main button never opens it.
        arrow->setMenu(menu);
        auto *h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(b, 1);
        h->addWidget(arrow);
        return h;
    };
    auto *title = new QHBoxLayout;
    title->addWidget(lab_title);
    title->addStretch(1);
    title->addLayout(arrowFor(btn_manage, manageMenu));
    title->addWidget(btn_print);
    title->addLayout(arrowFor(btn_excel, excelMenu));
    title->addWidget(btn_ext);
    auto *side = new QVBoxLayout;
    side->addLayout(arrowFor(btn_new, newMenu));
    for (QPushButton *b : {btn_edt, btn_del, btn_sav, btn_cnc})
        side->addWidget(b);
    side->addLayout(arrowFor(btn_help, helpMenu));
    for (QPushButton *b : {btn_new, btn_edt, btn_del, btn_sav, btn_cnc, btn_help})
        b->setMinimumWidth(80);
    side->addStretch(1);

    // The panel is taller than a small window leaves room for, so it sits in a scroll area that
    // still lets it follow the available width.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scr_edit"));
    scroll->setWidget(pnl_edit);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(300);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(prGrid1);
    split->addWidget(scroll);
    // When the window grows, the list takes the extra width and the panel keeps its own.
    split->setStretchFactor(0, 1);
    split->setSizes({620, 300});
    auto *body = new QHBoxLayout;
    body->addWidget(split, 1);
    body->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addLayout(strip);
    layout->addLayout(body, 1);
    resize(1040, 660);

    // ---- behaviour
    connectWorkActions();
    connect(ac_dannew, &QAction::triggered, this, &TProduct_f::ac_dannewExecute);
    connect(ac_help1, &QAction::triggered, this, [this] { openHelp(QStringLiteral("Use3_1_2")); });
    connect(ac_help2, &QAction::triggered, this, [this] { openHelp(QStringLiteral("Use3_1_9")); });
    connect(ac_print, &QAction::triggered, this, &TProduct_f::runPrint);
    connect(ac_excelscreen, &QAction::triggered, this, &TProduct_f::runScreenExport);
    connect(ac_excelexport, &QAction::triggered, this, &TProduct_f::runImportExport);
    connect(ac_excelimport, &QAction::triggered, this, [this] {
        // The right is asked first, and the hook is looked up at the moment of the click.
        if (!gate(QStringLiteral("da_product_i")) || !productWindowHooks().productImport)
            return;
        productWindowHooks().productImport(this);
        // The import may have added or changed products, so the list is read again once it
        // returns.
        showAll();
    });
    connect(ac_blocname, &QAction::triggered, this, [this] {
        // The bulk edit gets the button that shows the whole list along with this window; it needs
        // the edit right, the same one as the bulk delete and the merge below.
        if (gate(QStringLiteral("da_product_e")) && productWindowHooks().bulkEdit)
            productWindowHooks().bulkEdit(this, btn_all);
    });
    connect(ac_BlockDelete, &QAction::triggered, this, [this] {
        if (gate(QStringLiteral("da_product_e")) && productWindowHooks().bulkDelete)
            productWindowHooks().bulkDelete(this, btn_all);
    });
    connect(ac_ProductMerge, &QAction::triggered, this, [this] {
        if (gate(QStringLiteral("da_product_e")) && productWindowHooks().merge)
            productWindowHooks().merge(this);
    });
    connect(ac_BunryuNew, &QAction::triggered, this, [this] {
        if (productWindowHooks().groupRegister)
            productWindowHooks().groupRegister(this);
    });
    connect(ac_BunryuClear, &QAction::triggered, this, [this] {
        // A save writes PbNo, not the text in the box, so emptying the box alone would leave the
        // product linked to its group. Both are reset together.
        PbNo = 0;
        edt_bunryu->clear();
    });
    // The button opens the picker with no search text, whereas Enter in the group box passes on
    // what was typed there.
    connect(btn_bunryuFind, &QPushButton::clicked, this, [this] { openGroupFind({}); });
    connect(ced_inprice, &QDoubleSpinBox::editingFinished, this, [this] {
        // Fills the opening stock price from the purchase price only while it is 0: after typing
        // 1200 as purchase price an empty box takes 1200, but one that holds 900 keeps it.
        if (edt_baseprice->value() == 0)
            edt_baseprice->setValue(ced_inprice->value());
    });

    // What would open a window that is not part of this installation stays disabled.
    const ProductWindowHooks &hooks = productWindowHooks();
    // The hooks are read once, while the window is built, so they have to be registered before
    // that; one filled in later would leave its action disabled in this window.
    ac_excelimport->setEnabled(bool(hooks.productImport));
    ac_blocname->setEnabled(bool(hooks.bulkEdit));
    ac_BlockDelete->setEnabled(bool(hooks.bulkDelete));
    ac_ProductMerge->setEnabled(bool(hooks.merge));
    ac_BunryuNew->setEnabled(bool(hooks.groupRegister));
    btn_bunryuFind->setEnabled(bool(hooks.groupFind));

    becomePickWindow(QStringLiteral("TProduct_f"));
}

grid::RegisterLayout &TProduct_f::listLayout()
{
    return savedLayout(layoutPath());
}

QString TProduct_f::layoutPath() const
{
    // The saved column layout lives in a file below the program folder, so it is shared by
    // everyone who runs the program from that folder.
    return folder_.filePath(QStringLiteral("TableConf/Product1.ini"));
}

grid::Grid &TProduct_f::registerList()
{
    return *prGrid1;
}

// Returned by reference: a caller that assigns to it changes pr_SelLine, the same field rowChosen
// sets.
int &TProduct_f::selectedLine()
{
    return pr_SelLine;
}

// Puts the window into its starting state each time it is shown. The list is read last, when the
// captions, decimals, view and search mode it depends on are already set.
void TProduct_f::FormShow()
{
    setWindowTitle(QStringLiteral("품목 관리"));
    prGrid1->setContextMenu(pm_grid);
    showListFeatures(*prGrid1);
    // Comes before the captions and decimals are set below, so the current settings have the last
    // word on those.
    listLayout().restoreOnShow();
    // The window starts in insert mode; ac_edtExecute is what changes it to "e".
    InsEdtCheck = QStringLiteral("i");
    rb_in->setChecked(true);
    QLabel *labels[] = {lab_price_A, lab_price_B, lab_price_C, lab_price_D, lab_price_E, lab_price_F};
    // Gives each price grade the user's own name in two places, beside its box and over its list
    // column, so that both always agree.
    for (int i = 0; i < 6; ++i) {
        const QString name = dm_.setting(kPriceSettings[i]);
        labels[i]->setText(name);
        // The lambda holds a reference to the local name, which is fine only because updateColumn
        // is expected to run it before the loop goes on.
        prGrid1->model().updateColumn(prGrid1->columnIndex(kPriceColumns[i]),
                                      [&name](grid::GridColumn &c) { c.caption = name; });
    }
    applyNumberFormats();
    const bool english = dm_.setting(QStringLiteral("ki_pr_language")) == settingwords::English;
    // Only a hint about the preferred keyboard: with the English setting Latin letters are offered
    // first, but Korean can still be typed.
    for (QLineEdit *e : {edt_find, edt_code, edt_pummyung, edt_gukuk, edt_danwi})
        e->setInputMethodHints(english ? Qt::ImhPreferLatin : Qt::ImhNone);
    edt_find->clear();
    // Index 1 is the code search in searchModes; any other setting starts with the name search.
    cmb_find->setCurrentIndex(dm_.setting(QStringLiteral("ki_pr_where")) == settingwords::SearchByCode ? 1 : 0);
    Comp_Enabled_False();
    Comp_Clear();
    // Set here because Comp_Clear leaves the tax type alone.
    cmb_tax->setCurrentIndex(0);
    Res_Work_Btn();
    showAll();
}

void TProduct_f::applyNumberFormats()
{
    // Quantities and prices have separate settings, and each is applied only if it is known. A
    // value of -1 skips its block and leaves those columns and boxes as they were.
    const int qty = decimalsOf(dm_.setting(QStringLiteral("ki_sosu_su")));
    const int price = decimalsOf(dm_.setting(QStringLiteral("ki_sosu_dan")));
    static const QStringList kSumFormats{"#,##0", "#,##0.0", "#,##0.00", "#,##0.000"};
    // Sets the decimals of one list column and, where the column has a sum, of its footer. With a
    // quantity setting of "2" the stock cells get two decimals and the footer the format
    // "#,##0.00".
    auto column = [this](const char *field, int decimals) {
        prGrid1->model().updateColumn(prGrid1->columnIndex(QLatin1String(field)), [decimals](grid::GridColumn &c) {
            c.numberFormat = text::decimalsFormat(QString::number(decimals));
            // The name column counts instead of adding up, so its footer must not take a decimal
            // format; among the columns handled here only the stock has a sum.
            if (c.footer.kind == grid::SummaryKind::Sum)
                c.footer.format = kSumFormats.value(decimals);
        });
    };
    if (qty >= 0) {
        for (const char *f : {"pr_nowsu", "pr_safesu", "pr_su"})
            column(f, qty);
        // The boxes get the same decimals as their columns, so a value can be typed as exactly as
        // the list shows it.
        for (QDoubleSpinBox *b : {edt_su, edt_safesu})
            b->setDecimals(qty);
    }
    if (price >= 0) {
        for (const char *f : {"pr_inprice", "pr_outprice", "pr_outprice_b", "pr_outprice_c", "pr_outprice_d",
                              "pr_outprice_e", "pr_outprice_f", "pr_baseprice"})
            column(f, price);
        for (QDoubleSpinBox *b : {ced_inprice, ced_outprice, ced_outprice_b, ced_outprice_c, ced_outprice_d,
                                  ced_outprice_e, ced_outprice_f, edt_baseprice})
            b->setDecimals(price);
    }
}

// ---------------------------------------------------------------- panel and buttons

void TProduct_f::Comp_Clear()
{
    // With no and PbNo at 0 the panel belongs to no product and no group. The Old names are
    // emptied with them, so a later comparison cannot use those of the previous product.
    no = 0;
    PbNo = 0;
    binding_.forget();
    OldCode.clear();
    OldPummyung.clear();
    OldGukuk.clear();
    OldDanwi.clear();
    // The tax type is not among the fields emptied, so a new product starts with the type shown
    // last, which suits registering several of one kind in a row.
    for (QLineEdit *e : {edt_code, edt_pummyung, edt_gukuk, edt_danwi, edt_bunryu, edt_barcode, edt_memo})
        e->clear();
    for (QDoubleSpinBox *b : {ced_inprice, ced_outprice, ced_outprice_b, ced_outprice_c, ced_outprice_d,
                              ced_outprice_e, ced_outprice_f, edt_su, edt_baseprice, edt_safesu})
        b->setValue(0);
}

// ---------------------------------------------------------------- the list

QString TProduct_f::listSql() const
{
    // The condition that is always true lets every later filter simply add " and ...", whether it
    // is the first or not.
    QString sql = QString::fromLatin1(kSelect) + QStringLiteral(" where 1 = 1");
    // With the third button checked neither filter is added and products on sale and stopped ones
    // both appear.
    if (rb_in->isChecked())
        sql += QStringLiteral(" and p.pr_inout = 'I'");
    else if (rb_out->isChecked())
        sql += QStringLiteral(" and p.pr_inout = 'O'");
    return sql;
}

std::shared_ptr<const db::RowSet> TProduct_f::readList(const QString &sql, const db::Params &params)
{
    // The order clause is added last, so the text passed in has to end within its where part. The
    // settings are looked at on each read, so a changed list order takes effect with the next one.
    return std::make_shared<const db::RowSet>(
        db::readRows(dm_.FDConnection1, sql + productListOrder(Settings(dm_.InfoData1)), params));
}

std::shared_ptr<const db::RowSet> TProduct_f::ListProducts()
{
    return readList(listSql(), {});
}

// Adds the typed text to the current view, so a search among products on sale does not find a
// stopped one. An empty text searches for everything, except by barcode.
std::shared_ptr<const db::RowSet> TProduct_f::SearchProducts()
{
    const QString typed = edt_find->text();
    QString sql = listSql();
    // The numbers are the positions in searchModes.
    switch (cmb_find->currentIndex()) {
    case 2:
        // The barcode as a whole; an empty text finds the products without one.
        sql += typed.isEmpty() ? QStringLiteral(" and (p.pr_barcode = :text or p.pr_barcode is null)")
                               : QStringLiteral(" and p.pr_barcode = :text");
        break;
    case 1:
        // Finds the text anywhere in the code: "12" finds both "A12" and "120".
        if (!typed.isEmpty())
            sql += QStringLiteral(" and p.pr_code containing :text");
        break;
    default:
        // One typed text is looked for in the name, the specification and the unit, and a hit in
        // any one of them is enough.
        if (!typed.isEmpty())
            sql += QStringLiteral(" and (p.pr_pummyung containing :text or p.pr_gukuk containing :text "
                                  "or p.pr_danwi containing :text)");
        break;
    }
    // The value is passed only if the statement has a place for it; an empty search by name or
    // code has none. The typed text itself is never put into the statement, so it cannot confuse
    // this test.
    return readList(sql, sql.contains(QLatin1String(":text")) ? db::Params{{QStringLiteral("text"), typed}}
                                                               : db::Params{});
}

void TProduct_f::FillProductGrid(std::shared_ptr<const db::RowSet> rows)
{
    // Besides filling the grid, this takes the tax type of the last product read and puts it into
    // the box, where a new product will find it.
    const int tax = rows->columnIndex(u"pr_tex");
    // Stays empty for an empty list or a read without the column; no letter matches then and the
    // box keeps its entry.
    const QString lastTax = rows->rowCount() == 0 || tax < 0 ? QString() : rows->string(rows->rowCount() - 1, tax);
    // The grid is given the rows as a shared pointer and makes its cells from them on demand, so
    // they have to live as long as it shows them.
    prGrid1->model().fillFrom(rows, listSources(*rows));
    focusLastShown();
    if (const int i = kTaxTypeLetters.indexOf(lastTax); i >= 0)
        cmb_tax->setCurrentIndex(i);
}

// The common path of the full list and the search: the read runs inside the try block, and the
// grid is touched only after it succeeded. A failed read therefore leaves the old list on the
// screen.
void TProduct_f::showList(const std::function<std::shared_ptr<const db::RowSet>()> &read)
{
    std::shared_ptr<const db::RowSet> rows;
    try {
        rows = read();
    } catch (const db::DbError &e) {
        showReadFailure(this, kProductListReadFailed, e);
        return;
    }
    FillProductGrid(std::move(rows));
}

void TProduct_f::showAll()
{
    showList([this] { return ListProducts(); });
}

void TProduct_f::showFound()
{
    showList([this] { return SearchProducts(); });
}

void TProduct_f::rowChosen(int record)
{
    // A negative number stands for no record, so the panel keeps the product it shows.
    if (record < 0)
        return;
    pr_SelLine = record;
    // The key has to be set before LoadProduct, because readStored looks the product up by no. The
    // panel thus shows the row as stored now, not as it was when the list was read.
    no = prGrid1->value(record, QStringLiteral("pr_no")).toInt();
    code = prGrid1->value(record, QStringLiteral("pr_code")).toString();
    LoadProduct();
    // Choosing a row ends any editing: the panel is locked again and the buttons return to the
    // state for a selected product.
    Comp_Enabled_False();
    Sel_Work_Btn();
}

// Pairs each panel field with its column. Loading, checking, inserting and finding the changes all
// go through this list, so a new field has to be added here to be stored at all. The group appears
// as pr_pb_no through PbNo, because its box shows only a name or a search text.
FormBinding TProduct_f::productBinding()
{
    // The text width comes from the column, so a box is bound with the limit its column has.
    auto text = [](QLineEdit *box, const char *column) {
        return FieldBinding::text(box, QLatin1String(column), productColumnWidth(QLatin1String(column)));
    };
    auto number = [](QDoubleSpinBox *box, const char *column) {
        return FieldBinding::number(box, QLatin1String(column));
    };
    return FormBinding({
        text(edt_code, "pr_code"),
        text(edt_pummyung, "pr_pummyung"),
        text(edt_gukuk, "pr_gukuk"),
        text(edt_danwi, "pr_danwi"),
        FieldBinding::value(
            QStringLiteral("pr_pb_no"), [this] { return QVariant(PbNo); },
            [this](const QVariant &v) { PbNo = db::asInt(v); }),
        number(ced_inprice, "pr_inprice"),
        number(ced_outprice, "pr_outprice"),
        number(ced_outprice_b, "pr_outprice_b"),
        number(ced_outprice_c, "pr_outprice_c"),
        number(ced_outprice_d, "pr_outprice_d"),
        number(ced_outprice_e, "pr_outprice_e"),
        number(ced_outprice_f, "pr_outprice_f"),
        number(edt_su, "pr_su"),
        number(edt_baseprice, "pr_baseprice"),
        number(edt_safesu, "pr_safesu"),
        FieldBinding::choice(cmb_tax, QStringLiteral("pr_tex"), kTaxTypeLetters),
        text(edt_barcode, "pr_barcode"),
        text(edt_memo, "pr_memo"),
    });
}

std::optional<QSqlRecord> TProduct_f::readStored()
{
    // Reads by the current value of no. The group is joined in for its name, and the left join
    // still finds a product that has none.
    QSqlQuery q = db::exec(dm_.FDConnection1,
                           QStringLiteral("select p.*, b.pb_no, b.pb_code, b.pb_name from product p "
                                          "left join pr_bunryu b on p.pr_pb_no = b.pb_no where p.pr_no = :no"),
                           {{QStringLiteral("no"), no}});
    // No row means that the product was deleted meanwhile, which is different from a failed read:
    // that one throws.
    if (!q.next())
        return std::nullopt;
    return q.record();
}

void TProduct_f::showStored(const QSqlRecord &rec)
{
    // These two are kept apart from no, which a picker may overwrite through setFormValue; the
    // sale switch relies on them as a matching pair of key and state.
    loadedNo_ = no;
    loadedInout_ = db::asText(rec.value(QStringLiteral("pr_inout")));
    binding_.load(rec);
    // The Old names are the stored ones. The save compares against them to decide whether to ask
    // about renaming existing deals.
    OldCode = db::asText(rec.value(QStringLiteral("pr_code")));
    OldPummyung = db::asText(rec.value(QStringLiteral("pr_pummyung")));
    OldGukuk = db::asText(rec.value(QStringLiteral("pr_gukuk")));
    OldDanwi = db::asText(rec.value(QStringLiteral("pr_danwi")));
    // The key of the joined group decides, not its name: a product without a group gets an empty
    // box.
    edt_bunryu->setText(rec.value(QStringLiteral("pb_no")).isNull() ? QString()
                                                                     : db::asText(rec.value(QStringLiteral("pb_name"))));
}

void TProduct_f::LoadProduct()
{
    // If there is no record to show, the panel stays as it is and none of the remembered values
    // change.
    if (const std::optional<QSqlRecord> rec = readStoredOrShow(kProductReadFailed))
        showStored(*rec);
}

// ---------------------------------------------------------------- new, copy, edit, cancel

void TProduct_f::startNew(bool clear)
{
    // Asked before anything changes, so a refusal leaves the panel and its mode alone.
    if (!gate(QStringLiteral("da_product_i")))
        return;
    InsEdtCheck = QStringLiteral("i");
    Comp_Enabled_True();
    // Copying skips this step: the panel keeps all values of the chosen product, and only the code
    // is proposed anew.
    if (clear)
        Comp_Clear();
    Ins_Work_Btn();
    // Comes after the clearing, which would otherwise wipe out the proposed code. The check box
    // decides whether a gap in the existing codes may be used.
    proposeCode(kProductCodes, QStringLiteral("pr_code"), edt_code, chb_fill->isChecked(), kProductCodesReadFailed);
    (clear ? edt_pummyung : edt_gukuk)->setFocus();
}

void TProduct_f::ac_newExecute() { startNew(true); }
void TProduct_f::ac_dannewExecute() { startNew(false); }

void TProduct_f::ac_edtExecute()
{
    if (!gate(QStringLiteral("da_product_e")))
        return;
    // From here on a save updates the product in no instead of inserting a new one.
    InsEdtCheck = QStringLiteral("e");
    Comp_Enabled_True();
    Edt_Work_Btn();
    edt_pummyung->setFocus();
}

// ---------------------------------------------------------------- save

void TProduct_f::ac_savExecute()
{
    // A number box still being typed in takes its text now; emptied it holds 0.
    for (QDoubleSpinBox *b : pnl_edit->findChildren<QDoubleSpinBox *>())
        b->interpretText();
    // The code and the name are the only required fields. The focus goes to the name in either
    // case.
    if (edt_code->text().isEmpty() || edt_pummyung->text().isEmpty()) {
        QMessageBox::information(this, applicationTitle(), kProductRequired);
        edt_pummyung->setFocus();
        return;
    }
    // Decided once and used for the rest of the save: it selects the right to ask for, the checks
    // to run and the kind of write.
    const bool insert = InsEdtCheck == QLatin1String("i");
    if (!gate(insert ? QStringLiteral("da_product_i") : QStringLiteral("da_product_e")))
        return;
    if (!panelSaveable(binding_, insert))
        return;
    db::Database &db = dm_.FDConnection1;
    // Every check compares the values as they will be stored.
    auto stored = [this](const char *column) { return binding_.value(QLatin1String(column)).toString(); };
    // Taken from the binding rather than from the boxes, so the comparisons below see the same
    // text the database will hold.
    const ProductNames names{stored("pr_code"), stored("pr_pummyung"), stored("pr_gukuk"), stored("pr_danwi")};
    // Used for every refusal about a code or barcode, both by the checks before the write and by
    // the error handler after it; it ends by putting the focus on the code.
    const auto refuse = [this](const QString &message) {
        QMessageBox::information(this, applicationTitle(), message);
        edt_code->setFocus();
    };
    try {
        // When editing, the code is looked up only if it differs from the one the product already
        // has. Otherwise the product's own row would be found and every save with an unchanged
        // code would be refused.
        if ((insert || names.code != code) && isProductCodeTaken(db, names.code)) {
            refuse(kProductDuplicateCode);
            return;
        }
        // Checked for new products only, and an empty barcode is not compared, since many products
        // may have none.
        if (insert && !edt_barcode->text().isEmpty() && isProductBarcodeTaken(db, edt_barcode->text())) {
            refuse(kProductDuplicateBarcode);
            return;
        }
    } catch (const db::DbError &) {
        // If the checks cannot be made, nothing is written and the user's entries stay in the
        // panel.
        QMessageBox::warning(this, applicationTitle(), kProductSaveFailed);
        return;
    }

    // The question comes before the transaction: an update conflict runs the transaction again,
    // and the user answers once.
    bool rewrite = false;
    // Asked only if the code, name, specification or unit differs from what was loaded; a changed
    // price alone brings up no question. Anything but Yes leaves the existing deals as they are.
    if (!insert && names != ProductNames{OldCode, OldPummyung, OldGukuk, OldDanwi})
        rewrite = QMessageBox::question(
                      this, applicationTitle(),
                      QStringLiteral("품목명을 변경하였습니다.\r이미 입력 완료된 거래(매입, 매출, 재고조정...)도 "
                                     "변경한 품목명으로 동기화하겠습니까?\r\r기존 거래를 모두 동기화하려면 "
                                     "\"Yes\"를 기존 거래는 그대로 두려면 \"No\"를 클릭하세요."),
                      QMessageBox::Yes | QMessageBox::No)
                  == QMessageBox::Yes;

    saveRecord(
        insert, no,
        [&] {
            // An insert returns the new key; the update path returns 0 because its key is already
            // known.
            if (insert)
                return insertProduct(db, binding_.values());
            // Only the changed columns are handed over, so fields the user did not touch are not
            // written again.
            updateProduct(db, no, binding_.changes());
            if (rewrite) {
                // Created inside the work itself, so if the transaction runs again the gauge
                // starts again from its first step instead of running past its end.
                GaugeScope gauge(2, this);
                rewriteProductCopies(db, no, names, [&gauge] { gauge.step(); });
            }
            return 0;
        },
        [this, &refuse](const db::DbError &e) {
            // Another computer can take the code between the check above and this write. The
            // database then refuses the row, and the user reads the same message as from the
            // earlier check.
            if (isProductCodeRefusal(e))
                refuse(kProductDuplicateCode);
            else
                QMessageBox::warning(this, applicationTitle(), kProductSaveFailed);
        });
}

// Brings the panel and one line of the list up to date after a save without reading the whole
// list; appended tells whether the line is new.
void TProduct_f::refreshShownRow(bool appended)
{
    const std::optional<QSqlRecord> rec = readStoredOrShow(kProductRereadFailed);
    if (!rec)
        return;
    showStored(*rec);
    // The single record goes through the same column readers as a full read, so the line looks
    // just as it would after reloading the list.
    const db::RowSet one = db::RowSet::fromRecord(*rec);
    placeShownRow(grid::recordOf(listSources(one), one, 0), appended);
    // The next save compares the typed code with this one, so it has to become the code just
    // stored.
    code = OldCode;
}

// ---------------------------------------------------------------- delete and sale/stop

void TProduct_f::ac_delExecute()
{
    if (!gate(QStringLiteral("da_product_e")))
        return;
    db::Database &db = dm_.FDConnection1;
    bool hasLines = false;
    // Whether deals use the product decides which way the delete goes. If that cannot be read, it
    // stops here rather than taking the simple path.
    try {
        hasLines = productHasDealLines(db, no);
    } catch (const db::DbError &e) {
        showReadFailure(this, kProductDealsReadFailed, e);
        return;
    }
    if (hasLines) {
        // The delete dialog decides what becomes of the deal lines; without it nothing is deleted.
        if (productWindowHooks().deleteWithDeals && productWindowHooks().deleteWithDeals(this, no))
            afterDelete();
        return;
    }
    // Only a product without deal lines gets here, so its row can be deleted after a plain
    // confirmation.
    if (confirmDelete([&] { deleteProductRow(db, no); }, kProductDeleteFailed))
        afterDelete();
}

void TProduct_f::btn_inoutClick()
{
    if (!gate(QStringLiteral("da_product_e")))
        return;
    // Uses the product that was really loaded, not no, which may already be 0 or hold another key.
    if (loadedNo_ <= 0) {
        QMessageBox::information(this, applicationTitle(), kProductNoneChosen);
        return;
    }
    QString question, next;
    // The new state is the opposite of the one last read. The question names the current state, so
    // the user sees which way the switch goes.
    if (loadedInout_ == kProductOnSale) {
        question = QStringLiteral("판매 픔목 입니다.\n판매 중단 품목으로 분류 시키겠습니까?");
        next = kProductStopped;
    } else if (loadedInout_ == kProductStopped) {
        question = QStringLiteral("판매 중단 품목 입니다.\n판매 품목으로 복귀 시키겠습니까?");
        next = kProductOnSale;
    } else {
        // A product with neither letter is left alone, without a message.
        return;
    }
    if (QMessageBox::question(this, applicationTitle(), question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    db::Database &db = dm_.FDConnection1;
    try {
        // Only while it still holds what the window showed: a switch by another computer
        // meanwhile is not turned back.
        db::withTransaction(db, [&] { switchProductSale(db, loadedNo_, loadedInout_, next); });
        // Reached only if the transaction went through, so the remembered state never runs ahead
        // of the stored one.
        loadedInout_ = next;
    } catch (const db::StaleRecord &stale) {
        QMessageBox::information(this, applicationTitle(),
                                 stale.deleted() ? kRecordDeletedElsewhere : kRecordChangedElsewhere);
        // The next switch asks about the state the other computer left.
        try {
            // Reads just the state again, so that the remembered letter is the stored one before
            // the user tries again.
            QSqlQuery q = db::exec(db, QStringLiteral("select pr_inout from product where pr_no = :no"),
                                   {{QStringLiteral("no"), loadedNo_}});
            // If the row is gone, or cannot be read, loadedNo_ becomes 0 and the next click says
            // that no product is chosen.
            if (q.next())
                loadedInout_ = db::asText(q.value(0));
            else
                loadedNo_ = 0;
        } catch (const db::DbError &) {
            loadedNo_ = 0;
        }
    } catch (const db::DbError &) {
        QMessageBox::warning(this, applicationTitle(), kProductSwitchFailed);
        return;
    }
    // Reached after a switch and after a conflict alike, because in both cases the product may no
    // longer belong in the current view. A plain database error has returned before this.
    showAll();
}

// ---------------------------------------------------------------- group picker, exports, help

void TProduct_f::openGroupFind(const QString &typed)
{
    // Enter in the group box comes here too, even while the button is disabled, so the hook is
    // tested again.
    if (!productWindowHooks().groupFind)
        return;
    // Set before the picker opens, so the tag already names this caller when the picker runs.
    callerTags.ProductGroupFindCaller = QStringLiteral("product");
    productWindowHooks().groupFind(this, typed);
}

void TProduct_f::openHelp(const QString &page)
{
    openHelpPage(folder_, page, this);
}

void TProduct_f::runPrint()
{
    // The title on the window is also used as the title of the printed list.
    printList(QStringLiteral("da_product_p"), lab_title->text());
}

void TProduct_f::runScreenExport()
{
    exportScreen(QStringLiteral("da_product_p"), QStringLiteral("품목 관리"));
}

void TProduct_f::runImportExport()
{
    if (!gate(QStringLiteral("da_product_p")))
        return;
    // Declared outside the block below because the rows are needed after the gauge has gone.
    ProductImportRows rows;
    {
        // The block ends the gauge before the workbook is saved, so it does not stay over what
        // saveImportWorkbook shows. Its length is the number of rows that pass the current filter.
        GaugeScope gauge(int(prGrid1->filteredRecords().size()), this);
        rows = productImportRows(*prGrid1, [&gauge](int) { gauge.step(); });
    }
    // Collected in the order of kPriceSettings, A to F, so that the headers carry the user's own
    // names for the grades.
    QStringList priceNames;
    for (const QString &s : kPriceSettings)
        priceNames << dm_.setting(s);
    saveImportWorkbook(QStringLiteral("품목 관리"), [&](const QString &path, QString *error) {
        // The writer gets the path once it is known and reports trouble through error; the rows
        // were collected before, so the file holds the list as it was at the click.
        return writeProductImportWorkbook(path, productImportHeaders(priceNames), rows, error);
    });
}

// ---------------------------------------------------------------- what the pickers write

void TProduct_f::setFormValue(const QString &name, const QVariant &value)
{
    // A picker can set these two keys and nothing else; any other name is ignored. Setting PbNo
    // does not change the text in the group box.
    if (name == QLatin1String("PbNo"))
        PbNo = value.toInt();
    else if (name == QLatin1String("no"))
        no = value.toInt();
}

void TProduct_f::callMethod(const QString &name)
{
    callRegisterMethod(name);
}

bool TProduct_f::eventFilter(QObject *watched, QEvent *event)
{
    // The group box opens its picker on Enter.
    if (isEnterPress(event) && watched == edt_bunryu) {
        // The text typed so far becomes the picker's search text. Returning true ends the key
        // press here, so the Enter handling of the base class does not act on it as well.
        openGroupFind(edt_bunryu->text());
        return true;
    }
    // Every other event, including Enter in the remaining boxes, is left to the base class.
    return RegisterWindow::eventFilter(watched, event);
}

} // namespace kovantu::app
