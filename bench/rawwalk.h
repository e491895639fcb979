#pragma once

// The bare sides' moving-average walk: the goods lines and adjustments dated up to a day read
// through the engine's client in the engine's own order (no ORDER BY: the engine's sort of a
// million rows costs several times their read), put in walk order by one sort here, the rows
// before the limit date summed into each product's opening. Only the columns the walk needs.

#include "rawclient.h"

#include "reports/summaries/movingaverage.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace kovantu::bench::raw {

class Walks {
public:
    // `products`: a select of product keys whose lines are taken by the product index, its
    // parameters bound by the caller through lines(); empty: every line in one pass.
    Walks(isc_db_handle attachment, const QString &products = {})
        : lines_(attachment, linesSql(products)),
          edits_(attachment, QStringLiteral("select pe_pr_no, pe_date, pe_no, pe_su from product_edit"
                                            " where pe_date <= :cutoff"))
    {
    }
    // Only the rows from the limit on, along the date index: a walk carried on from kept states.
    struct FromLimit {};
    Walks(isc_db_handle attachment, FromLimit)
        : lines_(attachment, QStringLiteral("select m.ch_pr_no, m.ch_date, m.ch_gbcode_first, m.ch_no, m.ch_salesu,"
                                            " m.ch_saledan, m.ch_salegum, m.ch_salesum from maechul m"
                                            " where m.ch_date >= :fromdate and m.ch_date <= :cutoff")),
          edits_(attachment, QStringLiteral("select pe_pr_no, pe_date, pe_no, pe_su from product_edit"
                                            " where pe_date >= :fromdate and pe_date <= :cutoff")),
          fromLimit_(true)
    {
    }
    Statement &lines() { return lines_; }

    void read(Transaction &t, const QDate &limit, const QDate &cutoff)
    {
        rows_.clear();
        ranges_.clear();
        opening_.clear();
        const QString cut = cutoff.toString(Qt::ISODate);
        const int limitDay = limit.year() * 10000 + limit.month() * 100 + limit.day();
        lines_.bind("cutoff", cut);
        if (fromLimit_) {
            lines_.bind("fromdate", limit.toString(Qt::ISODate));
            edits_.bind("fromdate", limit.toString(Qt::ISODate));
        }
        lines_.execute(t);
        while (lines_.next()) {
            const qint64 product = lines_.integer(0);
            if (product == 0)
                continue;
            const std::string_view k = lines_.bytes(2);
            add(product, day(lines_.bytes(1)), limitDay, k.empty() ? '\0' : k[0], lines_.integer(3), lines_.real(4),
                lines_.real(5), lines_.real(6), lines_.real(7));
        }
        edits_.bind("cutoff", cut);
        edits_.execute(t);
        while (edits_.next())
            if (const qint64 product = edits_.integer(0); product != 0)
                add(product, day(edits_.bytes(1)), limitDay, 'Z', edits_.integer(2), edits_.real(3), 0, 0, 0);
        std::sort(rows_.begin(), rows_.end(), [](const Row &a, const Row &b) {
            return std::tie(a.product, a.day, a.order, a.key) < std::tie(b.product, b.day, b.order, b.key);
        });
        for (std::size_t i = 0; i < rows_.size();) {
            std::size_t j = i;
            while (j < rows_.size() && rows_[j].product == rows_[i].product)
                ++j;
            ranges_[rows_[i].product] = {i, j};
            i = j;
        }
    }

    // The product's opening: its row's values and its sums before the limit.
    reports::OpeningSums opening(qint64 product, double su, double baseprice, const QString &tex) const
    {
        reports::OpeningSums o;
        if (const auto it = opening_.find(product); it != opening_.end())
            o = it->second;
        o.su = su;
        o.baseprice = baseprice;
        o.tex = tex;
        return o;
    }

    // Walks the product's rows dated up to `day` (yyyymmdd) from `next` on: each product's walk
    // is carried from one cut-off to the next.
    void walkTo(qint64 product, int day, std::size_t &next, reports::MovingAverageCost &walk) const
    {
        const auto it = ranges_.find(product);
        if (it == ranges_.end())
            return;
        next = std::max(next, it->second.first);
        for (; next < it->second.second && rows_[next].day <= day; ++next)
            walk.apply(rows_[next].m);
    }

    static int day(std::string_view d)
    {
        const auto digit = [&](std::size_t i) { return i < d.size() ? d[i] - '0' : 0; };
        return (((digit(0) * 10 + digit(1)) * 10 + digit(2)) * 10 + digit(3)) * 10000 + (digit(5) * 10 + digit(6)) * 100 +
               digit(8) * 10 + digit(9);
    }

private:
    struct Row {
        qint64 product, key;
        int day, order;
        reports::Movement m;
    };

    static QString linesSql(const QString &products)
    {
        const QString columns = QStringLiteral(
            "select m.ch_pr_no, m.ch_date, m.ch_gbcode_first, m.ch_no, m.ch_salesu, m.ch_saledan, m.ch_salegum, m.ch_salesum ");
        return products.isEmpty()
            ? columns + QStringLiteral("from maechul m where m.ch_date <= :cutoff plan (m natural)")
            : columns + QStringLiteral("from (%1) x (k) left join maechul m on m.ch_pr_no = x.k where m.ch_date <= :cutoff")
                            .arg(products);
    }

    void add(qint64 product, int d, int limitDay, char kind, qint64 key, double su, double dan, double gum, double sum)
    {
        if (kind < 'A' || (kind > 'D' && kind != 'Z'))
            return;
        if (d < limitDay) {
            reports::OpeningSums &o = opening_[product];
            switch (kind) {
            case 'A': o.mcsu += su; break;
            case 'B': o.misu += su; o.migum += gum; o.misum += sum; break;
            case 'C': o.bcsu += su; break;
            case 'D': o.bisu += su; break;
            case 'Z': o.jjsu += su; break;
            default: break;
            }
            return;
        }
        const int order = kind == 'B' ? 1 : kind == 'D' ? 2 : kind == 'A' ? 3 : kind == 'C' ? 4 : 5;
        rows_.push_back({product, key, d, order, {QString(), QChar(char16_t(kind)), su, dan, gum, sum}});
    }

    Statement lines_, edits_;
    bool fromLimit_ = false;
    std::vector<Row> rows_;
    std::unordered_map<qint64, std::pair<std::size_t, std::size_t>> ranges_;
    std::unordered_map<qint64, reports::OpeningSums> opening_;
};

// Each product's kept state at the end of its last month up to :month: the quantity and the
// cost column named (one of the kept table's cost choices).
inline QString keptMonthEndSql(const char *costColumn)
{
    // The month found once per product (a subquery in the join's condition is asked again for
    // the row the join found), newest first along the descending index of the key.
    return QStringLiteral("select k.pcm_pr_no, k.pcm_qty, k.%1 from (select p.pr_no, (select max(l.pcm_month)"
                          " from product_cost_month l where l.pcm_pr_no = p.pr_no and l.pcm_month <= :month) mo"
                          " from product p) x join product_cost_month k on k.pcm_pr_no = x.pr_no and k.pcm_month = x.mo")
        .arg(QLatin1String(costColumn));
}

} // namespace kovantu::bench::raw
