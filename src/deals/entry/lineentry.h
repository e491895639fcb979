#pragma once

#include "platform/db/database.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kovantu::app {

// DealSide of a product chooser mode or a goods kind: "A" the sale side (sales and their
// returns, estimates), "B" the purchase side (purchases and their returns, orders).
QString dealSideOfPickMode(const QString &productPickMode);
QString dealSideOfGoodsKind(const QString &goodsKind); // A, D -> "A"; B, C -> "B"; else empty

// What the product chooser or a scanned barcode puts into the line entry of a document window.
struct ChosenLine {
    bool byHand = false; // cb_pummyung: the row names no registered product (key 0)
    int pr_no = 0;
    QString code, pummyung, gukuk, danwi;
    // The tax box entry (0 포함, 1 별도, 2 면세, 3 영세, 4 없음), or the window's ApplyTaxType
    // (the customer's tax type) when applyTaxType is set.
    int taxIndex = 0;
    bool applyTaxType = false;
    double su = 1;
    double dan = 0;
    // False when the price box is to keep what it holds (a goods kind outside A-D).
    bool hasPrice = true;
};

// The line entry of the deal, estimate or purchase-order entry, as the product chooser writes
// it. The chooser never reaches into the window's widgets otherwise.
class LineEntryTarget {
public:
    virtual ~LineEntryTarget() = default;
    // cb_pummyung, pr_no, the four texts, the tax box, quantity and price, in that order; each
    // amount box recomputes the line as if typed.
    virtual void writeChosenLine(const ChosenLine &line) = 0;
    // The quantity box takes the focus once the chooser has closed.
    virtual void focusQuantity() = 0;
    // The window's line save ("저장", F3): takes the line entry into the document's lines by the
    // window's own rules and questions. Run once per product of a multi-choice.
    virtual void saveLineEntry() = 0;
};

// How a document window asks for the product chooser: ProductPickMode, the customer and its
// PriceLevel, and the search field (0 코드, 1 품목) and text put in its search box.
struct ProductChoiceRequest {
    QString mode;
    int cu_no = 0;
    QString clas;
    int findColumn = 1;
    QString findText;
};
// Opens the chooser modally over `parent` and returns when it has closed. Set where the chooser
// is registered; an empty opener means no chooser (the caller's button stays disabled).
using ProductChooserOpener =
    std::function<void(QWidget *parent, LineEntryTarget &target, const ProductChoiceRequest &request)>;
ProductChooserOpener &productChooserOpener();

// The price rules of a product for a customer and a side, shared by the chooser and the barcode box.
// The customer's last line of the product on the side: the latest ch_date, on it the largest ch_no.
struct PreviousLine {
    int ch_no = 0;
    QString date, kind;
    double su = 0, dan = 0;
    QString taxLetter; // ch_vat
};
std::optional<PreviousLine> previousLine(db::Database &db, int cu_no, int pr_no, const QString &side);
// The registered price: pr_inprice on side B, on side A the level price of PriceLevel `clas`
// (B-F pr_outprice_b … _f, any other letter pr_outprice).
QString levelPriceColumn(const QString &clas);

// The line a scanned barcode gives (the first active product with that barcode): code, name,
// spec, unit, and tax, quantity and price by the price source `priceSource` (ki_maechul_dan for
// both sides); nullopt when no active product has it. `goodsKind` A-D decides the side and the
// registered price; `taxFromCustomer` is ki_vat_order "거래처".
std::optional<ChosenLine> barcodeLine(db::Database &db, const QString &barcode, const QString &goodsKind,
                                      int cu_no, const QString &clas, const QString &priceSource,
                                      bool taxFromCustomer);

} // namespace kovantu::app
