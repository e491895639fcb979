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
// assigned them. Any error rolls every row back and throws.
std::vector<int> saveSpecialPrices(db::Database &db, int cu_no, const std::vector<SpecialPrice> &rows);

// Deletes the rows of those keys in one transaction (0 and below name none).
void deleteSpecialPrices(db::Database &db, const std::vector<int> &keys);

} // namespace kovantu::stock
