/*
 * Keeps the account titles of table acount: cutting texts to width, finding codes, inserting,
 * changing, deleting and ordering. Code lookups cut their argument first, so they compare what a
 * save would store. Inserts and column changes go through the shared register functions, described
 * by titleTable, while the import's rewrite and the delete issue their own SQL. A title counts as
 * in use while a sugum row holds its key in su_gmcode.
 */
#include "books/titlerecord.h"

#include "app/importwindow.h"
#include "app/registerrecord.h"
#include "app/settings.h"
#include "platform/text/cp949.h"

#include <QSqlQuery>

namespace kovantu::app {

namespace {

// A save never writes the key; the rest of the row is the register's.
const RegisterTable &titleTable()
{
    // Built once, on first use. The cutting function is part of the description, so
    // insertAccountTitle can pass its texts uncut.
    static const RegisterTable t{QStringLiteral("acount"), QStringLiteral("ac_no"), {QStringLiteral("ac_no")},
                                 cutAccountTitleText};
    return t;
}

bool isTitleColumn(const QString &column)
{
    for (const char *c : {"ac_code", "ac_gwamok", "ac_won"})
        if (column.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

int accountTitleColumnWidth(const QString &column)
{
    const QString c = column.toLower();
    return c == QLatin1String("ac_code") || c == QLatin1String("ac_gwamok") ? 20 : 0;
}

QString cutAccountTitleText(const QString &column, const QString &text)
{
    const int w = accountTitleColumnWidth(column);
    // Width 0 means no limit, not an empty result. Hangul takes two bytes in CP949, so 20 bytes
    // hold ten syllables or twenty ASCII characters.
    return w > 0 ? text::cutCp949(text, w) : text;
}

bool isBuiltInAccountTitle(int no)
{
    return no >= 1 && no <= 4;
}

bool isBuiltInAccountTitleCode(const QString &code)
{
    static const QStringList codes{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003"),
                                   QStringLiteral("0004")};
    // Compares whole strings, so "1" or "00001" does not count as built in.
    return codes.contains(code);
}

bool isAccountTitleCodeTaken(db::Database &db, const QString &code)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select first 1 ac_no from acount where ac_code = :code"),
                           {{QStringLiteral("code"), cutAccountTitleText(QStringLiteral("ac_code"), code)}});
    return q.next();
}

std::vector<int> accountTitlesWithCode(db::Database &db, const QString &code)
{
    return importKeysWithCode(db, QStringLiteral("acount"), QStringLiteral("ac_no"), QStringLiteral("ac_code"),
                              cutAccountTitleText(QStringLiteral("ac_code"), code));
}

int insertAccountTitle(db::Database &db, const QString &code, const QString &name, double won)
{
    return insertRegisterRow(db, titleTable(),
                             {{QStringLiteral("ac_code"), code},
                              {QStringLiteral("ac_gwamok"), name},
                              {QStringLiteral("ac_won"), won}},
                             {});
}

bool updateAccountTitle(db::Database &db, int no, std::vector<db::ColumnChange> changes)
{
    // Drops changes to other columns, ac_no among them, before the update is built.
    std::erase_if(changes, [](const db::ColumnChange &c) { return !isTitleColumn(c.column); });
    return updateRegisterRow(db, titleTable(), no, std::move(changes));
}

void rewriteAccountTitle(db::Database &db, int no, const QString &name, double won)
{
    // This statement bypasses titleTable, so the name has to be cut here. It overwrites without
    // comparing old values, unlike updateAccountTitle.
    db::execWrite(db, QStringLiteral("update acount set ac_gwamok = :name, ac_won = :won where ac_no = :no"),
                  {{QStringLiteral("name"), cutAccountTitleText(QStringLiteral("ac_gwamok"), name)},
                   {QStringLiteral("won"), won},
                   {QStringLiteral("no"), no}});
}

bool isAccountTitleInUse(db::Database &db, int no)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select first 1 su_no from sugum where su_gmcode = :no"),
                           {{QStringLiteral("no"), no}});
    return q.next();
}

bool deleteAccountTitle(db::Database &db, int no)
{
    if (isBuiltInAccountTitle(no))
        return false;
    // The key is bound twice, under two names. If a money row holds title 7, no row is deleted and
    // the result is false; if title 7 is already gone and unused, no row is deleted either, but
    // the result is true.
    const int deleted = db::execWrite(db,
                                      QStringLiteral("delete from acount where ac_no = :no and not exists "
                                                     "(select 1 from sugum where su_gmcode = :used)"),
                                      {{QStringLiteral("no"), no}, {QStringLiteral("used"), no}});
    // Nothing deleted: either a money row keeps it, or it was gone already.
    return deleted > 0 || !isAccountTitleInUse(db, no);
}

QString accountTitleListOrder(const Settings &settings)
{
    // ListOrder::Other falls through to an empty string, which leaves the order to the database.
    switch (settings.listOrder()) {
    case ListOrder::ByCode:
        return QStringLiteral(" order by ac_code");
    case ListOrder::ByName:
        return QStringLiteral(" order by ac_gwamok");
    case ListOrder::Other:
        break;
    }
    return {};
}

} // namespace kovantu::app
