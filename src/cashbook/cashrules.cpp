/*
 * Turns the stored movements of a money book into rows with running balances and totals, and
 * stores, reads back and deletes entries. readCashBook makes one read of the rows with their
 * balances, and the period, grid and total functions work on that read; of these only cashTotals
 * may go back to the database. The rows of one entry share a su_skey, and a transfer line takes
 * two of them, one in each book, told apart by comparing su_bo_no with su_write_no. The writing
 * functions open no transaction themselves, so the caller must hold one around them.
 */
#include "cashbook/cashrules.h"

#include "app/amountrule.h"
#include "app/textrule.h"
#include "books/bookrecord.h"
#include "deals/ledgers/balancewalk.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/grid/gridmodel.h"
#include "platform/text/cp949.h"


namespace kovantu::cashbook {

int cashKindSign(QStringView kind)
{
    // Kinds are single letters. The length test also keeps front() off an empty view, so an empty
    // kind or one of two letters counts as neither side and moves no balance.
    if (kind.size() != 1)
        return 0;
    switch (kind.front().unicode()) {
    case 'E': case 'I': case 'K':
        return 1;
    case 'F': case 'J': case 'L':
        return -1;
    default:
        return 0;
    }
}

QString transferTypeCaption(const QString &code)
{
    if (code == QLatin1String("6"))
        return QStringLiteral("지불어음");
    return app::bookTypeCaption(code);
}

QStringList panelTypeItems()
{
    QStringList items;
    for (const QString &code : app::kBookTypeCodes)
        items << transferTypeCaption(code);
    return items;
}

CashRow CashBook::row(int i) const
{
    const db::RowSet &r = *rows;
    CashRow out;
    out.no = int(r.integer(i, kCashNo));
    out.date = r.string(i, kCashDate);
    out.kind = r.string(i, kCashKind);
    out.jukyo = r.string(i, kCashJukyo);
    out.writeNo = int(r.integer(i, kCashWriteNo));
    out.skey = int(r.integer(i, kCashSkey));
    out.balance = balances[std::size_t(i)];
    const double won = r.real(i, kCashWon);
    const QChar k = out.kind.size() == 1 ? out.kind.front() : QChar();
    const auto title = [&] {
        if (!titles)
            return QString();
        const auto t = titles->find(int(r.integer(i, kCashTitle)));
        return t == titles->end() ? QString() : t->second;
    };
    if (k == u'E' || k == u'F') {
        out.account = title();
        out.link = r.string(i, kCashCunick);
        out.enable = QStringLiteral("N");
    } else if (k == u'I' || k == u'J') {
        out.account = title();
        out.enable = QStringLiteral("Y");
    } else if (k == u'K' || k == u'L') {
        // Both legs of a transfer carry the writing book in su_write_no, so only the leg lying in
        // that book gets "Y". A transfer written in book 3 to book 5 gives "Y" for the row in book
        // 3 and "N" for the row in book 5.
        out.account = transferTypeCaption(r.string(i, kCashLbotype));
        out.link = r.string(i, kCashLboname);
        out.enable = r.integer(i, kCashBoNo) == out.writeNo ? QStringLiteral("Y") : QStringLiteral("N");
    }
    const int sign = cashKindSign(out.kind);
    if (sign > 0) {
        out.income = won;
        out.hasIncome = true;
    } else if (sign < 0) {
        out.expense = won;
        out.hasExpense = true;
    }
    return out;
}

CashBook readCashBook(db::Database &db, int book, const QDate &start)
{
    CashBook out;
    // The present balance and the rows walked back from it read in one state of the book.
    const db::ReadSnapshot snapshot(db);
    const db::RowSet present =
        db::readRows(db, QStringLiteral("select bo_prbalance from books where bo_no = :bo"), {{"bo", book}});
    out.lastBalance = present.rowCount() > 0 ? present.real(0, 0) : 0.0;
    const db::RowSet titles = db::readRows(db, kCashTitlesSql);
    auto byNo = std::make_shared<std::unordered_map<int, QString>>();
    for (int r = 0; r < titles.rowCount(); ++r)
        byNo->emplace(int(titles.integer(r, 0)), titles.string(r, 1));
    out.titles = std::move(byNo);
    // Rows are mostly stored in the order they were written, which is mostly the date order:
    // the check is one pass, the sort and the copy only for a book written out of order.
    auto rows = std::make_shared<db::RowSet>(db::inDateAndKeyOrder(
        db::readRows(db, kCashBookSql, {{"bo", book}, {"start", start.toString(Qt::ISODate)}}), u"su_date", u"su_no"));
    // Each effect is the signed amount of a row. With a last balance of 1000 and effects +300 and
    // -100, the balances after the rows are 1100 and 1000. The present balance belongs after the
    // newest row, which is why the read has no end date and the rows must be in date and key order
    // before this step.
    std::vector<double> effects(std::size_t(rows->rowCount()));
    for (int i = 0; i < rows->rowCount(); ++i)
        effects[std::size_t(i)] = cashKindSign(rows->text(i, kCashKind)) * rows->real(i, kCashWon);
    out.balances = ledgers::balancesAfterEach(out.lastBalance, effects);
    out.rows = std::move(rows);
    return out;
}

std::vector<int> rowsInPeriod(const CashBook &book, const QDate &start, const QDate &end)
{
    std::vector<int> out;
    // Dates as yyyy-MM-dd text sort in calendar order, so plain text comparison is enough; both
    // ends are included.
    const QString from = start.toString(Qt::ISODate), to = end.toString(Qt::ISODate);
    for (int i = 0; i < book.size(); ++i) {
        const QStringView d = book.rows->text(i, kCashDate);
        if (d >= from && d <= to)
            out.push_back(i);
    }
    return out;
}

void fillCashRecords(grid::GridModel &model, const CashBook &book, const QDate &start, const QDate &end)
{
    if (!book.rows) {
        model.clear();
        return;
    }
    using Rows = db::RowSet;
    // The column functions run later, when cells are shown, so they must own what they read.
    // Copying the CashBook shares rows and titles through their pointers and copies only the last
    // balance and the vector of balances.
    const auto kept = std::make_shared<const CashBook>(book);
    // The cells whose rule depends on the kind as CashBook::row makes them.
    const auto ofRow = [kept](QString CashRow::*field) {
        return grid::ReadColumn{-1, [kept, field](const Rows &, int r) { return QVariant(kept->row(r).*field); }};
    };
    const auto side = [](int sign) {
        return grid::ReadColumn{-1, [sign](const Rows &s, int r) {
                                    return cashKindSign(s.text(r, kCashKind)) == sign ? QVariant(s.real(r, kCashWon))
                                                                                      : QVariant();
                                }};
    };
    // The order must be that of the model's columns, and r has to count from the first row of the
    // whole read, not of the period, since it also indexes balances.
    std::vector<grid::ReadColumn> columns{
        {-1, [](const Rows &s, int r) { return QVariant(int(s.integer(r, kCashNo))); }},
        {-1, [](const Rows &s, int r) { return QVariant(s.string(r, kCashDate)); }},
        ofRow(&CashRow::account),
        {-1, [](const Rows &s, int r) { return QVariant(s.string(r, kCashJukyo)); }},
        ofRow(&CashRow::link),
        side(1),
        side(-1),
        {-1, [kept](const Rows &, int r) { return QVariant(kept->balances[std::size_t(r)]); }},
        {-1, [](const Rows &s, int r) { return QVariant(s.string(r, kCashKind)); }},
        {-1, [](const Rows &s, int r) { return QVariant(int(s.integer(r, kCashWriteNo))); }},
        {-1, [](const Rows &s, int r) { return QVariant(int(s.integer(r, kCashSkey))); }},
        ofRow(&CashRow::enable),
    };
    // The shown rows are one run of the date order.
    const std::vector<int> shown = rowsInPeriod(book, start, end);
    // Because rowsInPeriod yields neighbouring indices, the first one and the count describe the
    // period: indices 4, 5 and 6 become start 4 and length 3. An empty period has no front() and
    // passes 0 and 0.
    model.fillFrom(book.rows, std::move(columns), shown.empty() ? 0 : shown.front(), int(shown.size()));
}

CashTotals readCashTotals(db::Database &db, int book, const QDate &today)
{
    const QString day = today.toString(Qt::ISODate);
    const QString monthStart = QDate(today.year(), today.month(), 1).toString(Qt::ISODate);
    const QString monthEnd = QDate(today.year(), today.month(), today.daysInMonth()).toString(Qt::ISODate);
    const QString yearStart = QDate(today.year(), 1, 1).toString(Qt::ISODate);
    const QString yearEnd = QDate(today.year(), 12, 31).toString(Qt::ISODate);
    auto sum = [](const char *from, const char *to, const char *kinds) {
        return QStringLiteral("coalesce(sum(case when su_date between :%1 and :%2 and su_gbcode_first in (%3)"
                              " then su_won else 0 end), 0)")
            .arg(QLatin1String(from), QLatin1String(to), QLatin1String(kinds));
    };
    // Today and its month lie within its year, so limiting the rows to the year drops nothing that
    // the narrower sums need.
    const QString sql = QStringLiteral("select %1, %2, %3, %4, %5, %6 from sugum where su_bo_no = :bo"
                                       " and su_date between :ys and :ye")
                            .arg(sum("d", "d", "'E', 'I'"), sum("d", "d", "'F', 'J'"), sum("ms", "me", "'E', 'I'"),
                                 sum("ms", "me", "'F', 'J'"), sum("ys", "ye", "'E', 'I'"), sum("ys", "ye", "'F', 'J'"));
    const db::RowSet sums = db::readRows(db, sql,
                                         {{"bo", book}, {"d", day}, {"ms", monthStart}, {"me", monthEnd},
                                          {"ys", yearStart}, {"ye", yearEnd}});
    CashTotals t;
    if (sums.rowCount() > 0) {
        t.dayIn = sums.real(0, 0);
        t.dayOut = sums.real(0, 1);
        t.monthIn = sums.real(0, 2);
        t.monthOut = sums.real(0, 3);
        t.yearIn = sums.real(0, 4);
        t.yearOut = sums.real(0, 5);
    }
    return t;
}

CashTotals cashTotals(db::Database &db, int bookNo, const CashBook &book, const QDate &start, const QDate &today)
{
    // The read has no upper date, so its start alone decides whether it covers the year. For today
    // 2024-05-10 a read from 2024-01-01 or earlier is summed in memory, while one from 2024-02-01
    // lacks January and goes to the database.
    if (!book.rows || start > QDate(today.year(), 1, 1))
        return readCashTotals(db, bookNo, today);
    const QString day = today.toString(Qt::ISODate);
    const QString monthStart = QDate(today.year(), today.month(), 1).toString(Qt::ISODate);
    const QString monthEnd = QDate(today.year(), today.month(), today.daysInMonth()).toString(Qt::ISODate);
    const QString yearStart = QDate(today.year(), 1, 1).toString(Qt::ISODate);
    const QString yearEnd = QDate(today.year(), 12, 31).toString(Qt::ISODate);
    CashTotals t;
    const db::RowSet &r = *book.rows;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QStringView kind = r.text(i, kCashKind), date = r.text(i, kCashDate);
        // Money in and out only: transfers (K, L) leave the totals alone.
        const bool in = kind == u"E" || kind == u"I", out = kind == u"F" || kind == u"J";
        if ((!in && !out) || date < yearStart || date > yearEnd)
            continue;
        const double won = r.real(i, kCashWon);
        (in ? t.yearIn : t.yearOut) += won;
        if (date >= monthStart && date <= monthEnd)
            (in ? t.monthIn : t.monthOut) += won;
        if (date == day)
            (in ? t.dayIn : t.dayOut) += won;
    }
    return t;
}

// Unlike in CashTotals, transfers count here, as cashKindSign gives K and L a sign too. The
// columns are found by field name, so the model must have those that fillCashRecords fills.
ScreenSums screenSums(const grid::GridModel &model, const std::vector<int> &records)
{
    ScreenSums s;
    const int kind = model.columnIndex(QStringLiteral("gbcodefirst"));
    const int in = model.columnIndex(QStringLiteral("income"));
    const int out = model.columnIndex(QStringLiteral("expense"));
    for (int r : records) {
        const int sign = cashKindSign(model.value(r, kind).toString());
        if (sign > 0)
            s.in += model.value(r, in).toDouble();
        else if (sign < 0)
            s.out += model.value(r, out).toDouble();
    }
    return s;
}

// The order of the tests decides which message appears when several apply: a transfer without a
// target in an income entry gets the income message, not the one about the missing book. A cash
// line has only its memo to pass.
QString lineRefusal(const CashLine &line, const CashEntry &entry)
{
    // The memo box takes several lines: tab and line breaks pass.
    if (const std::optional<char32_t> cp = app::firstControlCharacter(line.jukyo, true))
        return app::controlCharacterRefusal(QStringLiteral("적요"), *cp);
    if (line.gubun != 1)
        return {};
    if (line.acbono == entry.bookNo)
        return kSameBook;
    if (entry.side == QLatin1String("I"))
        return kTransferInIncome;
    if (line.acbono == 0)
        return kNoTransferTarget;
    return {};
}

namespace {

const QString kInsertRow = QStringLiteral(
    "insert into sugum (su_date, su_won, su_gbcode_first, su_jukyo, su_gmcode, su_bo_no, su_bocode, su_boname,"
    " su_lbo_no, su_lbocode, su_lboname, su_lbotype, su_skey, su_write_no) values (:date, :won, :kind, :jukyo,"
    " :gmcode, :bo, :bocode, :boname, :lbo, :lbocode, :lboname, :lbotype, :skey, :write)");

} // namespace

int writeCashEntry(db::Database &db, const CashEntry &entry, int oldKey)
{
    // All lines are checked before the first write, so a refused line stops the entry while its
    // stored rows are still untouched.
    for (size_t i = 0; i < entry.lines.size(); ++i) {
        const CashLine &line = entry.lines[i];
        if (line.gubun == 1 && line.acbono == 0)
            throw UserError(kNoTransferTarget);
        if (!app::storableAmount(line.won))
            throw UserError(app::kDealAmountRefused);
        if (const std::optional<char32_t> cp = app::firstControlCharacter(line.jukyo, true))
            throw UserError(app::controlCharacterLineRefusal(QStringLiteral("적요"), int(i) + 1, *cp));
    }
    // Correcting an entry replaces it: the key finds all its rows, including the legs in other
    // books.
    if (oldKey != 0)
        db::execWrite(db, QStringLiteral("delete from sugum where su_skey = :k"), {{"k", oldKey}});
    // An entry corrected down to no lines ends here, with its old rows deleted and nothing put in
    // their place.
    if (entry.lines.empty())
        return 0;
    // One key for the whole entry ties its lines together. A Firebird generator stands outside the
    // transaction, so a write that is rolled back leaves a gap in the numbers.
    const int key = db::scalarInt(db, QStringLiteral("select gen_id(GE_SUGUM_SKEY, 1) from rdb$database"));
    const bool expense = entry.side != QLatin1String("I");
    const QString code = text::cutCp949(entry.bookCode, 20), name = text::cutCp949(entry.bookName, 30);
    const QString ownType = app::bookTypeCode(entry.bookType);
    for (const CashLine &line : entry.lines) {
        const QString jukyo = text::cutCp949(line.jukyo, 100);
        // These values are the same in each row of a line. su_write_no stays the entry's own book
        // even in the row that goes into the other book, which is how the two legs are told apart
        // later.
        db::Params p{{"date", entry.date}, {"won", line.won}, {"jukyo", jukyo}, {"skey", key},
                     {"write", entry.bookNo}};
        auto set = [&p](const char *name, const QVariant &v) { p.emplace_back(QString::fromLatin1(name), v); };
        if (line.gubun != 1) {
            set("kind", expense ? QStringLiteral("J") : QStringLiteral("I"));
            set("gmcode", line.acbono);
            set("bo", entry.bookNo);
            set("bocode", code);
            set("boname", name);
            set("lbo", 0);
            set("lbocode", QString(""));
            set("lboname", QString(""));
            set("lbotype", QString(""));
            db::execWrite(db, kInsertRow, p);
            continue;
        }
        const QString otherCode = text::cutCp949(line.bocode, 20), otherName = text::cutCp949(line.link, 30);
        // The leg in the writing book goes in first: readCashEntry takes the side from the last
        // row, and deleteCashRow looks for the partner at a higher su_no. A transfer of 500 from
        // book 3 to book 5 in an expense entry becomes an L row in book 3 linked to 5, then a K
        // row in book 5 linked to 3.
        db::Params own = p;
        own.insert(own.end(), {{"kind", expense ? QStringLiteral("L") : QStringLiteral("K")},
                               {"gmcode", 0},
                               {"bo", entry.bookNo},
                               {"bocode", code},
                               {"boname", name},
                               {"lbo", line.acbono},
                               {"lbocode", otherCode},
                               {"lboname", otherName},
                               {"lbotype", app::bookTypeCode(line.account)}});
        db::execWrite(db, kInsertRow, own);
        db::Params other = p;
        other.insert(other.end(), {{"kind", expense ? QStringLiteral("K") : QStringLiteral("L")},
                                   {"gmcode", 0},
                                   {"bo", line.acbono},
                                   {"bocode", otherCode},
                                   {"boname", otherName},
                                   {"lbo", entry.bookNo},
                                   {"lbocode", code},
                                   {"lboname", name},
                                   {"lbotype", ownType}});
        db::execWrite(db, kInsertRow, other);
    }
    return key;
}

StoredEntry readCashEntry(db::Database &db, int skey)
{
    StoredEntry out;
    // The left join keeps transfer rows, whose su_gmcode is 0, and rows whose title is gone.
    // Ordering by su_no gives the lines back in the order they were written.
    const db::RowSet r = db::readRows(
        db,
        QStringLiteral("select s.su_date, s.su_gbcode_first, s.su_gmcode, s.su_won, s.su_jukyo, s.su_bo_no,"
                       " s.su_lbo_no, s.su_lbocode, s.su_lboname, s.su_lbotype, s.su_write_no, a.ac_gwamok"
                       " from sugum s left join acount a on a.ac_no = s.su_gmcode where s.su_skey = :k"
                       " order by s.su_no"),
        {{"k", skey}});
    for (int i = 0; i < r.rowCount(); ++i) {
        if (i == 0) {
            out.date = r.string(i, 0);
            out.writeNo = int(r.integer(i, 10));
        }
        CashLine line;
        line.won = r.real(i, 3);
        line.jukyo = r.string(i, 4);
        if (r.integer(i, 6) != 0) {
            if (r.integer(i, 10) != r.integer(i, 5))
                continue; // the other book's leg
            line.gubun = 1;
            // The caption comes from app::bookTypeCaption, not transferTypeCaption, because
            // writeCashEntry hands it to app::bookTypeCode when the entry is saved again.
            line.account = app::bookTypeCaption(r.string(i, 9));
            line.link = r.string(i, 8);
            line.acbono = int(r.integer(i, 6));
            line.bocode = r.string(i, 7);
        } else {
            line.account = r.string(i, 11);
            line.acbono = int(r.integer(i, 2));
        }
        out.lines.push_back(line);
    }
    if (r.rowCount() > 0) {
        // The last row of a transfer is the other book's leg, of the kind opposite to the side;
        // a leg in its own writing book (its other book deleted since) is of the side's kind.
        const int last = r.rowCount() - 1;
        // With an L row in book 3 and then a K row in book 5, both written in book 3, the last row
        // is K and not the own leg, so the side is "J".
        const QStringView k = r.text(last, 1);
        const bool ownLeg = (k == u"K" || k == u"L") && r.integer(last, 5) == r.integer(last, 10);
        if (k == u"I" || (k == u"L" && !ownLeg) || (k == u"K" && ownLeg))
            out.side = QStringLiteral("I");
        else if (k == u"J" || (k == u"K" && !ownLeg) || (k == u"L" && ownLeg))
            out.side = QStringLiteral("J");
    }
    return out;
}

int deleteCashRow(db::Database &db, int no, const QString &kind, int skey)
{
    int n = 0;
    if (kind == QLatin1String("K") || kind == QLatin1String("L")) {
        // writeCashEntry inserts the partner right after the writing book's leg, so it is looked
        // for as the next higher su_no under the same key. The test for 0 below covers a search
        // that finds none.
        const int other = db::scalarInt(
            db, QStringLiteral("select min(su_no) from sugum where su_skey = :k and su_no > :no"),
            {{"k", skey}, {"no", no}});
        if (other != 0)
            n += db::execWrite(db, QStringLiteral("delete from sugum where su_no = :no and su_skey = :k"),
                               {{"no", other}, {"k", skey}});
    }
    n += db::execWrite(db, QStringLiteral("delete from sugum where su_no = :no"), {{"no", no}});
    return n;
}

} // namespace kovantu::cashbook
