/*
 * Turns a book's values into statements against books, and keeps sugum and customer in step with a
 * rename or a deletion. A code is cut to its CP949 width before it is looked up as well as before
 * it is inserted, so the check compares the string that would be stored. The writes open no
 * transaction here; the caller groups them, so that a failed step can take the earlier ones back.
 */
#include "books/bookrecord.h"

#include "app/importwindow.h"
#include "app/registerrecord.h"
#include "app/settings.h"
#include "platform/text/cp949.h"

#include <QHash>

namespace kovantu::app {

namespace {

// A register save never writes the key nor the present balance the triggers keep.
const RegisterTable &bookTable()
{
    // cutBookText travels with the table description, so the shared register writer works with the
    // same width rule that bookParams applies here.
    static const RegisterTable t{QStringLiteral("books"), QStringLiteral("bo_no"),
                                 {QStringLiteral("bo_no"), QStringLiteral("bo_prbalance")}, cutBookText};
    return t;
}

db::Params bookParams(const BookValues &book)
{
    // The names double as the placeholders of updateBook's statement, so a column added here has
    // to be added there too. bo_prbalance is left out: only insertBook supplies it.
    return {{QStringLiteral("bo_code"), cutBookText(QStringLiteral("bo_code"), book.code)},
            {QStringLiteral("bo_name"), cutBookText(QStringLiteral("bo_name"), book.name)},
            {QStringLiteral("bo_type"), cutBookText(QStringLiteral("bo_type"), book.type)},
            {QStringLiteral("bo_bgbalance"), book.opening},
            {QStringLiteral("bo_memo"), cutBookText(QStringLiteral("bo_memo"), book.memo)}};
}

} // namespace

int bookColumnWidth(const QString &column)
{
    // The keys must stay in lower case, because the lookup lowers the asked name first.
    static const QHash<QString, int> w{{QStringLiteral("bo_code"), 20},
                                       {QStringLiteral("bo_name"), 30},
                                       {QStringLiteral("bo_type"), 1},
                                       {QStringLiteral("bo_memo"), 100}};
    return w.value(column.toLower(), 0);
}

QString cutBookText(const QString &column, const QString &text)
{
    const int w = bookColumnWidth(column);
    // Width 0 means the column has no limit, so it must not reach the cut. Eleven Hangul syllables
    // take 22 bytes in CP949 and exceed the 20 of bo_code, although they are only eleven
    // characters.
    return w > 0 ? text::cutCp949(text, w) : text;
}

QString bookTypeCaption(const QString &code)
{
    // Codes and captions are paired by position: "2" is found at index 1 and gives 통장. A miss is
    // -1 and has to be caught before it is used as an index.
    const qsizetype i = kBookTypeCodes.indexOf(code);
    return i < 0 ? QString() : kBookTypeCaptions[i];
}

QString bookTypeCode(const QString &caption)
{
    const qsizetype i = kBookTypeCaptions.indexOf(caption);
    return i < 0 ? QString() : kBookTypeCodes[i];
}

std::vector<int> booksWithCode(db::Database &db, const QString &code)
{
    return importKeysWithCode(db, QStringLiteral("books"), QStringLiteral("bo_no"), QStringLiteral("bo_code"),
                              cutBookText(QStringLiteral("bo_code"), code));
}

bool isBookCodeTaken(db::Database &db, const QString &code)
{
    // Here the database compares the codes, by its own rules for text, unlike the exact comparison
    // of booksWithCode. One row is enough for the answer.
    QSqlQuery q = db::exec(db, QStringLiteral("select first 1 bo_no from books where bo_code = :code"),
                           {{QStringLiteral("code"), cutBookText(QStringLiteral("bo_code"), code)}});
    return q.next();
}

int insertBook(db::Database &db, const BookValues &book)
{
    // The present balance goes in as an extra value because bookTable keeps it out of ordinary
    // saves. A book opened with 50000 starts with a present balance of 50000.
    return insertRegisterRow(db, bookTable(), bookParams(book), {{QStringLiteral("bo_prbalance"), book.opening}});
}

void updateBook(db::Database &db, int no, const BookValues &book)
{
    db::Params p = bookParams(book);
    p.emplace_back(QStringLiteral("no"), no);
    db::execWrite(db,
                  QStringLiteral("update books set bo_code = :bo_code, bo_name = :bo_name, bo_type = :bo_type, "
                                 "bo_bgbalance = :bo_bgbalance, bo_memo = :bo_memo where bo_no = :no"),
                  p);
}

bool updateBookChanges(db::Database &db, int no, std::vector<db::ColumnChange> changes)
{
    return updateRegisterRow(db, bookTable(), no, std::move(changes));
}

BookCopyCounts rewriteBookCopies(db::Database &db, int no, const QString &code, const QString &name,
                                 const std::function<void()> &step)
{
    // Both statements use the same three names, so one parameter list serves them. A row with
    // su_bo_no 3 and su_lbo_no 5 gets only su_lbocode and su_lboname rewritten when book 5 is
    // renamed.
    const db::Params p{{QStringLiteral("no"), no},
                       {QStringLiteral("code"), cutBookText(QStringLiteral("bo_code"), code)},
                       {QStringLiteral("name"), cutBookText(QStringLiteral("bo_name"), name)}};
    BookCopyCounts counts;
    counts.own = db::execWrite(
        db, QStringLiteral("update sugum set su_bocode = :code, su_boname = :name where su_bo_no = :no"), p);
    // Calling an empty std::function throws, and the default argument is empty.
    if (step)
        step();
    counts.other = db::execWrite(
        db, QStringLiteral("update sugum set su_lbocode = :code, su_lboname = :name where su_lbo_no = :no"), p);
    if (step)
        step();
    return counts;
}

bool bookHasMoneyRows(db::Database &db, int no)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select first 1 su_no from sugum where su_bo_no = :no or su_lbo_no = :no"),
                           {{QStringLiteral("no"), no}});
    return q.next();
}

void deleteBook(db::Database &db, int no)
{
    // Deleting book 3 turns a matching row with su_write_no 3 and su_bo_no 5 into one written by
    // book 5, with a new su_skey. A row whose su_bo_no is already 0 is skipped, since it has no
    // book that could take over as writer.
    const db::Params p{{QStringLiteral("no"), no}};
    // The other book's leg of a transfer written here becomes that book's own entry; naming a
    // writer that is gone it could be neither edited nor deleted anywhere.
    db::execWrite(db,
                  QStringLiteral("update sugum set su_write_no = su_bo_no, su_skey = gen_id(GE_SUGUM_SKEY, 1)"
                                 " where su_write_no = :no and su_bo_no <> :no and su_bo_no <> 0"
                                 " and su_gbcode_first in ('K', 'L')"),
                  p);
    db::execWrite(db, QStringLiteral("update sugum set su_bo_no = 0 where su_bo_no = :no"), p);
    db::execWrite(db, QStringLiteral("update sugum set su_lbo_no = 0 where su_lbo_no = :no"), p);
    // A customer must not keep a main book that no longer exists.
    db::execWrite(db, QStringLiteral("update customer set cu_bo_no = 0 where cu_bo_no = :no"), p);
    // The book goes last, when su_bo_no, su_lbo_no and cu_bo_no no longer hold its key.
    db::execWrite(db, QStringLiteral("delete from books where bo_no = :no"), p);
}

QString bookListOrder(const Settings &settings)
{
    // The clause starts with a blank because it is appended directly to a select or its condition.
    // ListOrder::Other adds nothing and leaves the order to the database.
    switch (settings.listOrder()) {
    case ListOrder::ByCode:
        return QStringLiteral(" order by bo_code");
    case ListOrder::ByName:
        return QStringLiteral(" order by bo_name");
    case ListOrder::Other:
        break;
    }
    return {};
}

} // namespace kovantu::app
