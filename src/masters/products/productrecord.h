#pragma once

#include "app/codewords.h"
#include "app/registertexts.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kovantu::app {

class Settings;

// ---- column widths of `product` and `pr_bunryu` (CP949 bytes) ----

// The byte width of a text column of `product` or `pr_bunryu` ("pr_pummyung" → 40); 0 for a
// column without one.
int productColumnWidth(const QString &column);
// The text cut to its column's width; a column without a width keeps the text whole.
QString cutProductText(const QString &column, const QString &text);

// ---- the sale state ----

// pr_inout: "I" on sale (판매), "O" stopped (중단).
inline const QString kProductOnSale = QStringLiteral("I");
inline const QString kProductStopped = QStringLiteral("O");

// ---- what the register's save tells ----

inline const QString kProductRequired = kRegisterRequired;
inline const QString kProductDuplicateCode = kRegisterDuplicateCode;
inline const QString kProductDuplicateBarcode =
    QStringLiteral("바코드 중복입니다.\n바코드를 확인하시고 새로운 바코드로 등록하세요.");

// ---- the register's write ----

// Whether a product already holds the code as it would be stored: cut to 20 bytes first, so a
// long code that cuts to a taken one is found here, not by the unique index.
bool isProductCodeTaken(db::Database &db, const QString &code);
// The same for a barcode (cut to 20 bytes); an empty barcode is none and never taken.
bool isProductBarcodeTaken(db::Database &db, const QString &barcode);
// Whether a failed write was the unique index refusing a code another computer stored after
// the look-up: the user is told it is a duplicate, as if the look-up had found it.
bool isProductCodeRefusal(const db::DbError &error);

// Inserts the product from its register columns (texts cut to their widths, the present stock
// equal to the opening stock, on sale) and returns its key from the insert itself. Runs inside
// the caller's transaction.
int insertProduct(db::Database &db, const db::Params &columns);
// Writes the register columns the user changed of product `no`, only where each still holds
// what the window read (db::updateChangedColumns; StaleRecord when another computer changed one
// or deleted the product). The present stock and the sale state are never written here: they
// belong to the database and to the switch. False when there was nothing to write. Runs inside
// the caller's transaction.
bool updateProduct(db::Database &db, int no, std::vector<db::ColumnChange> changes);
// Sets the sale state of product `no` to `wanted` only while it still holds `read` (StaleRecord
// otherwise). Runs inside the caller's transaction.
void switchProductSale(db::Database &db, int no, const QString &read, const QString &wanted);

// Whether product `no` is stored.
bool productExists(db::Database &db, int no);
// Whether deal lines (maechul) name the product; only those decide between the delete dialog
// and the plain delete.
bool productHasDealLines(db::Database &db, int product);
// The plain delete of a product without deal lines; estimate and order lines, stock
// adjustments, trash lines and special prices keep its key. Inside the caller's transaction.
void deleteProductRow(db::Database &db, int product);

// ---- the copies of code and names in recorded rows ----

// The product's code, name, specification and unit as its copies hold them.
struct ProductNames {
    QString code, pummyung, gukuk, danwi;
    bool operator==(const ProductNames &) const = default;
};

// Rows rewritten per table.
struct ProductCopyCounts {
    int maechul = 0;
    int productEdit = 0;
};

// The rename: rewrites the copies in the product's deal lines (maechul) and stock adjustments
// (product_edit) with the names cut to their widths. Estimate and order lines and the trash
// keep what they recorded. Runs inside the caller's transaction; `step` runs after each table,
// for a progress gauge.
ProductCopyCounts rewriteProductCopies(db::Database &db, int product, const ProductNames &names,
                                       const std::function<void()> &step = {});
// The same for the name, specification and unit only (names.code is not read): the copies keep
// the code they recorded.
ProductCopyCounts rewriteProductNameCopies(db::Database &db, int product, const ProductNames &names);

// ---- the product lists ----

// " order by …" of a product list (p = product) by the list order setting: by code, or by
// name and specification; empty for any other order.
QString productListOrder(const Settings &settings);

} // namespace kovantu::app
