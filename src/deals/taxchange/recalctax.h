#pragma once

#include "app/settings.h"
#include "platform/db/rowreader.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace kovantu::db {
class Database;
} // namespace kovantu::db

namespace kovantu::taxchange {

// The new tax types the wizard offers, in list order, and their stored letters: "별도" is not
// one of them.
inline const QStringList kNewTaxWords{QStringLiteral("포함"), QStringLiteral("면세"), QStringLiteral("영세"),
                                      QStringLiteral("없음")};
inline const QStringList kNewTaxLetters{QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("Z"),
                                        QStringLiteral("E")};

// What the run tells the user whatever went wrong.
inline const QString kRecalcFailed = QStringLiteral("오류 발생. - 고객센터로 문의하세요.");

// Every product, active or not, with its group (none for a product without one), in the order
// the settings give product lists. Columns, by index: pr_no, pr_code, pr_pummyung, pr_gukuk,
// pr_danwi, pr_tex, pb_no, pb_code, pb_name, pr_inprice, pr_outprice, pr_outprice_b to
// pr_outprice_f, pr_safesu, pr_memo.
db::RowSet loadProducts(db::Database &db, const app::Settings &settings);

// One stored deal line as the run reads it.
struct StoredLine {
    int ch_no = 0;
    int ch_dno = 0;
    double ch_salesu = 0;
    double ch_saledan = 0;
    double ch_salegum = 0;
    double ch_salevat = 0;
    double ch_salesum = 0;
    QString ch_vat;
};

// What a line holds after the change.
struct RetypedLine {
    double ch_salegum = 0;
    double ch_salevat = 0;
    double ch_salesum = 0;
    QString ch_vat;
    friend bool operator==(const RetypedLine &, const RetypedLine &) = default;
};

// The line under the new tax type `newTax` (one of kNewTaxLetters), or nullopt when it already
// has that type. Made 포함, its total and VAT follow the deal line rule on its stored quantity
// and price; made 면세, 영세 or 없음, a 포함 line keeps its total as supply and any other keeps
// its supply as total, both without VAT. Every change keeps supply + VAT = total. Throws
// std::domain_error when quantity × price is beyond what an amount may hold.
std::optional<RetypedLine> retypedLine(const StoredLine &line, const QString &newTax, const app::Settings &settings);

struct RecalcRequest {
    // The ticked rows' keys in grid order; 0 stands for the lines without a registered product.
    std::vector<int> products;
    QString startDate; // "yyyy-mm-dd", both ends included
    QString endDate;
    QString newTax;    // one of kNewTaxLetters
};

// Progress of the run: the lines of the product in work, then the products, then the headers.
struct RecalcProgress {
    std::function<void(int done, int total)> lines;
    std::function<void(int done, int total)> products;
    std::function<void(int done, int total)> headers;
};

struct RecalcOutcome {
    int products = 0;      // products given the new type
    int lines = 0;         // lines rewritten
    std::set<int> headers; // headers whose totals were recomputed
};

// Gives the chosen products the new type and rewrites their lines of the period, then the
// three totals of every header one of those lines belongs to (recomputeHeaderTotals), in one
// transaction (joined when one is active): on any failure nothing is written and the error is
// thrown. Nothing chosen, or an end before the start, writes nothing.
RecalcOutcome runRecalc(db::Database &db, const app::Settings &settings, const RecalcRequest &request,
                        const RecalcProgress &progress = {});

// Writes the supply, VAT and total of every header summed over all its lines, whatever their
// product (the balance triggers then move the customers); a header without lines keeps its
// totals. In the active transaction; throws db::DbError.
void recomputeHeaderTotals(db::Database &db, const std::set<int> &headers, const RecalcProgress &progress = {});

} // namespace kovantu::taxchange
