// The period totals over the shared benchmark data: each window from "조회" to the filled grid
// with its footer sums, beside its bare side: the fastest reads of the same rows through the
// engine's client that we know (the lines summed per copies, or per number of their set of
// copies, and one further key in one sort, the kinds folded and the small masters looked up in
// a plain loop). The two by product also print a second bare side from the lines alone, without
// the kept sets. The sides run in turn and are compared by their medians; each bare side checks
// its row count and one total against the window.
// The slowest window is also run over 1, 3, 12 and 36 months, with its time per source line at
// 36 months against that at one. Run: kovantu_bench_report_totals; the summary at the end
// prints every pair.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "platform/db/query.h"
#include "reports/summaries/monthparam.h"
#include "reports/summaries/monthtotals.h"
#include "reports/summaries/totals.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

struct Env {
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    QDate end;
};
std::unique_ptr<Env> env;

// What a bare side made of its reads: the report's rows and the total of its amounts.
struct Bare {
    int rows = 0;
    double total = 0;
};
// Prepared once on the attachment; each call is one run.
using BareRun = std::function<Bare()>;

// One window, its bare side, and the footer fields whose sums both must agree on.
struct Case {
    std::string window, bare; // the summary's keys
    std::function<std::unique_ptr<reports::TReportFrame_f>()> open;
    std::function<void(reports::TReportFrame_f &)> criteria;
    std::function<BareRun(isc_db_handle)> prepare;
    std::vector<const char *> summed; // footer fields the window adds up
    // A second bare side, printed beside the first without a target (empty: none).
    std::string alsoBare = {};
    std::function<BareRun(isc_db_handle)> prepareAlso = {};
};

double footerNumber(const reports::TReportFrame_f &w, const char *field)
{
    return w.cxGrid1TV1->footerText(QString::fromLatin1(field)).remove(QLatin1Char(',')).toDouble();
}

void bindAll(bench::raw::Statement &s, const QString &sql, const db::Params &params)
{
    for (const auto &[name, value] : params) {
        const QString tag = QLatin1Char(':') + name;
        qsizetype at = sql.indexOf(tag);
        bool used = false;
        while (at >= 0 && !used) {
            const qsizetype after = at + tag.size();
            used = after >= sql.size() || !(sql[after].isLetterOrNumber() || sql[after] == QLatin1Char('_'));
            at = sql.indexOf(tag, after);
        }
        if (used)
            s.bind(name.toStdString(), value.toString());
    }
}

std::unique_ptr<bench::raw::Statement> prepared(isc_db_handle attachment, const char *sql, const db::Params &params)
{
    const QString text = QString::fromUtf8(sql);
    auto s = std::make_unique<bench::raw::Statement>(attachment, text);
    bindAll(*s, text, params);
    return s;
}

std::string textOf(const bench::raw::Statement &s, int c)
{
    return std::string(s.bytes(c));
}

// A small master read whole into a map by its integer key (column 0), its texts after it.
std::unordered_map<qint64, std::vector<std::string>> readMaster(bench::raw::Statement &s, bench::raw::Transaction &t)
{
    std::unordered_map<qint64, std::vector<std::string>> out;
    s.execute(t);
    while (s.next()) {
        std::vector<std::string> &texts = out[s.integer(0)];
        for (int c = 1; c < s.columnCount(); ++c)
            texts.push_back(textOf(s, c));
    }
    return out;
}

// A row of a totals report: its key copies, its present master texts and its figures.
struct TotalRow {
    qint64 key = 0;
    std::vector<std::string> copies;
    const std::vector<std::string> *master = nullptr;
    std::vector<double> figures;
};

// The summed rows of a read into report rows: the key is column 0 (integer), the copies columns
// 1..copies and the figures after them, which `slot` adds to the row; rows of the same key and
// copies in a row make one.
template <typename Slot>
void foldRows(bench::raw::Statement &s, bench::raw::Transaction &t, int copies, int figures, Slot slot,
              std::vector<TotalRow> &rows)
{
    s.execute(t);
    while (s.next()) {
        const qint64 key = s.integer(0);
        bool same = !rows.empty() && rows.back().key == key;
        for (int c = 1; same && c <= copies; ++c)
            same = rows.back().copies[size_t(c - 1)] == s.bytes(c);
        if (!same) {
            TotalRow &r = rows.emplace_back();
            r.key = key;
            for (int c = 1; c <= copies; ++c)
                r.copies.push_back(textOf(s, c));
            r.figures.assign(size_t(figures), 0.0);
        }
        slot(s, rows.back().figures);
    }
}

// Every product's present group, read whole beside the sums.
constexpr const char *kProductGroupsSql =
    "select p.pr_no, g.pb_code, g.pb_name from product p join pr_bunryu g on g.pb_no = p.pr_pb_no";

// Each row given its master's present texts by key.
void giveMasters(std::vector<TotalRow> &rows, const std::unordered_map<qint64, std::vector<std::string>> &masters)
{
    for (TotalRow &r : rows)
        if (const auto m = masters.find(r.key); m != masters.end())
            r.master = &m->second;
}

// The rows' count and the sum of their figures from, from + step, … below to.
Bare totalOf(const std::vector<TotalRow> &rows, int from, int to, int step)
{
    Bare b{int(rows.size()), 0};
    for (const TotalRow &r : rows)
        for (int k = from; k < to; k += step)
            b.total += r.figures[size_t(k)];
    return b;
}

// The report's order by the setting ki_orderby: by the copy `byCode`, or by `byName` then
// `thenBy`; anything else keeps the engine's.
void orderRows(std::vector<TotalRow> &rows, const QString &orderby, int byCode, int byName, int thenBy)
{
    const auto by = [&](int first, int second) {
        std::stable_sort(rows.begin(), rows.end(), [&](const TotalRow &a, const TotalRow &b) {
            if (a.copies[size_t(first)] != b.copies[size_t(first)])
                return a.copies[size_t(first)] < b.copies[size_t(first)];
            return second >= 0 && a.copies[size_t(second)] < b.copies[size_t(second)];
        });
    };
    if (orderby == QStringLiteral("코드순"))
        by(byCode, -1);
    else if (orderby == QStringLiteral("제품순"))
        by(byName, thenBy);
}

// Rows whose first `copies` columns (the product key, then its texts) are read in any order:
// the row of equal copies (NULL apart from empty text) takes the figures `slot` adds.
class CopyRows {
public:
    template <typename Slot>
    void add(const bench::raw::Statement &s, int copies, int figures, Slot slot)
    {
        key_.clear();
        key_.append(std::to_string(s.isNull(0) ? -1 : s.integer(0))).push_back('\0');
        for (int c = 1; c < copies; ++c)
            key_.append(s.isNull(c) ? std::string_view("\1") : s.bytes(c)).push_back('\0');
        const auto [at, added] = index_.try_emplace(key_, rows.size());
        if (added) {
            TotalRow &r = rows.emplace_back();
            r.key = s.integer(0);
            for (int c = 1; c < copies; ++c)
                r.copies.push_back(textOf(s, c));
            r.figures.assign(size_t(figures), 0.0);
        }
        slot(s, rows[at->second].figures);
    }
    std::vector<TotalRow> rows;

private:
    std::string key_;
    std::unordered_map<std::string, size_t> index_;
};

void runCase(benchmark::State &state, const Case &c)
{
    std::unique_ptr<reports::TReportFrame_f> window = c.open();
    window->resize(1200, 700);
    window->show();
    QApplication::processEvents();
    c.criteria(*window);
    double shown = 0;
    int shownRows = 0;
    Side program{c.window, [&] {
                     window->ac_view->trigger();
                     shownRows = window->cxGrid1TV1->recordCount();
                     shown = 0;
                     for (const char *f : c.summed)
                         shown += footerNumber(*window, f);
                 }, {}};
    const BareRun run = c.prepare(bench::raw::attachmentOf(env->dm.FDConnection1));
    Bare b;
    Side bare{c.bare, [&] { b = run(); }, {}};
    const BareRun runAlso = c.prepareAlso ? c.prepareAlso(bench::raw::attachmentOf(env->dm.FDConnection1)) : BareRun();
    Bare a;
    Side also{c.alsoBare, [&] { a = runAlso(); }, {}};

    if (runAlso)
        bench::alternate(state, {&program, &bare, &also});
    else
        bench::alternate(state, {&program, &bare});

    const auto check = [&](const std::string &side, const Bare &got) {
        if (shownRows != got.rows || std::abs(shown - std::round(got.total)) > 1)
            fail(state, c.window.c_str(),
                 QStringLiteral("%1 rows, total %2; %3 read %4 rows, %5")
                     .arg(shownRows).arg(shown, 0, 'f', 0).arg(QString::fromStdString(side)).arg(got.rows)
                     .arg(got.total, 0, 'f', 0));
        if (got.rows == 0)
            fail(state, side.c_str(), QStringLiteral("no rows: the period holds no data"));
    };
    check(c.bare, b);
    if (runAlso)
        check(c.alsoBare, a);
    state.counters["rows"] = shownRows;
}

// The period edits, from `months` back to the last data day.
std::function<void(reports::TReportFrame_f &)> period(int months)
{
    return [months](reports::TReportFrame_f &w) {
        w.enddate->setDate(env->end);
        w.startdate->setDate(env->end.addMonths(-months).addDays(1));
    };
}

db::Params periodParams(int months)
{
    return {{QStringLiteral("startdate"), text(env->end.addMonths(-months).addDays(1))},
            {QStringLiteral("enddate"), text(env->end)}};
}

template <typename W> std::function<std::unique_ptr<reports::TReportFrame_f>()> opener()
{
    return [] { return std::make_unique<W>(env->dm, *env->folder, env->end); };
}

// The month's cash rows alone, in the order of their pages through the date index, put in date
// and key order here (checked first: mostly they are written in that order) instead of a sort of
// whole rows in the engine; titles and books, a few rows each, are read whole and looked up in
// the loop.
BareRun allCashBare(isc_db_handle attachment)
{
    const db::Params params = periodParams(1);
    std::shared_ptr rows = prepared(
        attachment,
        "select su_no, su_date, su_gbcode_first, su_cunick, su_jukyo, su_won, su_gmcode, su_bo_no from sugum "
        "where su_date between :startdate and :enddate and su_gbcode_first in ('E', 'F', 'I', 'J', 'K', 'L')",
        params);
    std::shared_ptr titles = prepared(attachment, "select ac_no, ac_code, ac_gwamok from acount", {});
    std::shared_ptr books = prepared(attachment, "select bo_no, bo_type, bo_code, bo_name from books", {});
    return [attachment, rows, titles, books] {
        struct Line {
            qint64 no;
            std::string date, kind, text;
            double won;
            const std::vector<std::string> *title, *book;
        };
        bench::raw::Transaction t(attachment);
        const auto a = readMaster(*titles, t);
        const auto b = readMaster(*books, t);
        std::vector<Line> lines;
        Bare out;
        rows->execute(t);
        while (rows->next()) {
            const auto ta = a.find(rows->integer(6));
            const auto bo = b.find(rows->integer(7));
            lines.push_back({rows->integer(0), textOf(*rows, 1), textOf(*rows, 2), textOf(*rows, 4) + textOf(*rows, 3),
                             rows->real(5), ta == a.end() ? nullptr : &ta->second, bo == b.end() ? nullptr : &bo->second});
            out.total += lines.back().won;
        }
        t.commit();
        const auto before = [](const Line &a, const Line &b) { return a.date != b.date ? a.date < b.date : a.no < b.no; };
        if (!std::is_sorted(lines.begin(), lines.end(), before))
            std::sort(lines.begin(), lines.end(), before);
        out.rows = int(lines.size());
        return out;
    };
}

Case allCash()
{
    return {"전체 입출금 window", "전체 입출금 bare", opener<reports::TReportCommon20_f>(), period(1), allCashBare,
            {"cxGrid1TV1deposit", "cxGrid1TV1withdraw", "cxGrid1TV1sh", "cxGrid1TV1jh"}};
}

// The lines summed per number of their set of copies and kind in one sort of small records,
// the sets' copies joined to those few rows by their key; sets of equal copies and the kinds
// folded in a plain loop; products and their present groups read whole and looked up.
BareRun productBare(isc_db_handle attachment, int months)
{
    const db::Params params = periodParams(months);
    std::shared_ptr lines = prepared(
        attachment,
        "select k.mk_pr_no, k.mk_pr_code, k.mk_pummyung, k.mk_gukuk, k.mk_danwi, t.g, t.su, t.am "
        "from (select ch_copy_set s, ch_gbcode_first g, sum(ch_salesu) su, sum(ch_salesum) am from maechul "
        "where ch_date between :startdate and :enddate group by 1, 2) t join maechul_copy_set k on k.mk_no = t.s",
        params);
    std::shared_ptr groups = prepared(attachment, kProductGroupsSql, {});
    const QString orderby = env->dm.setting(QStringLiteral("ki_orderby"));
    return [attachment, lines, groups, orderby] {
        bench::raw::Transaction t(attachment);
        const auto group = readMaster(*groups, t);
        CopyRows folded;
        lines->execute(t);
        while (lines->next())
            folded.add(*lines, 5, 8, [](const bench::raw::Statement &s, std::vector<double> &f) {
                const std::string_view g = s.bytes(5);
                const int at = g == "B" ? 0 : g == "A" ? 2 : g == "D" ? 4 : g == "C" ? 6 : -1;
                if (at >= 0) {
                    f[size_t(at)] += s.real(6);
                    f[size_t(at + 1)] += s.real(7);
                }
            });
        t.commit();
        std::vector<TotalRow> &rows = folded.rows;
        giveMasters(rows, group);
        orderRows(rows, orderby, 0, 1, 2);
        return totalOf(rows, 1, 8, 2);
    };
}

// From the lines alone: summed per product copies and kind in one sort, the kinds then pivoted
// over those few rows in the engine; products and their present groups read whole and looked up.
BareRun productLinesBare(isc_db_handle attachment, int months)
{
    const db::Params params = periodParams(months);
    std::shared_ptr lines = prepared(
        attachment,
        "select ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, "
        "sum(iif(g = 'B', su, 0)), sum(iif(g = 'B', am, 0)), sum(iif(g = 'A', su, 0)), sum(iif(g = 'A', am, 0)), "
        "sum(iif(g = 'D', su, 0)), sum(iif(g = 'D', am, 0)), sum(iif(g = 'C', su, 0)), sum(iif(g = 'C', am, 0)) "
        "from (select ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_gbcode_first g, "
        "sum(ch_salesu) su, sum(ch_salesum) am from maechul where ch_date between :startdate and :enddate "
        "group by 1, 2, 3, 4, 5, 6) group by 1, 2, 3, 4, 5",
        params);
    std::shared_ptr groups = prepared(attachment, kProductGroupsSql, {});
    const QString orderby = env->dm.setting(QStringLiteral("ki_orderby"));
    return [attachment, lines, groups, orderby] {
        bench::raw::Transaction t(attachment);
        const auto group = readMaster(*groups, t);
        std::vector<TotalRow> rows;
        foldRows(*lines, t, 4, 8, [](const bench::raw::Statement &s, std::vector<double> &f) {
            for (int k = 0; k < 8; ++k)
                f[size_t(k)] = s.real(5 + k);
        }, rows);
        t.commit();
        giveMasters(rows, group);
        orderRows(rows, orderby, 0, 1, 2);
        // The window's total is its four amount columns, not the quantities.
        return totalOf(rows, 1, 8, 2);
    };
}

Case productTotals(int months, const std::string &suffix = {}, bool fromLinesAlso = false)
{
    Case c{"품목별 window" + suffix, "품목별 bare" + suffix, opener<reports::TReportProduct23_f>(), period(months),
           [months](isc_db_handle a) { return productBare(a, months); },
           {"cxGrid1TV1migum", "cxGrid1TV1mcgum", "cxGrid1TV1bigum", "cxGrid1TV1bcgum"}};
    if (fromLinesAlso) {
        c.alsoBare = "품목별 bare lines" + suffix;
        c.prepareAlso = [months](isc_db_handle a) { return productLinesBare(a, months); };
    }
    return c;
}

// The sale side's lines summed per customer copies, kind and TaxType in one sort, pivoted over
// those few rows in the engine; the customers' present texts read whole; the rows in the order
// of the code copy.
BareRun taxTypeBare(isc_db_handle attachment, int months)
{
    const db::Params params = periodParams(months);
    std::shared_ptr lines = prepared(
        attachment,
        "select ch_cu_no, ch_cucode, ch_cunick, "
        "sum(iif(g = 'A' and v in ('I', 'O'), x, 0)), sum(iif(g = 'A' and v = 'N', x, 0)), "
        "sum(iif(g = 'A' and v = 'Z', x, 0)), sum(iif(g = 'A' and v = 'E', x, 0)), sum(iif(g = 'A', x, 0)), "
        "sum(iif(g = 'D' and v in ('I', 'O'), x, 0)), sum(iif(g = 'D' and v = 'N', x, 0)), "
        "sum(iif(g = 'D' and v = 'Z', x, 0)), sum(iif(g = 'D' and v = 'E', x, 0)), sum(iif(g = 'D', x, 0)) "
        "from (select ch_cu_no, ch_cucode, ch_cunick, ch_gbcode_first g, ch_vat v, sum(ch_salesum) x from maechul "
        "where ch_date between :startdate and :enddate and ch_gbcode_first in ('A', 'D') group by 1, 2, 3, 4, 5) "
        "group by 1, 2, 3 order by 2",
        params);
    std::shared_ptr customers = prepared(
        attachment,
        "select cu_no, cu_saupcode, cu_subcode, cu_name, cu_daepyo, cu_cadd1, cu_cadd2, cu_uptae, cu_jongmok, cu_tel1, "
        "cu_tel2, cu_fax, cu_cudamdang, cu_handphon, cu_email, cu_cudamdang2, cu_handphon2, cu_email2 from customer",
        {});
    return [attachment, lines, customers] {
        bench::raw::Transaction t(attachment);
        const auto customer = readMaster(*customers, t);
        std::vector<TotalRow> rows;
        // Per side (deal, return) the four TaxTypes and the side's total.
        foldRows(*lines, t, 2, 10, [](const bench::raw::Statement &s, std::vector<double> &f) {
            for (int k = 0; k < 10; ++k)
                f[size_t(k)] = s.real(3 + k);
        }, rows);
        t.commit();
        giveMasters(rows, customer);
        Bare b{int(rows.size()), 0};
        for (const TotalRow &r : rows)
            b.total += r.figures[4] + r.figures[9];
        return b;
    };
}

Case taxTypes(int months, const std::string &suffix = {})
{
    return {"과세구분 window" + suffix, "과세구분 bare" + suffix, opener<reports::TReportCustomer6_f>(), period(months),
            [months](isc_db_handle a) { return taxTypeBare(a, months); }, {"cxGrid1TV1front", "cxGrid1TV1back"}};
}

// The share of each row in the kind's header total.
void addShares(std::vector<TotalRow> &rows, double all)
{
    for (TotalRow &r : rows) {
        double sum = 0;
        for (int k = 0; k < 12; ++k)
            sum += r.figures[size_t(k)];
        r.figures[12] = all != 0 ? sum / all : 0;
    }
}

// Kind A's lines of the twelve months summed per number of their set of copies in one sort of
// small records, a conditional sum per month, the sets' copies joined to those few rows by
// their key and sets of equal copies folded in a plain loop; the products' groups read whole,
// and the kind's header total for the share column.
BareRun monthProductsBare(isc_db_handle attachment, const db::Params &params)
{
    QString sums;
    for (int k = 1; k <= 12; ++k)
        sums += QStringLiteral(", sum(iif(ch_date starting with :m%1, ch_salesum, 0)) c%1").arg(k, 2, 10, QLatin1Char('0'));
    QString picked;
    for (int k = 1; k <= 12; ++k)
        picked += QStringLiteral(", t.c%1").arg(k, 2, 10, QLatin1Char('0'));
    const QByteArray sql = QStringLiteral("select k.mk_pr_no, k.mk_pr_code, k.mk_pummyung, k.mk_gukuk, k.mk_danwi%1 "
                                          "from (select ch_copy_set s%2 from maechul where ch_date >= :m01 and "
                                          "ch_date < :mnext and ch_gbcode_first = 'A' group by 1) t "
                                          "join maechul_copy_set k on k.mk_no = t.s")
                               .arg(picked, sums)
                               .toUtf8();
    std::shared_ptr lines = prepared(attachment, sql.constData(), params);
    std::shared_ptr groups = prepared(attachment, kProductGroupsSql, {});
    std::shared_ptr whole = prepared(
        attachment,
        "select sum(cs_salesum) from maechul_sum where cs_date >= :m01 and cs_date < :mnext and cs_gbcode_first = 'A'",
        params);
    const QString orderby = env->dm.setting(QStringLiteral("ki_orderby"));
    return [attachment, lines, groups, whole, orderby] {
        bench::raw::Transaction t(attachment);
        const auto group = readMaster(*groups, t);
        whole->execute(t);
        const double all = whole->next() ? whole->real(0) : 0;
        while (whole->next()) {
        }
        CopyRows folded;
        lines->execute(t);
        while (lines->next())
            folded.add(*lines, 5, 13, [](const bench::raw::Statement &s, std::vector<double> &f) {
                for (int k = 0; k < 12; ++k)
                    f[size_t(k)] += s.real(5 + k);
            });
        t.commit();
        std::vector<TotalRow> &rows = folded.rows;
        giveMasters(rows, group);
        addShares(rows, all);
        orderRows(rows, orderby, 0, 1, 2);
        return totalOf(rows, 0, 12, 1);
    };
}

// From the lines alone: kind A's lines of the twelve months summed per product copies in one
// sort, a conditional sum per month, the products' groups read whole, and the kind's header
// total for the share column.
BareRun monthProductsLinesBare(isc_db_handle attachment, const db::Params &params)
{
    QString sums;
    for (int k = 1; k <= 12; ++k)
        sums += QStringLiteral(", sum(iif(ch_date starting with :m%1, ch_salesum, 0))").arg(k, 2, 10, QLatin1Char('0'));
    const QByteArray sql = QStringLiteral("select ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi%1 "
                                          "from maechul where ch_date >= :m01 and ch_date < :mnext and "
                                          "ch_gbcode_first = 'A' group by 1, 2, 3, 4, 5")
                               .arg(sums)
                               .toUtf8();
    std::shared_ptr lines = prepared(attachment, sql.constData(), params);
    std::shared_ptr groups = prepared(attachment, kProductGroupsSql, {});
    std::shared_ptr whole = prepared(
        attachment,
        "select sum(cs_salesum) from maechul_sum where cs_date >= :m01 and cs_date < :mnext and cs_gbcode_first = 'A'",
        params);
    const QString orderby = env->dm.setting(QStringLiteral("ki_orderby"));
    return [attachment, lines, groups, whole, orderby] {
        bench::raw::Transaction t(attachment);
        const auto group = readMaster(*groups, t);
        whole->execute(t);
        const double all = whole->next() ? whole->real(0) : 0;
        while (whole->next()) {
        }
        std::vector<TotalRow> rows;
        foldRows(*lines, t, 4, 13, [](const bench::raw::Statement &s, std::vector<double> &f) {
            for (int k = 0; k < 12; ++k)
                f[size_t(k)] = s.real(5 + k);
        }, rows);
        t.commit();
        giveMasters(rows, group);
        addShares(rows, all);
        orderRows(rows, orderby, 0, 1, 2);
        return totalOf(rows, 0, 12, 1);
    };
}

Case monthProducts()
{
    const QDate first = env->end.addMonths(-11);
    const reports::MonthParam months = reports::monthParam(first.year(), first.month());
    db::Params params = reports::monthParams(months);
    const QDate after = QDate(months.endYear, months.endMonth, 1).addMonths(1);
    params.emplace_back(QStringLiteral("mnext"), after.toString(QStringLiteral("yyyy-MM")));
    return {"월별 품목 window", "월별 품목 bare", opener<reports::TReportProduct13_f>(),
            [first](reports::TReportFrame_f &w) {
                auto &m = static_cast<reports::TMonthTotals_f &>(w);
                m.start_year->setValue(first.year());
                m.start_month->setCurrentIndex(first.month() - 1);
            },
            [params](isc_db_handle a) { return monthProductsBare(a, params); }, {"cxGrid1TV1sum"},
            "월별 품목 bare lines", [params](isc_db_handle a) { return monthProductsLinesBare(a, params); }};
}

// 업무집계's six reads, each of the columns its rows show, fetched into plain rows with the
// amount's column by kind; the money titles, a few rows, read whole and looked up.
BareRun businessBare(isc_db_handle attachment)
{
    const db::Params params = periodParams(1);
    const char *sqls[] = {
        "select cs_gbcode_first, cs_salesum, cs_cucode, cs_cunick, cs_dacode, cs_daname, cs_memo, cs_cu_no, cs_da_no "
        "from maechul_sum where cs_date between :startdate and :enddate and cs_gbcode_first in ('A', 'B', 'C', 'D')",
        "select s.su_gbcode_first, s.su_won, s.su_cucode, s.su_cunick, s.su_dacode, s.su_daname, s.su_bocode, "
        "s.su_boname, s.su_jukyo, h.cs_memo, s.su_cu_no, s.su_da_no, s.su_bo_no, s.su_gmcode from sugum s "
        "left join maechul_sum h on h.cs_no = s.su_dno where s.su_date between :startdate and :enddate",
        "select te_gubun, te_salesum, te_saup, te_name from tex where te_date between :startdate and :enddate",
        "select bi_gubun, bi_salesum, bi_saup, bi_name from bil where bi_date between :startdate and :enddate",
        "select es_kb_gubun, es_gum, es_susin, es_damdang from estimate where es_date between :startdate and :enddate",
        "select cast('' as varchar(1)), ba_gum, ba_susin, ba_damdang from balju where ba_date between :startdate and :enddate"};
    std::vector<std::shared_ptr<bench::raw::Statement>> reads;
    for (const char *sql : sqls)
        reads.push_back(prepared(attachment, sql, params));
    std::shared_ptr titles = prepared(attachment, "select ac_no, ac_gwamok from acount", {});
    return [attachment, reads, titles] {
        struct Row {
            int source;
            std::string kind;
            double amount;
            std::vector<std::string> texts;
            std::vector<qint64> keys;
            const std::vector<std::string> *title = nullptr;
            int column = -1; // the amount's column: 매입, 매출, 수금, 지불, 수금할인, 지불할인; -1 none
        };
        // The amount columns of a row by its read and kind, as the window shows them.
        const auto columnOf = [](size_t read, const std::string &kind) {
            switch (read) {
            case 0:
                return kind == "B" || kind == "C" ? 0 : kind == "A" || kind == "D" ? 1 : -1;
            case 1:
                return kind.size() != 1 ? -1
                     : std::string_view("EIK").find(kind[0]) != std::string_view::npos ? 2
                     : std::string_view("FJL").find(kind[0]) != std::string_view::npos ? 3
                     : kind == "G" ? 4
                     : kind == "H" ? 5
                                   : -1;
            case 2:
            case 3:
                return kind == "매입" ? 0 : kind == "매출" ? 1 : -1;
            case 4:
                return 1;
            default:
                return 0;
            }
        };
        bench::raw::Transaction t(attachment);
        const auto title = readMaster(*titles, t);
        std::vector<Row> rows;
        Bare out;
        for (size_t r = 0; r < reads.size(); ++r) {
            bench::raw::Statement &s = *reads[r];
            // Texts after the kind and amount; in the first two reads the keys follow them.
            const int texts = r == 0 ? 7 : r == 1 ? 10 : s.columnCount();
            s.execute(t);
            while (s.next()) {
                Row &row = rows.emplace_back();
                row.source = int(r) + 1;
                row.kind = textOf(s, 0);
                row.amount = s.real(1);
                for (int c = 2; c < texts; ++c)
                    row.texts.push_back(textOf(s, c));
                for (int c = texts; c < s.columnCount(); ++c)
                    row.keys.push_back(s.integer(c));
                if (r == 1)
                    if (const auto a = title.find(row.keys.back()); a != title.end())
                        row.title = &a->second;
                row.column = columnOf(r, row.kind);
                if (row.column >= 0)
                    out.total += row.amount;
            }
        }
        t.commit();
        out.rows = int(rows.size());
        return out;
    };
}

void BM_BusinessSummary(benchmark::State &state)
{
    // As runCase, but the window's total is read from its cells, having no footer.
    std::unique_ptr<reports::TReportFrame_f> window = opener<reports::TReportCommon14_f>()();
    window->resize(1200, 700);
    window->show();
    QApplication::processEvents();
    period(1)(*window);
    double shown = 0;
    int shownRows = 0;
    Side program{"업무집계 window", [&] {
                     window->ac_view->trigger();
                     shownRows = window->cxGrid1TV1->recordCount();
                 }, {}};
    const BareRun run = businessBare(bench::raw::attachmentOf(env->dm.FDConnection1));
    Bare b;
    Side bare{"업무집계 bare", [&] { b = run(); }, {}};
    bench::alternate(state, {&program, &bare});
    const grid::GridModel &m = window->cxGrid1TV1->model();
    std::vector<int> amounts;
    for (const char *f : {"cxGrid1TV1mi", "cxGrid1TV1mc", "cxGrid1TV1ig", "cxGrid1TV1cg", "cxGrid1TV1sh", "cxGrid1TV1jh"})
        amounts.push_back(m.columnIndex(QString::fromLatin1(f)));
    for (int r = 0; r < m.recordCount(); ++r)
        for (int col : amounts)
            shown += m.value(r, col).toDouble();
    if (shownRows != b.rows || std::abs(shown - b.total) > 1)
        fail(state, "업무집계 window",
             QStringLiteral("%1 rows, total %2; the bare read %3 rows, %4")
                 .arg(shownRows).arg(shown, 0, 'f', 0).arg(b.rows).arg(b.total, 0, 'f', 0));
    if (b.rows == 0)
        fail(state, "업무집계 bare", QStringLiteral("no rows in the month"));
    state.counters["rows"] = shownRows;
}

// The spans of the slowest window, and its source lines per span.
const int kSpans[] = {1, 3, 12, 36};
std::map<int, int> spanLines;
Case slowest(int months)
{
    return productTotals(months, " " + std::to_string(months));
}

void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(env->dm.FDConnection1);
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    env->end = kovantu::bench::lastDataDay();
    for (int months : kSpans)
        spanLines[months] = db::scalarInt(
            env->dm.FDConnection1,
            QStringLiteral("select count(*) from maechul where ch_date between :s and :e"),
            {{QStringLiteral("s"), text(env->end.addMonths(-months).addDays(1))}, {QStringLiteral("e"), text(env->end)}});
    std::printf("data: up to %s; goods lines over 1/3/12/36 months: %d / %d / %d / %d\n", qPrintable(text(env->end)),
                spanLines[1], spanLines[3], spanLines[12], spanLines[36]);
}

void summary()
{
    std::printf("\nPeriod totals on %d customers, %d products, %d deal lines; bare = the engine's client into plain rows:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs(
        {{"전체 입출금 내역, a month", "전체 입출금 window", "전체 입출금 bare", 1.2, 1},
         {"품목별 거래 집계, a year", "품목별 window", "품목별 bare", 1.2, 1},
         {"거래처별 과세구분 거래액 집계, a year", "과세구분 window", "과세구분 bare", 1.2, 1},
         {"월별 품목 거래 집계, twelve months", "월별 품목 window", "월별 품목 bare", 1.2, 1},
         {"업무집계, a month (its six statements)", "업무집계 window", "업무집계 bare", 1.2, 1}},
        "(medians)");
    std::printf("\nThe two by product's sets of copies, beside a bare side from the lines alone:\n");
    kovantu::bench::printPairs(
        {{"품목별 거래 집계, a year, from the lines alone", "품목별 window", "품목별 bare lines", 0},
         {"월별 품목 거래 집계, twelve months, from the lines alone", "월별 품목 window", "월별 품목 bare lines", 0}},
        "(medians)");
    std::printf("\nThe slowest, 품목별 거래 집계, over its spans:\n");
    using kovantu::bench::perIteration;
    for (int months : kSpans) {
        const std::string w = "품목별 window " + std::to_string(months), b = "품목별 bare " + std::to_string(months);
        const std::string title = std::to_string(months) + " month(s), " + std::to_string(spanLines[months]) + " lines";
        kovantu::bench::printPairs({{title.c_str(), w.c_str(), b.c_str(), 1.5}}, "(medians)");
    }
    const std::string w1 = "품목별 window 1", w36 = "품목별 window 36";
    if (kovantu::bench::measured(w1.c_str()) && kovantu::bench::measured(w36.c_str()) && spanLines[1] > 0 &&
        spanLines[36] > 0) {
        perIteration["per line 36"] = perIteration[w36] / spanLines[36];
        perIteration["per line 1"] = perIteration[w1] / spanLines[1];
    }
    kovantu::bench::printPairs({{"time per line, 36 months against 1 (window)", "per line 36", "per line 1", 1.5}},
                               "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        const auto add = [](const char *name, std::function<Case()> make) {
            const Case probe = make();
            std::vector<std::string> keys{probe.window, probe.bare};
            if (!probe.alsoBare.empty())
                keys.push_back(probe.alsoBare);
            bench::side(name, keys, [make](benchmark::State &state) { runCase(state, make()); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
        };
        add("BM_AllCashMonth", allCash);
        add("BM_ProductTotalsYear", [] { return productTotals(12, {}, true); });
        add("BM_TaxTypeTotalsYear", [] { return taxTypes(12); });
        add("BM_MonthProducts", monthProducts);
        bench::side("BM_BusinessSummaryMonth", {"업무집계 window", "업무집계 bare"}, BM_BusinessSummary)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        for (int months : kSpans)
            add(("BM_ProductTotals_" + std::to_string(months)).c_str(), [months] { return slowest(months); });
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
