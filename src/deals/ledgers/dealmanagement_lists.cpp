// The lists of the ledger by customer, without widgets.

#include "deals/ledgers/dealmanagement.h"

#include "app/datehelpers.h"
#include "masters/customers/customerrecord.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"

#include <QStringList>

namespace kovantu::ledgers {

// Reads the customer list and its balances with one select each, and turns a period preset and the
// summary dates into a range and into texts. Both selects use the same trade filter and the same
// optional employee filter, so the map of balances covers the customers of the plain list and can
// be matched to its rows by key. No state is kept between calls: the database, the settings and
// today's date come in as arguments.
std::vector<grid::Record> customerListRecords(db::Database &db, const app::Settings &settings,
                                              const CustomerListQuery &query)
{
    QString sql = QStringLiteral("select c.cu_code, c.cu_nick, c.cu_daepyo, c.cu_tel1, d.da_name, c.cu_gubun,"
                                 " c.cu_tel2, c.cu_fax, c.cu_handphon, c.cu_nowwon, c.cu_no"
                                 " from customer c left join damdang d on c.cu_da_no = d.da_no"
                                 " where c.cu_inout = 'I'");
    db::Params params;
    if (query.onlyEmployee > 0) {
        sql += QStringLiteral(" and c.cu_da_no = :dano");
        params.emplace_back(QStringLiteral(":dano"), query.onlyEmployee);
    }
    if (!query.mode.isEmpty()) {
        // The box's own order differs from the register's; the word picks the columns.
        const QStringList columns = app::customerSearchColumns(int(app::kCustomerSearchModes.indexOf(query.mode)));
        QStringList conditions;
        for (const QString &c : columns)
            conditions << c + QStringLiteral(" containing :find");
        // The parentheses hold the or-chain together. In SQL "and" binds tighter than "or", so
        // without them a match in the second column would bring in customers outside the trade and
        // employee filters.
        sql += QStringLiteral(" and (") + conditions.join(QStringLiteral(" or ")) + QLatin1Char(')');
        params.emplace_back(QStringLiteral(":find"), query.text);
    }
    sql += app::customerListOrder(settings);
    const db::RowSet q = db::readRows(db, sql, params);
    std::vector<grid::Record> rows;
    rows.reserve(size_t(q.rowCount()));
    // The values stand in the order of kCustomerListFields, so the select, this row and that list
    // have to change together. The kind goes in as its word, not its letter.
    for (int r = 0; r < q.rowCount(); ++r)
        rows.push_back({q.string(r, 0), q.string(r, 1), q.string(r, 2), q.string(r, 3), q.string(r, 4),
                        app::customerKindWord(q.string(r, 5)), q.string(r, 6), q.string(r, 7), q.string(r, 8),
                        q.real(r, 9), int(q.integer(r, 10))});
    return rows;
}

std::map<int, double> customerListBalances(db::Database &db, int onlyEmployee)
{
    QString sql = QStringLiteral("select cu_no, cu_nowwon from customer where cu_inout = 'I'");
    db::Params params;
    if (onlyEmployee > 0) {
        sql += QStringLiteral(" and cu_da_no = :dano");
        params.emplace_back(QStringLiteral(":dano"), onlyEmployee);
    }
    const db::RowSet q = db::readRows(db, sql, params);
    std::map<int, double> balances;
    for (int r = 0; r < q.rowCount(); ++r)
        balances[int(q.integer(r, 0))] = q.real(r, 1);
    return balances;
}

std::optional<app::DateRange> ledgerPresetRange(app::LedgerPeriod preset, const QDate &today)
{
    using P = app::LedgerPeriod;
    switch (preset) {
    case P::All:
        return app::DateRange{QDate(2000, 1, 1), today};
    case P::ThisYear:
        // The year, quarter and month presets run to the end of their period, so they take in
        // deals dated after today; the other ranges stop at today.
        return app::DateRange{app::dateBeginOfYear(today), app::dateEndOfYear(today)};
    case P::Last6Months:
        return app::DateRange{app::Month6start(today), today};
    case P::Last1Year:
        return app::DateRange{app::Month12start(today), today};
    case P::Last2Years:
        // Each further year goes back another 365 days before Month12start is applied, up to 1460
        // (4 × 365) for five years. Leap days are not counted: from 2024-10-30 the step of 365
        // lands on 2023-10-31.
        return app::DateRange{app::Month12start(today.addDays(-365)), today};
    case P::Last3Years:
        return app::DateRange{app::Month12start(today.addDays(-730)), today};
    case P::Last4Years:
        return app::DateRange{app::Month12start(today.addDays(-1095)), today};
    case P::Last5Years:
        return app::DateRange{app::Month12start(today.addDays(-1460)), today};
    case P::ThisQuarter:
        return app::DateRange{app::dateBeginOfQuarter(today), app::dateEndOfQuarter(today)};
    case P::ThisMonth:
        return app::DateRange{app::dateBeginOfMonth(today), app::dateEndOfMonth(today)};
    case P::Other:
        break;
    }
    return std::nullopt;
}

QString summaryDayText(const QDate &d)
{
    // Numbers are not padded: 2024-03-05 gives "(2024년 3월 5일)".
    return QStringLiteral("(%1년 %2월 %3일)").arg(d.year()).arg(d.month()).arg(d.day());
}

QString summaryMonthText(const QDate &d)
{
    return QStringLiteral("(%1년 %2월)").arg(d.year()).arg(d.month());
}

QString summaryYearText(const QDate &d)
{
    return QStringLiteral("(%1년)").arg(d.year());
}

} // namespace kovantu::ledgers
