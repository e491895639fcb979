#pragma once

#include "deals/entry/quoteopener.h"
#include "platform/db/database.h"
#include "quotes/quotesave.h"
#include "quotes/quoteside.h"

#include <QString>

#include <optional>
#include <vector>

namespace kovantu::quotes {

// The header of a document as a load puts it into the entry form.
struct QuoteHeaderValues {
    int kindIndex = 0; // EstimateKind: index into kEstimateKinds
    QString date, delivery;
    int cu_no = 0;
    QString cucode, clas, cutax;
    QString susin, reference, tel, fax;
    QString msg1, msg2, msg3, msg4;
    bool messages = false; // the load brings the messages (a deal does not)
    int da_no = 0;
    QString dacode, damdang, handphon, mail;
};

struct QuoteLoad {
    QString InputState = QStringLiteral("ins");
    int SelectNO = 0; // kept for the save only in "edt"
    QuoteHeaderValues header;
    std::vector<QuoteLineRow> lines;
};

// Where a DocOpenMode reads the document from.
enum class QuoteSource { None, OwnList, OtherList, CustomerLedger, PeriodLedger };
QuoteSource quoteSource(const QuoteSide &side, const QString &docOpenMode);
// The class name of the window a source names ("TEstimateManagement_f", "TDealManagement_f", ...).
QString sourceClass(const QuoteSide &side, QuoteSource source);

// A document of the list's focused row: its header, and its lines from the list's line grid. For
// an edit (`edit`) the lines keep their states ("N" where the list shows "안함") and completion
// dates and the header its dates; a copy has every line open, no completion dates and `today`.
// The kind is taken from the row's text when `kindFromRow` (one of the five words; otherwise
// 견적서). The customer's PriceLevel and TaxType are read from `customer` (empty when gone).
QuoteLoad loadFromList(db::Database &db, const app::QuoteOpener &list, bool edit, bool kindFromRow,
                       const QString &today);

// A document made from the stored deal header `cs_no`: the receiver, customer and employee of the
// deal and its goods lines in line order, all open, dated `today`. Messages stay the form's.
QuoteLoad loadFromDeal(db::Database &db, int cs_no, const QString &today);

} // namespace kovantu::quotes
