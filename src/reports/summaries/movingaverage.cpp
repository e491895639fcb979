#include "reports/summaries/movingaverage.h"

#include <QStringList>

#include <cmath>

namespace kovantu::reports {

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

QDate limitDate(const QDate &start, const QDate &end, int span)
{
    return start.daysTo(end) >= span ? start : start.addDays(-span);
}

MovingAverageCost::MovingAverageCost(const CostOptions &options, const OpeningSums &o) : o_(options)
{
    const double miqty = o.su + o.misu;
    double migum = 0;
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
    qty_ = o.su + o.misu - o.bisu - o.mcsu + o.bcsu + o.jjsu;
    if (migum != 0 && miqty != 0)
        cost_ = o_.signedOpening ? migum / miqty : std::fabs(migum / miqty);
}

bool MovingAverageCost::atOrBelowZero(double q) const
{
    if (o_.quantityDecimals < 0)
        return q <= 0;
    const double scale = std::pow(10.0, o_.quantityDecimals);
    return std::round(q * scale) / scale <= 0; // std::round: half away from zero
}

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
    default:
        return;
    }
    const double before = qty_ * cost_;
    qty_ += m.su;
    const double amount = o_.tax == TaxChoice::Exclusive ? m.gum : m.sum;
    if (atOrBelowZero(qty_)) {
        if (o_.tax == TaxChoice::None)
            cost_ = m.dan;
        else if (m.su != 0)
            cost_ = amount / m.su;
        // A line of no quantity has no price of its own: the cost before it stands.
        return;
    }
    cost_ = std::fabs((before + amount) / qty_);
}

std::vector<StockCost> costsAt(const CostOptions &options, const OpeningSums &opening,
                               const std::vector<Movement> &movements, const std::vector<QString> &cutoffs)
{
    MovingAverageCost walk(options, opening);
    std::vector<StockCost> out;
    out.reserve(cutoffs.size());
    size_t i = 0;
    for (const QString &cut : cutoffs) {
        while (i < movements.size() && movements[i].date <= cut)
            walk.apply(movements[i++]);
        out.push_back(walk.state());
    }
    return out;
}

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

} // namespace kovantu::reports
