#include "masters/customers/customerrecord.h"

#include "app/settings.h"
#include "platform/db/query.h"
#include "platform/text/cp949.h"

#include <QHash>

namespace kovantu::app {

namespace {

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

// The register's columns with their values, texts cut to their widths, in table order.
db::Params customerParams(const CustomerValues &v)
{
    auto cut = [](const char *column, const QString &text) { return cutCustomerText(QLatin1String(column), text); };
    return {
        {"cu_code", cut("cu_code", v.cu_code)},
        {"cu_name", cut("cu_name", v.cu_name)},
        {"cu_nick", cut("cu_nick", v.cu_nick)},
        {"cu_da_no", v.cu_da_no},
        {"cu_bo_no", v.cu_bo_no},
        {"cu_daepyo", cut("cu_daepyo", v.cu_daepyo)},
        {"cu_saupcode", cut("cu_saupcode", v.cu_saupcode)},
        {"cu_subcode", cut("cu_subcode", v.cu_subcode)},
        {"cu_uptae", cut("cu_uptae", v.cu_uptae)},
        {"cu_jongmok", cut("cu_jongmok", v.cu_jongmok)},
        {"cu_cpost", cut("cu_cpost", v.cu_cpost)},
        {"cu_cadd1", cut("cu_cadd1", v.cu_cadd1)},
        {"cu_cadd2", cut("cu_cadd2", v.cu_cadd2)},
        {"cu_tel1", cut("cu_tel1", v.cu_tel1)},
        {"cu_tel2", cut("cu_tel2", v.cu_tel2)},
        {"cu_fax", cut("cu_fax", v.cu_fax)},
        {"cu_cudamdang", cut("cu_cudamdang", v.cu_cudamdang)},
        {"cu_handphon", cut("cu_handphon", v.cu_handphon)},
        {"cu_email", cut("cu_email", v.cu_email)},
        {"cu_cudamdang2", cut("cu_cudamdang2", v.cu_cudamdang2)},
        {"cu_handphon2", cut("cu_handphon2", v.cu_handphon2)},
        {"cu_email2", cut("cu_email2", v.cu_email2)},
        {"cu_class", v.cu_class},
        {"cu_tax", v.cu_tax},
        {"cu_gubun", v.cu_gubun},
        {"cu_won", v.cu_won},
        {"cu_safewon", v.cu_safewon},
        {"cu_date", v.cu_date},
        {"cu_memo", cut("cu_memo", v.cu_memo)},
    };
}

QStringList namesOf(const db::Params &params)
{
    QStringList names;
    for (const auto &[name, value] : params)
        names << name;
    return names;
}

} // namespace

int customerColumnWidth(const QString &column)
{
    return widths().value(column.toLower(), 0);
}

QString cutCustomerText(const QString &column, const QString &text)
{
    const int w = customerColumnWidth(column);
    return w > 0 ? text::cutCp949(text, w) : text;
}

QString customerKindWord(const QString &letter)
{
    return wordOf(kCustomerKindLetters, kCustomerKindWords, letter);
}

QString taxTypeListWord(const QString &letter)
{
    return wordOf(kTaxTypeLetters, kTaxTypeListWords, letter);
}

QString customerKindLetter(const QString &word)
{
    if (word == QStringLiteral("매입처"))
        return QStringLiteral("I");
    if (word == QStringLiteral("혼합처"))
        return QStringLiteral("M");
    return QStringLiteral("O");
}

QString taxTypeLetter(const QString &word)
{
    if (word == QStringLiteral("별도"))
        return QStringLiteral("O");
    if (word == QStringLiteral("면세"))
        return QStringLiteral("N");
    if (word == QStringLiteral("영세") || word == QStringLiteral("영세율"))
        return QStringLiteral("Z");
    if (word == QStringLiteral("없음"))
        return QStringLiteral("E");
    return QStringLiteral("I");
}

bool isCustomerCodeTaken(db::Database &db, const QString &code)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select cu_no from customer where cu_code = :code"),
                           {{QStringLiteral("code"), code}});
    return q.next();
}

int insertCustomer(db::Database &db, const CustomerValues &v)
{
    db::Params p = customerParams(v);
    QStringList columns = namesOf(p);
    QStringList marks;
    for (const QString &c : columns)
        marks << QLatin1Char(':') + c;
    p.emplace_back(QStringLiteral("cu_nowwon"), v.cu_won);
    p.emplace_back(QStringLiteral("cu_inout"), QStringLiteral("I"));
    return db::insertReturningKey(
        db,
        QStringLiteral("insert into customer (%1, cu_nowwon, cu_inout) values (%2, :cu_nowwon, :cu_inout)")
            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        QStringLiteral("cu_no"), p);
}

void updateCustomer(db::Database &db, int no, const CustomerValues &v)
{
    db::Params p = customerParams(v);
    QStringList sets;
    for (const QString &c : namesOf(p))
        sets << c + QStringLiteral(" = :") + c;
    p.emplace_back(QStringLiteral("no"), no);
    db::execWrite(db, QStringLiteral("update customer set %1 where cu_no = :no").arg(sets.join(QStringLiteral(", "))),
                  p);
}

QStringList customerSearchColumns(int mode)
{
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
        const int rows = db::execWrite(db,
                                       QStringLiteral("update %1 set %2 where %3_cu_no = :cu")
                                           .arg(table, QString(set).replace(QLatin1String("%1"), prefix), prefix),
                                       params);
        if (step)
            step();
        return rows;
    };
    counts.maechulSum = run(QStringLiteral("maechul_sum"), QStringLiteral("cs"));
    counts.maechul = run(QStringLiteral("maechul"), QStringLiteral("ch"));
    counts.sugum = run(QStringLiteral("sugum"), QStringLiteral("su"));
    return counts;
}

} // namespace kovantu::app
