#pragma once

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"
#include "quotes/quoteside.h"

#include <QString>

#include <vector>

namespace kovantu::quotes {

// Byte widths (CP949) of the line texts the entry form keeps.
namespace quotewidth {
inline constexpr int Code = 20;
inline constexpr int Name = 40;
inline constexpr int Size = 30;
inline constexpr int Unit = 30;
inline constexpr int Note = 100;
} // namespace quotewidth

// One line of an estimate or purchase order as the entry form's grid holds it.
struct QuoteLineRow {
    int prno = 0; // 0: a product typed by hand
    QString code, pummyung, gukuk, danwi;
    double su = 0, dan = 0, gum = 0, vat = 0, sum = 0;
    QString bigo;
    QString prvat = QStringLiteral("I"); // TaxType letter
    QString nabdate;                     // completion date, empty while open
    QString state = QStringLiteral("N"); // "N" open, "Y" taken into a deal
    friend bool operator==(const QuoteLineRow &, const QuoteLineRow &) = default;
};

// DocumentState of a header from its lines: no "Y" gives "N", every line "Y" gives "Y",
// otherwise "M". A document without lines is "N".
QString headerState(const std::vector<QuoteLineRow> &lines);

// What a save does, by the window's state.
enum class SaveEffect { Nothing, Insert, Delete, Rewrite, UpdateHeader };
SaveEffect saveEffect(const QString &inputState, bool hasLines, const QString &contentEditCheck, bool headerChanged);

// The document on screen as the save needs it.
struct QuoteSaveInput {
    QString InputState;       // "ins" / "edt"
    QString ContentEditCheck; // "yes" / "no"
    int SelectNO = 0;         // the stored header of an "edt" document
    // Every header column with its value as the save writes it (texts already cut), without
    // es_gum and es_state; the date column among them.
    db::Params header;
    // The header columns that differ from what was loaded, with the loaded values.
    std::vector<db::ColumnChange> changes;
    double total = 0; // es_gum
    std::vector<QuoteLineRow> lines;
};

struct QuoteSaveResult {
    SaveEffect effect = SaveEffect::Nothing;
    int SelectNO = 0; // the key of the stored header after the save (0 after a delete)
};

// Stores the document in one transaction by the save table: a new document with lines is
// inserted; a stored one without lines is deleted; one whose lines were changed is deleted and
// inserted again under a new key; one whose header alone changed is updated in place (only the
// changed columns, and every line's date). The new key is the one the insert assigned. A stored
// header that another computer deleted, rewrote or changed in a column this save changes
// throws db::StaleRecord and nothing is written; a database error throws db::DbError and
// nothing is written either. A total or a line's number that is not app::storableAmount throws
// UserError(app::kDealAmountRefused) before anything is written, and so does a line text it would
// write holding a control character, naming the line and the column.
QuoteSaveResult SaveDocument(db::Database &db, const QuoteSide &side, const QuoteSaveInput &in);

} // namespace kovantu::quotes
