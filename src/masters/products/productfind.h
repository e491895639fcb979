#pragma once

#include "app/picking.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/grid/gridmodel.h"

#include <QString>

#include <array>
#include <vector>

class QComboBox;

namespace kovantu::app {

class Tdbmdl_f;

// ---------------------------------------------------------------- the list

// The picker's lists: 모두, or 찾기 in the mode "품목" (name, spec or unit) or "코드".
enum class ProductFindList { All, ByItem, ByCode };

struct ProductFindQuery {
    QString sql;
    db::Params params;
};

// The one statement of a list: products on sale with their group's name, the text bound and
// matched literally (CONTAINING), ordered by the setting; the product-range callers get code
// order where name order would be (in 모두 the stock report's two, in 찾기 all four). An empty
// text lists every product on sale.
ProductFindQuery productFindQuery(ProductFindList list, const QString &text, ListOrder order,
                                  const QString &caller);
// The list's rows as the picker holds them: pr_no, code, name, spec, unit, stock, safety stock,
// group name, the six level prices, 입고가, the tax word and the tax letter.
std::vector<grid::Record> searchProducts(db::Database &db, ProductFindList list, const QString &text,
                                         ListOrder order, const QString &caller = {});

// ---------------------------------------------------------------- the invoice price

// The chosen row as the list holds it.
struct ProductPick {
    int pr_no = 0;
    QString pr_code, pr_pummyung, pr_gukuk, pr_danwi;
    std::array<double, 6> outprice{}; // PriceLevel A to F
    double pr_inprice = 0;
    QString pr_tex; // the stored TaxType letter
};

enum class InvoiceSide { Sale, Purchase };

struct InvoiceLinePrice {
    double Price = 0;
    double qty = 1;
    QString TaxKind; // a TaxType letter
};

// The unit price (with quantity and tax letter) an invoice line of the customer gets: with
// "이전단가" those of the customer's last line of the product on that side (by date, then line
// key), else the customer's level price (sale) or 입고가 (purchase), quantity 1 and the
// product's tax letter. Only the sale setting ki_maechul_dan decides, for both sides. Throws
// db::DbError.
InvoiceLinePrice invoiceLinePrice(db::Database &db, const Settings &settings, const ProductPick &product,
                                  int customerNo, InvoiceSide side);

// A paper bill line's amount: price × quantity to a whole number, halves to the even neighbour.
double paperBillLineAmount(double price, double quantity);

// Writes the pick into the window named by the tag (a value of ProductFindCaller). The invoice
// windows hold their customer key in the property "cu_no" (none or 0: no customer) and their
// side in cmb_gubun ("매입" purchase, anything else sale). False when the tag names no window
// or the window is not open: nothing is written. The price look-up throws db::DbError before
// anything is written.
bool writeProductPick(Tdbmdl_f &dm, const QString &tag, const ProductPick &pick,
                      InvoiceLinePrice *price = nullptr);

// ---------------------------------------------------------------- the window

class TProductFind_f : public PickerDialog {
    Q_OBJECT
public:
    explicit TProductFind_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(),
                            QWidget *parent = nullptr);

    static QStringList searchModes(); // the items of cmb_find, in order

    QComboBox *cmb_find;
    grid::Grid *pfGrid1;
    int pr_SelLine = -1;
    double Price = 0;
    double qty = 0;
    QString TaxKind;

    void acFindAllExecute() override;
    void acFiindPartExecute() override;

    ProductPick pickOf(int record) const;

protected:
    void prepareShow() override;
    void choose(int record) override;

private:
    void fill(ProductFindList list);
};

} // namespace kovantu::app
