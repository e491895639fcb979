#pragma once

// What the estimate and purchase-order lists read and write, free of widgets: the documents of
// a period, the lines of one document or of many, the delete, the state words, and the sheet of
// the "상세" export.

#include "platform/db/database.h"
#include "platform/db/rowreader.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kovantu::xlsx {
class WorkbookWriter;
}

namespace kovantu::quotes {

enum class QuoteList { Estimate, Order };

// The upper grid's columns in their designed order, each with the stored column of its table;
// the state column first, the three hidden keys last.
struct HeaderField {
    QString field;  // the grid column's field ("state", "date", ..., "no", "cuno", "dano")
    QString column; // es_... / ba_...
};
const std::vector<HeaderField> &headerFields(QuoteList list);

// The documents whose date lies in [startdate, enddate] (as texts, both included), ordered by
// date and key, one select; the columns of headerFields in that order. Throws db::DbError.
QString quoteHeadersSql(QuoteList list);
std::shared_ptr<db::RowSet> readQuoteHeaders(db::Database &db, QuoteList list, const QString &startdate,
                                             const QString &enddate);

// One line of a document as stored.
struct StoredQuoteLine {
    int no = 0, dno = 0, prno = 0;
    QString state, nabdate, prcode, pummyung, gukuk, danwi, vat, message;
    double su = 0, dan = 0, gum = 0, salevat = 0, sum = 0;
};
// The lines of one document by line key. Throws db::DbError.
std::vector<StoredQuoteLine> readQuoteLines(db::Database &db, QuoteList list, int dno);
// The lines of many documents, a few statements of batched keys, by document then line key.
std::map<int, std::vector<StoredQuoteLine>> readQuoteLinesOf(db::Database &db, QuoteList list,
                                                          const std::vector<int> &dnos);

// Deletes the document in one transaction; its lines go with it. Throws db::DbError.
void deleteQuote(db::Database &db, QuoteList list, int no);

// "안함"/"일부"/"매출" ("매입" for orders) of a header state; empty for another letter.
QString headerStateWord(QuoteList list, const QString &state);
// "안함"/"매출" ("매입") of a line state; empty for another letter.
QString lineStateWord(QuoteList list, const QString &state);
// The done word of the list: "매출" or "매입".
QString doneWord(QuoteList list);

// One document row of the "상세" sheet: the upper grid's shown texts, state word first.
struct DetailDocument {
    int no = 0;
    QStringList cells; // 19 for estimates, 17 for orders, in sheet order A.. ; codes plain
};

// Writes the "상세" sheet: the title, the period line and the two heading rows in rows 2 to 5,
// then from row 6 each document followed by its lines. Codes are text cells with their leading
// zeros, the amount a text, the line figures numbers. `advance` runs after each document.
void writeQuoteDetail(xlsx::WorkbookWriter &book, QuoteList list, const QString &startdate,
                      const QString &enddate, const std::vector<DetailDocument> &documents,
                      const std::map<int, std::vector<StoredQuoteLine>> &lines,
                      const std::function<void()> &advance = {});

// The amount of a document as the "상세" sheet writes it: the plain decimal text.
QString plainAmountText(double amount);

} // namespace kovantu::quotes
