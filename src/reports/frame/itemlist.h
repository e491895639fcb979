#pragma once

// The item list of the reports about one item: a searchable strip of cards above the report
// grid, one card per product, customer, employee or income/expense title. The focused card is
// the picked item; the window keeps no other copy of it.

#include "app/settings.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QListView>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

namespace kovantu::reports {

enum class ItemKind { Product, Customer, Employee, Title };

// What a kind shows and searches by.
struct ItemKindInfo {
    QString groupCaption;    // the search box's group: "품목", "거래처", "담당사원", "항목"
    QStringList cardCaptions; // the visible card rows, in order
    QStringList modes;       // cmb_find's items; the index is the mode
    QString titleLabel;      // the print's item line starts with it: "품목 : [" ...
};
const ItemKindInfo &itemKindInfo(ItemKind kind);

struct ItemListRequest {
    ItemKind kind = ItemKind::Product;
    bool find = false; // "찾기": the mode's test is added; "모두" otherwise
    int mode = 0;      // cmb_find's index; -1 adds no test
    QString text;
    app::ListOrder order = app::ListOrder::ByCode;
    // A window whose "모두" lists every product, on sale or not; its "찾기" still looks among
    // products on sale only.
    bool everyProduct = false;
    // "모두" and "찾기" alike look at every row of the kind's table, whatever its trade state.
    bool everyRow = false;
    // Customers of this employee in charge only: a signed-in employee who may not see other
    // employees' customers (da_view "N") sees only their own, as the customer picker shows them.
    std::optional<int> onlyEmployee;
    // Products: the mode "코드" also finds by the product group's code.
    bool codeWithGroup = false;
};

struct ItemListQuery {
    QString sql;
    db::Params params;
};
// The list's statement: the key first, then the card columns (products also pb_code, pb_name).
// The text is bound once per tested column.
ItemListQuery itemListQuery(const ItemListRequest &request);

struct ItemCard {
    qint64 key = 0;
    QStringList values; // the card rows, as the kind's captions
};
// Runs the list's statement. Throws db::DbError.
std::vector<ItemCard> readItemList(db::Database &db, const ItemListRequest &request);

// The item line of the printed title: label, code, "]", the name (products: a blank, the size,
// a blank, the unit).
QString itemTitleLine(ItemKind kind, const ItemCard &card);

// The strip of cards (cxGrid2TV1): read-only, side by side, one focused.
class ItemCardStrip : public QListView {
    Q_OBJECT
public:
    explicit ItemCardStrip(ItemKind kind, QWidget *parent = nullptr);

    void setCards(std::vector<ItemCard> cards);
    const std::vector<ItemCard> &cards() const { return cards_; }
    int cardCount() const { return int(cards_.size()); }
    // The focused card; null when the list is empty.
    const ItemCard *focusedCard() const;
    void focusCard(int index);

signals:
    void focusedCardChanged();
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Model;
    ItemKind kind_;
    Model *model_;
    std::vector<ItemCard> cards_;
};

// The search box group and the strip, as the windows place them above the report grid.
class ItemListPane : public QWidget {
    Q_OBJECT
public:
    ItemListPane(ItemKind kind, db::Database &db, QWidget *parent = nullptr);

    ItemKind kind() const { return kind_; }
    // The list's order and the customer narrowing, read by the window from its settings and the
    // signed-in employee.
    void setOrder(app::ListOrder order) { order_ = order; }
    void setOnlyEmployee(std::optional<int> employee) { onlyEmployee_ = employee; }
    void setEveryProduct(bool every) { everyProduct_ = every; }
    void setEveryRow(bool every) { everyRow_ = every; }
    void setCodeWithGroup(bool withGroup) { codeWithGroup_ = withGroup; }
    // Other captions for the same modes, in the same order ("거래처명으로" ...).
    void setModeCaptions(const QStringList &captions);

    QGroupBox *grp_find;
    QLineEdit *edt_find;
    QComboBox *cmb_find;
    QPushButton *btn_find;
    QPushButton *btn_all;
    ItemCardStrip *cxGrid2TV1;

    const ItemCard *focusedCard() const { return cxGrid2TV1->focusedCard(); }

public slots:
    // "모두" / "찾기"; a failing list statement says why and leaves the cards as they are.
    void btn_allClick();
    void btn_findClick();

signals:
    // The cards were refilled or another card was focused: the report grid is to be emptied.
    void itemChanged();
    // Enter on the cards: the window moves the focus on to its period.
    void cardsEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(bool find);

    ItemKind kind_;
    db::Database &db_;
    app::ListOrder order_ = app::ListOrder::ByCode;
    std::optional<int> onlyEmployee_;
    bool everyProduct_ = false;
    bool everyRow_ = false;
    bool codeWithGroup_ = false;
};

} // namespace kovantu::reports
