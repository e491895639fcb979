/*
 * Reads the daily report's figures from the database into a DailyFigures, in nine numbered steps.
 * run picks the step; most steps build one query of conditional sums and let readInto put its
 * columns into named boxes, after which the step works out the boxes derived from them. The first
 * two take their balances from the ledgers functions instead. The steps share the one figures
 * object and must run in rising order, because step 5 adds up boxes that steps 3 and 4 fill.
 */
#include "reports/daily/dailyreport.h"

#include "app/main.h"
#include "platform/db/rowreader.h"
#include "platform/text/datetext.h"

#include <stdexcept>

namespace kovantu::reports {

namespace {

// A count and a sum of one condition, as two columns.
QString countAndSum(const QString &condition, const QString &value)
{
    // Both parts go in with a single arg call, so a percent sign inside the condition is not taken
    // for a placeholder. A row whose condition is null falls to else and adds 0.
    return QStringLiteral("sum(case when %1 then 1 else 0 end), sum(case when %1 then %2 else 0 end)")
        .arg(condition, value);
}

// The book-type cells of money in (E, I) and out (F, J): kind, type, count box, amount box.
struct TypeCell {
    char kind;
    char type;
    // Names two boxes at once: 19 stands for the count in edt_c19 and the amount in ced_19.
    int number;
};
constexpr TypeCell kTypeCells[] = {
    {'E', '1', 19}, {'E', '2', 20}, {'E', '3', 21}, {'E', '5', 22}, {'F', '1', 23}, {'F', '2', 24},
    {'F', '4', 25}, {'F', '6', 26}, {'I', '1', 27}, {'I', '2', 28}, {'I', '3', 29}, {'I', '5', 30},
    {'J', '1', 31}, {'J', '2', 32}, {'J', '4', 33}, {'J', '6', 34}};

} // namespace

const QStringList &dailyBoxNames()
{
    // The figures are reached with at(), which throws for a name not listed here, so a new box
    // must be added to this list, and the report window needs a box of the same name. ced_banksum
    // is absent because bankSum carries it.
    static const QStringList names = [] {
        QStringList n;
        for (const char *kind : {"I", "O", "M", ""})
            n << QStringLiteral("edt_%1bond").arg(QLatin1String(kind)) << QStringLiteral("edt_%1debt").arg(QLatin1String(kind))
              << QStringLiteral("edt_%1sum1").arg(QLatin1String(kind));
        for (int i = 9; i <= 42; ++i)
            n << QStringLiteral("edt_c%1").arg(i) << QStringLiteral("ced_%1").arg(i);
        n << QStringLiteral("ced_g35") << QStringLiteral("ced_v35") << QStringLiteral("ced_g36") << QStringLiteral("ced_v36");
        for (int i = 19; i <= 26; ++i)
            n << QStringLiteral("edt_%1_%2").arg(i).arg(i + 8);
        n << QStringLiteral("ced_maesum") << QStringLiteral("ced_maechul_banip") << QStringLiteral("ced_maeip_banchul")
          << QStringLiteral("ced_susum") << QStringLiteral("ced_sugum_suhal") << QStringLiteral("ced_jibul_jihal")
          << QStringLiteral("ced_suip_jichul") << QStringLiteral("ced_ipgum_chulgum");
        return n;
    }();
    return names;
}

DailyFigures::DailyFigures()
{
    // Creates the keys that at() needs later.
    for (const QString &name : dailyBoxNames())
        boxes[name] = 0;
}

// Keeps a reference to db, which must outlive the reader.
DailyReportReader::DailyReportReader(db::Database &db, const QDate &start, const QDate &end)
    : db_(db), start_(start), end_(end)
{
}

// Step 1 adds to its boxes without clearing them, so run it once per reader; a second run would
// double the customer figures.
void DailyReportReader::run(int step)
{
    switch (step) {
    case 1: customers(); break;
    case 2: books(); break;
    case 3: deals(); break;
    case 4: cashBook(); break;
    case 5: byBookType(); break;
    case 6: taxInvoices(); break;
    case 7: bills(); break;
    case 8: estimates(); break;
    case 9: orders(); break;
    default: throw std::out_of_range("daily report step");
    }
}

void DailyReportReader::customers()
{
    for (const ledgers::CustomerBalance &c : ledgers::customerBalancesAtEndOfDay(db_, end_)) {
        // A balance of 0 lands on the debt side, where it adds nothing. Debts keep their minus
        // sign.
        const bool receivable = c.balance > 0;
        // A customer of another kind counts in the totals but in no row of its own.
        const QString kind = c.kind == u"I" || c.kind == u"O" || c.kind == u"M" ? c.kind : QString();
        if (!kind.isEmpty())
            f_.boxes.at((receivable ? QStringLiteral("edt_%1bond") : QStringLiteral("edt_%1debt")).arg(kind)) += c.balance;
        f_.boxes.at(receivable ? QStringLiteral("edt_bond") : QStringLiteral("edt_debt")) += c.balance;
    }
    // As debts are negative, adding gives the net: balances of 500 and -200 make bond 500, debt
    // -200 and sum 300.
    for (const char *kind : {"I", "O", "M", ""}) {
        const QLatin1String k(kind);
        f_.boxes.at(QStringLiteral("edt_%1sum1").arg(k)) =
            f_.boxes.at(QStringLiteral("edt_%1bond").arg(k)) + f_.boxes.at(QStringLiteral("edt_%1debt").arg(k));
    }
}

void DailyReportReader::books()
{
    f_.books = ledgers::bookBalancesAtEndOfDay(db_, end_);
    f_.bankSum = 0;
    for (const ledgers::BookBalance &b : f_.books)
        f_.bankSum += b.balance;
}

// names must follow the order of the query's columns, one box per column, since position alone
// ties them together. Queries that use neither :sale nor :buy are given them all the same.
void DailyReportReader::readInto(const QString &sql, const QStringList &names)
{
    // The two sides of invoices and bills are bound like the dates.
    const db::RowSet row = db::readRows(db_, sql,
                                        {{QStringLiteral(":startdate"), text::dateText(start_)},
                                         {QStringLiteral(":enddate"), text::dateText(end_)},
                                         {QStringLiteral(":sale"), QStringLiteral("매출")},
                                         {QStringLiteral(":buy"), QStringLiteral("매입")}});
    // Rounding happens before the derived boxes are worked out, so a difference on the page agrees
    // with the two figures it is made from.
    for (int i = 0; i < names.size(); ++i)
        f_.boxes.at(names.at(i)) = row.rowCount() > 0 ? double(app::roundHalfEven(row.real(0, i))) : 0;
}

void DailyReportReader::deals()
{
    QStringList sums, names;
    // A..H into boxes 9, 11, 12, 10, 13, 15, 14, 16.
    const int boxOf[8] = {9, 11, 12, 10, 13, 15, 14, 16};
    // A letter adds two columns and two names in step: B gives the count for edt_c11 and the sum
    // of cs_salesum for ced_11. The eight letters make 16 of each.
    for (int k = 0; k < 8; ++k) {
        sums << countAndSum(QStringLiteral("cs_gbcode_first = '%1'").arg(QChar(u'A' + k)), QStringLiteral("cs_salesum"));
        names << QStringLiteral("edt_c%1").arg(boxOf[k]) << QStringLiteral("ced_%1").arg(boxOf[k]);
    }
    readInto(QStringLiteral("select ") + sums.join(QStringLiteral(", "))
                 + QStringLiteral(" from maechul_sum where cs_date between :startdate and :enddate"),
             names);
    box("ced_maesum") = box("ced_9") - box("ced_11");
    box("ced_maechul_banip") = box("ced_9") + box("ced_10");
    box("ced_maeip_banchul") = box("ced_11") + box("ced_12");
    box("ced_susum") = box("ced_13") - box("ced_15");
    box("ced_sugum_suhal") = box("ced_13") + box("ced_14");
    box("ced_jibul_jihal") = box("ced_15") + box("ced_16");
}

void DailyReportReader::cashBook()
{
    readInto(QStringLiteral("select %1, %2 from sugum where su_date between :startdate and :enddate")
                 .arg(countAndSum(QStringLiteral("su_gbcode_first = 'I'"), QStringLiteral("su_won")),
                      countAndSum(QStringLiteral("su_gbcode_first = 'J'"), QStringLiteral("su_won"))),
             {QStringLiteral("edt_c17"), QStringLiteral("ced_17"), QStringLiteral("edt_c18"), QStringLiteral("ced_18")});
    box("ced_suip_jichul") = box("ced_17") - box("ced_18");
}

void DailyReportReader::byBookType()
{
    QStringList sums, names;
    for (const TypeCell &c : kTypeCells) {
        sums << countAndSum(QStringLiteral("s.su_gbcode_first = '%1' and b.bo_type = '%2'")
                                .arg(QChar(QLatin1Char(c.kind))).arg(QChar(QLatin1Char(c.type))),
                            QStringLiteral("s.su_won"));
        names << QStringLiteral("edt_c%1").arg(c.number) << QStringLiteral("ced_%1").arg(c.number);
    }
    // A sugum row without a matching book stays in the join, but its bo_type is null, so it counts
    // in no cell. A pair of kind and type that kTypeCells lacks is left out likewise.
    readInto(QStringLiteral("select ") + sums.join(QStringLiteral(", "))
                 + QStringLiteral(" from sugum s left join books b on b.bo_no = s.su_bo_no"
                                  " where s.su_date between :startdate and :enddate"),
             names);
    // 19 to 22 (E) pair with 27 to 30 (I), and 23 to 26 (F) with 31 to 34 (J).
    for (int i = 19; i <= 26; ++i)
        f_.boxes.at(QStringLiteral("edt_%1_%2").arg(i).arg(i + 8)) =
            f_.boxes.at(QStringLiteral("ced_%1").arg(i)) + f_.boxes.at(QStringLiteral("ced_%1").arg(i + 8));
    // Boxes 13 and 15 come from deals, 17 and 18 from cashBook; without those steps zeros would be
    // added here. These totals are not narrowed to the book types of the cells above.
    box("edt_c41") = box("edt_c13") + box("edt_c17");
    box("edt_c42") = box("edt_c15") + box("edt_c18");
    box("ced_41") = box("ced_13") + box("ced_17");
    box("ced_42") = box("ced_15") + box("ced_18");
    box("ced_ipgum_chulgum") = box("ced_41") - box("ced_42");
}

void DailyReportReader::taxInvoices()
{
    QStringList sums;
    // A side gives four columns: count, te_salegum, te_salevat and te_salesum. The box names
    // passed below keep that order, first the sale side, then the buy side.
    for (const char *side : {":sale", ":buy"}) {
        // The side stays in the SQL as a parameter name; readInto binds its value.
        const QString is = QStringLiteral("te_gubun = %1").arg(QLatin1String(side));
        sums << countAndSum(is, QStringLiteral("te_salegum"))
             << QStringLiteral("sum(case when %1 then te_salevat else 0 end), sum(case when %1 then te_salesum else 0 end)").arg(is);
    }
    readInto(QStringLiteral("select ") + sums.join(QStringLiteral(", "))
                 + QStringLiteral(" from tex where te_date between :startdate and :enddate"),
             {QStringLiteral("edt_c35"), QStringLiteral("ced_g35"), QStringLiteral("ced_v35"), QStringLiteral("ced_35"),
              QStringLiteral("edt_c36"), QStringLiteral("ced_g36"), QStringLiteral("ced_v36"), QStringLiteral("ced_36")});
}

void DailyReportReader::bills()
{
    readInto(QStringLiteral("select %1, %2 from bil where bi_date between :startdate and :enddate")
                 .arg(countAndSum(QStringLiteral("bi_gubun = :sale"), QStringLiteral("bi_salesum")),
                      countAndSum(QStringLiteral("bi_gubun = :buy"), QStringLiteral("bi_salesum"))),
             {QStringLiteral("edt_c37"), QStringLiteral("ced_37"), QStringLiteral("edt_c38"), QStringLiteral("ced_38")});
}

void DailyReportReader::estimates()
{
    // An aggregate without group by returns one row even when the period holds no estimates.
    readInto(QStringLiteral("select count(*), sum(es_gum) from estimate where es_date between :startdate and :enddate"),
             {QStringLiteral("edt_c39"), QStringLiteral("ced_39")});
}

void DailyReportReader::orders()
{
    readInto(QStringLiteral("select count(*), sum(ba_gum) from balju where ba_date between :startdate and :enddate"),
             {QStringLiteral("edt_c40"), QStringLiteral("ced_40")});
}

DailyFigures readDailyReport(db::Database &db, const QDate &start, const QDate &end)
{
    DailyReportReader reader(db, start, end);
    // A step that throws ends the call, and the figures read so far are lost with the reader. The
    // report window runs the steps itself in order to keep them.
    for (int step = 1; step <= DailyReportReader::kSteps; ++step)
        reader.run(step);
    return reader.figures();
}

} // namespace kovantu::reports
