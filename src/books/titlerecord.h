#pragma once

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"

#include <QString>

#include <vector>

namespace kovantu::app {

class Settings;

// ---- the sentences of the title rules ----

inline const QString kAccountTitleEditBuiltIn = QStringLiteral("기본 항목은 수정할 수 없습니다.");
inline const QString kAccountTitleDeleteBuiltIn = QStringLiteral("기본 항목은 삭제할 수 없습니다.");
inline const QString kAccountTitleInUse =
    QStringLiteral("선택한 항목으로 입력된 금전출납 내역이 있어 삭제할 수 없습니다.");
inline const QString kAccountTitleSaveFailed =
    QStringLiteral("금전출납 항목을 저장하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kAccountTitleDeleteFailed =
    QStringLiteral("금전출납 항목을 삭제하지 못하여 모든 변경 내용을 취소하였습니다.");

// ---- widths and the built-in titles ----

// The CP949 byte width of a text column of `acount` (ac_code, ac_gwamok: 20); 0 for another.
int accountTitleColumnWidth(const QString &column);
// The text cut to its column's width; a column without a width keeps the text whole.
QString cutAccountTitleText(const QString &column, const QString &text);

// Keys 1 to 4: the titles the deal rows write into su_gmcode; never edited nor deleted.
bool isBuiltInAccountTitle(int no);
// "0001" to "0004", the codes of those titles, which an import may neither write nor add.
bool isBuiltInAccountTitleCode(const QString &code);

// ---- the writes of the register and the import ----

// Whether a title already holds the code as it would be stored: cut to 20 bytes first, so a
// long code that cuts to a taken one is found here.
bool isAccountTitleCodeTaken(db::Database &db, const QString &code);
// The keys of the titles whose code equals the code as it would be stored, exactly (trailing
// blanks and letter case count).
std::vector<int> accountTitlesWithCode(db::Database &db, const QString &code);
// Inserts a title (code and name cut to 20 bytes) and returns the key of this very row. Runs
// inside the caller's transaction.
int insertAccountTitle(db::Database &db, const QString &code, const QString &name, double won);
// Writes the changed columns of title `no` (ac_code, ac_gwamok, ac_won; texts cut), only where
// each still holds what was read (db::StaleRecord otherwise). False when there was nothing to
// write. Runs inside the caller's transaction.
bool updateAccountTitle(db::Database &db, int no, std::vector<db::ColumnChange> changes);
// The import's rewrite of a found title: name (cut) and amount; the code stays. Runs inside
// the caller's transaction.
void rewriteAccountTitle(db::Database &db, int no, const QString &name, double won);

// Whether any money row names the title in su_gmcode.
bool isAccountTitleInUse(db::Database &db, int no);
// Deletes the title unless it is built in or a money row names it (checked in the delete
// itself, so a row written by another computer after the question still keeps it). False when
// refused. Runs inside the caller's transaction.
bool deleteAccountTitle(db::Database &db, int no);

// " order by …" of a title list (no table alias) by the list order setting; empty otherwise.
QString accountTitleListOrder(const Settings &settings);

} // namespace kovantu::app
