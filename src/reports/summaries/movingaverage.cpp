/*
 * Works out the moving-average cost of stock by carrying a quantity and a unit cost through dated
 * movements. MovingAverageCost holds that state; ProductMovements reads sales lines and stock
 * edits, sums those before a limit day into an opening and sorts the others for the walk.
 * KeptCosts stores the state at month ends so that a walk can start late, and CostWalks decides
 * whether those rows can be used. The order is refresh, then read, then start for each product,
 * whose result is walked over the movements read; readRowsWithWalks performs the first two around
 * a report's own query.
 */
#include "reports/summaries/movingaverage.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/datetext.h"

#include <QSqlError>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace kovantu::reports {

// In the order None, Exclusive, Inclusive.
QStringList taxChoiceItems()
{
    return {QStringLiteral("변환 없음"), QStringLiteral("세액 별도로 변환"), QStringLiteral("세액 포함으로 변환")};
}

double ConvertPriceByTaxType(double price, QStringView prTex, TaxChoice choice)
{
    if (choice == TaxChoice::Exclusive && prTex == u"I")
        return std::trunc(price / 1.1 + 0.5);
    if (choice == TaxChoice::Inclusive && prTex == u"O")
        return std::trunc(price * 1.1 + 0.5);
    return price;
}

// Gives the walk a run-up when the period is short. With a span of 30, 1 to 31 March is long
// enough and starts on 1 March; 1 to 11 March 2025 starts 30 days before its start, on 30 January.
QDate limitDate(const QDate &start, const QDate &end, int span)
{
    return start.daysTo(end) >= span ? start : start.addDays(-span);
}

// Condenses everything before the walk into one state. The cost averages opening stock and
// purchases together, without regard to their order; the other kinds change the quantity alone.
MovingAverageCost::MovingAverageCost(const CostOptions &options, const OpeningSums &o) : o_(options)
{
    // Counts what came in at a price, not what is left. Ten opening pieces at 100 and ten bought
    // for 2000 cost 3000 / 20 = 150, even if five have since been sold.
    const double miqty = o.su + o.misu;
    double migum = 0;
    // Purchase amounts and base price have to be on the same tax basis: Exclusive takes migum, the
    // other two misum, and the base price is converted to match unless no conversion is chosen.
    switch (o_.tax) {
    case TaxChoice::None:
        migum = o.misum + o.su * o.baseprice;
        break;
    case TaxChoice::Exclusive:
        migum = o.migum + o.su * ConvertPriceByTaxType(o.baseprice, o.tex, o_.tax);
        break;
    case TaxChoice::Inclusive:
        migum = o.misum + o.su * ConvertPriceByTaxType(o.baseprice, o.tex, o_.tax);
        break;
    }
    // The signs are those apply uses for the same kinds: B, C and Z add, A and D take away.
    qty_ = o.su + o.misu - o.bisu - o.mcsu + o.bcsu + o.jjsu;
    // With no amount or no incoming quantity there is nothing to divide, and the cost keeps its
    // initial value.
    if (migum != 0 && miqty != 0)
        cost_ = o_.signedOpening ? migum / miqty : std::fabs(migum / miqty);
}

// Resumes from a state reached earlier, such as a kept month end, so no opening is averaged again.
MovingAverageCost::MovingAverageCost(const CostOptions &options, const StockCost &state)
    : o_(options), qty_(state.quantity), cost_(state.cost)
{
}

// Rounds first, so a tiny remainder of floating-point subtraction does not pass for stock and
// become a divisor. With two decimals 0.004 counts as zero and 0.005 as 0.01; a negative setting
// compares the number as it is.
bool MovingAverageCost::atOrBelowZero(double q) const
{
    if (o_.quantityDecimals < 0)
        return q <= 0;
    const double scale = std::pow(10.0, o_.quantityDecimals);
    return std::round(q * scale) / scale <= 0; // std::round: half away from zero
}

// Takes one movement, and the order of calls matters: goods leave or return at the cost then in
// force, and only a purchase (B) changes that cost.
void MovingAverageCost::apply(const Movement &m)
{
    switch (m.kind.unicode()) {
    case u'A':
    case u'D':
        qty_ -= m.su;
        return;
    case u'C':
    case u'Z':
        qty_ += m.su;
        return;
    case u'B':
        break;
    // Covers the null kind movementOf makes of an empty text; such a row changes neither quantity
    // nor cost.
    default:
        return;
    }
    // The value in stock has to be taken before the quantity changes in the next step.
    const double before = qty_ * cost_;
    qty_ += m.su;
    const double amount = o_.tax == TaxChoice::Exclusive ? m.gum : m.sum;
    // Stock that is still not above zero after the purchase gives no usable average, so the
    // purchase's own price becomes the cost.
    if (atOrBelowZero(qty_)) {
        if (o_.tax == TaxChoice::None)
            cost_ = m.dan;
        else if (m.su != 0)
            cost_ = amount / m.su;
        // A line of no quantity has no price of its own: the cost before it stands.
        return;
    }
    // Ten pieces at 100 and ten more for 2000 give 3000 / 20 = 150. The sum can be negative after
    // a shortage: -5 at 100 and 10 bought for 400 is -100 / 5, kept as 20.
    cost_ = std::fabs((before + amount) / qty_);
}

// Walks once and notes the state at each cutoff. Movements and cutoffs must both be in ascending
// date order, because the position never goes back; a cutoff without new movements repeats the
// state before it.
std::vector<StockCost> costsAt(const CostOptions &options, const OpeningSums &opening,
                               const std::vector<Movement> &movements, const std::vector<QString> &cutoffs)
{
    MovingAverageCost walk(options, opening);
    std::vector<StockCost> out;
    out.reserve(cutoffs.size());
    size_t i = 0;
    for (const QString &cut : cutoffs) {
        // The cutoff day itself is included, and "yyyy-mm-dd" texts compare in date order.
        while (i < movements.size() && movements[i].date <= cut)
            walk.apply(movements[i++]);
        out.push_back(walk.state());
    }
    return out;
}

// The same walk over rows begin up to but not including end, which must belong to one product and
// have the column order of movementsSql.
std::vector<StockCost> costsAt(const CostOptions &options, const OpeningSums &opening, const db::RowSet &movements,
                               int begin, int end, const std::vector<QString> &cutoffs)
{
    MovingAverageCost walk(options, opening);
    std::vector<StockCost> out;
    out.reserve(cutoffs.size());
    int i = begin;
    for (const QString &cut : cutoffs) {
        while (i < end && movements.text(i, 1) <= QStringView(cut))
            walk.apply(movementOf(movements, i++));
        out.push_back(walk.state());
    }
    return out;
}

// Puts sales lines and stock edits into one ordered list; the caller binds :limitdate and :cutoff.
// Within a product and day, purchases come first and edits fifth, so a sale is costed after that
// day's purchases, and the row key settles what is left. Sorting by pr_no after the order column
// keeps each product's rows together even where that column is equal.
QString movementsSql(const QString &productCondition, const QString &orderColumn)
{
    // The lines drive the read, each taking its product by key: written as an inner join the
    // engine walks the products and, for each, intersects the product index with the date range
    // again, which over ten years of lines costs far more. The condition on p drops the lines of
    // other products as the inner join would.
    return QStringLiteral(
               "select u.pr_no, u.d, u.k, u.b_order, u.su, u.dan, u.gum, u.sm from ("
               " select p.pr_no, %2 ordkey, m.ch_date d, m.ch_gbcode_first k,"
               "  case m.ch_gbcode_first when 'B' then 1 when 'D' then 2 when 'A' then 3 when 'C' then 4 else 6 end b_order,"
               "  m.ch_no rowkey, coalesce(m.ch_salesu, 0) su, coalesce(m.ch_saledan, 0) dan,"
               "  coalesce(m.ch_salegum, 0) gum, coalesce(m.ch_salesum, 0) sm"
               " from maechul m left join product p on p.pr_no = m.ch_pr_no"
               " where %1 and m.ch_date >= :limitdate and m.ch_date <= :cutoff"
               " union all select p.pr_no, %2, e.pe_date, 'Z', 5, e.pe_no, coalesce(e.pe_su, 0), 0, 0, 0"
               " from product_edit e left join product p on p.pr_no = e.pe_pr_no"
               " where %1 and e.pe_date >= :limitdate and e.pe_date <= :cutoff"
               ") u order by u.ordkey, u.pr_no, u.d, u.b_order, u.rowkey")
        .arg(productCondition, orderColumn);
}

// The positions follow the select list of movementsSql; column 3, the sort rank, is passed over.
Movement movementOf(const db::RowSet &rows, int row)
{
    Movement m;
    m.date = rows.string(row, 1);
    const QStringView k = rows.text(row, 2);
    m.kind = k.isEmpty() ? QChar() : k.at(0);
    m.su = rows.real(row, 4);
    m.dan = rows.real(row, 5);
    m.gum = rows.real(row, 6);
    m.sum = rows.real(row, 7);
    return m;
}

// Turns "2024-03-15" into 20240315, so days compare as plain numbers. Places missing from a short
// text count as zero: "2024-03" becomes 20240300, ahead of every day of that month.
int ProductMovements::dayNumber(QStringView d)
{
    // The digits at their places: the texts' own order for every date the program writes.
    const auto digit = [&](int i) { return i < d.size() ? int(d.at(i).unicode()) - '0' : 0; };
    const int year = ((digit(0) * 10 + digit(1)) * 10 + digit(2)) * 10 + digit(3);
    return year * 10000 + (digit(5) * 10 + digit(6)) * 100 + digit(8) * 10 + digit(9);
}

// Reads from the beginning up to the cutoff, since lines before the limit are needed for the
// openings. `products` is a select of one column of product numbers, with its parameters in
// `params`; when it is empty the whole table is read.
void ProductMovements::read(db::Database &db, const QDate &limit, const QDate &cutoff, const QString &products,
                            const db::Params &params)
{
    // Left-joined so that the few products drive the read, each taking its lines by the index;
    // every line is read in the table's own order, a plain pass as cheap as counting them.
    const QString columns =
        QStringLiteral("select m.ch_pr_no, m.ch_date, m.ch_gbcode_first, m.ch_no, m.ch_salesu, m.ch_saledan,"
                       " m.ch_salegum, m.ch_salesum ");
    const QString sql = products.isEmpty()
        ? columns + QStringLiteral("from maechul m where m.ch_date <= :cutoff plan (m natural)")
        : columns + QStringLiteral("from (%1) x (k) left join maechul m on m.ch_pr_no = x.k where m.ch_date <= :cutoff")
                        .arg(products);
    // Has to be set before readSql, because take compares every row with it.
    limitDay_ = dayNumber(text::dateText(limit));
    db::Params p = params;
    p.emplace_back(QStringLiteral("cutoff"), text::dateText(cutoff));
    // Stock edits are read for every product, whatever `products` selects, so entries may exist
    // for products nobody asked for; they are reached by product number alone.
    readSql(db, sql, p,
            QStringLiteral("select pe_pr_no, pe_date, 'Z', pe_no, pe_su from product_edit where pe_date <= :cutoff"),
            {{QStringLiteral("cutoff"), text::dateText(cutoff)}});
}

// Leaves out what lies before `from`, which the caller must supply from kept rows. Rows from
// `from` up to the limit still go into the opening sums.
void ProductMovements::readFrom(db::Database &db, const QDate &from, const QDate &limit, const QDate &cutoff)
{
    limitDay_ = dayNumber(text::dateText(limit));
    const db::Params p{{QStringLiteral("fromdate"), text::dateText(from)}, {QStringLiteral("cutoff"), text::dateText(cutoff)}};
    readSql(db,
            QStringLiteral("select m.ch_pr_no, m.ch_date, m.ch_gbcode_first, m.ch_no, m.ch_salesu, m.ch_saledan,"
                           " m.ch_salegum, m.ch_salesum from maechul m where m.ch_date >= :fromdate and m.ch_date <= :cutoff"),
            p,
            QStringLiteral("select pe_pr_no, pe_date, 'Z', pe_no, pe_su from product_edit"
                           " where pe_date >= :fromdate and pe_date <= :cutoff"),
            p);
}

// Starts empty, so one object can be read again, then gathers both sources and brings them into
// walking order.
void ProductMovements::readSql(db::Database &db, const QString &lines, const db::Params &lineParams,
                               const QString &edits, const db::Params &editParams)
{
    rows_.clear();
    ranges_.clear();
    opening_.clear();
    // One snapshot for both reads: a save between them would count a line without its move.
    db::ReadSnapshot snapshot(db);
    db::RowSet batch;
    {
        db::RowReader reader(db, lines, lineParams);
        while (reader.nextBatch(batch))
            take(batch, false);
    }
    {
        db::RowReader reader(db, edits, editParams);
        while (reader.nextBatch(batch))
            take(batch, true);
    }
    // The batches arrive in no useful order. Sorting by product, day, rank and key gives the order
    // movementsSql asks for within a product, so both ways of reading lead to the same cost.
    std::sort(rows_.begin(), rows_.end(), [](const Row &a, const Row &b) {
        return std::tie(a.product, a.day, a.order, a.key) < std::tie(b.product, b.day, b.order, b.key);
    });
    // Records each product's rows as a half-open pair of positions, which hold as long as rows_ is
    // not changed.
    for (std::size_t i = 0; i < rows_.size();) {
        std::size_t j = i + 1;
        while (j < rows_.size() && rows_[j].product == rows_[i].product)
            ++j;
        ranges_[rows_[i].product] = {i, j};
        i = j;
    }
}

// Sorts each row into one of two places: before the limit it is added to the opening sums, from
// the limit on it is stored for the walk. Rows without a product or of a kind that does not move
// stock are dropped.
void ProductMovements::take(const db::RowSet &b, bool edits)
{
    for (int r = 0; r < b.rowCount(); ++r) {
        const qint64 product = b.integer(r, 0);
        if (product == 0)
            continue;
        const QStringView k = b.text(r, 2);
        const QChar kind = edits ? QChar(u'Z') : k.isEmpty() ? QChar() : k.at(0);
        if (kind != u'A' && kind != u'B' && kind != u'C' && kind != u'D' && kind != u'Z')
            continue;
        const double su = b.real(r, 4);
        const int day = dayNumber(b.text(r, 1));
        // The limit day itself belongs to the walk. With a limit of 20240315, a row of 14 March is
        // summed and one of 15 March is stored.
        if (day < limitDay_) {
            Sums &o = opening_[product];
            switch (kind.unicode()) {
            case u'A': o.mcsu += su; break;
            case u'B':
                o.misu += su;
                o.migum += b.real(r, 6);
                o.misum += b.real(r, 7);
                break;
            case u'C': o.bcsu += su; break;
            case u'D': o.bisu += su; break;
            default: o.jjsu += su; break;
            }
            continue;
        }
        // The same ranks as in movementsSql, with 5 for stock edits; the two have to change
        // together.
        const int order = kind == u'B' ? 1 : kind == u'D' ? 2 : kind == u'A' ? 3 : kind == u'C' ? 4 : 5;
        // The statement for edits returns five columns, so there is no price or amount to read at
        // positions 5 to 7.
        if (edits)
            rows_.push_back({product, b.integer(r, 3), day, order, kind, su, 0, 0, 0});
        else
            rows_.push_back({product, b.integer(r, 3), day, order, kind, su, b.real(r, 5), b.real(r, 6), b.real(r, 7)});
    }
}

namespace {

// The movements' sums before the rows read, added to a product's opening.
template <class Sums> void addSums(OpeningSums &o, const Sums &s)
{
    // Adds instead of assigning, so that kept sums and newly read ones can both go into one
    // opening; su, baseprice and tex stay as the caller set them.
    o.misu += s.misu;
    o.migum += s.migum;
    o.misum += s.misum;
    o.mcsu += s.mcsu;
    o.bcsu += s.bcsu;
    o.bisu += s.bisu;
    o.jjsu += s.jjsu;
}

} // namespace

// A product with nothing before the limit has no entry, and its opening is left as it came.
void ProductMovements::addOpening(qint64 product, OpeningSums &o) const
{
    const auto it = opening_.find(product);
    if (it == opening_.end())
        return;
    addSums(o, it->second);
}

// Does not bring in the sums gathered before the limit; the caller puts them into `opening` with
// addOpening first.
StockCost ProductMovements::walk(const CostOptions &options, const OpeningSums &opening, qint64 product) const
{
    MovingAverageCost w(options, opening);
    return walk(w, product);
}

// Moves the caller's own state on to the last row read, which suits one made by CostWalks::start.
StockCost ProductMovements::walk(MovingAverageCost &w, qint64 product) const
{
    eachRow(product, [&](int, const Movement &m) { w.apply(m); });
    return w.state();
}

std::vector<StockCost> ProductMovements::costsAt(const CostOptions &options, const OpeningSums &opening,
                                                 qint64 product, const std::vector<QString> &cutoffs) const
{
    MovingAverageCost w(options, opening);
    return costsAt(w, product, cutoffs);
}

// Needs ascending cutoffs. A product without rows leaves both positions at 0, so each cutoff
// returns the starting state.
std::vector<StockCost> ProductMovements::costsAt(MovingAverageCost &w, qint64 product,
                                                 const std::vector<QString> &cutoffs) const
{
    std::vector<StockCost> out;
    out.reserve(cutoffs.size());
    std::size_t i = 0, end = 0;
    if (const auto it = ranges_.find(product); it != ranges_.end())
        std::tie(i, end) = it->second;
    for (const QString &cut : cutoffs) {
        const int day = dayNumber(cut);
        for (; i < end && rows_[i].day <= day; ++i) {
            const Row &r = rows_[i];
            // The date stays blank because apply does not look at it; the day was compared in the
            // loop.
            w.apply({QString(), r.kind, r.su, r.dan, r.gum, r.sum});
        }
        out.push_back(w.state());
    }
    return out;
}

// ---- the month-end states the database keeps ----

namespace {

// The kept cost columns, by VAT choice and opening sign.
QString costColumn(const CostOptions &o)
{
    // Signed and choice 2 gives pcm_scost2, unsigned and choice 0 gives pcm_cost0. The number must
    // match the tax index refresh writes under.
    return QStringLiteral("pcm_%1cost%2").arg(o.signedOpening ? QStringLiteral("s") : QString()).arg(int(o.tax));
}

// 20240315 gives "2024-03"; the day part is ignored, so refresh may pass a month times 100.
QString monthText(int day)
{
    return QStringLiteral("%1-%2").arg(day / 10000, 4, 10, QLatin1Char('0')).arg(day / 100 % 100, 2, 10, QLatin1Char('0'));
}

// A row's part of the sums an opening is made of.
void addToSums(OpeningSums &o, const Movement &m)
{
    // Must sort the kinds as ProductMovements::take does, since sums kept here and sums read there
    // are added into one opening.
    switch (m.kind.unicode()) {
    case u'A': o.mcsu += m.su; break;
    case u'B':
        o.misu += m.su;
        o.migum += m.gum;
        o.misum += m.sum;
        break;
    case u'C': o.bcsu += m.su; break;
    case u'D': o.bisu += m.su; break;
    case u'Z': o.jjsu += m.su; break;
    default: break;
    }
}

QString dayText(int day)
{
    return monthText(day) + QStringLiteral("-%1").arg(day % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// Rebuilds the month ends of the products marked stale, or of every product when the decimals have
// changed. Deleting the old rows, writing the new ones and clearing the marks belong to one
// transaction.
void KeptCosts::refresh(db::Database &db, int decimals)
{
    db::withTransaction(db, [&] {
        const db::RowSet kept = db::readRows(db, QStringLiteral("select first 1 pcm_decimals from product_cost_month"));
        // The number of decimals decides when stock counts as zero, so costs kept under another
        // setting do not apply. One row is enough to tell, since a change rebuilds the whole
        // table.
        const bool all = kept.rowCount() > 0 && kept.integer(0, 0) != decimals;
        const db::RowSet marks =
            db::readRows(db, QStringLiteral("select distinct pcs_tr, pcs_pr_no from product_cost_stale"));
        if (!all && marks.rowCount() == 0)
            return;
        std::set<qint64> products, transactions;
        for (int r = 0; r < marks.rowCount(); ++r) {
            transactions.insert(marks.integer(r, 0));
            products.insert(marks.integer(r, 1));
        }

        ProductMovements moves;
        // A limit on the first day of year 1 leaves nothing for the opening sums, so each movement
        // is walked singly.
        const QDate first(1, 1, 1), end(9999, 12, 31);
        const db::RowSet rows = db::readRows(
            db, QStringLiteral("select pr_no, coalesce(pr_su, 0), coalesce(pr_baseprice, 0), pr_tex from product"));
        if (all) {
            products.clear();
            for (int r = 0; r < rows.rowCount(); ++r)
                products.insert(rows.integer(r, 0));
        }
        // Many products are read in one pass over the table, few through the index on the product.
        if (all || products.size() > 2000)
            moves.read(db, first, end);
        else
            moves.read(db, first, end, QStringLiteral("select distinct pcs_pr_no from product_cost_stale"));

        // Old rows go first. A marked number no longer in the product table loses its rows here
        // and gets no new ones, as the loop below runs over existing products.
        if (all)
            db::execWrite(db, QStringLiteral("delete from product_cost_month"));
        else
            for (qint64 p : products)
                db::execWrite(db, QStringLiteral("delete from product_cost_month where pcm_pr_no = :p"),
                              {{QStringLiteral("p"), p}});

        QSqlQuery insert(db.sql());
        if (!insert.prepare(QStringLiteral(
                "insert into product_cost_month (pcm_pr_no, pcm_month, pcm_decimals, pcm_first, pcm_qty, pcm_cost0,"
                " pcm_cost1, pcm_cost2, pcm_scost0, pcm_scost1, pcm_scost2, pcm_misu, pcm_migum, pcm_misum, pcm_mcsu,"
                " pcm_bcsu, pcm_bisu, pcm_jjsu) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
            throw db::DbError(QStringLiteral("product costs"), insert.lastError());
        for (int r = 0; r < rows.rowCount(); ++r) {
            const qint64 product = rows.integer(r, 0);
            if (!products.count(product))
                continue;
            OpeningSums o;
            o.su = rows.real(r, 1);
            o.baseprice = rows.real(r, 2);
            o.tex = rows.string(r, 3);
            // Six walks go side by side, at index sign * 3 + tax, the order of the cost columns in
            // the insert: index 4 is signed with choice 1, pcm_scost1.
            std::vector<MovingAverageCost> walks;
            for (int sign = 0; sign < 2; ++sign)
                for (int tax = 0; tax < 3; ++tax) {
                    CostOptions c;
                    c.tax = TaxChoice(tax);
                    c.signedOpening = sign == 1;
                    c.quantityDecimals = decimals;
                    walks.emplace_back(c, o);
                }
            int firstDay = 0, month = 0;
            OpeningSums sums; // every row up to the month's end, by kind
            // Writes the state as it is at the call, under the month last walked. The quantity
            // comes from the first walk because neither tax nor sign affects it.
            const auto write = [&] {
                insert.bindValue(0, product);
                insert.bindValue(1, monthText(month * 100));
                insert.bindValue(2, decimals);
                insert.bindValue(3, dayText(firstDay));
                insert.bindValue(4, walks[0].state().quantity);
                for (int i = 0; i < 6; ++i)
                    insert.bindValue(5 + i, walks[std::size_t(i)].state().cost);
                const double kinds[] = {sums.misu, sums.migum, sums.misum, sums.mcsu, sums.bcsu, sums.bisu, sums.jjsu};
                for (int i = 0; i < 7; ++i)
                    insert.bindValue(11 + i, kinds[i]);
                if (!insert.exec())
                    throw db::DbError(QStringLiteral("product costs"), insert.lastError());
            };
            moves.eachRow(product, [&](int day, const Movement &m) {
                if (firstDay == 0)
                    firstDay = day;
                // A row of a new month closes the one before, so it has to be written ahead of the
                // apply. Rows of 15 January and 2 March write January when March arrives, and
                // February gets no row.
                if (month != 0 && day / 100 != month)
                    write();
                month = day / 100;
                for (MovingAverageCost &w : walks)
                    w.apply(m);
                addToSums(sums, m);
            });
            // The last month has no later row to close it; a product without movements writes
            // nothing.
            if (month != 0)
                write();
        }
        // Only the marks of the transactions seen, each whole at its commit: a mark another
        // computer commits meanwhile stays for the next walk.
        const std::vector<qint64> seen(transactions.begin(), transactions.end());
        // Deletes in groups of 64, with names starting again at :t0: 130 transactions make groups
        // of 64, 64 and 2.
        for (std::size_t from = 0; from < seen.size(); from += 64) {
            QStringList names;
            db::Params params;
            for (std::size_t i = from; i < std::min(seen.size(), from + 64); ++i) {
                names << QStringLiteral(":t%1").arg(i - from);
                params.emplace_back(QStringLiteral("t%1").arg(i - from), seen[i]);
            }
            db::execWrite(db, QStringLiteral("delete from product_cost_stale where pcs_tr in (%1)").arg(names.join(u',')),
                          params);
        }
    });
}

// Ends a select that takes its columns from k and binds :month. Months without movement have no
// row, so the latest one not after :month stands for it; a product with none drops out.
QString KeptCosts::keptMonthEndFrom()
{
    // The greatest month found first along the descending index of the key, not by reading
    // every month the product kept; found once in the derived table, where a subquery in the
    // join's condition is asked again for the row it found.
    return QStringLiteral(
        "from (select p.pr_no, (select max(l.pcm_month) from product_cost_month l where l.pcm_pr_no = p.pr_no"
        " and l.pcm_month <= :month) mo from product p) p join product_cost_month k on k.pcm_pr_no = p.pr_no"
        " and k.pcm_month = p.mo");
}

// Returns true when the states at the end of `month` can be used, false when it has loaded opening
// sums instead.
bool KeptCosts::read(db::Database &db, const CostOptions &options, const QDate &limit, const QString &month)
{
    states_.clear();
    sums_.clear();
    const db::Params before{{QStringLiteral("limitdate"), text::dateText(limit)}};
    // An opening averages everything before the limit at once, while kept states were walked row
    // by row, so the two agree only when nothing lies before the limit. Lines with product number
    // 0 do not count, as take drops them as well.
    const bool movedBefore =
        db::scalarInt(db, QStringLiteral("select count(*) from (select first 1 1 x from maechul where ch_date < :limitdate"
                                         " and ch_pr_no <> 0) a"), before) > 0 ||
        db::scalarInt(db, QStringLiteral("select count(*) from (select first 1 1 x from product_edit"
                                         " where pe_date < :limitdate) a"), before) > 0;
    const QString last = keptMonthEndFrom();
    if (movedBefore) {
        // The opening sums up to the end of the month before the limit's; the caller reads the
        // rest of them with the walk.
        const QString before = QDate(limit.year(), limit.month(), 1).addDays(-1).toString(QStringLiteral("yyyy-MM"));
        // With a limit of 15 March these sums reach to the end of February, and 1 to 14 March are
        // left to ProductMovements::readFrom.
        const db::RowSet rows = db::readRows(
            db, QStringLiteral("select k.pcm_pr_no, k.pcm_misu, k.pcm_migum, k.pcm_misum, k.pcm_mcsu, k.pcm_bcsu,"
                               " k.pcm_bisu, k.pcm_jjsu ") + last,
            {{QStringLiteral("month"), before}});
        for (int r = 0; r < rows.rowCount(); ++r) {
            OpeningSums &o = sums_[rows.integer(r, 0)];
            o.misu = rows.real(r, 1);
            o.migum = rows.real(r, 2);
            o.misum = rows.real(r, 3);
            o.mcsu = rows.real(r, 4);
            o.bcsu = rows.real(r, 5);
            o.bisu = rows.real(r, 6);
            o.jjsu = rows.real(r, 7);
        }
        return false;
    }
    const db::RowSet rows =
        db::readRows(db, QStringLiteral("select k.pcm_pr_no, k.pcm_qty, k.%1 ").arg(costColumn(options)) + last,
                     {{QStringLiteral("month"), month}});
    for (int r = 0; r < rows.rowCount(); ++r)
        states_[rows.integer(r, 0)] = {rows.real(r, 1), rows.real(r, 2)};
    return true;
}

void KeptCosts::addOpening(qint64 product, OpeningSums &o) const
{
    if (const auto it = sums_.find(product); it != sums_.end())
        addSums(o, it->second);
}

// No kept month means no movement up to then, so the state follows from the opening alone.
StockCost KeptCosts::at(qint64 product, const OpeningSums &opening, const CostOptions &options) const
{
    if (const auto it = states_.find(product); it != states_.end())
        return it->second;
    return MovingAverageCost(options, opening).state();
}

// Runs before read and may write. A failure is not passed on; it merely makes read take the longer
// way.
void CostWalks::refresh(db::Database &db, const CostOptions &options)
{
    try {
        KeptCosts::refresh(db, options.quantityDecimals);
        refreshed_ = true;
    } catch (const std::exception &) {
        // Another computer walking the same marks: this run walks from the limit itself.
        refreshed_ = false;
    }
}

void CostWalks::read(db::Database &db, const CostOptions &options, const QDate &limit, const QDate &from,
                     const QDate &cutoff)
{
    options_ = options;
    kept_ = sums_ = false;
    // A write committed since the refresh leaves a mark this read sees: the kept rows may miss it.
    if (refreshed_ && db::scalarInt(db, QStringLiteral("select count(*) from (select first 1 1 x from product_cost_stale) a")) == 0) {
        // The kept state is that of the end of the month before `from`, and the walk goes on from
        // the first of its month. For 31 March that means February's state and rows from 1 March,
        // so no cost of an earlier day can be asked for.
        const QDate monthStart(from.year(), from.month(), 1);
        kept_ = keptCosts_.read(db, options, limit, monthStart.addMonths(-1).toString(QStringLiteral("yyyy-MM")));
        sums_ = !kept_;
        if (kept_) {
            // The month's start serves as the limit too, so no row goes into the opening sums,
            // which the kept state already covers.
            movements_.readFrom(db, monthStart, monthStart, cutoff);
            return;
        }
        // Rows before the limit in its own month count in the opening, the months before come kept.
        movements_.readFrom(db, QDate(limit.year(), limit.month(), 1), limit, cutoff);
        return;
    }
    // Without usable kept rows everything up to the cutoff is read, and the openings come entirely
    // from what was read.
    movements_.read(db, limit, cutoff);
}

// Gives the state from which the product's rows read here are walked. `opening` carries the
// product's own stock and base price without movement sums; it is a copy, so the additions do not
// reach the caller.
MovingAverageCost CostWalks::start(qint64 product, OpeningSums opening) const
{
    if (kept_)
        return MovingAverageCost(options_, keptCosts_.at(product, opening, options_));
    // The kept sums end with the month before the limit's and those read begin with its first day,
    // so no movement is counted twice.
    if (sums_)
        keptCosts_.addOpening(product, opening);
    movements_.addOpening(product, opening);
    return MovingAverageCost(options_, opening);
}

// Refreshes before the snapshot opens, so the snapshot sees the month ends just written. When
// `moving` is false the rows alone are read and `walks` comes back empty, with nothing left from
// an earlier run.
db::RowSet readRowsWithWalks(db::Database &db, CostWalks &walks, const CostOptions &options, bool moving,
                             const QDate &start, const QDate &end, const QString &sql, const db::Params &params)
{
    walks = CostWalks();
    if (moving)
        walks.refresh(db, options);
    // The rows and the movements walked from them read in one state of the database.
    db::ReadSnapshot snapshot(db);
    if (moving)
        walks.read(db, options, limitDate(start, end, options.limitSpan), end, end);
    return db::readRows(db, sql, params);
}

} // namespace kovantu::reports
