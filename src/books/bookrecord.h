#pragma once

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

// ---- column widths of `books` (CP949 bytes) ----

// The byte width of a text column of `books` ("bo_name" → 30); 0 for a column without one.
int bookColumnWidth(const QString &column);
// The text cut to its column's width; a column without a width keeps the text whole.
QString cutBookText(const QString &column, const QString &text);

// ---- BookType ----

// The stored codes and their captions, in the order the register offers them.
inline const QStringList kBookTypeCodes{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
inline const QStringList kBookTypeCaptions{QStringLiteral("현금"),     QStringLiteral("통장"),
                                           QStringLiteral("카드매출"), QStringLiteral("신용카드"),
                                           QStringLiteral("받을어음"), QStringLiteral("지급어음")};
// The caption of a stored code; empty for a code outside "1" to "6".
QString bookTypeCaption(const QString &code);
// The code of a caption, compared exactly; empty for a text that is none of the six.
QString bookTypeCode(const QString &caption);

// ---- what the register's writes tell ----

inline const QString kBookRequired = kRegisterRequired;
inline const QString kBookDuplicateCode = kRegisterDuplicateCode;
inline const QString kBookSaveFailed = QStringLiteral("장부를 저장하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kBookDeleteFailed = QStringLiteral("장부를 삭제하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kBookRenameQuestion = QStringLiteral(
    "장부코드 또는 장부명을 변경하였습니다.\r기 거래된 모든 거래(수금, 지불, 수입, 지출)의 장부코드와 장부명을 "
    "새로 입력한 것으로 변경하겠습니까?\r\r기존 거래도 변경하려면 \"Yes\"를 기존 거래는 그대로 두려면 \"No\"를 "
    "클릭하세요.");

// ---- the writes of one book ----

// One book as the register, the cash book's panel and the import write it. `type` is the
// stored code "1" to "6".
struct BookValues {
    QString code;
    QString name;
    QString type = QStringLiteral("1");
    double opening = 0;
    QString memo;
};

// The keys of the books whose code equals the code as it would be stored (cut to 20 bytes),
// compared exactly (trailing blanks and letter case count); an import tells none, one and
// several apart with it.
std::vector<int> booksWithCode(db::Database &db, const QString &code);
// Whether a book already holds the code as it would be stored (cut to 20 bytes first).
bool isBookCodeTaken(db::Database &db, const QString &code);
// Inserts the book (texts cut) with the present balance equal to the opening one and returns
// the key of this very row. Runs inside the caller's transaction.
int insertBook(db::Database &db, const BookValues &book);
// Writes code, name, type, opening balance and memo of book `no` as given (texts cut), for a
// writer that read nothing of the row before (the import); the present balance is the
// database's. Runs inside the caller's transaction.
void updateBook(db::Database &db, int no, const BookValues &book);
// Writes the columns the user changed of book `no`, only where each still holds what the
// window read (StaleRecord otherwise); bo_no and bo_prbalance are never written. False when
// there was nothing to write. Runs inside the caller's transaction.
bool updateBookChanges(db::Database &db, int no, std::vector<db::ColumnChange> changes);

// Rows rewritten by a rename.
struct BookCopyCounts {
    int own = 0;   // su_bocode, su_boname of the book's own rows
    int other = 0; // su_lbocode, su_lboname of the transfer rows naming it as the other book
};
// The rename: the code and name copies in the money rows (cut to 20 and 30 bytes); the type
// copy su_lbotype is left as recorded. Runs inside the caller's transaction; `step` runs after
// each of the two updates, for a progress gauge.
BookCopyCounts rewriteBookCopies(db::Database &db, int no, const QString &code, const QString &name,
                                 const std::function<void()> &step = {});

// Whether money rows name the book, as their own book or as the other book of a transfer.
bool bookHasMoneyRows(db::Database &db, int no);
// Deletes the book: its money rows and transfer rows lose the key (0) and keep their copies,
// customers whose main book it was get none (0); balances of customers do not move. The other
// book's leg of each transfer written in it becomes an entry of that book (its writer, a key
// of its own). Runs inside the caller's transaction.
void deleteBook(db::Database &db, int no);

// " order by …" of a book list (no table alias) by the list order setting; empty otherwise.
QString bookListOrder(const Settings &settings);

} // namespace kovantu::app
