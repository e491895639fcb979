#pragma once

#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QString>

namespace kovantu::test {

// Small writers for tests: each inserts one row the way the program's writers do (no key,
// present value equal to the opening value) and returns the key the database gave it.
int addCustomer(db::Database &db, const QString &code, double openingBalance);
int addProduct(db::Database &db, const QString &code, double openingStock);
int addBook(db::Database &db, const QString &code, double openingBalance);
int addDealHeader(db::Database &db, const QString &kind, int customer, double total,
                  const QString &date = QStringLiteral("2026-12-01"));
int addGoodsLine(db::Database &db, int header, const QString &kind, int customer, int product,
                 double quantity, double amount, const QString &date = QStringLiteral("2026-12-01"));
int addCashRow(db::Database &db, int header, const QString &kind, int customer, int book,
               double amount, const QString &date = QStringLiteral("2026-12-01"));

// Every present value compared with the same formula recomputed from scratch; returns the
// mismatches as text ("customer 3: present 10 != 12"), empty when all hold.
QString presentValueMismatches(db::Database &db);

double customerBalance(db::Database &db, int customer);
double productStock(db::Database &db, int product);
double bookBalance(db::Database &db, int book);

} // namespace kovantu::test
