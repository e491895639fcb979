/*
 * Builds the panel that shows and edits one employee's program rights, and translates between its
 * widgets and a map from column name to text. The constructor builds the role band and four tabs;
 * on the way the tabs register their check boxes in boxes_ and their radio pairs in flags_, both
 * keyed by column name. From then on the layout no longer matters: show() fills the widgets from a
 * row such as readEmployeeRow returns, and values() reads them back in the terms of rightColumns.
 * The role travels separately, through role() and selectRole().
 */
#include "access/rightspanel.h"

#include "access/rights.h"
#include "platform/db/query.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>
#include <utility>
#include <vector>

namespace kovantu::app {
namespace {

// One row of boxes. The two switches leave out the "_i" or "_p" box where no such column exists;
// only the basic tab looks at them, the deals tab places all four boxes.
struct Area {
    const char *caption;
    const char *column;
    bool hasInsert = true;
    bool hasPrint = true;
};

// A column named here must also be in rightColumns, or its box is shown but values() does not
// return it. The settings row yields just da_setting and da_setting_e.
const Area kBasicAreas[] = {
    {"거래처 관리", "da_customer"},
    {"품목 관리", "da_product"},
    {"장부 관리", "da_books"},
    {"금전출납 항목 관리", "da_accounttitle"},
    {"환경설정", "da_setting", false, false},
};

struct ReportGroup {
    const char *caption;
    const char *column;
};

const ReportGroup kReportsLeft[] = {
    {"일별보고", "da_rptdaily"},       {"월별보고", "da_rptmonth"},  {"거래내역", "da_rpttransaction"},
    {"거래처", "da_rptcustomer"},      {"품목", "da_rptproduct"},    {"사원", "da_rptemployee"},
    {"장부", "da_rptbooks"},           {"금전출납", "da_rptaccount"}, {"이익", "da_rptprofit"},
    {"단가변동내역", "da_rptpfluctuation"},
};
const ReportGroup kReportsRight[] = {
    {"최근단가", "da_rptrecentprice"},
    {"[세금]계산서", "da_rpttax"},
};

const QString kYes = QStringLiteral("Y");
const QString kNo = QStringLiteral("N");

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QGridLayout *rowsGrid()
{
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(14);
    g->setVerticalSpacing(6);
    g->setColumnMinimumWidth(0, 130);
    return g;
}

void addHeadings(QGridLayout *g, QWidget *page, const QStringList &captions)
{
    // Column 0 is kept for the row captions, so four headings fill columns 1 to 4 and the rule
    // below spans five. Headings take row 0 and the rule row 1, which is why the tabs start their
    // own rows at 2.
    for (int i = 0; i < captions.size(); ++i) {
        g->addWidget(heading(captions.at(i), page), 0, i + 1);
        g->setColumnMinimumWidth(i + 1, 64);
    }
    auto *rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    g->addWidget(rule, 1, 0, 1, int(captions.size()) + 1);
}

// A tab page whose rows stand at the top.
QWidget *page(QLayout *content)
{
    // Has no parent yet; addTab takes ownership of it later. The content layout passes to the page
    // here, and widgets added to that layout become the page's children.
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(12, 10, 12, 10);
    v->addLayout(content);
    v->addStretch(1);
    return w;
}

void clearGroup(QButtonGroup *group)
{
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // the loop and then restored. Afterwards no button of the group is chosen.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

QHash<QString, QString> readEmployeeRow(db::Database &db, int daNo)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select * from damdang where da_no = :dano"), {{"dano", daNo}});
    QHash<QString, QString> row;
    // An unknown da_no gives an empty map, not an error; callers tell the two cases apart by
    // isEmpty().
    if (!q.next())
        return row;
    const QSqlRecord r = q.record();
    // Firebird reports unquoted names in upper case, while the panel looks columns up in lower
    // case.
    for (int i = 0; i < r.count(); ++i)
        row.insert(r.fieldName(i).toLower(), db::asText(q.value(i)));
    return row;
}

RightsPanel::RightsPanel(Variant variant, bool readOnly, QWidget *parent)
    : QWidget(parent), variant_(variant), readOnly_(readOnly)
{
    setObjectName(QStringLiteral("RightsPanel"));

    auto *roleBand = new QFrame(this);
    roleBand->setObjectName(QStringLiteral("pnl_role"));
    roleBand->setFrameShape(QFrame::StyledPanel);
    auto *roleRow = new QHBoxLayout(roleBand);
    roleRow->setContentsMargins(10, 6, 10, 6);
    auto *roleLabel = new QLabel(QStringLiteral("프로그램 관리 권한"), roleBand);
    QFont bold = roleLabel->font();
    bold.setBold(true);
    roleLabel->setFont(bold);
    rdo_admin = new QRadioButton(QStringLiteral("최고관리자"), roleBand);
    rdo_admin->setObjectName(QStringLiteral("rdo_admin"));
    rdo_admin->setToolTip(QStringLiteral("사원의 권한 설정 및 변경은 최고관리자만 가능합니다."));
    rdo_user = new QRadioButton(QStringLiteral("권한사용자"), roleBand);
    rdo_user->setObjectName(QStringLiteral("rdo_user"));
    rdo_user->setToolTip(QStringLiteral("권한 사용자는 사원의 권한 설정 및 변경은 기능을 사용할 수 없습니다."));
    roleGroup_ = new QButtonGroup(this);
    roleGroup_->addButton(rdo_admin);
    roleGroup_->addButton(rdo_user);
    roleRow->addWidget(roleLabel);
    roleRow->addSpacing(16);
    roleRow->addWidget(rdo_admin);
    roleRow->addSpacing(8);
    roleRow->addWidget(rdo_user);
    roleRow->addStretch(1);

    pgc_rights = new QTabWidget(this);
    pgc_rights->setObjectName(QStringLiteral("pgc_rights"));
    // The four builders fill boxes_ and flags_, so they must run before the read-only loops and
    // the event filter below, which work on those maps.
    pgc_rights->addTab(buildBasicTab(), QStringLiteral("기초관리"));
    pgc_rights->addTab(buildDealsTab(), QStringLiteral("거래/작성"));
    pgc_rights->addTab(buildReportsTab(), QStringLiteral("보고서"));
    pgc_rights->addTab(buildMobileTab(), QStringLiteral("스마트폰"));

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(roleBand);
    v->addWidget(pgc_rights, 1);

    // Disables the single buttons and not the whole panel, so the tabs can still be switched for
    // reading.
    if (readOnly_) {
        for (QAbstractButton *b : roleGroup_->buttons())
            b->setEnabled(false);
        for (QCheckBox *b : std::as_const(boxes_))
            b->setEnabled(false);
        for (QButtonGroup *g : std::as_const(flags_))
            for (QAbstractButton *b : g->buttons())
                b->setEnabled(false);
    }
    // Only an editable panel in the Editor variant gives hints, and only for two buttons: the
    // limited role and the "_N" side of da_purchaseprice. choice() returns null until
    // buildDealsTab has made that pair.
    if (variant_ == Variant::Editor && !readOnly_) {
        rdo_user->installEventFilter(this);
        choice(QStringLiteral("da_purchaseprice"), false)->installEventFilter(this);
    }
}

QCheckBox *RightsPanel::addBox(const QString &column)
{
    auto *b = new QCheckBox;
    b->setObjectName(column);
    // The column name is the key by which show() and values() find the box again; the grid it is
    // added to gives it a parent.
    boxes_.insert(column, b);
    return b;
}

void RightsPanel::addFlagRow(QGridLayout *grid, int row, const QString &column, const QString &caption,
                             const QString &yesText, const QString &noText)
{
    auto *label = new QLabel(caption);
    label->setIndent(18); // stands under "거래장"
    grid->addWidget(label, row, 0);
    auto *yes = new QRadioButton(yesText);
    yes->setObjectName(column + QLatin1String("_Y"));
    auto *no = new QRadioButton(noText);
    no->setObjectName(column + QLatin1String("_N"));
    // Each pair needs its own group: radio buttons with the same parent otherwise exclude one
    // another, and one choice would clear the other flag rows of the page.
    auto *group = new QButtonGroup(this);
    // The ids carry meaning: 1 is the "Y" button and 0 the "N" button, and both choice() and
    // show() fetch buttons by them.
    group->addButton(yes, 1);
    group->addButton(no, 0);
    flags_.insert(column, group);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(18);
    pair->addWidget(yes);
    pair->addWidget(no);
    pair->addStretch(1);
    grid->addLayout(pair, row, 1, 1, 4);
}

QWidget *RightsPanel::buildBasicTab()
{
    auto *g = rowsGrid();
    auto *content = new QVBoxLayout;
    content->addLayout(g);
    // The page must exist before addHeadings, which makes the headings and the rule its children.
    QWidget *w = page(content);
    addHeadings(g, w, {QStringLiteral("사용"), QStringLiteral("등록"), QStringLiteral("수정/삭제"),
                       QStringLiteral("엑셀/출력")});
    int row = 2;
    for (const Area &a : kBasicAreas) {
        const QString c = QString::fromUtf8(a.column);
        g->addWidget(new QLabel(QString::fromUtf8(a.caption)), row, 0);
        g->addWidget(addBox(c), row, 1, Qt::AlignCenter);
        // Skipped boxes leave their cell empty, so the later ones stay under their own headings.
        if (a.hasInsert)
            g->addWidget(addBox(c + QLatin1String("_i")), row, 2, Qt::AlignCenter);
        g->addWidget(addBox(c + QLatin1String("_e")), row, 3, Qt::AlignCenter);
        if (a.hasPrint)
            g->addWidget(addBox(c + QLatin1String("_p")), row, 4, Qt::AlignCenter);
        ++row;
    }
    return w;
}

QWidget *RightsPanel::buildDealsTab()
{
    auto *g = rowsGrid();
    auto *content = new QVBoxLayout;
    content->addLayout(g);
    QWidget *w = page(content);
    addHeadings(g, w, {QStringLiteral("사용"), QStringLiteral("등록"), QStringLiteral("수정/삭제"),
                       QStringLiteral("엑셀/출력")});
    // The variant changes the order of the rows and one caption. The set of columns is the same,
    // so show() and values() work alike for both.
    const bool approval = variant_ == Variant::Approval;
    const std::vector<Area> areas = approval
        ? std::vector<Area>{{"거래장", "da_deal"},         {"재고조정", "da_inventory"},
                            {"금전출납장", "da_acount"},   {"[세금]계산서", "da_tax"},
                            {"견적서", "da_estimate"},     {"발주서", "da_management"}}
        : std::vector<Area>{{"거래장", "da_deal"},         {"금전출납장", "da_acount"},
                            {"견적서", "da_estimate"},     {"발주서", "da_management"},
                            {"[세금]계산서", "da_tax"},    {"재고조정", "da_inventory"}};
    int row = 2;
    for (const Area &a : areas) {
        const QString c = QString::fromUtf8(a.column);
        g->addWidget(new QLabel(QString::fromUtf8(a.caption)), row, 0);
        g->addWidget(addBox(c), row, 1, Qt::AlignCenter);
        g->addWidget(addBox(c + QLatin1String("_i")), row, 2, Qt::AlignCenter);
        g->addWidget(addBox(c + QLatin1String("_e")), row, 3, Qt::AlignCenter);
        g->addWidget(addBox(c + QLatin1String("_p")), row, 4, Qt::AlignCenter);
        ++row;
        if (c == QLatin1String("da_deal")) {
            // The four flags stand directly below the deals row and advance the same counter:
            // da_deal is in row 2, the flags take rows 3 to 6, and the next area starts in row 7.
            addFlagRow(g, row++, QStringLiteral("da_specification"),
                       approval ? QStringLiteral("거래명세서 발행") : QStringLiteral("거래명세서 발급"),
                       QStringLiteral("사용"), QStringLiteral("안함"));
            addFlagRow(g, row++, QStringLiteral("da_view"), QStringLiteral("거래처 보기"),
                       QStringLiteral("모두"), QStringLiteral("해당사원"));
            addFlagRow(g, row++, QStringLiteral("da_total"), QStringLiteral("거래장 집계"),
                       QStringLiteral("보기"), QStringLiteral("감춤"));
            addFlagRow(g, row++, QStringLiteral("da_purchaseprice"), QStringLiteral("매출 입력시 입고가"),
                       QStringLiteral("보기"), QStringLiteral("감춤"));
        }
    }
    return w;
}

QWidget *RightsPanel::buildReportsTab()
{
    auto *content = new QHBoxLayout;
    content->setSpacing(24);
    QWidget *w = page(content);
    // Draws the range from first up to, but not including, last as a grid with its own headings.
    // The stretch below keeps the block of two rows at the top beside the block of ten.
    auto block = [&](const ReportGroup *first, const ReportGroup *last) {
        auto *g = rowsGrid();
        g->setColumnMinimumWidth(0, 100);
        addHeadings(g, w, {QStringLiteral("사용"), QStringLiteral("출력")});
        int row = 2;
        for (const ReportGroup *r = first; r != last; ++r) {
            const QString c = QString::fromUtf8(r->column);
            g->addWidget(new QLabel(QString::fromUtf8(r->caption), w), row, 0);
            g->addWidget(addBox(c), row, 1, Qt::AlignCenter);
            g->addWidget(addBox(c + QLatin1String("_p")), row, 2, Qt::AlignCenter);
            ++row;
        }
        auto *column = new QVBoxLayout;
        column->addLayout(g);
        column->addStretch(1);
        content->addLayout(column);
    };
    block(std::begin(kReportsLeft), std::end(kReportsLeft));
    auto *divider = new QFrame(w);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    content->addWidget(divider);
    block(std::begin(kReportsRight), std::end(kReportsRight));
    content->addStretch(1);
    return w;
}

QWidget *RightsPanel::buildMobileTab()
{
    auto *g = rowsGrid();
    auto *content = new QVBoxLayout;
    content->addLayout(g);
    QWidget *w = page(content);
    addHeadings(g, w, {QStringLiteral("사용")});
    g->addWidget(new QLabel(QStringLiteral("스마트폰"), w), 2, 0);
    g->addWidget(addBox(QStringLiteral("da_mobile")), 2, 1, Qt::AlignCenter);
    // The empty third column takes up the spare width, so the box stays next to its caption.
    g->setColumnStretch(2, 1);
    // The own-rights view shows the box alone.
    if (!readOnly_) {
        content->addSpacing(18);
        auto *noteHeading = new QLabel(QStringLiteral("[참고]"), w);
        QFont f = noteHeading->font();
        f.setBold(true);
        noteHeading->setFont(f);
        auto *note = new QLabel(QStringLiteral("스마트폰 앱은 이 화면에서 설정한 권한과 관계없이 "
                                               "앱의 모든 기능을 사용할 수 있습니다. 여기서는 스마트폰 앱의 "
                                               "사용 여부만 정합니다."),
                                w);
        note->setObjectName(QStringLiteral("lab_mobilenote"));
        note->setWordWrap(true);
        content->addWidget(noteHeading);
        content->addWidget(note);
    }
    return w;
}

QRadioButton *RightsPanel::choice(const QString &column, bool yes) const
{
    // Null for a column without a flag row. The constructor and values() use the result unchecked,
    // so they may ask only for columns that addFlagRow has registered.
    QButtonGroup *g = flags_.value(column);
    return g ? static_cast<QRadioButton *>(g->button(yes ? 1 : 0)) : nullptr;
}

void RightsPanel::clear()
{
    // Leaves the panel with no role and no flag chosen, a state show() does not produce for the
    // flags. Reading values() now gives "N" for the boxes but "Y" for the flags, since only a
    // checked "N" button counts as no.
    for (QCheckBox *b : std::as_const(boxes_))
        b->setChecked(false);
    for (QButtonGroup *g : std::as_const(flags_))
        clearGroup(g);
    clearGroup(roleGroup_);
}

void RightsPanel::show(const QHash<QString, QString> &row)
{
    selectRole(row.value(QStringLiteral("da_type")));
    // Boxes and flags treat a missing value in opposite ways: a box is ticked only on exactly "Y",
    // while a flag goes to its "N" side only on exactly "N". An empty row thus clears the boxes
    // and sets the flags to yes.
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it)
        it.value()->setChecked(row.value(it.key()) == kYes);
    for (auto it = flags_.cbegin(); it != flags_.cend(); ++it)
        it.value()->button(row.value(it.key()) == kNo ? 0 : 1)->setChecked(true);
}

QString RightsPanel::role() const
{
    if (rdo_admin->isChecked())
        return kRoleAdministrator;
    if (rdo_user->isChecked())
        return kRoleUser;
    // Empty when neither button is chosen, as after clear(); the caller has to handle that case.
    return {};
}

void RightsPanel::selectRole(const QString &role)
{
    // Any other text leaves the present choice standing, so call clear() first where an earlier
    // employee's role must not remain.
    if (role == kRoleAdministrator)
        rdo_admin->setChecked(true);
    else if (role == kRoleUser)
        rdo_user->setChecked(true);
}

QHash<QString, QString> RightsPanel::values() const
{
    QHash<QString, QString> v;
    // Walks the full column list, so each name in it needs a box, a flag row or the copy rule; a
    // column added to rightColumns without a widget would be dereferenced as null here.
    for (const QString &c : rightColumns()) {
        if (isStatementCopy(c))
            continue;
        if (isSingleFlag(c))
            v.insert(c, choice(c, false)->isChecked() ? kNo : kYes);
        else
            v.insert(c, boxes_.value(c)->isChecked() ? kYes : kNo);
    }
    // The copies have no widgets and are filled once the first pass has read da_specification.
    // With its "N" button chosen, the "_i", "_e" and "_p" columns become "N" as well.
    const QString statement = v.value(QStringLiteral("da_specification"));
    for (const QString &c : rightColumns())
        if (isStatementCopy(c))
            v.insert(c, statement);
    return v;
}

bool RightsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Watches for a completed left click: the release must fall inside an enabled button, as
    // dragging off it cancels the click. Choices made by show() or from the keyboard bring no
    // mouse release and so no hint.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (button && button->isEnabled() && mouse->button() == Qt::LeftButton
            && button->rect().contains(mouse->position().toPoint())) {
            // Only two buttons carry this filter, so whatever is not rdo_user is the one that
            // hides the purchase price.
            const QString text = button == rdo_user ? kHintUserRole : kHintHidePurchasePrice;
            // After the release has made the choice, as the hint says nothing against it.
            QMetaObject::invokeMethod(this, [this, text] { emit hintRequested(text); }, Qt::QueuedConnection);
        }
    }
    // The event is passed on and not consumed, otherwise the button would not receive its release
    // and the click would choose nothing.
    return QWidget::eventFilter(watched, event);
}

} // namespace kovantu::app
