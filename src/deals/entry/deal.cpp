/*
 * Builds the modal window for one deal with its goods, money and discount pages, and moves data
 * between the boxes and the state st. FormCreate makes the actions before the widgets that use
 * them and watches the keys last. The first showing runs FormShow, which opens the deal into st,
 * shows it and then sets captions, page and focus. Later readBoxes carries the boxes into st and
 * showState carries st back, with showing_ raised so that handlers do not take the filling for
 * typing. Keys pass through eventFilter, which leaves shortcuts to the actions and gives other
 * keys to handleKey.
 */
#include "deals/entry/deal.h"

#include "app/amountbox.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "access/employeefind.h"
#include "books/booksfind.h"
#include "masters/customers/customerfind.h"
#include "deals/entry/deal_internal.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealopening.h"
#include "platform/apptitle.h"
#include "platform/grid/grid.h"
#include "platform/text/datetext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kovantu::app {

namespace dealui {

// Makes an amount box. A read-only one also refuses the focus, so Tab and clicks pass it by and
// the keyboard path runs through the boxes that can be edited.
QDoubleSpinBox *numberBox(QWidget *parent, const QString &name, bool readOnly)
{
    auto *b = new AmountBox(parent);
    b->setObjectName(name);
    // A figure outside the range is moved to the nearest allowed value when the edit ends, instead
    // of falling back to the value before it.
    b->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    if (readOnly) {
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    return b;
}

// A maxLength of 0 sets no limit of its own; the masked and the display boxes use it. Read-only
// boxes give up the focus as in numberBox.
QLineEdit *textBox(QWidget *parent, const QString &name, int maxLength, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (readOnly) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

QAction *ellipsis(QLineEdit *box)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is made into an icon; a pixmap should
        // not be copied while a painter is still active on it.
        QPainter p(&pm);
        p.setBrush(box->palette().color(QPalette::Text));
        p.setPen(Qt::NoPen);
        // Three dots of radius 1.4 with centres at x = 3.5, 8 and 12.5, near the bottom of the 16
        // by 16 image.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(3.5 + 4.5 * i, 11.5), 1.4, 1.4);
    }
    QAction *a = box->addAction(QIcon(pm), QLineEdit::TrailingPosition);
    // The name is the box's own plus "Button". FormShow finds the product name's button as
    // "edt_pummyungButton", so the suffix must stay as it is.
    a->setObjectName(box->objectName() + QStringLiteral("Button"));
    return a;
}

QPushButton *plainButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // A push button in a dialog is an auto-default by default, and Enter in a box could then click
    // it. Here Enter has its own meaning for many boxes, given in handleKey.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setToolTip(hint);
    return b;
}

} // namespace dealui

using namespace dealui;

namespace {

// A money or discount tab: the row grid, and beside it the form over the five row buttons.
void layOutRowTab(QWidget *tab, grid::Grid *rows, QWidget *editor, QFormLayout *form,
                  std::initializer_list<QPushButton *> buttons)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(2);
    for (QPushButton *b : buttons)
        line->addWidget(b);
    auto *el = new QVBoxLayout(editor);
    el->setContentsMargins(0, 0, 0, 0);
    el->addLayout(form);
    el->addLayout(line);
    el->addStretch();
    auto *l = new QHBoxLayout(tab);
    l->setContentsMargins(4, 4, 4, 4);
    // The grid has the only stretch in the line, so it takes the extra width while the editor
    // keeps its own.
    l->addWidget(rows, 1);
    l->addWidget(editor);
}

grid::GridColumn column(const QString &field, const QString &caption, int width,
                        grid::ColumnKind kind = grid::ColumnKind::Text)
{
    grid::GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    c.focusable = true;
    return c;
}

// A column of whole numbers with their sum in the footer. For quantity and price, applyFormats
// later replaces both formats when decimals are set.
grid::GridColumn amountColumn(const QString &field, const QString &caption, int width)
{
    grid::GridColumn c = column(field, caption, width, grid::ColumnKind::Number);
    c.numberFormat = text::NumberFormat::format_0;
    c.footer = {grid::SummaryKind::Sum, QStringLiteral("#,##0")};
    return c;
}

// Carries a value of the row, such as a key, without showing it. The caption is the field name
// without its first ten characters.
grid::GridColumn hiddenColumn(const QString &field)
{
    grid::GridColumn c = column(field, field.mid(10), 40);
    c.hiddenKey = true;
    c.visible = false;
    c.customizable = false;
    return c;
}

// The quantity and amount columns are as wide as their widest figure, so that the line's
// amounts stay in view beside the names.
grid::GridColumn fittedAmountColumn(const QString &field, const QString &caption, int width)
{
    grid::GridColumn c = amountColumn(field, caption, width);
    c.fitToValues = true;
    return c;
}

std::vector<grid::GridColumn> goodsColumns(const QFont &font)
{
    // The width comes from the font, so the columns must be built after the window's font is set;
    // FormCreate sets it before it builds the tabs.
    const int amount = grid::amountColumnWidth(font);
    grid::GridColumn name = column(ma::PUMMYUNG, QStringLiteral("품명"), 90);
    // The name column's footer counts the lines, while the amount columns add theirs up.
    name.footer = {grid::SummaryKind::Count, QStringLiteral("#,##0")};
    return {column(ma::CODE, QStringLiteral("코드"), 45),
            name,
            column(ma::GUKUK, QStringLiteral("규격"), 45),
            column(ma::DANWI, QStringLiteral("단위"), 35),
            fittedAmountColumn(ma::SU, QStringLiteral("수량"), amount),
            fittedAmountColumn(ma::DAN, QStringLiteral("단가"), amount),
            fittedAmountColumn(ma::GUM, QStringLiteral("공급가액"), amount),
            fittedAmountColumn(ma::VAT, QStringLiteral("세액"), amount),
            fittedAmountColumn(ma::SUM, QStringLiteral("합계"), amount),
            hiddenColumn(ma::ID),
            hiddenColumn(ma::PRVAT),
            hiddenColumn(ma::PRNO),
            hiddenColumn(ma::EDNO)};
}

std::vector<grid::GridColumn> moneyColumns(const QFont &font)
{
    return {column(su::bookscode, QStringLiteral("코드"), 70), column(su::books, QStringLiteral("장부명"), 180),
            amountColumn(su::sum, QStringLiteral("금액"), grid::amountColumnWidth(font)), hiddenColumn(su::bono)};
}

std::vector<grid::GridColumn> discountColumns(const QFont &font)
{
    return {column(ha::JONG, QStringLiteral("종류"), 120),
            amountColumn(ha::SUM, QStringLiteral("금액"), grid::amountColumnWidth(font)), hiddenColumn(ha::ID),
            hiddenColumn(ha::GBCODEFIRST)};
}

// The grid shared by all three pages. Sorting, grouping and column moving are off, so rows stay in
// the order they were given, which on the goods page the user changes with ▲ and ▼.
grid::Grid *rowGrid(std::vector<grid::GridColumn> columns, const QString &name, QWidget *parent)
{
    auto *g = new grid::Grid(std::move(columns), {}, parent);
    g->setObjectName(name);
    g->setFooterVisible(true);
    g->setSortingEnabled(false);
    g->setGroupingEnabled(false);
    g->setColumnMoving(false);
    g->setIndicatorVisible(true);
    return g;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

TDeal_f::TDeal_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder)
{
    FormCreate();
}

TDeal_f::~TDeal_f() = default;

// Builds the whole window once, from the constructor. No deal is read here: that waits for the
// first showing, so the caller can set callerTags between construction and exec().
void TDeal_f::FormCreate()
{
    setObjectName(QStringLiteral("TDeal_f"));
    setModal(true);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);

    // Must come before any widget: the header and the tabs pass these action pointers to buttons,
    // menus and connect(), and they would not be set yet.
    buildActions();

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnl_title"));
    buildHeader(bar);
    main->addWidget(bar);

    // Date, customer block and employee side by side.
    auto *headerRow = new QHBoxLayout;
    headerRow->setSpacing(4);
    auto *gb_date = new QGroupBox(QStringLiteral("거래일자"), this);
    gb_date->setObjectName(QStringLiteral("gb_date"));
    gb_date->setFixedHeight(kCustomerCollapsed);
    dte_date = textBox(gb_date, QStringLiteral("dte_date"), 0, false);
    // With the mask, text() of an empty box still returns the two dashes. The date is therefore
    // read through dateBoxText, which turns this into an empty text.
    dte_date->setInputMask(QStringLiteral("9999-99-99"));
    dte_date->setFixedWidth(86);
    edt_week = textBox(gb_date, QStringLiteral("edt_week"), 0, true);
    edt_week->setFixedWidth(86);
    // The weekday under the date leaves the customer block the width its amounts need.
    for (QLineEdit *e : {dte_date, edt_week})
        e->setFixedHeight(20);
    auto *dl = new QVBoxLayout(gb_date);
    dl->setContentsMargins(6, 0, 6, 2);
    dl->setSpacing(2);
    dl->addWidget(dte_date);
    dl->addWidget(edt_week);
    headerRow->addWidget(gb_date, 0, Qt::AlignTop);

    // The customer block lies over its slot in the layout, so that opening it covers the
    // top of the pages instead of squeezing them.
    customerSlot_ = new QWidget(this);
    customerSlot_->setObjectName(QStringLiteral("pnl_customerslot"));
    customerSlot_->setFixedHeight(kCustomerCollapsed);
    // The slot is what the layout moves and sizes. Its Move and Resize events reach eventFilter,
    // which puts gb_customer on top of it.
    customerSlot_->installEventFilter(this);
    headerRow->addWidget(customerSlot_, 1, Qt::AlignTop);
    // A child of the window and in no layout, so its height can change without moving anything
    // else.
    gb_customer = new QGroupBox(QStringLiteral("거래처(거래명세서 설정)"), this);
    gb_customer->setObjectName(QStringLiteral("gb_customer"));
    gb_customer->setFixedHeight(kCustomerCollapsed);
    // The opened block covers part of the pages; without a filled background they would show
    // through it.
    gb_customer->setAutoFillBackground(true);
    {
        auto *g = new QGridLayout(gb_customer);
        g->setContentsMargins(6, 0, 6, 2);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(2);
        edt_customer = textBox(gb_customer, QStringLiteral("edt_customer"), 40, false);
        edt_customer->setToolTip(QStringLiteral("거래처명의 일부를 입력한 뒤 Enter."));
        connect(ellipsis(edt_customer), &QAction::triggered, this, [this] { openCustomerFind(QString()); });
        edt_lastjan = numberBox(gb_customer, QStringLiteral("edt_lastjan"), true);
        edt_safewon = numberBox(gb_customer, QStringLiteral("edt_safewon"), true);
        edt_cucode = textBox(gb_customer, QStringLiteral("edt_cucode"), 20, true);
        edt_cudamdang = textBox(gb_customer, QStringLiteral("edt_cudamdang"), 0, true);
        edt_tel1 = textBox(gb_customer, QStringLiteral("edt_tel1"), 0, true);
        edt_tel2 = textBox(gb_customer, QStringLiteral("edt_tel2"), 0, true);
        edt_handphon = textBox(gb_customer, QStringLiteral("edt_handphon"), 0, true);
        edt_fax = textBox(gb_customer, QStringLiteral("edt_fax"), 0, true);
        // Hidden, yet still in use: readBoxes and showState carry the second telephone, mobile and
        // fax numbers through these boxes, so they must exist.
        for (QWidget *w : {static_cast<QWidget *>(edt_tel2), static_cast<QWidget *>(edt_handphon),
                           static_cast<QWidget *>(edt_fax)})
            w->hide();
        btn_customer = plainButton(gb_customer, QStringLiteral("btn_customer"), QStringLiteral("▼"),
                                   QStringLiteral("거래명세서에 표시할 상호 정보 펼치기/접기."));
        btn_customer->setFixedSize(22, 20);
        connect(btn_customer, &QPushButton::clicked, ac_CuExpend, &QAction::trigger);
        for (QWidget *w : std::initializer_list<QWidget *>{edt_customer, edt_lastjan, edt_safewon, edt_cucode,
                                                           edt_cudamdang, edt_tel1})
            w->setFixedHeight(20);
        edt_customer->setMinimumWidth(80);
        // Two rows of their own: the balances take what 13 digits need, the texts the rest.
        auto *first = new QHBoxLayout;
        first->setSpacing(4);
        first->addWidget(caption(QStringLiteral("거래처명"), gb_customer));
        first->addWidget(edt_customer, 1);
        first->addWidget(caption(QStringLiteral("현재잔액"), gb_customer));
        first->addWidget(edt_lastjan);
        first->addWidget(caption(QStringLiteral("적정잔액"), gb_customer));
        first->addWidget(edt_safewon);
        first->addWidget(btn_customer);
        auto *second = new QHBoxLayout;
        second->setSpacing(4);
        second->addWidget(caption(QStringLiteral("코드"), gb_customer));
        second->addWidget(edt_cucode, 1);
        second->addWidget(caption(QStringLiteral("거래담당"), gb_customer));
        second->addWidget(edt_cudamdang, 1);
        second->addWidget(caption(QStringLiteral("전화번호"), gb_customer));
        second->addWidget(edt_tel1, 1);
        g->addLayout(first, 0, 0, 1, 9);
        g->addLayout(second, 1, 0, 1, 9);
        auto *receiver = new QWidget(gb_customer);
        // FormShow and ac_CuExpendExecute look this panel up by its name, as no member points to
        // it.
        receiver->setObjectName(QStringLiteral("pnl_receiver"));
        auto *r = new QGridLayout(receiver);
        r->setContentsMargins(0, 4, 0, 0);
        r->setHorizontalSpacing(4);
        r->setVerticalSpacing(2);
        med_saupcode = textBox(receiver, QStringLiteral("med_saupcode"), 0, false);
        // As with the date, the mask's dashes are part of text(), so an empty registration number
        // is read as "--" and not as an empty text.
        med_saupcode->setInputMask(QStringLiteral("999-99-99999"));
        edt_subcode = textBox(receiver, QStringLiteral("edt_subcode"), 4, false);
        edt_name = textBox(receiver, QStringLiteral("edt_name"), 50, false);
        edt_daepyo = textBox(receiver, QStringLiteral("edt_daepyo"), 30, false);
        edt_add1 = textBox(receiver, QStringLiteral("edt_add1"), 100, false);
        edt_add2 = textBox(receiver, QStringLiteral("edt_add2"), 100, false);
        edt_uptae = textBox(receiver, QStringLiteral("edt_uptae"), 30, false);
        edt_jongmok = textBox(receiver, QStringLiteral("edt_jongmok"), 30, false);
        r->addWidget(caption(QStringLiteral("등록번호"), receiver), 0, 0);
        r->addWidget(med_saupcode, 0, 1);
        r->addWidget(caption(QStringLiteral("종사업장"), receiver), 0, 2);
        r->addWidget(edt_subcode, 0, 3);
        r->addWidget(caption(QStringLiteral("상호"), receiver), 1, 0);
        r->addWidget(edt_name, 1, 1);
        r->addWidget(caption(QStringLiteral("성명"), receiver), 1, 2);
        r->addWidget(edt_daepyo, 1, 3);
        r->addWidget(caption(QStringLiteral("주소"), receiver), 2, 0);
        r->addWidget(edt_add1, 2, 1, 1, 3);
        r->addWidget(edt_add2, 3, 1, 1, 3);
        r->addWidget(caption(QStringLiteral("업태"), receiver), 4, 0);
        r->addWidget(edt_uptae, 4, 1);
        r->addWidget(caption(QStringLiteral("종목"), receiver), 4, 2);
        r->addWidget(edt_jongmok, 4, 3);
        r->setColumnStretch(1, 1);
        r->setColumnStretch(3, 1);
        g->addWidget(receiver, 2, 0, 1, 9);
        // The empty row below takes the spare height, so the two upper lines stay at the top when
        // the block is opened.
        g->setRowStretch(3, 1);
        receiver->hide();
    }

    auto *gb_damdang = new QGroupBox(QStringLiteral("담당사원"), this);
    gb_damdang->setObjectName(QStringLiteral("gb_damdang"));
    gb_damdang->setFixedSize(190, kCustomerCollapsed);
    edt_damdang = textBox(gb_damdang, QStringLiteral("edt_damdang"), 30, false);
    edt_damdang->setToolTip(QStringLiteral("사원명의 일부를 입력한 뒤 Enter."));
    connect(ellipsis(edt_damdang), &QAction::triggered, this, [this] { openEmployeeFind(QString()); });
    edt_dacode = textBox(gb_damdang, QStringLiteral("edt_dacode"), 20, true);
    edt_da_hand = textBox(gb_damdang, QStringLiteral("edt_da_hand"), 0, true);
    // Not shown, but it holds the employee's edt_da_hand text between showState and readBoxes, and
    // ac_DamdangClearExecute empties it with the other two.
    edt_da_hand->hide();
    btn_DamdangClear = plainButton(gb_damdang, QStringLiteral("btn_DamdangClear"), QStringLiteral("X"),
                                   QStringLiteral("담당사원 지우기."));
    btn_DamdangClear->setFixedSize(22, 20);
    connect(btn_DamdangClear, &QPushButton::clicked, ac_DamdangClear, &QAction::trigger);
    edt_damdang->setFixedHeight(20);
    edt_dacode->setFixedHeight(20);
    {
        auto *l = new QGridLayout(gb_damdang);
        l->setContentsMargins(6, 0, 6, 2);
        l->setHorizontalSpacing(4);
        l->setVerticalSpacing(2);
        l->addWidget(caption(QStringLiteral("사원명"), gb_damdang), 0, 0);
        l->addWidget(edt_damdang, 0, 1);
        l->addWidget(btn_DamdangClear, 0, 2);
        l->addWidget(caption(QStringLiteral("코드"), gb_damdang), 1, 0);
        l->addWidget(edt_dacode, 1, 1);
    }
    headerRow->addWidget(gb_damdang, 0, Qt::AlignTop);
    main->addLayout(headerRow);

    pcl_list = new QTabWidget(this);
    pcl_list->setObjectName(QStringLiteral("pcl_list"));
    Tab_Mae = buildGoodsTab();
    Tab_Su = buildMoneyTab();
    Tab_Hal = buildDiscountTab();
    pcl_list->addTab(Tab_Mae, QStringLiteral("매출"));
    pcl_list->addTab(Tab_Su, QStringLiteral("수금"));
    pcl_list->addTab(Tab_Hal, QStringLiteral("할인"));
    // Connected after the tabs are added: the first addTab makes its page current and emits
    // currentChanged, which would run PCL_ListChange while the window is still being built.
    connect(pcl_list, &QTabWidget::currentChanged, this, &TDeal_f::PCL_ListChange);
    main->addWidget(pcl_list, 1);

    // Totals and issued boxes.
    // Tight margins: three 13-digit totals, two more and the issued boxes share one row.
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(2);
    gb_mae = new QGroupBox(QStringLiteral("매출액"), this);
    gb_mae->setObjectName(QStringLiteral("gb_mae"));
    ced_sumgum = numberBox(gb_mae, QStringLiteral("ced_sumgum"), true);
    ced_sumvat = numberBox(gb_mae, QStringLiteral("ced_sumvat"), true);
    ced_mae_sum = numberBox(gb_mae, QStringLiteral("ced_mae_sum"), true);
    {
        auto *l = new QHBoxLayout(gb_mae);
        l->setContentsMargins(2, 0, 2, 2);
        l->setSpacing(2);
        l->addWidget(new QLabel(QStringLiteral("공급가액 :"), gb_mae));
        l->addWidget(ced_sumgum);
        l->addWidget(new QLabel(QStringLiteral("세액 :"), gb_mae));
        l->addWidget(ced_sumvat);
        l->addWidget(new QLabel(QStringLiteral("합계 :"), gb_mae));
        l->addWidget(ced_mae_sum);
    }
    gb_su = new QGroupBox(QStringLiteral("수금"), this);
    gb_su->setObjectName(QStringLiteral("gb_su"));
    ced_su_sum = numberBox(gb_su, QStringLiteral("ced_su_sum"), true);
    (new QHBoxLayout(gb_su))->addWidget(ced_su_sum);
    // The layout was given to the group box as its parent in the line above, so layout() returns
    // that same one.
    gb_su->layout()->setContentsMargins(2, 0, 2, 2);
    gb_hal = new QGroupBox(QStringLiteral("할인"), this);
    gb_hal->setObjectName(QStringLiteral("gb_hal"));
    ced_hal_sum = numberBox(gb_hal, QStringLiteral("ced_hal_sum"), true);
    (new QHBoxLayout(gb_hal))->addWidget(ced_hal_sum);
    gb_hal->layout()->setContentsMargins(2, 0, 2, 2);
    chb_myung = new QCheckBox(QStringLiteral("거래명세서 발급"), this);
    chb_myung->setObjectName(QStringLiteral("chb_myung"));
    chb_myung->setToolTip(
        QStringLiteral("거래명세서 발급여부. 체크 또는 체크해제하여 발급여부를 수정할 수 있습니다."));
    chb_tax = new QCheckBox(QStringLiteral("세금계산서 발급"), this);
    chb_tax->setObjectName(QStringLiteral("chb_tax"));
    chb_tax->setToolTip(
        QStringLiteral("세금계산서서 발급여부. 체크 또는 체크해제하여 발급여부를 수정할 수 있습니다."));
    bottom->addWidget(gb_mae);
    bottom->addWidget(gb_su);
    bottom->addWidget(gb_hal);
    bottom->addStretch();
    auto *checks = new QVBoxLayout;
    checks->addWidget(chb_myung);
    checks->addWidget(chb_tax);
    bottom->addLayout(checks);
    main->addLayout(bottom);

    // The designed size at least; a larger or maximised window gives the goods grid the room.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setMinimumSize(932, 470);
    resize(932, 470);
    // textEdited comes from typing only, so filling the box in showState does not move the focus.
    // The weekday hangs on textChanged instead, because it must follow dates set by the program
    // too.
    connect(dte_date, &QLineEdit::textEdited, this, &TDeal_f::dte_dateChanged);
    connect(dte_date, &QLineEdit::textChanged, this, &TDeal_f::showWeekday);
    connect(edt_lastjan, &QDoubleSpinBox::valueChanged, this, &TDeal_f::showBalanceColour);

    setPickWindow(QStringLiteral("TDeal_f"), this);
    // Has to stay the last step: the filter goes to the widgets that exist at this moment, and a
    // box made later would never reach handleKey.
    watchKeys();
}

void TDeal_f::buildHeader(QWidget *bar)
{
    lab_gerae = new QLabel(QStringLiteral("매출"), bar);
    lab_gerae->setObjectName(QStringLiteral("lab_gerae"));
    QFont f = lab_gerae->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    lab_gerae->setFont(f);
    // The label paints the blue Window colour set below only when it fills its own background.
    lab_gerae->setAutoFillBackground(true);
    lab_gerae->setMargin(3);
    QPalette p = lab_gerae->palette();
    p.setColor(QPalette::Window, QColor(0x3A, 0x6E, 0xA5));
    p.setColor(QPalette::WindowText, Qt::white);
    lab_gerae->setPalette(p);

    btn_ext = new QToolButton(bar);
    btn_ext->setObjectName(QStringLiteral("btn_ext"));
    btn_ext->setText(QStringLiteral("완료닫기"));
    // The button has two parts: a click on it runs ac_ext, and its arrow opens the menu, which
    // also offers ac_continue.
    btn_ext->setPopupMode(QToolButton::MenuButtonPopup);
    auto *extMenu = new QMenu(btn_ext);
    extMenu->addAction(ac_continue);
    // An entry of its own with another caption, passed on to ac_ext, so that the action keeps its
    // text and both ways run the same slot.
    extMenu->addAction(QStringLiteral("완료닫기 Esc,"), ac_ext, &QAction::trigger);
    btn_ext->setMenu(extMenu);
    connect(btn_ext, &QToolButton::clicked, ac_ext, &QAction::trigger);
    btn_close = actionButton(QStringLiteral("btn_close"), ac_close, bar);
    // The action's caption ends in "&Z"; the button shows the words without it.
    btn_close->setText(QStringLiteral("취소닫기"));
    btn_tax = new QToolButton(bar);
    btn_tax->setObjectName(QStringLiteral("btn_tax"));
    btn_tax->setText(QStringLiteral("세금계산서"));
    // The button does nothing itself: a click opens the menu, and one of the four document actions
    // has to be chosen.
    btn_tax->setPopupMode(QToolButton::InstantPopup);
    btn_tax->setToolTip(QStringLiteral("편집된 거래내용을 저장하고, [전자][세금]계산서를 발급합니다."));
    auto *taxMenu = new QMenu(btn_tax);
    taxMenu->addAction(ac_tax_edi);
    taxMenu->addAction(ac_bil_edi);
    taxMenu->addSeparator();
    taxMenu->addAction(ac_tax);
    taxMenu->addAction(ac_bil);
    btn_tax->setMenu(taxMenu);
    btn_myungse = actionButton(QStringLiteral("btn_myungse"), ac_myungse, bar);
    btn_myungse->setToolTip(QStringLiteral("편집된 거래내용을 저장하고, 거래명세서를 발급합니다."));

    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(lab_gerae);
    l->addStretch();
    l->addWidget(btn_myungse);
    l->addWidget(btn_tax);
    l->addWidget(btn_close);
    l->addWidget(btn_ext);
}

// Builds the goods page: the grid, the two move buttons and the line editor beside it. The tab is
// made without a parent and gets one when FormCreate adds it to pcl_list.
QWidget *TDeal_f::buildGoodsTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("Tab_Mae"));
    maGrid1TV1 = rowGrid(goodsColumns(font()), QStringLiteral("maGrid1TV1"), tab);
    connect(maGrid1TV1, &grid::Grid::recordClicked, this, &TDeal_f::maGrid1TV1CellClick);
    // The click handler runs first so that the record under the mouse is the chosen one before the
    // edit action starts. The money and discount grids keep the same order.
    connect(maGrid1TV1, &grid::Grid::recordDoubleClicked, this, [this](int record) {
        maGrid1TV1CellClick(record);
        ac_edt_mae->trigger();
    });
    btn_moveup = plainButton(tab, QStringLiteral("btn_moveup"), QStringLiteral("▲"),
                             QStringLiteral("선택한 항목을 한 칸 위로 올림."));
    btn_movedown = plainButton(tab, QStringLiteral("btn_movedown"), QStringLiteral("▼"),
                               QStringLiteral("선택한 항목을 한 칸 아래로 내림."));
    for (QPushButton *b : {btn_moveup, btn_movedown})
        b->setFixedWidth(24);
    connect(btn_moveup, &QPushButton::clicked, ac_MoveUp, &QAction::trigger);
    connect(btn_movedown, &QPushButton::clicked, ac_MoveDown, &QAction::trigger);

    auto *editor = new QWidget(tab);
    editor->setObjectName(QStringLiteral("pnl_maeeditor"));
    // As wide as its amount boxes need, two of them side by side.
    editor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *form = new QGridLayout(editor);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(3);
    form->setVerticalSpacing(2);
    auto *barcodeCaption = caption(QStringLiteral("바코드"), editor);
    barcodeCaption->setToolTip(
        QStringLiteral("바코드 사용은 [환경설정]에서 [4. 품목바코드]를 [사용함]으로 변경하세요."));
    edt_prbarcode = textBox(editor, QStringLiteral("edt_prbarcode"), 20, false);
    edt_prbarcode->setToolTip(QStringLiteral("여기를 클릭하고 바코드를 찍으세요."));
    edt_prbarcode->setInputMethodHints(Qt::ImhLatinOnly);
    edt_code = textBox(editor, QStringLiteral("edt_code"), 20, false);
    edt_code->setToolTip(QStringLiteral("코드의 일부를 입력한 뒤 Enter."));
    edt_pummyung = textBox(editor, QStringLiteral("edt_pummyung"), 40, false);
    edt_pummyung->setToolTip(QStringLiteral("품명의 일부를 입력한 뒤 Enter. (Enter : 전체품목 검색, Ins: "
                                            "이전거래품목 검색, Ctrl + Ins : 전용품목 검색)"));
    connect(ellipsis(edt_pummyung), &QAction::triggered, this, [this] {
        openChooser(QString(), 1, QString());
    });
    cb_pummyung = new QCheckBox(QStringLiteral("품명"), editor);
    cb_pummyung->setObjectName(QStringLiteral("cb_pummyung"));
    cb_pummyung->setToolTip(QStringLiteral("체크 : 프로그램에 등록되지 않은 품목을 거래할 때 사용.(품명에서 "
                                           "Enter를 누르면 규격으로 포커스 이동.)"));
    // Ticking or unticking the box sends the focus back to the search box the settings name, code
    // or product name. While showing_ is set nothing moves, since the tick then comes from the
    // program.
    connect(cb_pummyung, &QCheckBox::toggled, this, [this] {
        if (showing_)
            return;
        (Settings(dm_.InfoData1).productSearchStart() == SearchStart::Code ? edt_code : edt_pummyung)
            ->setFocus();
    });
    btn_item = new QToolButton(editor);
    btn_item->setObjectName(QStringLiteral("btn_item"));
    btn_item->setText(QStringLiteral("▼"));
    btn_item->setPopupMode(QToolButton::InstantPopup);
    btn_item->setToolTip(QStringLiteral("이전거래품목 또는 전용품목으로 검색합니다."));
    auto *itemMenu = new QMenu(btn_item);
    itemMenu->addAction(ac_Previous);
    itemMenu->addAction(ac_Assignment);
    btn_item->setMenu(itemMenu);
    edt_gukuk = textBox(editor, QStringLiteral("edt_gukuk"), 30, false);
    edt_danwi = textBox(editor, QStringLiteral("edt_danwi"), 30, false);
    ced_salesu = numberBox(editor, QStringLiteral("ced_salesu"), false);
    ced_salesu->setToolTip(QStringLiteral("수량 입력후 Enter. 소수점 설정은 [P/G관리]-[환경설정]창에서 "
                                          "[종합1]-[1.소수점자리수]항목을 변경하세요."));
    ced_saledan = numberBox(editor, QStringLiteral("ced_saledan"), false);
    ced_saledan->setToolTip(QStringLiteral("단가 입력후 Enter. 소수점 설정은 [P/G관리]-[환경설정]창에서 "
                                           "[종합1]-[1.소수점자리수]항목을 변경하세요."));
    ced_salegum = numberBox(editor, QStringLiteral("ced_salegum"), false);
    ced_salevat = numberBox(editor, QStringLiteral("ced_salevat"), false);
    ced_salesum = numberBox(editor, QStringLiteral("ced_salesum"), false);
    cmb_tax = new QComboBox(editor);
    cmb_tax->setObjectName(QStringLiteral("cmb_tax"));
    // ApplyTaxType uses the result of taxBoxIndex directly as an index into this list, so entries
    // may not be reordered or inserted without changing that function too.
    cmb_tax->addItems({QStringLiteral("포함"), QStringLiteral("별도"), QStringLiteral("면세"),
                       QStringLiteral("영세"), QStringLiteral("없음")});
    lab_discount = new QLabel(QStringLiteral("<a href=\"#\">할인률 %</a>"), editor);
    lab_discount->setObjectName(QStringLiteral("lab_discount"));
    lab_discount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(lab_discount, &QLabel::linkActivated, this, [this] { pnl_discount->setVisible(true); });
    pnl_discount = new QFrame(editor);
    pnl_discount->setObjectName(QStringLiteral("pnl_discount"));
    // Three characters are enough for a rate up to 100.
    edt_discount = textBox(pnl_discount, QStringLiteral("edt_discount"), 3, false);
    edt_discount->setFixedWidth(40);
    edt_discount->setAlignment(Qt::AlignRight);
    btn_dis_choice = plainButton(pnl_discount, QStringLiteral("btn_dis_choice"), QStringLiteral("선택"),
                                 QStringLiteral("선택한 품목의 단가를 할인률만큼 낮춥니다."));
    btn_dis_all = plainButton(pnl_discount, QStringLiteral("btn_dis_all"), QStringLiteral("전체"),
                              QStringLiteral("모든 품목의 단가를 할인률만큼 낮춥니다."));
    connect(btn_dis_choice, &QPushButton::clicked, this, &TDeal_f::btn_dis_choiceClick);
    connect(btn_dis_all, &QPushButton::clicked, this, &TDeal_f::btn_dis_allClick);
    {
        auto *l = new QHBoxLayout(pnl_discount);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(edt_discount);
        l->addWidget(btn_dis_choice);
        l->addWidget(btn_dis_all);
    }
    pnl_discount->hide();
    edt_maememo = textBox(editor, QStringLiteral("edt_maememo"), 100, false);
    edt_maememo->setToolTip(QStringLiteral("이번 거래의 특이/알림 사항을 입력하세요. 입력된 내용은 거래장에 "
                                           "저장되며, 거래명세서 하단에 내용을 표기/표기안함 할 수 있습니다."));

    // The next free line of the form. Whatever is placed last in a line advances it, so two pairs
    // sharing a line, such as quantity and price, must be placed before the row++.
    int row = 0;
    // For a line with a single box: the caption goes in column 0, the box spans columns 1 to 3,
    // and row moves on.
    auto put = [&](const QString &text, QWidget *box) {
        form->addWidget(text.isEmpty() ? nullptr : caption(text, editor), row, 0);
        form->addWidget(box, row, 1, 1, 3);
        ++row;
    };
    form->addWidget(barcodeCaption, row, 0);
    form->addWidget(edt_prbarcode, row++, 1, 1, 3);
    put(QStringLiteral("코드"), edt_code);
    form->addWidget(cb_pummyung, row, 0);
    form->addWidget(edt_pummyung, row, 1, 1, 2);
    form->addWidget(btn_item, row++, 3);
    put(QStringLiteral("규격"), edt_gukuk);
    put(QStringLiteral("단위"), edt_danwi);
    form->addWidget(caption(QStringLiteral("수량"), editor), row, 0);
    form->addWidget(ced_salesu, row, 1);
    form->addWidget(caption(QStringLiteral("단가"), editor), row, 2);
    form->addWidget(ced_saledan, row++, 3);
    form->addWidget(caption(QStringLiteral("공급가액"), editor), row, 0);
    form->addWidget(ced_salegum, row, 1);
    form->addWidget(caption(QStringLiteral("세액"), editor), row, 2);
    form->addWidget(ced_salevat, row++, 3);
    form->addWidget(caption(QStringLiteral("합계"), editor), row, 0);
    form->addWidget(ced_salesum, row, 1);
    form->addWidget(caption(QStringLiteral("과세구분"), editor), row, 2);
    form->addWidget(cmb_tax, row++, 3);
    form->addWidget(lab_discount, row, 0);
    form->addWidget(pnl_discount, row++, 1, 1, 3);
    put(QStringLiteral("메모"), edt_maememo);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    btn_add_mae = actionButton(QStringLiteral("btn_add_mae"), ac_add_mae, editor);
    btn_edt_mae = actionButton(QStringLiteral("btn_edt_mae"), ac_edt_mae, editor);
    btn_del_mae = actionButton(QStringLiteral("btn_del_mae"), ac_del_mae, editor);
    btn_sav_mae = actionButton(QStringLiteral("btn_sav_mae"), ac_sav_mae, editor);
    btn_cns_mae = actionButton(QStringLiteral("btn_cns_mae"), ac_cns_mae, editor);
    btn_add_mae->setToolTip(QStringLiteral("거래할 품목을 추가합니다."));
    btn_edt_mae->setToolTip(QStringLiteral("선택한 거래 품목을 수정합니다."));
    btn_del_mae->setToolTip(QStringLiteral("선택한 거래 품목을 삭제합니다."));
    btn_sav_mae->setToolTip(QStringLiteral("추가 또는 수정된 거래 품목을 저장합니다."));
    btn_cns_mae->setToolTip(QStringLiteral("추가 또는 수정 작업을 취소합니다. "));
    // The five buttons share the editor's width; their captions set no width of their own.
    for (QPushButton *b : {btn_add_mae, btn_edt_mae, btn_del_mae, btn_sav_mae, btn_cns_mae}) {
        b->setSizePolicy(QSizePolicy::Ignored, b->sizePolicy().verticalPolicy());
        // An ignored size hint would let the layout squeeze a button to nothing; the caption's
        // width plus 12 pixels is the least it keeps.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 12);
        buttons->addWidget(b);
    }
    form->addLayout(buttons, row++, 0, 1, 4);
    // After the last row++ this is an empty line below the buttons. It takes the spare height and
    // keeps the form together at the top.
    form->setRowStretch(row, 1);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    connect(ced_salesu, &QDoubleSpinBox::valueChanged, this, &TDeal_f::ced_salesuPropertiesChange);
    // A new price or tax kind recalculates the line, but not while showing_ is set: stored
    // amounts, perhaps corrected by hand, would otherwise be replaced as the boxes are filled.
    connect(ced_saledan, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!showing_)
            recalcLine();
    });
    connect(cmb_tax, &QComboBox::currentIndexChanged, this, [this] {
        if (!showing_)
            recalcLine();
    });
    // editingFinished comes on Enter or when the focus leaves, and not from setValue. Amounts
    // written into these two boxes by the program are thus not mistaken for amounts corrected by
    // hand.
    connect(ced_salegum, &QDoubleSpinBox::editingFinished, this, &TDeal_f::ced_salegumExit);
    connect(ced_salevat, &QDoubleSpinBox::editingFinished, this, &TDeal_f::ced_salegumExit);

    auto *moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(btn_moveup);
    moves->addWidget(btn_movedown);
    moves->addStretch();
    auto *l = new QHBoxLayout(tab);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(4);
    l->addWidget(maGrid1TV1, 1);
    l->addLayout(moves);
    l->addWidget(editor);
    return tab;
}

// Builds the money page, used for collections and payments alike; applyCaptions sets its tab
// caption. The grid and the editor are put together by layOutRowTab.
QWidget *TDeal_f::buildMoneyTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("Tab_Su"));
    suGrid1TV1 = rowGrid(moneyColumns(font()), QStringLiteral("suGrid1TV1"), tab);
    connect(suGrid1TV1, &grid::Grid::recordClicked, this, &TDeal_f::suGrid1TV1CellClick);
    connect(suGrid1TV1, &grid::Grid::recordDoubleClicked, this, [this](int record) {
        suGrid1TV1CellClick(record);
        ac_edt_su->trigger();
    });
    auto *editor = new QWidget(tab);
    editor->setFixedWidth(300);
    edt_books = textBox(editor, QStringLiteral("edt_books"), 30, false);
    edt_books->setToolTip(QStringLiteral("금전출납 장부명의 일부를 입력한 뒤 Enter. [기초관리]-[거래처관리]창에서 "
                                         "[주결제장부]항목에 금전출납장부를 설정해 두면 편리합니다."));
    connect(ellipsis(edt_books), &QAction::triggered, this, [this] { openBooksFind(QString()); });
    // Unlike the customer and employee codes, this code box can be typed in, but handleKey gives
    // Enter no meaning here; the picker opens from the name box.
    edt_bookscode = textBox(editor, QStringLiteral("edt_bookscode"), 20, false);
    ced_won = numberBox(editor, QStringLiteral("ced_won"), false);
    edt_sumemo = textBox(editor, QStringLiteral("edt_sumemo"), 100, false);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("장부"), edt_books);
    form->addRow(QStringLiteral("코드"), edt_bookscode);
    form->addRow(QStringLiteral("금액"), ced_won);
    form->addRow(QStringLiteral("메모"), edt_sumemo);
    btn_add_su = actionButton(QStringLiteral("btn_add_su"), ac_add_su, editor);
    btn_edt_su = actionButton(QStringLiteral("btn_edt_su"), ac_edt_su, editor);
    btn_del_su = actionButton(QStringLiteral("btn_del_su"), ac_del_su, editor);
    btn_sav_su = actionButton(QStringLiteral("btn_sav_su"), ac_sav_su, editor);
    btn_cns_su = actionButton(QStringLiteral("btn_cns_su"), ac_cns_su, editor);
    btn_add_su->setToolTip(QStringLiteral("결제 내용을 추가합니다."));
    btn_edt_su->setToolTip(QStringLiteral("선택한 결제 내용을 수정합니다."));
    btn_del_su->setToolTip(QStringLiteral("선택한 결제 내용을 삭제합니다."));
    btn_sav_su->setToolTip(QStringLiteral("추가 또는 수정할 결제 내용을 저장합니다."));
    btn_cns_su->setToolTip(QStringLiteral("추가 또는 수정 작업을 취소합니다. "));
    layOutRowTab(tab, suGrid1TV1, editor, form, {btn_add_su, btn_edt_su, btn_del_su, btn_sav_su, btn_cns_su});
    return tab;
}

// Builds the discount page on the same plan as the money page. Its rows carry the kind's code in a
// hidden column, while the user sees the kind's word.
QWidget *TDeal_f::buildDiscountTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("Tab_Hal"));
    haGrid1TV1 = rowGrid(discountColumns(font()), QStringLiteral("haGrid1TV1"), tab);
    connect(haGrid1TV1, &grid::Grid::recordClicked, this, &TDeal_f::haGrid1TV1CellClick);
    connect(haGrid1TV1, &grid::Grid::recordDoubleClicked, this, [this](int record) {
        haGrid1TV1CellClick(record);
        ac_edt_hal->trigger();
    });
    auto *editor = new QWidget(tab);
    editor->setFixedWidth(300);
    cmb_hal_jong = new QComboBox(editor);
    cmb_hal_jong->setObjectName(QStringLiteral("cmb_hal_jong"));
    // A fixed list: a kind typed by hand would leave its row without a kind code.
    for (const DiscountKind &k : discountKinds())
        cmb_hal_jong->addItem(k.word, k.code);
    ced_hal_won = numberBox(editor, QStringLiteral("ced_hal_won"), false);
    edt_halmemo = textBox(editor, QStringLiteral("edt_halmemo"), 100, false);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("종류"), cmb_hal_jong);
    form->addRow(QStringLiteral("금액"), ced_hal_won);
    form->addRow(QStringLiteral("메모"), edt_halmemo);
    btn_add_hal = actionButton(QStringLiteral("btn_add_hal"), ac_add_hal, editor);
    btn_edt_hal = actionButton(QStringLiteral("btn_edt_hal"), ac_edt_hal, editor);
    btn_del_hal = actionButton(QStringLiteral("btn_del_hal"), ac_del_hal, editor);
    btn_sav_hal = actionButton(QStringLiteral("btn_sav_hal"), ac_sav_hal, editor);
    btn_cnc_hal = actionButton(QStringLiteral("btn_cnc_hal"), ac_cns_hal, editor);
    btn_add_hal->setToolTip(QStringLiteral("할인 내용을 추가합니다."));
    btn_edt_hal->setToolTip(QStringLiteral("선택한 할인 내용을 수정합니다."));
    btn_del_hal->setToolTip(QStringLiteral("선택한 할인 내용을 삭제합니다."));
    btn_sav_hal->setToolTip(QStringLiteral("추가 또는 수정할 할인 내용을 저장합니다."));
    btn_cnc_hal->setToolTip(QStringLiteral("추가 또는 수정 작업을 취소합니다. "));
    layOutRowTab(tab, haGrid1TV1, editor, form, {btn_add_hal, btn_edt_hal, btn_del_hal, btn_sav_hal, btn_cnc_hal});
    return tab;
}

void TDeal_f::buildActions()
{
    // Makes one action and stores it through the reference in the member pointer. An empty key
    // leaves it without a shortcut, to be run from buttons or menus.
    auto action = [this](QAction *&a, const char *name, const QString &text, const QKeySequence &key,
                         void (TDeal_f::*slot)()) {
        a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // Adding it to the window lets the shortcut work from any box, and also puts it into
        // actions(), the list eventFilter goes through to recognise the window's keys.
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
    };
    const QString add = QStringLiteral("추가"), edt = QStringLiteral("수정"), del = QStringLiteral("삭제"),
                  sav = QStringLiteral("저장"), cns = QStringLiteral("취소");
    // The three pages share one scheme: F2 adds, F8 edits, F9 deletes, F3 saves and F4 cancels a
    // row. Goods use the bare key, money adds Ctrl and discounts add Shift, so a page's rows can
    // be reached without switching to it first.
    action(ac_add_mae, "ac_add_mae", add, Qt::Key_F2, &TDeal_f::ac_add_maeExecute);
    action(ac_edt_mae, "ac_edt_mae", edt, Qt::Key_F8, &TDeal_f::ac_edt_maeExecute);
    action(ac_del_mae, "ac_del_mae", del, Qt::Key_F9, &TDeal_f::ac_del_maeExecute);
    action(ac_sav_mae, "ac_sav_mae", sav, Qt::Key_F3, &TDeal_f::ac_sav_maeExecute);
    action(ac_cns_mae, "ac_cns_mae", cns, Qt::Key_F4, &TDeal_f::ac_cns_maeExecute);
    action(ac_add_su, "ac_add_su", add, Qt::CTRL | Qt::Key_F2, &TDeal_f::ac_add_suExecute);
    action(ac_edt_su, "ac_edt_su", edt, Qt::CTRL | Qt::Key_F8, &TDeal_f::ac_edt_suExecute);
    action(ac_del_su, "ac_del_su", del, Qt::CTRL | Qt::Key_F9, &TDeal_f::ac_del_suExecute);
    action(ac_sav_su, "ac_sav_su", sav, Qt::CTRL | Qt::Key_F3, &TDeal_f::ac_sav_suExecute);
    action(ac_cns_su, "ac_cns_su", cns, Qt::CTRL | Qt::Key_F4, &TDeal_f::ac_cns_suExecute);
    action(ac_add_hal, "ac_add_hal", add, Qt::SHIFT | Qt::Key_F2, &TDeal_f::ac_add_halExecute);
    action(ac_edt_hal, "ac_edt_hal", edt, Qt::SHIFT | Qt::Key_F8, &TDeal_f::ac_edt_halExecute);
    action(ac_del_hal, "ac_del_hal", del, Qt::SHIFT | Qt::Key_F9, &TDeal_f::ac_del_halExecute);
    action(ac_sav_hal, "ac_sav_hal", sav, Qt::SHIFT | Qt::Key_F3, &TDeal_f::ac_sav_halExecute);
    action(ac_cns_hal, "ac_cns_hal", cns, Qt::SHIFT | Qt::Key_F4, &TDeal_f::ac_cns_halExecute);
    action(ac_Previous, "ac_Previous", QStringLiteral("이전 거래품목"), Qt::Key_Insert,
           &TDeal_f::ac_Previous2Execute);
    action(ac_Assignment, "ac_Assignment", QStringLiteral("전용품목"), Qt::CTRL | Qt::Key_Insert,
           &TDeal_f::ac_AssignmentExecute);
    action(ac_MoveUp, "ac_MoveUp", QString(), {}, &TDeal_f::ac_MoveUpExecute);
    action(ac_MoveDown, "ac_MoveDown", QString(), {}, &TDeal_f::ac_MoveDownExecute);
    action(ac_CuExpend, "ac_CuExpend", QString(), {}, &TDeal_f::ac_CuExpendExecute);
    action(ac_DamdangClear, "ac_DamdangClear", QString(), {}, &TDeal_f::ac_DamdangClearExecute);
    action(ac_myungse, "ac_myungse", QStringLiteral("거래명세서"), {}, &TDeal_f::ac_myungseExecute);
    action(ac_tax, "ac_tax", QStringLiteral("종이세금계산서"), {}, &TDeal_f::ac_taxExecute);
    action(ac_bil, "ac_bil", QStringLiteral("종이계산서"), {}, &TDeal_f::ac_bilExecute);
    action(ac_tax_edi, "ac_tax_edi", QStringLiteral("전자세금계산서"), {}, &TDeal_f::ac_tax_ediExecute);
    action(ac_bil_edi, "ac_bil_edi", QStringLiteral("전자계산서"), {}, &TDeal_f::ac_bil_ediExecute);
    action(ac_close, "ac_close", QStringLiteral("취소닫기&Z"), Qt::CTRL | Qt::Key_Z, &TDeal_f::ac_closeExecute);
    action(ac_continue, "ac_continue", QStringLiteral("완료연속"), Qt::CTRL | Qt::Key_N,
           &TDeal_f::ac_continueExecute);
    action(ac_ext, "ac_ext", QStringLiteral("완료닫기&S"), Qt::CTRL | Qt::Key_S, &TDeal_f::ac_extExecute);
    // setShortcuts replaces the key given above, so Ctrl+S is listed again beside Esc. Taking Esc
    // as a shortcut also keeps it from QDialog, which would reject the window on it.
    ac_ext->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_Escape)});
}

// ---------------------------------------------------------------- keys

void TDeal_f::watchKeys()
{
    // The window itself is watched along with every widget below it. customerSlot_ already has the
    // filter; installing it again does not make it run twice, since Qt keeps one entry per filter
    // object.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

bool TDeal_f::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the customer block over its slot. Position and width follow the slot, while the height
    // stays the block's own, so an opened block stays open when the window is resized. Both are
    // children of the window, so the coordinates match.
    if (watched == customerSlot_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        const QRect slot = customerSlot_->geometry();
        gb_customer->setGeometry(slot.x(), slot.y(), slot.width(), gb_customer->height());
        gb_customer->raise();
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's keys work in every box: a box may not keep one of them for itself
        // (Ctrl+Z undo, Ctrl+Insert copy, Esc).
        auto *ke = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(ke->keyCombination());
        for (QAction *a : actions())
            for (const QKeySequence &k : a->shortcuts())
                if (k == pressed) {
                    // If a box accepted this event, the key would come to it as ordinary input.
                    // Ignoring the event and returning true keeps the box from seeing it, and Qt
                    // goes on to the shortcut. Whether the action is enabled is not asked, so a
                    // disabled action's key is kept from the boxes too.
                    event->ignore();
                    return true;
                }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Only widgets inside the window count. A handled key ends here, so Enter does not travel
        // on to the dialog; keys that handleKey declines take their normal way.
        if (auto *box = qobject_cast<QWidget *>(watched); box && box != this && isAncestorOf(box)) {
            if (handleKey(box, ke->key(), ke->text()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Gives Enter its meaning for each box and returns true when the key is used up. In the goods
// editor it leads from unit to quantity to price and then saves the line, so a line can be entered
// without the mouse.
bool TDeal_f::handleKey(QWidget *box, int key, const QString &text)
{
    // Return is the main key, Enter the one on the number pad; both count.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (box == edt_damdang) {
        // Any typed character opens the picker with the text as it stood before the key.
        if (text.isEmpty() || !(text.at(0).isPrint() || enter))
            return false;
        // The typed character itself is dropped, as true is returned. Keys without text, such as
        // the arrows, and control characters such as Tab or Backspace were turned away above and
        // work as usual.
        openEmployeeFind(edt_damdang->text());
        return true;
    }
    if (!enter)
        return false;
    if (box == edt_customer)
        openCustomerFind(edt_customer->text());
    else if (box == edt_code)
        edt_codeKeyPress();
    else if (box == edt_pummyung)
        edt_pummyungKeyPress();
    else if (box == edt_gukuk)
        edt_gukukKeyPress();
    else if (box == edt_danwi)
        ced_salesu->setFocus();
    else if (box == ced_salesu)
        ced_saledan->setFocus();
    else if (box == ced_saledan) {
        // The save reads the box's value, while the user may have typed digits it has not taken
        // over yet. interpretText does that first; the money and discount amounts below need it
        // for the same reason.
        ced_saledan->interpretText();
        ac_sav_mae->trigger();
    } else if (box == ced_salesum)
        btn_sav_mae->setFocus();
    else if (box == edt_maememo)
        btn_ext->setFocus();
    else if (box == dte_date)
        focusActivePage();
    else if (box == edt_prbarcode)
        edt_prbarcodeKeyPress();
    else if (box == edt_books)
        openBooksFind(edt_books->text());
    else if (box == ced_won) {
        ced_won->interpretText();
        // Here Enter stops on the save button, so a second step is needed to save the row; in the
        // discount amount it saves at once.
        btn_sav_su->setFocus();
    } else if (box == ced_hal_won) {
        ced_hal_won->interpretText();
        ac_sav_hal->trigger();
    } else
        return false;
    return true;
}

// ---------------------------------------------------------------- picker targets

void TDeal_f::setFormValue(const QString &name, const QVariant &value)
{
    // Takes a value by name into st, with no box touched. Names are compared exactly, "LastJan"
    // with its capitals, and an unknown name is passed over without a word. A value that is no
    // number becomes 0.
    if (name == QLatin1String("cu_no"))
        st.cu_no = value.toInt();
    else if (name == QLatin1String("safewon"))
        st.safewon = value.toDouble();
    else if (name == QLatin1String("LastJan"))
        st.LastJan = value.toDouble();
    else if (name == QLatin1String("clas"))
        st.clas = value.toString();
    else if (name == QLatin1String("cutax"))
        st.cutax = value.toString();
    else if (name == QLatin1String("da_no"))
        st.da_no = value.toInt();
    else if (name == QLatin1String("bo_no"))
        st.bo_no = value.toInt();
}

void TDeal_f::callMethod(const QString &name)
{
    // The one method that can be called by name; any other name does nothing.
    if (name == QLatin1String("ApplyTaxType"))
        ApplyTaxType();
}

void TDeal_f::ApplyTaxType()
{
    // If this changes the index outside showState, currentIndexChanged also recalculates the line
    // being edited with the new tax kind.
    cmb_tax->setCurrentIndex(taxBoxIndex(st.cutax));
}

// ---------------------------------------------------------------- state and boxes

void TDeal_f::readBoxes()
{
    // Copies what the user can change into st, along with the customer details and balances on
    // display. The totals at the bottom are not read: they go from st to the boxes only. An
    // unfinished date arrives as an empty text.
    st.dte_date = dateBoxText(dte_date);
    st.edt_cucode = edt_cucode->text();
    st.edt_customer = edt_customer->text();
    st.edt_dacode = edt_dacode->text();
    st.edt_damdang = edt_damdang->text();
    st.edt_da_hand = edt_da_hand->text();
    st.edt_cudamdang = edt_cudamdang->text();
    st.edt_tel1 = edt_tel1->text();
    st.edt_tel2 = edt_tel2->text();
    st.edt_handphon = edt_handphon->text();
    st.edt_fax = edt_fax->text();
    st.med_saupcode = med_saupcode->text();
    st.edt_subcode = edt_subcode->text();
    st.edt_name = edt_name->text();
    st.edt_daepyo = edt_daepyo->text();
    st.edt_add1 = edt_add1->text();
    st.edt_add2 = edt_add2->text();
    st.edt_uptae = edt_uptae->text();
    st.edt_jongmok = edt_jongmok->text();
    st.edt_safewon = edt_safewon->value();
    st.edt_lastjan = edt_lastjan->value();
    st.edt_maememo = edt_maememo->text();
    st.edt_sumemo = edt_sumemo->text();
    st.edt_halmemo = edt_halmemo->text();
    st.chb_myung = chb_myung->isChecked();
    st.chb_tax = chb_tax->isChecked();
    // The boxes of the goods line have their own pair, readLineEditor here and showLineEditor in
    // showState.
    readLineEditor();
    st.edt_bookscode = edt_bookscode->text();
    st.edt_books = edt_books->text();
    st.ced_won = ced_won->value();
    st.cmb_hal_jong = cmb_hal_jong->currentIndex();
    st.ced_hal_won = ced_hal_won->value();
    st.edt_discount = edt_discount->text();
    st.pnl_discountVisible = pnl_discount->isVisible();
}

void TDeal_f::showState()
{
    // The old value is put back at the end instead of false, so a call made while showing_ is
    // already set does not lift the guard too early for its caller.
    const bool was = showing_;
    showing_ = true;
    if (st.dte_date.isEmpty())
        dte_date->clear();
    else
        dte_date->setText(st.dte_date);
    // Remembered as the date already seen, so that dte_dateChanged acts only when typing leads to
    // a different text.
    lastDateText_ = dte_date->text();
    edt_cucode->setText(st.edt_cucode);
    edt_customer->setText(st.edt_customer);
    edt_dacode->setText(st.edt_dacode);
    edt_damdang->setText(st.edt_damdang);
    edt_da_hand->setText(st.edt_da_hand);
    edt_cudamdang->setText(st.edt_cudamdang);
    edt_tel1->setText(st.edt_tel1);
    edt_tel2->setText(st.edt_tel2);
    edt_handphon->setText(st.edt_handphon);
    edt_fax->setText(st.edt_fax);
    med_saupcode->setText(st.med_saupcode);
    edt_subcode->setText(st.edt_subcode);
    edt_name->setText(st.edt_name);
    edt_daepyo->setText(st.edt_daepyo);
    edt_add1->setText(st.edt_add1);
    edt_add2->setText(st.edt_add2);
    edt_uptae->setText(st.edt_uptae);
    edt_jongmok->setText(st.edt_jongmok);
    edt_safewon->setValue(st.edt_safewon);
    edt_lastjan->setValue(st.edt_lastjan);
    edt_maememo->setText(st.edt_maememo);
    edt_sumemo->setText(st.edt_sumemo);
    edt_halmemo->setText(st.edt_halmemo);
    chb_myung->setChecked(st.chb_myung);
    chb_tax->setChecked(st.chb_tax);
    ced_sumgum->setValue(st.ced_sumgum);
    ced_sumvat->setValue(st.ced_sumvat);
    ced_mae_sum->setValue(st.ced_mae_sum);
    ced_su_sum->setValue(st.ced_su_sum);
    ced_hal_sum->setValue(st.ced_hal_sum);
    showLineEditor();
    edt_bookscode->setText(st.edt_bookscode);
    edt_books->setText(st.edt_books);
    ced_won->setValue(st.ced_won);
    // Keeps the index inside the list: with four kinds, 7 becomes 3 and -1 becomes 0, so a kind is
    // always chosen.
    cmb_hal_jong->setCurrentIndex(std::clamp(st.cmb_hal_jong, 0, cmb_hal_jong->count() - 1));
    ced_hal_won->setValue(st.ced_hal_won);
    edt_discount->setText(st.edt_discount);
    pnl_discount->setVisible(st.pnl_discountVisible);
    showGoodsLines();
    showMoneyRows();
    showDiscountRows();
    showing_ = was;
    // Called directly because setText and setValue send no signal when the content stays the same;
    // a balance of 0 shown over 0 would otherwise keep its colour unset.
    showWeekday();
    showBalanceColour();
}

// ---------------------------------------------------------------- opening

void TDeal_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can get several show events, for example after being hidden. Only the first may
    // open the deal, or a later one would write over what the user has entered.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Prepares the window for the deal named by callerTags and opens it. The caller must have set
// DealOpenMode before the window is shown, as it decides where OpenDeal gets its content.
void TDeal_f::FormShow()
{
    setWindowTitle(applicationTitle());
    SetGridsReadOnly(this);
    const Settings settings(dm_.InfoData1);
    gb_customer->setFixedHeight(kCustomerCollapsed);
    gb_customer->findChild<QWidget *>(QStringLiteral("pnl_receiver"))->hide();
    // Comes before showState, because a spin box rounds to its decimals when a value is set: 1.25
    // put into a box with no decimals could not be recovered by raising them afterwards.
    applyFormats();
    const auto latin = [](QLineEdit *e, bool on) {
        e->setInputMethodHints(on ? Qt::ImhLatinOnly : Qt::ImhNone);
    };
    latin(edt_customer, settings.customerSearchLanguage() == InputLanguage::English);
    for (QLineEdit *e : {edt_code, edt_pummyung, edt_gukuk})
        latin(e, settings.productSearchLanguage() == InputLanguage::English);
    // Without a registered opener for the product chooser there is nothing these entries could
    // open, so the two search actions, their menu button and the dots in the name box are disabled
    // together.
    const bool chooser = bool(productChooserOpener());
    for (QAction *a : {ac_Previous, ac_Assignment})
        a->setEnabled(chooser);
    btn_item->setEnabled(chooser);
    if (auto *button = edt_pummyung->findChild<QAction *>(QStringLiteral("edt_pummyungButton")))
        button->setEnabled(chooser);
    updateDocumentActions();

    DealOpeningView view;
    try {
        const QString mode = callerTags.DealOpenMode;
        view = OpenDeal(dm_.FDConnection1, settings, mode, findDealOpenSource(mode), st);
    } catch (const db::DbError &e) {
        // After a failed read the window still opens: view keeps its defaults, and st is shown as
        // far as OpenDeal had filled it.
        QMessageBox box(QMessageBox::Critical, applicationTitle(),
                        QStringLiteral("거래 내용을 읽지 못했습니다."), QMessageBox::Ok, this);
        box.setDetailedText(e.text());
        box.exec();
    }
    showState();
    edt_prbarcode->setEnabled(view.barcodeEnabled);
    // Before the page is chosen, since applyCaptions may itself switch to the goods page when it
    // hides one of the others.
    applyCaptions(view.captions);
    // Any page other than money and discount means goods.
    QWidget *page = view.page == DealPage::Money      ? Tab_Su
                    : view.page == DealPage::Discount ? Tab_Hal
                                                      : Tab_Mae;
    {
        const bool was = showing_;
        showing_ = true; // opening proposes no remaining amount
        pcl_list->setCurrentWidget(page);
        showing_ = was;
    }
    // The box is named by its object name. An empty name, or one no widget has, leaves the focus
    // as it is. It comes after the page switch, so that the box lies on the visible page.
    if (!view.focus.isEmpty())
        if (QWidget *w = findChild<QWidget *>(view.focus))
            w->setFocus(Qt::OtherFocusReason);
}

void TDeal_f::applyFormats()
{
    const Settings settings(dm_.InfoData1);
    // Applies one setting to an entry box and its grid column together, so both show the same
    // number of decimals. Without a setting both keep the format they were built with.
    const auto boxAndColumn = [&](QDoubleSpinBox *box, const QString &field, std::optional<int> decimals) {
        if (!decimals)
            return;
        box->setDecimals(*decimals);
        grid::GridModel &m = maGrid1TV1->model();
        m.updateColumn(m.columnIndex(field), [&](grid::GridColumn &c) {
            c.numberFormat = text::decimalsFormat(QString::number(*decimals));
            // The footer follows the column: 0 gives "#,##0" and 2 gives "#,##0.00".
            c.footer.format = *decimals == 0 ? QStringLiteral("#,##0")
                                             : QStringLiteral("#,##0.") + QString(*decimals, QLatin1Char('0'));
        });
    };
    boxAndColumn(ced_salesu, ma::SU, settings.quantityDecimals());
    boxAndColumn(ced_saledan, ma::DAN, settings.priceDecimals());
}

// Sets the words for the kind of deal and hides the parts it does not have. Tabs are addressed
// through indexOf on their page, so the code does not depend on their order.
void TDeal_f::applyCaptions(const DealCaptions &c)
{
    pcl_list->setTabText(pcl_list->indexOf(Tab_Mae), c.goods);
    pcl_list->setTabText(pcl_list->indexOf(Tab_Su), c.money);
    pcl_list->setTabText(pcl_list->indexOf(Tab_Hal), c.discount);
    gb_mae->setTitle(c.goods);
    gb_su->setTitle(c.money);
    gb_hal->setTitle(c.discount);
    lab_gerae->setText(c.banner);
    pcl_list->setTabVisible(pcl_list->indexOf(Tab_Su), c.moneyShown);
    pcl_list->setTabVisible(pcl_list->indexOf(Tab_Hal), c.discountShown);
    gb_su->setVisible(c.moneyShown);
    gb_hal->setVisible(c.discountShown);
    // A hidden tab's keys go with it: a return has no money or discount part to add rows to.
    for (QAction *a : {ac_add_su, ac_edt_su, ac_del_su, ac_sav_su, ac_cns_su})
        a->setEnabled(c.moneyShown);
    for (QAction *a : {ac_add_hal, ac_edt_hal, ac_del_hal, ac_sav_hal, ac_cns_hal})
        a->setEnabled(c.discountShown);
    // The hidden page might be the current one; goods is the page that is never hidden here.
    if (!c.moneyShown || !c.discountShown)
        pcl_list->setCurrentWidget(Tab_Mae);
    // Measured after the new text is set, as sizeHint depends on it; 16 pixels are added as room
    // around the words.
    lab_gerae->setMinimumWidth(lab_gerae->sizeHint().width() + 16);
}

// ---------------------------------------------------------------- header handlers

void TDeal_f::openCustomerFind(const QString &text)
{
    // The tag tells the picker which window asked, so it has to be set before the picker runs.
    // exec() waits until it is closed, and its result code is not used here.
    callerTags.CustomerPickCaller = QStringLiteral("Deal");
    TCustomerFind_f picker(dm_, folder_, this);
    picker.edt_find->setText(text);
    picker.exec();
}

void TDeal_f::openEmployeeFind(const QString &text)
{
    // Same order as in openCustomerFind: first the tag, then the picker, then the text to start
    // searching with. An empty text, as passed by the dots button, starts it without a search
    // word.
    callerTags.EmployeeFindCaller = QStringLiteral("Deal");
    TEmployeeFind_f picker(dm_, folder_, this);
    picker.edt_find->setText(text);
    picker.exec();
}

void TDeal_f::openBooksFind(const QString &text)
{
    // The tag comes first here too; building and running the picker is left to runBooksFind.
    callerTags.BooksFindCaller = QStringLiteral("Deal");
    runBooksFind(dm_, folder_, this, text);
}

void TDeal_f::ac_CuExpendExecute()
{
    auto *receiver = gb_customer->findChild<QWidget *>(QStringLiteral("pnl_receiver"));
    // The height itself is the state: there is no flag, and a height that is neither of the two
    // constants changes nothing. FormShow starts with the collapsed one.
    if (gb_customer->height() == kCustomerCollapsed) {
        gb_customer->setFixedHeight(kCustomerExpanded);
        receiver->show();
        // The slot keeps its collapsed height, so the opened block hangs over the pages and must
        // be in front of them.
        gb_customer->raise();
        btn_customer->setText(QStringLiteral("▲"));
    } else if (gb_customer->height() == kCustomerExpanded) {
        gb_customer->setFixedHeight(kCustomerCollapsed);
        receiver->hide();
        btn_customer->setText(QStringLiteral("▼"));
    }
}

void TDeal_f::ac_DamdangClearExecute()
{
    // st takes over the boxes first, so that ClearEmployee works on what is on screen. Then only
    // the three employee boxes are written back; a full showState would refill every box and grid
    // for this small change.
    readBoxes();
    ClearEmployee(st);
    edt_dacode->setText(st.edt_dacode);
    edt_damdang->setText(st.edt_damdang);
    edt_da_hand->setText(st.edt_da_hand);
}

void TDeal_f::dte_dateChanged()
{
    const QString now = dte_date->text();
    if (now == lastDateText_)
        return;
    lastDateText_ = now;
    // Once the typed digits make a real date, the cursor jumps to the current page by itself.
    // Until then dateBoxText gives an empty text and the user stays in the box.
    if (text::parseDateText(dateBoxText(dte_date)).isValid())
        focusActivePage();
}

void TDeal_f::showWeekday()
{
    const QDate d = text::parseDateText(dateBoxText(dte_date));
    // The day name is Korean whatever the system language: 2024-05-17 shows 금요일. Without a valid
    // date the box is emptied, so no weekday of an earlier date is left standing.
    edt_week->setText(d.isValid() ? QLocale(QLocale::Korean).dayName(d.dayOfWeek(), QLocale::LongFormat)
                                  : QString());
}

void TDeal_f::showBalanceColour()
{
    QPalette p = edt_lastjan->palette();
    // Only a balance below zero is red; -500 is red, 0 is black. The colour is set for all three
    // colour groups, so it stays the same when the window loses the focus.
    const QColor c = edt_lastjan->value() < 0 ? QColor(Qt::red) : QColor(Qt::black);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Text, c);
    edt_lastjan->setPalette(p);
}

// Puts the cursor into the first entry box of the page in view. Reached by Enter in the date box
// and by completing a date there.
void TDeal_f::focusActivePage()
{
    QWidget *page = pcl_list->currentWidget();
    if (page == Tab_Su)
        edt_books->setFocus();
    else if (page == Tab_Hal)
        cmb_hal_jong->setFocus();
    else
        entryFocus();
}

void TDeal_f::entryFocus()
{
    // The barcode box comes first, but needs both the setting and the box itself enabled, which
    // FormShow decides from the opened deal. Otherwise the search setting chooses between code and
    // product name.
    const Settings settings(dm_.InfoData1);
    if (settings.uses(UseOption::BarcodeEntry) && edt_prbarcode->isEnabled())
        edt_prbarcode->setFocus();
    else if (settings.productSearchStart() == SearchStart::Code)
        edt_code->setFocus();
    else
        edt_pummyung->setFocus();
}

// Returns the text as it stands in the box, not reformatted, or an empty one if it is no valid
// date. Both reading the state and showing the weekday go through here, so they agree on what
// counts as a date.
QString dateBoxText(const QLineEdit *box)
{
    // A date only half typed counts as none, like the empty mask.
    const QString t = box->text();
    return text::parseDateText(t).isValid() ? t : QString();
}

} // namespace kovantu::app
