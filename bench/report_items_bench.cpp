// The reports about one item over the shared benchmark data, each from its button (or its read)
// to its filled list, grid or rows beside the bare statement of the same result through the
// engine's client, read into plain rows in a plain loop: "모두" of the product cards; 거래처 월별
// 잔액 변동 내역 of the busy customer's last year (every month-end checked against the balance
// walk); 담당사원 장부별 입출금 내역 of the employee with most money rows over 1, 3, 12 and 36
// months, with its time per row at 36 months against that at 1; 품목 거래처별 재거래 내역 of the
// product with most lines over the last year; 거래처 품목별 거래 집계 of the busy customer, the
// slowest, over 1, 3, 12 and 36 months, with its time per line summed at 36 months against that
// at 1; 거래처 품목별 입출고 내역 of the busy customer's last year; 품목 거래처별 최근 단가 of the
// product with most lines. Sides take turns; medians.
// Run: kovantu_bench_report_items.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "deals/ledgers/balancewalk.h"
#include "platform/db/query.h"
#include "reports/frame/itemlist.h"
#include "reports/items/cashbybook.h"
#include "reports/items/inoutlines.h"
#include "reports/items/itemtotals.h"
#include "reports/items/latestprice.h"
#include "reports/items/monthbalance.h"
#include "reports/items/repeatdeals.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <variant>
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
    int busyEmployee = 0;
    QString busyEmployeeCode;
    int busyProduct = 0;
};
std::unique_ptr<Env> env;

bool near(double a, double b)
{
    return std::abs(a - b) <= 0.01 + std::abs(b) * 1e-9;
}

double columnSum(const reports::TReportFrame_f &w, const char *field)
{
    double sum = 0;
    const QString f = QString::fromLatin1(field);
    for (int r = 0; r < w.cxGrid1TV1->recordCount(); ++r)
        sum += w.cxGrid1TV1->value(r, f).toDouble();
    return sum;
}

template <typename W> std::unique_ptr<W> openWindow()
{
    auto w = std::make_unique<W>(env->dm, *env->folder, env->end);
    w->resize(1200, 700);
    w->show();
    QApplication::processEvents();
    return w;
}

// Focuses the card of that key; false when the list has none.
bool pick(reports::TReportFrame_f &w, qint64 key)
{
    const auto &cards = w.itemPane->cxGrid2TV1->cards();
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i].key == key) {
            w.itemPane->cxGrid2TV1->focusCard(int(i));
            return true;
        }
    return false;
}

// A bare row: every column as the client gives it, texts as bytes.
using Cell = std::variant<std::string, double>;
using Row = std::vector<Cell>;

// `numbers`: the aliases of the number columns; every other column is a text.
void readAll(bench::raw::Statement &s, const std::vector<const char *> &numbers, std::vector<Row> &rows)
{
    const int n = s.columnCount();
    std::vector<bool> number(size_t(n), false);
    for (const char *alias : numbers)
        if (const int i = s.column(alias); i >= 0)
            number[size_t(i)] = true;
    while (s.next()) {
        Row row;
        row.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            if (number[size_t(i)])
                row.emplace_back(s.real(i));
            else
                row.emplace_back(std::string(s.bytes(i)));
        }
        rows.push_back(std::move(row));
    }
}

// ---- "모두" of the product cards ----

void BM_ProductCards(benchmark::State &state)
{
    QWidget host;
    host.resize(1200, 200);
    auto *pane = new reports::ItemListPane(reports::ItemKind::Product, env->dm.FDConnection1, &host);
    const app::ListOrder order = app::Settings(env->dm.InfoData1).listOrder();
    pane->setOrder(order);
    host.show();
    QApplication::processEvents();
    Side program{"cards window", [&] { pane->btn_allClick(); }, {}};

    reports::ItemListRequest request;
    request.order = order;
    // Bare: the window's own statement, a plain select of the products on sale in the list's order.
    const reports::ItemListQuery q = reports::itemListQuery(request);
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement select(attachment, q.sql);
    struct Card {
        qint64 key;
        std::string code, name, size, unit;
    };
    std::vector<Card> cards;
    Side bare{"cards bare", [&] {
                  cards.clear();
                  bench::raw::Transaction t(attachment);
                  select.execute(t);
                  while (select.next())
                      cards.push_back({select.integer(0), std::string(select.bytes(1)), std::string(select.bytes(2)),
                                       std::string(select.bytes(3)), std::string(select.bytes(4))});
                  t.commit();
              }, {}};
    bench::alternate(state, {&program, &bare});

    const int onSale = db::scalarInt(env->dm.FDConnection1, QStringLiteral("select count(*) from product where pr_inout = 'I'"));
    if (pane->cxGrid2TV1->cardCount() != onSale || onSale < 9000)
        fail(state, "cards window", QStringLiteral("%1 cards of %2 products on sale").arg(pane->cxGrid2TV1->cardCount()).arg(onSale));
    if (int(cards.size()) != onSale)
        fail(state, "cards bare", QStringLiteral("%1 cards").arg(cards.size()));
    // The same cards in the same order, and the strip shows the first one's code.
    const std::vector<reports::ItemCard> &shown = pane->cxGrid2TV1->cards();
    bool same = shown.size() == cards.size();
    for (std::size_t i = 0; same && i < cards.size(); ++i)
        same = shown[i].key == cards[i].key;
    if (!same)
        fail(state, "cards window", QStringLiteral("the cards differ from the bare statement's in key or order"));
    else if (!cards.empty()
             && !pane->cxGrid2TV1->model()->index(0, 0).data().toString().contains(QString::fromStdString(cards[0].code)))
        fail(state, "cards window", QStringLiteral("the first card does not show its code"));
    state.counters["rows"] = double(cards.size());
}

// ---- 거래처 월별 잔액 변동 내역 ----

void BM_MonthBalance(benchmark::State &state)
{
    const int year = env->end.year();
    auto w = openWindow<reports::TReportCustomer4_f>();
    w->spe_year->setValue(year);
    if (!pick(*w, bench::kBusyCustomer)) {
        fail(state, "month window", QStringLiteral("the busy customer is not in the list"));
        return;
    }
    Side program{"month window", [&] { w->ac_view->trigger(); }, {}};

    // Bare: the present balance, and the customer's headers from the year on summed by month
    // ("13" after the year) and kind along the index by customer and date; each month-end the
    // present balance with the later months undone.
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement present(attachment, QStringLiteral("select cu_nowwon from customer where cu_no = :cu"));
    bench::raw::Statement select(attachment,
                                 QStringLiteral("select iif(cs_date > :yearend, 13, cast(substring(cs_date from 6 for 2)"
                                                " as integer)), cs_gbcode_first, sum(cs_salesum) from maechul_sum"
                                                " where cs_cu_no = :cu and cs_date > :yearstart group by 1, 2"));
    present.bind("cu", bench::kBusyCustomer);
    select.bind("cu", bench::kBusyCustomer);
    select.bind("yearstart", QStringLiteral("%1-12-32").arg(year - 1));
    select.bind("yearend", QStringLiteral("%1-12-32").arg(year));
    const char kinds[8] = {'A', 'D', 'B', 'C', 'E', 'G', 'F', 'H'};
    struct Month {
        std::string ym;
        double now[8];
        double balance;
    };
    std::vector<Month> months;
    Side bare{"month bare", [&] {
                  months.clear();
                  double sums[14][8] = {};
                  bench::raw::Transaction t(attachment);
                  double balance = 0;
                  present.execute(t);
                  while (present.next())
                      balance = present.real(0);
                  select.execute(t);
                  while (select.next()) {
                      const std::string_view k = select.bytes(1);
                      const auto i = std::find(kinds, kinds + 8, k.size() == 1 ? k[0] : 0) - kinds;
                      if (i < 8)
                          sums[select.integer(0)][i] += select.real(2);
                  }
                  t.commit();
                  months.resize(12);
                  for (int m = 13; m-- > 1;) {
                      // A, D, F, H raised the balance since; B, C, E, G lowered it.
                      for (int i = 0; i < 8; ++i)
                          balance -= (i == 0 || i == 1 || i == 6 || i == 7 ? 1 : -1) * sums[m + 1][i];
                      Month &out = months[size_t(m - 1)];
                      out.ym = std::to_string(year) + "-" + std::to_string(m);
                      std::copy(sums[m], sums[m] + 8, out.now);
                      out.balance = balance;
                  }
              }, {}};
    bench::alternate(state, {&program, &bare});

    int wrong = w->cxGrid1TV1->recordCount() == 12 && months.size() == 12 ? 0 : 100;
    for (int m = 0; m < 12 && !wrong; ++m) {
        const double walked =
            ledgers::balanceAtEndOfDay(env->dm.FDConnection1, bench::kBusyCustomer, QDate(year, m + 1, 1).addMonths(1).addDays(-1));
        wrong += near(w->cxGrid1TV1->value(m, QStringLiteral("cxGrid1TV1balance")).toDouble(), walked) ? 0 : 1;
        wrong += near(months[size_t(m)].balance, walked) ? 0 : 1;
    }
    if (wrong)
        fail(state, "month window", QStringLiteral("%1 rows, %2 month-ends unlike the walk's").arg(w->cxGrid1TV1->recordCount()).arg(wrong));
    double lines = 0;
    for (const Month &m : months)
        lines += m.now[0];
    if (!near(columnSum(*w, "cxGrid1TV1mc"), lines) || lines == 0)
        fail(state, "month bare", QStringLiteral("sales %1 against the window's %2").arg(lines).arg(columnSum(*w, "cxGrid1TV1mc")));
    state.counters["headers"] = db::scalarInt(env->dm.FDConnection1,
                                              QStringLiteral("select count(*) from maechul_sum where cs_cu_no = :c and cs_date >= :d"),
                                              {{QStringLiteral("c"), bench::kBusyCustomer},
                                               {QStringLiteral("d"), QStringLiteral("%1-01-01").arg(year)}});
}

// ---- 담당사원 장부별 입출금 내역 ----

void employeeCash(benchmark::State &state, int months)
{
    const QDate start = env->end.addMonths(-months).addDays(1);
    const std::string window = "cash window " + std::to_string(months), bareKey = "cash bare " + std::to_string(months);
    auto w = openWindow<reports::TReportEmployee6_f>();
    // The generated employees are not marked employed ("I"), so the list holds none of them: the
    // card is given, the run timed is the same.
    w->itemPane->cxGrid2TV1->setCards({{env->busyEmployee, {env->busyEmployeeCode, QString()}}});
    w->startdate->setDate(start);
    w->enddate->setDate(env->end);
    Side program{window, [&] { w->ac_view->trigger(); }, {}};

    // Bare: the employee's money rows of the period along the date and employee indexes with no
    // join; every customer's and book's columns read once each, and each row given its customer
    // and book by key in memory (no row copies their texts).
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement select(attachment,
                                 QStringLiteral("select su_no, su_date, su_gbcode_first, su_cu_no, su_cucode, su_cunick,"
                                                " su_won, su_bo_no from sugum where su_da_no = :da_no and su_date"
                                                " between :startdate and :enddate and su_gbcode_first in ('E', 'F')"));
    bench::raw::Statement customers(
        attachment, QStringLiteral("select cu_no, cu_saupcode, cu_subcode, cu_name, cu_daepyo, cu_cadd1, cu_cadd2,"
                                   " cu_uptae, cu_jongmok, cu_tel1, cu_tel2, cu_fax, cu_cudamdang, cu_handphon, cu_email,"
                                   " cu_cudamdang2, cu_handphon2, cu_email2 from customer"));
    bench::raw::Statement books(attachment, QStringLiteral("select bo_no, bo_type, bo_code, bo_name from books"));
    select.bind("da_no", env->busyEmployee);
    select.bind("startdate", text(start));
    select.bind("enddate", text(env->end));
    struct CashRow {
        Row cells;
        const Row *customer, *book;
    };
    std::vector<CashRow> rows;
    std::unordered_map<qint64, Row> customerOf, bookOf;
    double in = 0;
    Side bare{bareKey, [&] {
                  rows.clear();
                  customerOf.clear();
                  bookOf.clear();
                  in = 0;
                  bench::raw::Transaction t(attachment);
                  for (auto [statement, into] : {std::pair{&customers, &customerOf}, std::pair{&books, &bookOf}}) {
                      statement->execute(t);
                      while (statement->next()) {
                          Row r;
                          for (int i = 1; i < statement->columnCount(); ++i)
                              r.emplace_back(std::string(statement->bytes(i)));
                          into->emplace(statement->integer(0), std::move(r));
                      }
                  }
                  std::vector<Row> read;
                  select.execute(t);
                  readAll(select, {"su_no", "su_cu_no", "su_won", "su_bo_no"}, read);
                  t.commit();
                  rows.reserve(read.size());
                  for (Row &r : read) {
                      const auto c = customerOf.find(qint64(std::get<double>(r[3])));
                      const auto b = bookOf.find(qint64(std::get<double>(r[7])));
                      if (std::get<std::string>(r[2]) == "E")
                          in += std::get<double>(r[6]);
                      rows.push_back({std::move(r), c == customerOf.end() ? nullptr : &c->second,
                                      b == bookOf.end() ? nullptr : &b->second});
                  }
              }, {}};
    bench::alternate(state, {&program, &bare});

    const int count = w->cxGrid1TV1->recordCount();
    if (count != int(rows.size()) || !near(columnSum(*w, "cxGrid1TV1in"), in) || (months >= 12 && count < 100))
        fail(state, window.c_str(), QStringLiteral("%1 rows, in %2; bare %3 rows, in %4")
                                        .arg(count).arg(columnSum(*w, "cxGrid1TV1in")).arg(rows.size()).arg(in));
    state.counters["rows"] = double(rows.size());
    if (bench::measured(window.c_str()) && !rows.empty())
        bench::perIteration["cash per row " + std::to_string(months)] = bench::perIteration[window] / double(rows.size());
}

// ---- 품목 거래처별 재거래 내역 ----

void BM_RepeatDeals(benchmark::State &state)
{
    const QDate start = env->end.addMonths(-12).addDays(1);
    auto w = openWindow<reports::TReportProduct22_f>();
    if (!pick(*w, env->busyProduct)) {
        fail(state, "repeat window", QStringLiteral("the product with most lines is not in the list"));
        return;
    }
    // Bought in the year's first half, and again in its second.
    const QDate middle = start.addMonths(6);
    w->startdate->setDate(start);
    w->enddate->setDate(middle.addDays(-1));
    w->startdate2->setDate(middle);
    w->enddate2->setDate(env->end);
    Side program{"repeat window", [&] { w->ac_view->trigger(); }, {}};

    // Bare: the window's own statement, the fastest way found: the product's second-period lines
    // along the product, date and key index, each with one step into the customer and product
    // index for the first period and one into the customers. The lines alone with the first
    // period's customers and every customer read once apart measured slower: the thousand
    // customers cost more than the few lines' look-ups.
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement select(attachment, reports::repeatDealsSql());
    select.bind("pr_no", env->busyProduct);
    select.bind("kind", QStringLiteral("A"));
    select.bind("startdate", text(start));
    select.bind("enddate", text(middle.addDays(-1)));
    select.bind("startdate2", text(middle));
    select.bind("enddate2", text(env->end));
    std::vector<Row> rows;
    Side bare{"repeat bare", [&] {
                  rows.clear();
                  bench::raw::Transaction t(attachment);
                  select.execute(t);
                  readAll(select,
                          {"ch_no", "ch_cu_no", "ch_da_no", "ch_salesu", "ch_saledan", "ch_salegum", "ch_salevat",
                           "ch_salesum"},
                          rows);
                  t.commit();
              }, {}};
    bench::alternate(state, {&program, &bare});
    double total = 0;
    for (const Row &r : rows)
        total += std::get<double>(r.back());
    if (w->cxGrid1TV1->recordCount() != int(rows.size()) || !near(columnSum(*w, "cxGrid1TV1SUM"), total) || rows.empty())
        fail(state, "repeat window", QStringLiteral("%1 rows; bare %2").arg(w->cxGrid1TV1->recordCount()).arg(rows.size()));
    state.counters["rows"] = double(rows.size());
}

// ---- the reads of 거래처 품목별 거래 집계, 거래처 품목별 입출고 내역, 품목 거래처별 최근 단가 ----

// One read of the program beside the bare statement of the same rows. Both sides must give the
// same number of rows and the same total of `sumColumn`, and that total must be `expected`
// (worked out apart from both) and not zero.
struct ReadPair {
    std::string program, bare;
    std::function<db::RowSet()> read;
    QString sql;
    db::Params params;
    std::vector<const char *> numbers;
    const char *sumColumn;
    double expected;
};

void readPair(benchmark::State &state, const ReadPair &p)
{
    db::RowSet rows;
    Side program{p.program, [&] { rows = p.read(); }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement select(attachment, p.sql);
    for (const auto &[name, value] : p.params) {
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            select.bind(name.toStdString(), value.toInt());
        else
            select.bind(name.toStdString(), value.toString());
    }
    const int sumAt = select.column(p.sumColumn);
    std::vector<Row> bareRows;
    double bareSum = 0;
    Side bare{p.bare, [&] {
                  bareRows.clear();
                  bareSum = 0;
                  bench::raw::Transaction t(attachment);
                  select.execute(t);
                  readAll(select, p.numbers, bareRows);
                  t.commit();
                  for (const Row &r : bareRows)
                      bareSum += std::get<double>(r[size_t(sumAt)]);
              }, {}};
    bench::alternate(state, {&program, &bare});

    double sum = 0;
    const int column = rows.columnIndex(QLatin1String(p.sumColumn));
    for (int r = 0; column >= 0 && r < rows.rowCount(); ++r)
        sum += rows.real(r, column);
    if (column < 0 || rows.rowCount() != int(bareRows.size()) || !near(sum, p.expected) || p.expected == 0)
        fail(state, p.program.c_str(), QStringLiteral("%1 rows, %2 %3 against %4").arg(rows.rowCount())
                                           .arg(QLatin1String(p.sumColumn)).arg(sum).arg(p.expected));
    if (sumAt < 0 || !near(bareSum, p.expected))
        fail(state, p.bare.c_str(), QStringLiteral("%1 rows, %2 %3 against %4").arg(bareRows.size())
                                        .arg(QLatin1String(p.sumColumn)).arg(bareSum).arg(p.expected));
    state.counters["rows"] = double(bareRows.size());
}

// The total of the lines' ch_salesum of these kinds: the sums the reads must come to.
double lineTotal(const char *itemColumn, qint64 key, const char *kinds, const QDate &start)
{
    return db::scalarDouble(env->dm.FDConnection1,
                            QStringLiteral("select coalesce(sum(ch_salesum), 0) from maechul where %1 = :k"
                                           " and ch_date between :s and :e and ch_gbcode_first in %2")
                                .arg(QLatin1String(itemColumn), QLatin1String(kinds)),
                            {{QStringLiteral("k"), key}, {QStringLiteral("s"), text(start)},
                             {QStringLiteral("e"), text(env->end)}});
}

// The slowest pair, so also over 1, 3, 12 and 36 months. Its rows are products, few however long
// the period, so its growth is measured per line summed. Bare: the window's own statement, the
// fastest way found: the customer's lines along the customer, date and key index summed by the
// engine per product and its copies. The lines read alone and summed in a hash here, with every
// product's group read once, measured no faster (slower for a month, the groups' read outweighing
// the lines).
void customerProductTotals(benchmark::State &state, int months)
{
    const QDate from = env->end.addMonths(-months).addDays(1);
    const QString start = text(from), end = text(env->end);
    const QString orderby = env->dm.setting(QStringLiteral("ki_orderby"));
    const std::string n = std::to_string(months);
    db::Database &db = env->dm.FDConnection1;
    readPair(state, {"totals read " + n, "totals bare " + n,
                     [&] { return reports::readCustomerProductTotals(db, orderby, bench::kBusyCustomer, start, end); },
                     reports::customerProductTotalsDescription(orderby).query,
                     {{QStringLiteral("cu_no"), bench::kBusyCustomer}, {QStringLiteral("startdate"), start},
                      {QStringLiteral("enddate"), end}},
                     {"pb_no", "ch_pr_no", "mi_su", "mi_sum", "mc_su", "mc_sum", "bi_su", "bi_sum", "bc_su", "bc_sum"},
                     "mc_sum", lineTotal("ch_cu_no", bench::kBusyCustomer, "('A')", from)});
    const int lines = db::scalarInt(db, QStringLiteral("select count(*) from maechul where ch_cu_no = :k and ch_date between :s and :e"),
                                    {{QStringLiteral("k"), bench::kBusyCustomer}, {QStringLiteral("s"), start},
                                     {QStringLiteral("e"), end}});
    state.counters["lines"] = lines;
    if (bench::measured(("totals read " + n).c_str()) && lines > 0)
        bench::perIteration["totals per line " + n] = bench::perIteration["totals read " + n] / lines;
}

// Bare: the customer's lines of the year along the customer, date and key index with no join,
// every product's group read once and taken by key, the lines put in product, date and key order
// by one sort of pointers to them in memory.
void BM_CustomerInOutLines(benchmark::State &state)
{
    const QDate from = env->end.addMonths(-12).addDays(1);
    const QString start = text(from), end = text(env->end);
    const app::ListOrder order = app::Settings(env->dm.InfoData1).listOrder();
    const auto report = reports::InOutReport::CustomerByProduct;
    db::Database &db = env->dm.FDConnection1;
    db::RowSet shown;
    Side program{"inout read", [&] {
                     shown = reports::readInOutLines(db, report, bench::kBusyCustomer, start, end, reports::InOutSide::Out,
                                                     order).lines;
                 }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(db);
    bench::raw::Statement groups(attachment, QStringLiteral("select p.pr_no, b.pb_no, b.pb_code, b.pb_name from product p"
                                                            " join pr_bunryu b on b.pb_no = p.pr_pb_no"));
    bench::raw::Statement lines(
        attachment, QStringLiteral("select ch_no, ch_gbcode_first, ch_date, ch_pr_no, ch_pr_code, ch_pr_pummyung,"
                                   " ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum"
                                   " from maechul where ch_cu_no = :cu_no and ch_date between :startdate and :enddate"
                                   " and ch_gbcode_first in ('A', 'D')"));
    lines.bind("cu_no", bench::kBusyCustomer);
    lines.bind("startdate", start);
    lines.bind("enddate", end);
    struct Group {
        qint64 no;
        std::string code, name;
    };
    struct Line {
        qint64 no, product;
        std::string kind, date, code, name, size, unit;
        double su, dan, gum, vat, sum;
        const Group *group;
    };
    std::unordered_map<qint64, Group> groupOf;
    std::vector<Line> rows;
    std::vector<const Line *> ordered; // the lines in the list's order
    double bareSum = 0;
    Side bare{"inout bare", [&] {
                  groupOf.clear();
                  rows.clear();
                  ordered.clear();
                  bareSum = 0;
                  bench::raw::Transaction t(attachment);
                  groups.execute(t);
                  while (groups.next())
                      groupOf.emplace(groups.integer(0), Group{groups.integer(1), std::string(groups.bytes(2)),
                                                                std::string(groups.bytes(3))});
                  lines.execute(t);
                  while (lines.next()) {
                      const qint64 product = lines.integer(3);
                      const auto g = groupOf.find(product);
                      rows.push_back({lines.integer(0), product, std::string(lines.bytes(1)), std::string(lines.bytes(2)),
                                      std::string(lines.bytes(4)), std::string(lines.bytes(5)), std::string(lines.bytes(6)),
                                      std::string(lines.bytes(7)), lines.real(8), lines.real(9), lines.real(10),
                                      lines.real(11), lines.real(12), g == groupOf.end() ? nullptr : &g->second});
                  }
                  t.commit();
                  // The lines stay where they were read; only pointers to them are sorted.
                  ordered.reserve(rows.size());
                  for (const Line &l : rows)
                      ordered.push_back(&l);
                  std::sort(ordered.begin(), ordered.end(), [](const Line *a, const Line *b) {
                      return std::tie(a->product, a->date, a->no) < std::tie(b->product, b->date, b->no);
                  });
                  for (const Line *l : ordered)
                      bareSum += l->sum;
              }, {}};
    bench::alternate(state, {&program, &bare});

    const double expected = lineTotal("ch_cu_no", bench::kBusyCustomer, "('A', 'D')", from);
    double sum = 0;
    const int column = shown.columnIndex(QLatin1String("ch_salesum")), no = shown.columnIndex(QLatin1String("ch_no"));
    for (int r = 0; column >= 0 && r < shown.rowCount(); ++r)
        sum += shown.real(r, column);
    if (column < 0 || shown.rowCount() != int(rows.size()) || !near(sum, expected) || expected == 0)
        fail(state, "inout read", QStringLiteral("%1 rows, ch_salesum %2 against %3").arg(shown.rowCount()).arg(sum).arg(expected));
    // The same lines in the same order.
    bool same = no >= 0 && shown.rowCount() == int(rows.size());
    for (int r = 0; same && r < shown.rowCount(); ++r)
        same = shown.integer(r, no) == ordered[size_t(r)]->no;
    if (!near(bareSum, expected) || !same)
        fail(state, "inout bare", QStringLiteral("%1 rows, ch_salesum %2 against %3%4").arg(rows.size()).arg(bareSum)
                                      .arg(expected).arg(same ? QString() : QStringLiteral(", in another order")));
    state.counters["rows"] = double(rows.size());
}

void BM_LatestPrices(benchmark::State &state)
{
    reports::LatestPriceRequest request;
    request.item = reports::LatestPriceItem::Product;
    request.key = env->busyProduct;
    request.kind = QStringLiteral("A");
    request.start = text(env->end.addMonths(-12).addDays(1));
    request.end = text(env->end);
    request.order = app::Settings(env->dm.InfoData1).listOrder();
    db::Database &db = env->dm.FDConnection1;
    // Apart from both reads: the lines of each customer's last sale date, when that lies in the
    // period, summed through a correlated max.
    const double expected = db::scalarDouble(
        db, QStringLiteral("select coalesce(sum(m.ch_salesum), 0) from maechul m where m.ch_pr_no = :p"
                           " and m.ch_date between :s and :e and m.ch_date = (select max(x.ch_date) from maechul x"
                           " where x.ch_pr_no = :p and x.ch_cu_no = m.ch_cu_no and x.ch_gbcode_first = 'A')"),
        {{QStringLiteral("p"), env->busyProduct}, {QStringLiteral("s"), request.start},
         {QStringLiteral("e"), request.end}});
    db::RowSet shown;
    Side program{"latest read", [&] { shown = reports::readLatestPrices(db, request); }, {}};

    // Bare: every line of the product once along its index, each customer's last date of the
    // kind found in memory and its lines of that date in the period kept; the customers' columns
    // read once and taken by key; the kept lines put in the list's order by one sort.
    const isc_db_handle attachment = bench::raw::attachmentOf(db);
    bench::raw::Statement lines(attachment,
                                QStringLiteral("select ch_no, ch_date, ch_gbcode_first, ch_salesu, ch_saledan, ch_salegum,"
                                               " ch_salevat, ch_salesum, ch_cu_no, ch_cucode, ch_cunick, ch_da_no, ch_dacode,"
                                               " ch_daname from maechul where ch_pr_no = :pr_no"));
    bench::raw::Statement customers(
        attachment, QStringLiteral("select cu_no, cu_saupcode, cu_subcode, cu_name, cu_daepyo, cu_cadd1, cu_cadd2,"
                                   " cu_uptae, cu_jongmok, cu_tel1, cu_tel2, cu_fax, cu_cudamdang, cu_handphon, cu_email,"
                                   " cu_cudamdang2, cu_handphon2, cu_email2 from customer"));
    lines.bind("pr_no", env->busyProduct);
    const std::string kind = request.kind.toStdString(), from = request.start.toStdString(), to = request.end.toStdString();
    struct Line {
        Row cells; // as read: ch_no … ch_daname
        const Row *customer;
    };
    std::vector<Line> kept;
    std::unordered_map<qint64, Row> customerOf;
    double bareSum = 0;
    Side bare{"latest bare", [&] {
                  kept.clear();
                  customerOf.clear();
                  bareSum = 0;
                  bench::raw::Transaction t(attachment);
                  customers.execute(t);
                  while (customers.next()) {
                      Row r;
                      for (int i = 1; i < customers.columnCount(); ++i)
                          r.emplace_back(std::string(customers.bytes(i)));
                      customerOf.emplace(customers.integer(0), std::move(r));
                  }
                  std::vector<Row> all;
                  lines.execute(t);
                  readAll(lines, {"ch_no", "ch_salesu", "ch_saledan", "ch_salegum", "ch_salevat", "ch_salesum", "ch_cu_no",
                                  "ch_da_no"},
                          all);
                  t.commit();
                  std::unordered_map<qint64, std::string> last;
                  for (const Row &r : all)
                      if (std::get<std::string>(r[2]) == kind) {
                          std::string &d = last[qint64(std::get<double>(r[8]))];
                          d = std::max(d, std::get<std::string>(r[1]));
                      }
                  for (Row &r : all) {
                      const qint64 cu = qint64(std::get<double>(r[8]));
                      const std::string &date = std::get<std::string>(r[1]);
                      const auto l = last.find(cu);
                      if (l == last.end() || l->second != date || date < from || date > to)
                          continue;
                      const auto c = customerOf.find(cu);
                      bareSum += std::get<double>(r[7]);
                      kept.push_back({std::move(r), c == customerOf.end() ? nullptr : &c->second});
                  }
                  const int by = request.order == app::ListOrder::ByCode ? 9 : request.order == app::ListOrder::ByName ? 10 : -1;
                  if (by >= 0)
                      std::stable_sort(kept.begin(), kept.end(), [by](const Line &a, const Line &b) {
                          return std::get<std::string>(a.cells[size_t(by)]) < std::get<std::string>(b.cells[size_t(by)]);
                      });
              }, {}};
    bench::alternate(state, {&program, &bare});

    double sum = 0;
    const int column = shown.columnIndex(QLatin1String("ch_salesum"));
    for (int r = 0; column >= 0 && r < shown.rowCount(); ++r)
        sum += shown.real(r, column);
    if (column < 0 || shown.rowCount() != int(kept.size()) || !near(sum, expected) || expected == 0)
        fail(state, "latest read", QStringLiteral("%1 rows, ch_salesum %2 against %3").arg(shown.rowCount()).arg(sum).arg(expected));
    if (!near(bareSum, expected))
        fail(state, "latest bare", QStringLiteral("%1 rows, ch_salesum %2 against %3").arg(kept.size()).arg(bareSum).arg(expected));
    state.counters["rows"] = double(kept.size());
}

void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(env->dm.FDConnection1);
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    env->end = kovantu::bench::lastDataDay();
    db::Database &db = env->dm.FDConnection1;
    env->busyEmployee = db::scalarInt(
        db, QStringLiteral("select first 1 su_da_no from sugum where su_gbcode_first in ('E', 'F') and su_da_no <> 0"
                           " group by su_da_no order by count(*) desc"));
    env->busyEmployeeCode = db::scalarText(db, QStringLiteral("select da_code from damdang where da_no = :d"),
                                           {{QStringLiteral("d"), env->busyEmployee}});
    env->busyProduct = db::scalarInt(
        db, QStringLiteral("select first 1 m.ch_pr_no from maechul m join product p on p.pr_no = m.ch_pr_no"
                           " where p.pr_inout = 'I' group by m.ch_pr_no order by count(*) desc"));
    std::printf("data: up to %s; employee %d, product %d\n", qPrintable(text(env->end)), env->busyEmployee,
                env->busyProduct);
}

void summary()
{
    std::printf("\nReports about one item on %d customers, %d products, %d deal lines; bare = the engine's client, "
                "read in a plain loop:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs(
        {{"품목 카드 \"모두\", every product on sale", "cards window", "cards bare", 1.5},
         {"거래처 월별 잔액 변동 내역, the busy customer's year", "month window", "month bare", 1.2, 2},
         {"품목 거래처별 재거래 내역, the product with most lines, a year", "repeat window", "repeat bare", 1.2, 2},
         {"담당사원 장부별 입출금 내역, 1 month", "cash window 1", "cash bare 1", 1.2, 1},
         {"담당사원 장부별 입출금 내역, 3 months", "cash window 3", "cash bare 3", 1.2, 1},
         {"담당사원 장부별 입출금 내역, 12 months", "cash window 12", "cash bare 12", 1.2, 2},
         {"담당사원 장부별 입출금 내역, 36 months", "cash window 36", "cash bare 36", 1.2},
         {"담당사원 장부별 입출금 내역, window time per row at 36 months against 1", "cash per row 36", "cash per row 1", 1.5},
         {"거래처 품목별 거래 집계, the busy customer, 1 month", "totals read 1", "totals bare 1", 1.2, 1},
         {"거래처 품목별 거래 집계, the busy customer, 3 months", "totals read 3", "totals bare 3", 1.2, 1},
         {"거래처 품목별 거래 집계, the busy customer's year", "totals read 12", "totals bare 12", 1.2, 2},
         {"거래처 품목별 거래 집계, the busy customer, 36 months", "totals read 36", "totals bare 36", 1.2},
         {"거래처 품목별 거래 집계, read time per line summed at 36 months against 1", "totals per line 36",
          "totals per line 1", 1.5},
         {"거래처 품목별 입출고 내역 (출고), the busy customer's year", "inout read", "inout bare", 1.2, 2},
         {"품목 거래처별 최근 단가 (매출), the product with most lines, a year", "latest read", "latest bare", 1.2, 2},
        },
        "(medians)");
    kovantu::bench::printFailures();
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        bench::side("BM_ProductCards", {"cards window", "cards bare"}, BM_ProductCards)
            ->Unit(benchmark::kMillisecond)->Iterations(5);
        bench::side("BM_MonthBalance", {"month window", "month bare"}, BM_MonthBalance)
            ->Unit(benchmark::kMillisecond)->Iterations(5);
        bench::side("BM_RepeatDeals", {"repeat window", "repeat bare"}, BM_RepeatDeals)
            ->Unit(benchmark::kMillisecond)->Iterations(5);
        for (int months : {1, 3, 12, 36}) {
            const std::string n = std::to_string(months);
            bench::side("BM_EmployeeCash/" + n, {"cash window " + n, "cash bare " + n},
                        [months](benchmark::State &s) { employeeCash(s, months); })
                ->Unit(benchmark::kMillisecond)->Iterations(months >= 12 ? 3 : 5);
        }
        for (int months : {1, 3, 12, 36}) {
            const std::string n = std::to_string(months);
            bench::side("BM_CustomerProductTotals/" + n, {"totals read " + n, "totals bare " + n},
                        [months](benchmark::State &s) { customerProductTotals(s, months); })
                ->Unit(benchmark::kMillisecond)->Iterations(months >= 12 ? 3 : 5);
        }
        bench::side("BM_CustomerInOutLines", {"inout read", "inout bare"}, BM_CustomerInOutLines)
            ->Unit(benchmark::kMillisecond)->Iterations(5);
        bench::side("BM_LatestPrices", {"latest read", "latest bare"}, BM_LatestPrices)
            ->Unit(benchmark::kMillisecond)->Iterations(5);
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
