#pragma once

#include "app/settings.h"
#include "deals/entry/lineentry.h"
#include "platform/db/database.h"
#include "platform/db/rowreader.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kovantu::app {

// What every list of the product chooser is asked for: the opener's side and customer, the
// register search (column 0 코드, else name or spec; an empty text matches every product), the
// group filter (0: off) and the list order setting.
struct ChooserQuery {
    QString side; // DealSide "A" or "B"
    int cu_no = 0;
    QString clas; // PriceLevel of the customer: which level price 매출단가 shows
    int findColumn = 1;
    QString findText;
    int pb_no = 0;
    ListOrder order = ListOrder::ByCode;
};

// A row of 전체품목.
struct ProductListRow {
    int pr_no = 0;
    QString code, pummyung, gukuk, danwi;
    double inprice = 0;
    double levelPrice = 0;
    QString taxLetter; // pr_tex
    double nowsu = 0, safesu = 0;
    bool hasSpecialPrice = false; // 전용품목여부
    bool tradedBefore = false;    // 이전품목여부
};

// A row of 전용품목: the special price with its product (the product may be inactive).
struct AssignedRow {
    int pr_no = 0; // ap_prno
    QString code, pummyung, gukuk, danwi;
    double qty = 0, price = 0;
    QString taxLetter; // ap_typetax
    double nowsu = 0, safesu = 0;
};

// A row of 이전거래품목: a line of the product's latest date with the product master's texts.
struct PreviousRow {
    QString date;
    int pr_no = 0;
    QString code, pummyung, gukuk, danwi;
    QString kind;
    double su = 0, dan = 0;
    QString taxLetter; // ch_vat
    double nowsu = 0, safesu = 0;
};

// A line of the trade history, with the line's own copies of the names.
struct HistoryRow {
    int cu_no = 0, pr_no = 0;
    QString date, cuCode, cuNick;
    QString code, pummyung, gukuk, danwi;
    double su = 0, dan = 0;
    QString taxLetter;
    double gum = 0, vat = 0, sum = 0;
};

struct GroupListRow {
    int pb_no = 0;
    QString code, name;
};

// The lists, each one statement fetched whole. A query error throws db::DbError.
// 전체품목: active products; both flags come from the same statement.
std::vector<ProductListRow> loadAllProducts(db::Database &db, const ChooserQuery &q);
// The same as read, for a grid to show without a copy: one row per product, the columns those
// of ProductListRow in member order, the two flags counts (AllProductsColumn).
enum AllProductsColumn {
    kAllNo, kAllCode, kAllPummyung, kAllGukuk, kAllDanwi, kAllInprice, kAllLevelPrice, kAllTax, kAllNowsu,
    kAllSafesu, kAllSpecial, kAllTraded
};
std::shared_ptr<const db::RowSet> readAllProducts(db::Database &db, const ChooserQuery &q);
ProductListRow productListRow(const db::RowSet &rows, int row);
// 전용품목: the customer's special prices on the side whose product exists, inactive ones included.
std::vector<AssignedRow> loadAssignedProducts(db::Database &db, const ChooserQuery &q);
// 이전거래품목: per product of the customer's lines on the side, every line (any kind) of its
// latest date, active products only, distinct by date, product, kind, quantity, price and tax.
std::vector<PreviousRow> loadPreviousProducts(db::Database &db, const ChooserQuery &q);
// The history search: the 50 newest lines of the side whose name or spec copy contains the text,
// of the customer cu_no, or of every customer when cu_no is nullopt.
inline constexpr int kHistoryLimit = 50;
std::vector<HistoryRow> searchTradeHistory(db::Database &db, const QString &side, std::optional<int> cu_no,
                                           const QString &text);
// The 50 newest lines of one product on the side (검색단가), of one customer or all.
std::vector<HistoryRow> productTradeHistory(db::Database &db, const QString &side, int pr_no,
                                            std::optional<int> cu_no);
std::vector<GroupListRow> loadProductGroups(db::Database &db, ListOrder order);

// The price rules of a chosen row (the writers): what goes into the opener's line entry.
// 등록단가: quantity 1, the level price on side A and pr_inprice on side B, the product's tax or,
// when taxFromCustomer, the opener's ApplyTaxType.
ChosenLine registeredPriceLine(const ProductListRow &row, const QString &side, bool taxFromCustomer);
ChosenLine assignedLine(const AssignedRow &row);
ChosenLine previousRowLine(const PreviousRow &row);
ChosenLine historyLine(const HistoryRow &row);

// ChooseByPriceSource on a row of 전체품목. Either a line to write (with the rows the grid of
// 이전거래품목 or 전용품목 is to show first), or the history lines to show and wait on.
struct PriceSourceChoice {
    enum class Outcome { Write, ShowHistory };
    Outcome outcome = Outcome::Write;
    ChosenLine line;
    std::vector<PreviousRow> previousRows; // 이전단가 found: the one line
    std::vector<AssignedRow> assignedRows; // 전용단가 found: the product's special prices
    std::vector<HistoryRow> history;       // 검색단가 found
};
struct PriceSourceContext {
    QString side;
    int cu_no = 0;
    bool taxFromCustomer = false;      // ki_vat_order "거래처"
    bool historyAllCustomers = false;  // cmbCustomer "전체 거래처"
};
PriceSourceChoice chooseByPriceSource(db::Database &db, const PriceSourceContext &ctx, const ProductListRow &row,
                                      PriceSource source);

// The Korean word of the setting column each combo writes.
QString priceSourceColumn(const QString &side); // ki_maechul_dan (A) or ki_maeip_dan (B)

// One settings column written in its own transaction, then the settings copy reloaded (also
// after a failure). The failure sentence to show, or empty when the write went through.
inline const QString kSettingNotSaved = QStringLiteral("설정을 저장하지 못했습니다.");
QString writeChooserSetting(Tdbmdl_f &dm, const QString &column, const QString &value);

} // namespace kovantu::app
