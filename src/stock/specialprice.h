#pragma once

#include "platform/db/database.h"
#include "platform/db/rowreader.h"

#include <QString>

#include <vector>

namespace kovantu::app {
class Settings;
} // namespace kovantu::app

namespace kovantu::stock {

inline const QString kSpecialPriceSaveFailed = QStringLiteral("단가 등록 실패.");
inline const QString kSpecialPriceDeleteFailed = QStringLiteral("단가 삭제 실패");

// One special price of a customer as the register lists it.
struct SpecialPrice {
    int ap_no = 0; // 0 until the row is in the table
    int pr_no = 0;
    QString side; // DealSide "A" 매출, "B" 매입
    QString taxLetter; // TaxType letter
    double qty = 0, price = 0;
    QString code, pummyung, gukuk, danwi;
};

// Every customer (cu_no, cu_code, cu_nick, cu_class) in the list order.
db::RowSet readSpecialPriceCustomers(db::Database &db, const app::Settings &settings);
// The customer's special prices, both sides, purchase rows first; a row whose product is gone
// has empty product texts.
std::vector<SpecialPrice> readSpecialPrices(db::Database &db, int cu_no, const app::Settings &settings);

// Writes the rows for the customer in one transaction: a row with a key updates it, a row
// without one is inserted. Gives every row's key in row order, new keys as the database
// assigned them. Any error rolls every row back and throws; a quantity or price that is not
// app::storableAmount throws UserError(app::kDealAmountRefused) before anything is written.
std::vector<int> saveSpecialPrices(db::Database &db, int cu_no, const std::vector<SpecialPrice> &rows);

// Deletes the rows of those keys in one transaction (0 and below name none).
void deleteSpecialPrices(db::Database &db, const std::vector<int> &keys);

} // namespace kovantu::stock

namespace kovantu::stock {

inline const QString kChooseCustomerFirst = QStringLiteral("거래처를 선택한 후 작업을 진행하세요.");
inline const QString kFillerAddFailed =
    QStringLiteral("품목 추가 과정에 문제가 발생했습니다. 확인 후 다시 처리 하세요");

// What the two fillers offer for one side of a customer.
struct FillerQuery {
    int cu_no = 0;
    QString clas;  // the customer's PriceLevel
    QString side;  // "A" or "B"
    int pb_no = 0; // 0: every group
    bool byCode = true; // search the code; else the name and specification
    QString findText;   // contained, as typed; empty matches all
};

// One offered row: the product's texts, the tax letter, quantity and price, and the flags of an
// earlier line of the product on the side and of an existing special price.
struct FillerRow {
    int pr_no = 0;
    QString code, pummyung, gukuk, danwi, taxLetter;
    double qty = 1, price = 0;
    bool previous = false, assigned = false;
};

// The active products at the price the side offers: pr_inprice for purchases, the sale price
// of the customer's level for sales.
std::vector<FillerRow> readFillerProducts(db::Database &db, const FillerQuery &q, const app::Settings &settings);
// The customer's lines of the side on each product's latest date, one row per distinct line.
std::vector<FillerRow> readFillerLastLines(db::Database &db, const FillerQuery &q, const app::Settings &settings);

// Carries picker rows of one side into a register's rows: a row of the same product and side
// takes the picker's texts, price and tax (and the quantity when `replaceQuantity`) and keeps
// its key; any other is appended without a key. Every touched row is ticked. A later picker
// row of the same product wins.
struct RegisterRow {
    SpecialPrice price;
    bool ticked = false;
};
void mergeFillerRows(std::vector<RegisterRow> &rows, const QString &side, const std::vector<FillerRow> &picked,
                     bool replaceQuantity);

} // namespace kovantu::stock
