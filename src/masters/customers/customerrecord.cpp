/*
 * Holds the rules by which customer rows are cut, checked, searched and written. Texts pass
 * through one table of byte widths before they are stored or a code is compared. Inserts and
 * updates share one RegisterTable that names the key, the protected columns and the cutting
 * function. rewriteCustomerCopies then carries a changed code, nick or employee into the deal
 * tables that keep their own copies. The writing functions open no transaction, so the caller
 * needs one around them for the changes to stand or fall together.
 */
#include "masters/customers/customerrecord.h"

#include "app/registerrecord.h"
#include "app/settings.h"
#include "platform/db/query.h"
#include "platform/text/cp949.h"

#include <QHash>

namespace kovantu::app {

namespace {

// Hangul takes two CP949 bytes and ASCII one, so the 40 of cu_nick holds 20 Hangul. Keys must be
// lower case, because customerColumnWidth lowers the name before it looks here.
const QHash<QString, int> &widths()
{
    static const QHash<QString, int> w{
        {QStringLiteral("cu_code"), 20},      {QStringLiteral("cu_name"), 40},
        {QStringLiteral("cu_nick"), 40},      {QStringLiteral("cu_daepyo"), 30},
        {QStringLiteral("cu_saupcode"), 15},  {QStringLiteral("cu_subcode"), 4},
        {QStringLiteral("cu_uptae"), 40},     {QStringLiteral("cu_jongmok"), 40},
        {QStringLiteral("cu_cpost"), 7},      {QStringLiteral("cu_cadd1"), 70},
        {QStringLiteral("cu_cadd2"), 70},     {QStringLiteral("cu_tel1"), 30},
        {QStringLiteral("cu_tel2"), 30},      {QStringLiteral("cu_fax"), 30},
        {QStringLiteral("cu_cudamdang"), 30}, {QStringLiteral("cu_handphon"), 30},
        {QStringLiteral("cu_email"), 70},     {QStringLiteral("cu_cudamdang2"), 30},
        {QStringLiteral("cu_handphon2"), 30}, {QStringLiteral("cu_email2"), 70},
        {QStringLiteral("cu_class"), 1},      {QStringLiteral("cu_tax"), 1},
        {QStringLiteral("cu_gubun"), 1},      {QStringLiteral("cu_inout"), 1},
        {QStringLiteral("cu_date"), 10},      {QStringLiteral("cu_memo"), 100},
        {QStringLiteral("cu_hadd1"), 70},     {QStringLiteral("cu_hadd2"), 70},
    };
    return w;
}

QString wordOf(const QStringList &letters, const QStringList &words, const QString &letter)
{
    const int i = letters.indexOf(letter);
    return i < 0 ? QString() : words.at(i);
}

// A register save never writes the key, nor the present values and the in-trade flag that the
// triggers and the toggle own.
const RegisterTable &customerTable()
{
    static const RegisterTable t{QStringLiteral("customer"), QStringLiteral("cu_no"),
                                 {QStringLiteral("cu_no"), QStringLiteral("cu_nowwon"), QStringLiteral("cu_inout")},
                                 cutCustomerText};
    return t;
}

} // namespace

int customerColumnWidth(const QString &column)
{
    return widths().value(column.toLower(), 0);
}

QString cutCustomerText(const QString &column, const QString &text)
{
    // A width of 0 means no listed limit, so the text passes whole instead of being cut to
    // nothing. A misspelt column name ends up here too.
    const int w = customerColumnWidth(column);
    return w > 0 ? text::cutCp949(text, w) : text;
}

QString customerKindWord(const QString &letter)
{
    return wordOf(kCustomerKindLetters, kCustomerKindWords, letter);
}

QString customerKindLetter(const QString &word)
{
    // Only the two exceptions are tested. This is no strict inverse of customerKindWord: an
    // unknown letter gives an empty word, and that comes back as O.
    if (word == QStringLiteral("매입처"))
        return QStringLiteral("I");
    if (word == QStringLiteral("혼합처"))
        return QStringLiteral("M");
    return QStringLiteral("O");
}

bool isCustomerCodeTaken(db::Database &db, const QString &code)
{
    // A code of 25 ASCII letters is compared by its first 20, as it would be stored. The query
    // leaves no key out, so a customer's own row also counts as holding the code.
    QSqlQuery q = db::exec(db, QStringLiteral("select cu_no from customer where cu_code = :code"),
                           {{QStringLiteral("code"), cutCustomerText(QStringLiteral("cu_code"), code)}});
    return q.next();
}

int insertCustomer(db::Database &db, const db::Params &columns)
{
    // The present balance starts at the opening one.
    double opening = 0;
    // The column name may come in any letter case. With cu_won at 50000 the new row starts with
    // cu_nowwon at 50000; without cu_won it starts at 0.
    for (const auto &[column, value] : columns)
        if (column.compare(QLatin1String("cu_won"), Qt::CaseInsensitive) == 0)
            opening = db::asDouble(value);
    // These two values go in as a separate list because customerTable bars both columns from the
    // caller's own.
    return insertRegisterRow(db, customerTable(), columns,
                             {{QStringLiteral("cu_nowwon"), opening},
                              {QStringLiteral("cu_inout"), QStringLiteral("I")}});
}

bool updateCustomer(db::Database &db, int no, std::vector<db::ColumnChange> changes)
{
    return updateRegisterRow(db, customerTable(), no, std::move(changes));
}

QStringList customerSearchColumns(int mode)
{
    // Mode 0 falls to the default. Mode 1 uses the alias d, so the caller's query has to join
    // damdang under that name.
    switch (mode) {
    case 1:
        return {"c.cu_daepyo", "c.cu_cudamdang", "c.cu_cudamdang2", "d.da_name"};
    case 2:
        return {"c.cu_tel1", "c.cu_tel2", "c.cu_fax", "c.cu_handphon", "c.cu_handphon2"};
    case 3:
        return {"c.cu_cadd1", "c.cu_cadd2", "c.cu_hadd1", "c.cu_hadd2"};
    case 4:
        return {"c.cu_code"};
    default:
        return {"c.cu_nick", "c.cu_name"};
    }
}

QString customerListOrder(const Settings &settings)
{
    // The leading space lets the clause be appended straight to a query. Other adds none, which
    // leaves the row order open.
    switch (settings.listOrder()) {
    case ListOrder::ByCode:
        return QStringLiteral(" order by c.cu_code");
    case ListOrder::ByName:
        return QStringLiteral(" order by c.cu_nick");
    case ListOrder::Other:
        break;
    }
    return {};
}

CustomerCopyCounts rewriteCustomerCopies(db::Database &db, int customer, const CustomerCopyRewrite &what,
                                         const std::function<void()> &step)
{
    CustomerCopyCounts counts;
    // Without this return the set list would be empty and the update statements invalid.
    if (what.isEmpty())
        return counts;
    db::Params params{{QStringLiteral("cu"), customer}};
    QStringList sets; // with "%1" for the table's prefix
    if (what.code) {
        sets << QStringLiteral("%1_cucode = :code");
        params.emplace_back(QStringLiteral("code"), text::cutCp949(*what.code, 20));
    }
    if (what.nick) {
        sets << QStringLiteral("%1_cunick = :nick");
        params.emplace_back(QStringLiteral("nick"), text::cutCp949(*what.nick, 40));
    }
    if (what.employee) {
        // Looked up once before the updates, so the three tables get the same texts. Both stay
        // empty when no row has the key, while the key itself is still written.
        QString code, name;
        QSqlQuery q = db::exec(db, QStringLiteral("select da_code, da_name from damdang where da_no = :no"),
                               {{QStringLiteral("no"), *what.employee}});
        if (q.next()) {
            code = db::asText(q.value(0));
            name = db::asText(q.value(1));
        }
        sets << QStringLiteral("%1_da_no = :dano") << QStringLiteral("%1_dacode = :dacode")
             << QStringLiteral("%1_daname = :daname");
        params.emplace_back(QStringLiteral("dano"), *what.employee);
        params.emplace_back(QStringLiteral("dacode"), text::cutCp949(code, 20));
        params.emplace_back(QStringLiteral("daname"), text::cutCp949(name, 30));
        if (step)
            step();
    }
    const QString set = sets.join(QStringLiteral(", "));
    auto run = [&](const QString &table, const QString &prefix) {
        // For a new nick the first call runs "update maechul_sum set cs_cunick = :nick where
        // cs_cu_no = :cu". The prefix is put into a copy, so set keeps its %1 for the next table.
        const int rows = db::execWrite(db,
                                       QStringLiteral("update %1 set %2 where %3_cu_no = :cu")
                                           .arg(table, QString(set).replace(QLatin1String("%1"), prefix), prefix),
                                       params);
        if (step)
            step();
        return rows;
    };
    // If a later update throws, the earlier ones remain for the caller to roll back. A given step
    // runs three times in all, or four with an employee.
    counts.maechulSum = run(QStringLiteral("maechul_sum"), QStringLiteral("cs"));
    counts.maechul = run(QStringLiteral("maechul"), QStringLiteral("ch"));
    counts.sugum = run(QStringLiteral("sugum"), QStringLiteral("su"));
    return counts;
}

} // namespace kovantu::app
