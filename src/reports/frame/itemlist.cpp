/*
 * Turns a kind of item into a select statement, its rows into cards and the cards into a one-row
 * strip. A fixed table per kind holds the captions and SQL pieces; itemListQuery joins them with
 * the request's conditions and readItemList runs the result. ItemListPane builds the request from
 * its search box and settings, hands the cards to ItemCardStrip and signals itemChanged after a
 * refill or a focus move. The strip owns the cards and its model only refers to them, so they are
 * replaced inside a model reset.
 */
#include "reports/frame/itemlist.h"

#include "app/registerwindow.h"
#include "platform/db/rowreader.h"
#include "platform/errors.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>

namespace kovantu::reports {

namespace {

// The members are filled by position, so a new one must be added to each kind's table at the same
// place. Two pairs run in parallel: select's columns after the key follow info.cardCaptions, and
// modeColumns has one entry for each of info.modes, in the same order.
struct KindTable {
    ItemKindInfo info;
    QString select;    // key first, then the card columns
    QString from;      // the list table (products: with their group)
    QString rows;      // the kind's row condition; empty: every row
    std::vector<QStringList> modeColumns; // tested columns of each mode
    QString byCode, byName;
};

// The tables are built on the first call and live until the program ends, so references into them,
// such as the captions the strip's model holds, stay valid.
const KindTable &table(ItemKind kind)
{
    static const KindTable product{
        {QStringLiteral("품목"),
         {QStringLiteral("코드"), QStringLiteral("품명"), QStringLiteral("규격"), QStringLiteral("단위")},
         {QStringLiteral("품목"), QStringLiteral("코드"), QStringLiteral("품목분류")},
         QStringLiteral("품목 : [")},
        QStringLiteral("p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, g.pb_code, g.pb_name"),
        QStringLiteral("product p left join pr_bunryu g on g.pb_no = p.pr_pb_no"),
        QStringLiteral("p.pr_inout = 'I'"),
        {{QStringLiteral("p.pr_pummyung"), QStringLiteral("p.pr_gukuk"), QStringLiteral("p.pr_danwi")},
         {QStringLiteral("p.pr_code")},
         {QStringLiteral("g.pb_name"), QStringLiteral("g.pb_code")}},
        QStringLiteral("p.pr_code"),
        QStringLiteral("p.pr_pummyung, p.pr_gukuk")};
    static const KindTable customer{
        {QStringLiteral("거래처"),
         {QStringLiteral("코드"), QStringLiteral("거래처명")},
         {QStringLiteral("거래처명"), QStringLiteral("이름"), QStringLiteral("전화번호"), QStringLiteral("주소"),
          QStringLiteral("코드")},
         QStringLiteral("거래처 : [")},
        QStringLiteral("c.cu_no, c.cu_code, c.cu_nick"),
        // The employee in charge is joined for the "이름" search alone; one row per customer.
        QStringLiteral("customer c left join damdang d on d.da_no = c.cu_da_no"),
        QStringLiteral("c.cu_inout = 'I'"),
        {{QStringLiteral("c.cu_nick"), QStringLiteral("c.cu_name")},
         {QStringLiteral("c.cu_daepyo"), QStringLiteral("c.cu_cudamdang"), QStringLiteral("c.cu_cudamdang2"),
          QStringLiteral("d.da_name")},
         {QStringLiteral("c.cu_tel1"), QStringLiteral("c.cu_tel2"), QStringLiteral("c.cu_fax"),
          QStringLiteral("c.cu_handphon"), QStringLiteral("c.cu_handphon2")},
         {QStringLiteral("c.cu_cadd1"), QStringLiteral("c.cu_cadd2"), QStringLiteral("c.cu_hadd1"),
          QStringLiteral("c.cu_hadd2")},
         {QStringLiteral("c.cu_code")}},
        QStringLiteral("c.cu_code"),
        QStringLiteral("c.cu_nick")};
    static const KindTable employee{
        {QStringLiteral("담당사원"),
         {QStringLiteral("코드"), QStringLiteral("사원명")},
         {QStringLiteral("사원명"), QStringLiteral("코드")},
         QStringLiteral("담당사원 : [")},
        QStringLiteral("d.da_no, d.da_code, d.da_name"),
        QStringLiteral("damdang d"),
        QStringLiteral("d.da_inout = 'I'"),
        {{QStringLiteral("d.da_name")}, {QStringLiteral("d.da_code")}},
        QStringLiteral("d.da_code"),
        QStringLiteral("d.da_name")};
    // Titles have no active state: every row, the built-in ones included.
    static const KindTable title{
        {QStringLiteral("항목"),
         {QStringLiteral("코드"), QStringLiteral("항목")},
         {QStringLiteral("항목으로"), QStringLiteral("코드로")},
         QStringLiteral("항목 : [")},
        QStringLiteral("a.ac_no, a.ac_code, a.ac_gwamok"),
        QStringLiteral("acount a"),
        QString(),
        {{QStringLiteral("a.ac_gwamok")}, {QStringLiteral("a.ac_code")}},
        QStringLiteral("a.ac_code"),
        QStringLiteral("a.ac_gwamok")};
    switch (kind) {
    case ItemKind::Product: return product;
    case ItemKind::Customer: return customer;
    case ItemKind::Employee: return employee;
    // Title leaves the switch for the return below it, so the function has a return value on each
    // path.
    case ItemKind::Title: break;
    }
    return title;
}

} // namespace

const ItemKindInfo &itemKindInfo(ItemKind kind)
{
    return table(kind).info;
}

ItemListQuery itemListQuery(const ItemListRequest &request)
{
    const KindTable &t = table(request.kind);
    ItemListQuery q;
    QStringList where;
    // everyRow lifts the kind's row condition for listing and searching alike, everyProduct only
    // for a product list without a search. With everyProduct set and find true, "p.pr_inout = 'I'"
    // therefore stays in the statement.
    const bool every = request.everyRow || (request.kind == ItemKind::Product && request.everyProduct && !request.find);
    if (!t.rows.isEmpty() && !every)
        where << t.rows;
    // Kept apart from the row condition: the narrowing to one employee's customers also holds when
    // everyRow is set.
    if (request.kind == ItemKind::Customer && request.onlyEmployee) {
        where << QStringLiteral("c.cu_da_no = :own");
        q.params.emplace_back(QStringLiteral("own"), *request.onlyEmployee);
    }
    // A mode outside the table, such as the -1 of a combo box without a selection, adds no test,
    // so the search then lists the same rows as one without a text.
    if (request.find && request.mode >= 0 && request.mode < int(t.modeColumns.size())) {
        QStringList tests;
        QStringList columns = t.modeColumns[std::size_t(request.mode)];
        // Mode 1 is the product's code. The group is left joined, and its code is one more "or"
        // test, so a product without a group can still be found by its own code.
        if (request.kind == ItemKind::Product && request.mode == 1 && request.codeWithGroup)
            columns << QStringLiteral("g.pb_code");
        for (const QString &column : columns) {
            // Each tested column gets its own parameter, numbered by the tests made so far.
            // Product mode 2 gives "(g.pb_name containing :t0 or g.pb_code containing :t1)", with
            // the text bound to both t0 and t1.
            const QString name = QStringLiteral("t%1").arg(tests.size());
            tests << QStringLiteral("%1 containing :%2").arg(column, name);
            q.params.emplace_back(name, request.text);
        }
        where << QLatin1Char('(') + tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    q.sql = QStringLiteral("select %1 from %2").arg(t.select, t.from);
    if (!where.isEmpty())
        q.sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // An order other than these two leaves the statement without "order by", and the rows then
    // come in no promised order.
    if (request.order == app::ListOrder::ByCode)
        q.sql += QStringLiteral(" order by ") + t.byCode;
    else if (request.order == app::ListOrder::ByName)
        q.sql += QStringLiteral(" order by ") + t.byName;
    return q;
}

std::vector<ItemCard> readItemList(db::Database &db, const ItemListRequest &request)
{
    const ItemListQuery q = itemListQuery(request);
    const db::RowSet rows = db::readRows(db, q.sql, q.params);
    // Only as many columns as there are captions go into a card. A product has four, so columns 1
    // to 4 are kept and the group's code and name in columns 5 and 6 are left out.
    const int shown = int(itemKindInfo(request.kind).cardCaptions.size());
    std::vector<ItemCard> cards;
    cards.reserve(std::size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        ItemCard card;
        card.key = rows.integer(r, 0);
        for (int c = 1; c <= shown; ++c)
            card.values << rows.string(r, c);
        cards.push_back(std::move(card));
    }
    return cards;
}

// Builds the line from the card's values by position: code "A1", name "Bolt", size "M8" and unit
// "EA" give "품목 : [A1]Bolt M8 EA". A missing value counts as empty, but a product's two blanks are
// added all the same.
QString itemTitleLine(ItemKind kind, const ItemCard &card)
{
    const auto value = [&](int i) { return i < card.values.size() ? card.values[i] : QString(); };
    QString line = itemKindInfo(kind).titleLabel + value(0) + QLatin1Char(']') + value(1);
    if (kind == ItemKind::Product)
        line += QLatin1Char(' ') + value(2) + QLatin1Char(' ') + value(3);
    return line;
}

// ---- the strip ----

// The cards' texts made when the view asks for them: a list of thousands of cards is then one
// reset, not thousands of inserted rows.
class ItemCardStrip::Model : public QAbstractListModel {
public:
    Model(const QStringList &captions, const std::vector<ItemCard> &cards, QObject *parent)
        : QAbstractListModel(parent), captions_(captions), cards_(cards)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A list has no children, so a valid parent has no rows; only the root counts the cards.
        return parent.isValid() ? 0 : int(cards_.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(cards_.size()))
            return {};
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        if (role != Qt::DisplayRole)
            return {};
        const ItemCard &card = cards_[std::size_t(index.row())];
        QStringList lines;
        // One line for each caption, even when the card has fewer values: value(i) then gives an
        // empty text. Cards thus have equal line counts, which the fixed grid size and the uniform
        // item sizes rely on.
        for (int i = 0; i < captions_.size(); ++i)
            lines << captions_[i] + QStringLiteral(" : ") + card.values.value(i);
        return lines.join(QLatin1Char('\n'));
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    // The cards must change between the two calls, because rowCount and data read them directly; a
    // change outside would leave the view with indexes that no longer fit.
    void reset(const std::function<void()> &change)
    {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    // Both are references: the captions belong to the static kind table, the cards to the strip,
    // which must not swap them except through reset().
    const QStringList &captions_;
    const std::vector<ItemCard> &cards_;
};

// model_ is declared before cards_, so the model receives a reference to a vector that is not
// constructed yet. Its constructor may store the reference but must not read the cards.
ItemCardStrip::ItemCardStrip(ItemKind kind, QWidget *parent)
    : QListView(parent), kind_(kind), model_(new Model(itemKindInfo(kind).cardCaptions, cards_, this))
{
    setObjectName(QStringLiteral("cxGrid2TV1"));
    setModel(model_);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    // Left to right without wrapping keeps the cards in one row that scrolls sideways.
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(4);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each card boxed, so the strip reads as separate items.
    setStyleSheet(QStringLiteral("QListView::item { border: 1px solid #b8b8b8; padding: 2px 6px; margin: 2px; }"
                                 "QListView::item:selected { border: 1px solid #3070c0; background: #d6e6fa; color: black; }"));
    // Must come after setModel, which creates the selection model; another setModel call would
    // bring a new one without this connection.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &ItemCardStrip::focusedCardChanged);
}

void ItemCardStrip::setCards(std::vector<ItemCard> cards)
{
    const QStringList &captions = itemKindInfo(kind_).cardCaptions;
    // Keeps the reset and the new first card from emitting focusedCardChanged. Whoever calls
    // setCards has to announce the change, as ItemListPane::fill does with a single itemChanged.
    const QSignalBlocker quiet(selectionModel());
    model_->reset([&] { cards_ = std::move(cards); });
    const int lineHeight = fontMetrics().height();
    // The height follows the kind's caption count: with a 16 pixel font line, a product card with
    // four lines gets 4 * 16 + 12 = 76 pixels.
    setGridSize(QSize(190, lineHeight * int(captions.size()) + 12));
    // Room for the horizontal scroll bar is reserved whether it shows or not, so the strip's
    // height does not depend on the number of cards.
    setFixedHeight(gridSize().height() + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    if (!cards_.empty())
        setCurrentIndex(model_->index(0, 0));
}

// The pointer leads into the strip's own vector and is valid only until the next setCards; copy
// the card to keep it longer.
const ItemCard *ItemCardStrip::focusedCard() const
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    return row >= 0 && row < int(cards_.size()) ? &cards_[std::size_t(row)] : nullptr;
}

void ItemCardStrip::focusCard(int index)
{
    if (index >= 0 && index < model_->rowCount())
        setCurrentIndex(model_->index(index, 0));
}

// Enter is consumed here and passed on as enterPressed; other keys, the arrows among them, keep
// the list view's handling.
void ItemCardStrip::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    QListView::keyPressEvent(event);
}

// ---- the pane ----

ItemListPane::ItemListPane(ItemKind kind, db::Database &db, QWidget *parent)
    : QWidget(parent), kind_(kind), db_(db)
{
    const ItemKindInfo &info = itemKindInfo(kind);
    grp_find = new QGroupBox(info.groupCaption, this);
    grp_find->setObjectName(QStringLiteral("grp_find"));
    edt_find = new QLineEdit(grp_find);
    edt_find->setObjectName(QStringLiteral("edt_find"));
    cmb_find = new QComboBox(grp_find);
    cmb_find->setObjectName(QStringLiteral("cmb_find"));
    cmb_find->addItems(info.modes);
    btn_find = new QPushButton(QStringLiteral("찾기"), grp_find);
    btn_find->setObjectName(QStringLiteral("btn_find"));
    btn_all = new QPushButton(QStringLiteral("모두"), grp_find);
    btn_all->setObjectName(QStringLiteral("btn_all"));
    auto *row = new QHBoxLayout(grp_find);
    row->addWidget(edt_find, 1);
    row->addWidget(cmb_find);
    row->addWidget(btn_find);
    row->addWidget(btn_all);

    cxGrid2TV1 = new ItemCardStrip(kind, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(grp_find);
    column->addWidget(cxGrid2TV1);

    edt_find->installEventFilter(this);
    connect(btn_find, &QPushButton::clicked, this, &ItemListPane::btn_findClick);
    connect(btn_all, &QPushButton::clicked, this, &ItemListPane::btn_allClick);
    connect(cxGrid2TV1, &ItemCardStrip::focusedCardChanged, this, &ItemListPane::itemChanged);
    connect(cxGrid2TV1, &ItemCardStrip::enterPressed, this, &ItemListPane::cardsEntered);
}

// Only the texts change. The index is what selects the tested columns, so the captions must keep
// the order of the modes; surplus ones are ignored and missing ones leave the old text.
void ItemListPane::setModeCaptions(const QStringList &captions)
{
    for (int i = 0; i < captions.size() && i < cmb_find->count(); ++i)
        cmb_find->setItemText(i, captions[i]);
}

void ItemListPane::btn_allClick()
{
    fill(false);
}

void ItemListPane::btn_findClick()
{
    fill(true);
}

// Reads the box, the mode and the settings at the moment of the call, so a setter such as setOrder
// shows its effect only at the next fill. Text and mode are passed without a search too, but
// itemListQuery then ignores them.
void ItemListPane::fill(bool find)
{
    ItemListRequest request;
    request.kind = kind_;
    request.find = find;
    request.mode = cmb_find->currentIndex();
    request.text = edt_find->text();
    request.order = order_;
    request.everyProduct = everyProduct_;
    request.everyRow = everyRow_;
    request.codeWithGroup = codeWithGroup_;
    request.onlyEmployee = onlyEmployee_;
    // Read into a local list first: if the statement fails, the strip is untouched and itemChanged
    // is not emitted.
    std::vector<ItemCard> cards;
    try {
        cards = readItemList(db_, request);
    } catch (const db::DbError &e) {
        app::showReadFailure(this, QStringLiteral("목록을 읽지 못했습니다."), e);
        return;
    }
    cxGrid2TV1->setCards(std::move(cards));
    // The strip was silent during the refill, so this is its one notice. It is also sent for an
    // empty result, when no card is focused.
    emit itemChanged();
}

// Enter in the search box works like "찾기" and then moves the focus to the cards; with no cards it
// stays in the box for another try. Returning true stops the key from travelling further.
bool ItemListPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edt_find && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            btn_findClick();
            if (cxGrid2TV1->cardCount() > 0)
                cxGrid2TV1->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kovantu::reports
