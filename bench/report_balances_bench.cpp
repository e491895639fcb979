// The balance, stock and per-product reports over the shared benchmark data: each window from
// "조회" to its filled grid beside the bare statements of the same result through the engine's
// client, worked out in a plain loop. 거래처별 잔액 and 장부별 잔액 for a month (every customer's
// 현잔액 checked against the walk's balances at the end of the day), 품목별 재고 by moving
// average over every product, 품목별 거래 상세 over 1, 3, 12 and 36 months (its product totals,
// and beside them every line fetched as well). Sides take turns; medians.
// Run: kovantu_bench_report_balances.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "rawwalk.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "deals/ledgers/balancewalk.h"
#include "platform/db/query.h"
#include "reports/summaries/balances.h"
#include "reports/summaries/inventory.h"
#include "reports/summaries/movingaverage.h"
#include "reports/summaries/productdetail.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

// Year-first text with fixed widths, so comparing two such strings gives the same order as
// comparing the dates. The raw statements take their range ends in this form, and the cost walks
// turn the end date into a day number from it.
QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Shared by the benchmarks from prepare() to cleanup. Members are destroyed in reverse order, so
// the program folder object goes before the temporary directory whose path it was given, and the
// data module goes last.
struct Env {
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    QDate end;
    std::map<int, double> atEnd; // every customer's balance at the end of `end`
};
// Empty until prepare() fills it. startOf(), openWindow() and the benchmarks dereference it
// without a check, so they may run only between prepare() and the cleanup in main().
std::unique_ptr<Env> env;

// First day of a range of that many months which includes the end day. With an end of 2024-03-15
// and one month: back to 2024-02-15, then one day on, giving 02-16 to 03-15. addMonths clamps to
// the length of the month, so an end of 2024-03-31 goes back to 02-29 and the range starts on
// 03-01.
QDate startOf(int months)
{
    return env->end.addMonths(-months).addDays(1);
}

// Shows the window and lets its first events run before setting the dates, so that opening costs
// fall outside the measured action and the dates written here come after whatever showing it did.
// The caller owns the window and must let it go before env, whose data module and folder it was
// built with.
template <typename W>
std::unique_ptr<W> openWindow(const QDate &start)
{
    auto w = std::make_unique<W>(env->dm, *env->folder, env->end);
    w->resize(1200, 700);
    w->show();
    QApplication::processEvents();
    w->startdate->setDate(start);
    w->enddate->setDate(env->end);
    return w;
}

// Adds up a column as the grid gives it back, not as the report computed it, so a fault in filling
// the grid shows up in the checks too. A cell that doesn't convert to a number counts as 0.
double columnSum(const reports::TReportFrame_f &w, const char *field)
{
    double sum = 0;
    const QString f = QString::fromLatin1(field);
    for (int r = 0; r < w.cxGrid1TV1->recordCount(); ++r)
        sum += w.cxGrid1TV1->value(r, f).toDouble();
    return sum;
}

// The allowance grows with b, the reference value: 0.01 near zero, but 5.01 for a b of
// 5,000,000,000, since long sums of doubles added in another order differ in their last digits. A
// NaN on either side compares false and so counts as a mismatch.
bool near(double a, double b)
{
    return std::abs(a - b) <= 0.01 + std::abs(b) * 1e-9;
}

// ---- 거래처별 잔액 ----

void BM_PresentBalance(benchmark::State &state)
{
    const QDate start = startOf(1);
    auto w = openWindow<reports::TPresentBalance_f>(start);
    Side program{"balance window", [&] { w->ac_view->trigger(); }, {}};

    // Bare: the customers with their newest deal and payment dates along the descending index by
    // customer, kind and date, and the headers from the start on summed by customer and kind
    // along the date index; joined in memory. The balances undone from the present ones. The
    // customers' other shown texts and their employee come with them, as the window shows them.
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    // Newest date of one kind for the customer of the outer row, or null when there is none. The
    // where clause already fixes customer and kind, so naming them in the order by changes nothing
    // in the result; it lets the order match the index, where the first entry found is the answer.
    const auto latest = [](const char *kind) {
        return QStringLiteral("(select first 1 l.cs_date from maechul_sum l where l.cs_cu_no = c.cu_no and"
                              " l.cs_gbcode_first = '%1' order by l.cs_cu_no desc, l.cs_gbcode_first desc,"
                              " l.cs_date desc)").arg(QLatin1String(kind));
    };
    // The columns are read by position below: 3 and 4 are the present balance and cu_safewon, 5
    // and 6 the newest dates of kinds A and B, 7 and 8 those of E and F, and 9 onward the further
    // texts. A column put in before 9 shifts those numbers, and da_name has to stay last for the
    // check of the shown rows.
    bench::raw::Statement customers(
        attachment, QStringLiteral("select c.cu_no, c.cu_code, c.cu_nick, c.cu_nowwon, c.cu_safewon, %1, %2, %3, %4,"
                                   " c.cu_gubun, c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cadd1,"
                                   " c.cu_cadd2, c.cu_uptae, c.cu_jongmok, c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_cudamdang,"
                                   " c.cu_handphon, c.cu_email, c.cu_cudamdang2, c.cu_handphon2, c.cu_email2, d.da_code,"
                                   " d.da_name from customer c left join damdang d on d.da_no = c.cu_da_no"
                                   " where c.cu_inout = 'I' and c.cu_code between :startcode and :endcode"
                                   " order by c.cu_code")
                        .arg(latest("A"), latest("B"), latest("E"), latest("F")));
    customers.bind("startcode", w->StartCode);
    customers.bind("endcode", w->EndCode);
    // The third column splits the sums at the range's end. For 2024-03-01 to 03-31, a row of 03-10
    // is summed under 0 and one of 04-02 under 1, so a customer has at most two sums for a kind.
    bench::raw::Statement sums(attachment,
                               QStringLiteral("select cs_cu_no, cs_gbcode_first, iif(cs_date > :rangeend, 1, 0),"
                                              " sum(cs_salesum) from maechul_sum where cs_date >= :rangestart"
                                              " or cs_date > :rangeend group by 1, 2, 3"));
    sums.bind("rangestart", text(start));
    sums.bind("rangeend", text(env->end));
    // One grid line as the bare side builds it: present is the balance at the end of the range,
    // last the one before its start, and less is present minus cu_safewon. The texts are copied
    // into strings so that they outlive the fetch.
    struct Row {
        qint64 no;
        std::string code, nick, lastDeal, lastPay;
        double present, last, less;
        std::vector<std::string> shown; // the other texts the window shows: 구분, the customer's columns, 담당사원
    };
    std::vector<Row> rows;
    // Period sums stay apart by kind, A at index 0 to H at index 7, and without a sign. What came
    // after the range is needed only as one net effect, so it is signed and added into a single
    // figure.
    struct Sums {
        double period[8]{};
        double later = 0;
    };
    std::unordered_map<qint64, Sums> byCustomer;
    // The statements are prepared and bound once above and merely executed here. Both containers
    // are emptied first because the side runs repeatedly; otherwise the sums would pile up from
    // run to run. What they hold afterwards is the last run's result, which the checks read.
    Side bare{"balance bare", [&] {
                  rows.clear();
                  byCustomer.clear();
                  bench::raw::Transaction t(attachment);
                  sums.execute(t);
                  while (sums.next()) {
                      const std::string_view k = sums.bytes(1);
                      // Turns the kind letter into an index, 'D' giving 3. Anything but a single
                      // letter from A to H gives -1 and is skipped, which also keeps the index
                      // inside period[8].
                      const int kind = k.size() == 1 && k[0] >= 'A' && k[0] <= 'H' ? k[0] - 'A' : -1;
                      if (kind < 0)
                          continue;
                      // The first row of a customer creates an entry with zeros; the rows of its
                      // other kinds then add to it.
                      Sums &c = byCustomer[sums.integer(0)];
                      if (sums.integer(2))
                          c.later += ledgers::kindSign(QString(QChar(u'A' + kind))) * sums.real(3);
                      else
                          c.period[kind] += sums.real(3);
                  }
                  customers.execute(t);
                  // Picks the newer of two dates by comparing their text, which holds as long as
                  // they are written year first: of "2024-03-05" and "2024-02-28" the first is
                  // kept. An empty text sorts before the others, so a customer with just one of
                  // the two kinds gets that kind's date.
                  const auto later = [](std::string_view a, std::string_view b) { return std::string(a < b ? b : a); };
                  while (customers.next()) {
                      ledgers::CustomerRange r;
                      const qint64 no = customers.integer(0);
                      double laterEffect = 0;
                      // A customer with no rows since the start has no entry. Its period sums and
                      // later effect then stay zero, and find() is used rather than [] so that no
                      // entry is added for it.
                      if (const auto it = byCustomer.find(no); it != byCustomer.end()) {
                          for (int k = 0; k < 8; ++k)
                              r.period.byKind[size_t(k)] = it->second.period[k];
                          laterEffect = it->second.later;
                      }
                      // Works back from the present balance with the net effect of what came later
                      // and the period's sums by kind. It leaves atEnd and beforeStart in r, so it
                      // has to come before the row is built from them.
                      ledgers::completeRange(r, customers.real(3), laterEffect);
                      rows.push_back({no, std::string(customers.bytes(1)), std::string(customers.bytes(2)),
                                      later(customers.bytes(5), customers.bytes(6)),
                                      later(customers.bytes(7), customers.bytes(8)), r.atEnd, r.beforeStart,
                                      r.atEnd - customers.real(4), {}});
                      std::vector<std::string> &shown = rows.back().shown;
                      // Runs to the last column whatever their number, so the fetch and copy of
                      // the texts is part of the bare side's cost and further text columns need no
                      // change here.
                      for (int k = 9; k < customers.columnCount(); ++k)
                          shown.emplace_back(customers.bytes(k));
                  }
                  t.commit();
              }, {}};
    // Runs the two sides in turn. From here on the grid and `rows` hold the results of their last
    // runs, and the checks below add nothing to the timings.
    bench::alternate(state, {&program, &bare});

    const int count = w->cxGrid1TV1->recordCount();
    int wrong = 0;
    for (int r = 0; r < count; ++r) {
        const int cu = w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1no")).toInt();
        // The [] gives 0 for a customer the walk has no balance for, so such a customer is
        // expected to show a zero balance.
        if (!near(w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1presentbalance")).toDouble(), env->atEnd[cu]))
            ++wrong;
    }
    // The lower bound on the count matters: an empty grid would have no wrong balances and would
    // otherwise pass.
    if (count < 900 || wrong)
        fail(state, "balance window", QStringLiteral("%1 customers, %2 balances unlike the walk's").arg(count).arg(wrong));
    // Starts at 1 when the row counts differ. The loop is then skipped, which keeps rows[r] from
    // being read past its end.
    int bareWrong = int(rows.size()) == count ? 0 : 1;
    // Stops at the first row that differs, so the number reported is 0 or 1 and not a count of the
    // bad rows.
    for (int r = 0; r < count && !bareWrong; ++r) {
        // Rows are compared by position, so the bare statement's order by cu_code has to agree
        // with the order of the grid. A difference in order shows up as unlike customer numbers.
        const Row &b = rows[size_t(r)];
        const auto shown = [&](const char *field) { return w->cxGrid1TV1->value(r, QLatin1String(field)); };
        bareWrong += near(b.present, env->atEnd[int(b.no)]) && b.no == shown("cxGrid1TV1no").toInt() &&
                             near(b.last, shown("cxGrid1TV1lastbalance").toDouble()) &&
                             near(b.less, shown("cxGrid1TV1lessbalance").toDouble()) &&
                             QString::fromStdString(b.lastDeal) == shown("cxGrid1TV1maxdeal").toString() &&
                             QString::fromStdString(b.lastPay) == shown("cxGrid1TV1maxpay").toString() &&
                             !b.shown.empty() &&
                             QString::fromStdString(b.shown.back()) == shown("cxGrid1TV1daname").toString()
                         ? 0
                         : 1;
    }
    if (bareWrong)
        fail(state, "balance bare", QStringLiteral("%1 rows, %2 wrong").arg(rows.size()).arg(bareWrong));
    state.counters["rows"] = count;
}

// ---- 장부별 잔액 ----

void BM_BooksBalance(benchmark::State &state)
{
    const QDate start = startOf(1);
    auto w = openWindow<reports::TBooksBalance_f>(start);
    Side program{"books window", [&] { w->ac_view->trigger(); }, {}};
    // The bare query sorts as the setting asks, so that it does the same sorting work as the
    // window; a value other than these two leaves the books unsorted. The checks look books up by
    // number and don't depend on the order.
    const QString order = env->dm.setting(QStringLiteral("ki_orderby"));
    const QString by = order == QStringLiteral("코드순") ? QStringLiteral(" order by b.bo_code")
                     : order == QStringLiteral("제품순") ? QStringLiteral(" order by b.bo_name")
                                                         : QString();
    // Bare: the books, and their rows from the start on summed by book, kind and side of the end
    // along the date index; joined in memory.
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement books(attachment, QStringLiteral("select b.bo_no, b.bo_code, b.bo_name, b.bo_type, b.bo_prbalance"
                                                           " from books b") + by);
    bench::raw::Statement sums(attachment,
                               QStringLiteral("select su_bo_no, su_gbcode_first, iif(su_date > :rangeend, 1, 0), sum(su_won)"
                                              " from sugum where su_date >= :rangestart or su_date > :rangeend"
                                              " group by 1, 2, 3"));
    sums.bind("rangestart", text(start));
    sums.bind("rangeend", text(env->end));
    // Four sums for a book: money in and out within the range, and the same after its end, the
    // latter needed to work back from the present balance.
    struct Sums {
        double laterIn = 0, laterOut = 0, in = 0, out = 0;
    };
    std::unordered_map<qint64, Sums> byBook;
    std::vector<ledgers::BookRange> rows;
    Side bare{"books bare", [&] {
                  rows.clear();
                  byBook.clear();
                  bench::raw::Transaction t(attachment);
                  sums.execute(t);
                  while (sums.next()) {
                      const std::string_view k = sums.bytes(1);
                      const char kind = k.size() == 1 ? k[0] : 0;
                      // I, K and E bring money into the book, J, L and F take it out; a row of
                      // another kind is skipped and has no part in the balance.
                      const bool in = kind == 'I' || kind == 'K' || kind == 'E', out = kind == 'J' || kind == 'L' || kind == 'F';
                      if (!in && !out)
                          continue;
                      // The nested choice below picks one of the four sums to add to. A 'J' row
                      // dated after the end goes to laterOut, an 'E' row inside the range to in.
                      Sums &b = byBook[sums.integer(0)];
                      (sums.integer(2) ? (in ? b.laterIn : b.laterOut) : (in ? b.in : b.out)) += sums.real(3);
                  }
                  books.execute(t);
                  while (books.next()) {
                      ledgers::BookRange b;
                      b.no = int(books.integer(0));
                      // Stays all zeros for a book without rows since the start, whose balance at
                      // the end is then worked out from the present one with nothing to undo.
                      Sums s;
                      if (const auto it = byBook.find(b.no); it != byBook.end())
                          s = it->second;
                      b.moneyIn = s.in;
                      b.moneyOut = s.out;
                      // Works out atEnd from the present balance in column 4, the later sums and
                      // the moneyIn and moneyOut set just above, which therefore have to be filled
                      // in first.
                      ledgers::completeBookRange(b, books.real(4), s.laterIn, s.laterOut);
                      rows.push_back(b);
                  }
                  t.commit();
              }, {}};
    bench::alternate(state, {&program, &bare});
    // The expected balances come from the program's own walk over the books, done after the timed
    // runs so that it costs neither side anything.
    std::map<int, double> walked;
    for (const ledgers::BookBalance &b : ledgers::bookBalancesAtEndOfDay(env->dm.FDConnection1, env->end))
        walked[b.no] = b.balance;
    int wrong = 0;
    for (int r = 0; r < w->cxGrid1TV1->recordCount(); ++r)
        wrong += near(w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1presentbalance")).toDouble(),
                      walked[w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1no")).toInt()])
                     ? 0
                     : 1;
    if (w->cxGrid1TV1->recordCount() != int(walked.size()) || wrong)
        fail(state, "books window", QStringLiteral("%1 books, %2 wrong").arg(w->cxGrid1TV1->recordCount()).arg(wrong));
    int bareWrong = rows.size() == walked.size() ? 0 : 1;
    for (const ledgers::BookRange &b : rows)
        bareWrong += near(b.atEnd, walked[b.no]) ? 0 : 1;
    if (bareWrong)
        fail(state, "books bare", QStringLiteral("%1 books, %2 wrong").arg(rows.size()).arg(bareWrong));
    state.counters["rows"] = double(rows.size());
}

// ---- 품목별 재고, 이동평균 ----

void BM_InventoryMovingAverage(benchmark::State &state)
{
    const QDate start = startOf(1);
    auto w = openWindow<reports::TPresentInventory_f>(start);
    // Takes the second entry of the cost box, counted from 0. It has to be the moving average,
    // since both bare sides reckon with MovingAverageCost and their totals are compared with the
    // grid's.
    w->cmb_cost->setCurrentIndex(1);
    Side program{"inventory window", [&] { w->ac_view->trigger(); }, {}};
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    const QDate limit = reports::limitDate(start, env->end, 3650);
    // The products with their period sums, and every line up to the end walked in one pass.
    bench::raw::Statement products(attachment, reports::inventorySql(true));
    products.bind("startcode", w->StartCode);
    products.bind("endcode", w->EndCode);
    products.bind("startdate", text(start));
    products.bind("enddate", text(env->end));
    bench::raw::Walks walks(attachment);
    // Used by both bare sides, so that they cost the stock by the same rules and their totals can
    // be compared.
    reports::CostOptions options;
    const QString decimals = env->dm.setting(QStringLiteral("ki_sosu_su"));
    // Takes the setting only when it is a single digit: "2" gives 2, while an empty text, "12" or
    // "x" gives 0.
    options.quantityDecimals = decimals.size() == 1 && decimals.at(0).isDigit() ? decimals.toInt() : 0;
    double bareValue = 0;
    int bareRows = 0;
    Side bare{"inventory bare", [&] {
                  bareValue = 0;
                  bareRows = 0;
                  bench::raw::Transaction t(attachment);
                  walks.read(t, limit, env->end);
                  products.execute(t);
                  // The positions are looked up by name because the statement's text comes from
                  // the report and its column order isn't fixed here. It is done once per run, not
                  // for each product.
                  const int no = products.column("pr_no"), su = products.column("pr_su"),
                            base = products.column("pr_baseprice"), tex = products.column("pr_tex");
                  const int endDay = bench::raw::Walks::day(text(env->end).toStdString());
                  while (products.next()) {
                      const qint64 product = products.integer(no);
                      // This t hides the transaction of the same name inside the loop; the commit
                      // after the loop means the transaction again. The text is passed on with its
                      // length, since a view needn't end in a zero byte.
                      const std::string_view t = products.bytes(tex);
                      reports::MovingAverageCost walk(
                          options, walks.opening(product, products.real(su), products.real(base),
                                                 QString::fromUtf8(t.data(), qsizetype(t.size()))));
                      // Starts from zero for each product. One call walks the product's lines
                      // right up to the end day, so the position isn't carried over to a further
                      // call.
                      std::size_t next = 0;
                      walks.walkTo(product, endDay, next, walk);
                      bareValue += walk.state().value();
                      ++bareRows;
                  }
                  t.commit();
              }, {}};
    // The kept month-end states of the month before the end's, carried on over the days after.
    const QDate monthStart(env->end.year(), env->end.month(), 1);
    // For an end of 2024-03-15 the states kept for "2024-02" are loaded and only the lines from
    // 03-01 to 03-15 are read, instead of those since `limit`. This shortens the walk, while the
    // result has to be the same.
    bench::raw::Statement kept(attachment, bench::raw::keptMonthEndSql("pcm_cost0"));
    kept.bind("month", monthStart.addMonths(-1).toString(QStringLiteral("yyyy-MM")));
    bench::raw::Walks tail(attachment, bench::raw::Walks::FromLimit{});
    double keptValue = 0;
    int keptRows = 0;
    Side keptSide{"inventory bare kept", [&] {
                      keptValue = 0;
                      keptRows = 0;
                      bench::raw::Transaction t(attachment);
                      // Built anew in each run, so loading the kept states counts towards this
                      // side's time.
                      std::unordered_map<qint64, reports::StockCost> states;
                      kept.execute(t);
                      while (kept.next())
                          states[kept.integer(0)] = {kept.real(1), kept.real(2)};
                      tail.read(t, monthStart, env->end);
                      products.execute(t);
                      const int no = products.column("pr_no"), su = products.column("pr_su"),
                                base = products.column("pr_baseprice"), tex = products.column("pr_tex");
                      const int endDay = bench::raw::Walks::day(text(env->end).toStdString());
                      while (products.next()) {
                          // A product with a kept state goes on from it. One without, for instance
                          // a product with no row for that month, falls back on an opening worked
                          // out from its present stock and base price, as in the full walk.
                          const qint64 product = products.integer(no);
                          const auto it = states.find(product);
                          const std::string_view tx = products.bytes(tex);
                          reports::MovingAverageCost walk =
                              it != states.end()
                                  ? reports::MovingAverageCost(options, it->second)
                                  : reports::MovingAverageCost(
                                        options, tail.opening(product, products.real(su), products.real(base),
                                                              QString::fromUtf8(tx.data(), qsizetype(tx.size()))));
                          std::size_t next = 0;
                          tail.walkTo(product, endDay, next, walk);
                          keptValue += walk.state().value();
                          ++keptRows;
                      }
                      t.commit();
                  }, {}};
    // The grid and both bare results are left from the last run of each side. The full walk over
    // the lines is the reference for the two checks that follow.
    bench::alternate(state, {&program, &keptSide, &bare});
    const double shown = columnSum(*w, "cxGrid1TV1presentmoney");
    // Carrying the kept states on over the last days must give the same number of products and the
    // same total value as walking the lines from `limit`. Stale or wrong month-end states would
    // show here.
    if (keptRows != bareRows || !near(keptValue, bareValue))
        fail(state, "inventory bare kept", QStringLiteral("%1 products, value %2 against %3")
                                               .arg(keptRows).arg(keptValue, 0, 'f', 2).arg(bareValue, 0, 'f', 2));
    // Compares the total value, not the single products. The lower bound on the rows keeps a grid
    // that was hardly filled from passing.
    if (w->cxGrid1TV1->recordCount() < 9000 || !near(shown, bareValue))
        fail(state, "inventory window", QStringLiteral("%1 products, value %2 against %3")
                                            .arg(w->cxGrid1TV1->recordCount()).arg(shown, 0, 'f', 2).arg(bareValue, 0, 'f', 2));
    if (bareRows != w->cxGrid1TV1->recordCount())
        fail(state, "inventory bare", QStringLiteral("%1 products").arg(bareRows));
    state.counters["rows"] = bareRows;
}

// ---- 품목별 거래 상세 ----

void productDetail(benchmark::State &state, int months)
{
    const QDate start = startOf(months);
    auto w = openWindow<reports::TReportProduct6_f>(start);
    // The names carry the number of months, "detail window 3" for three. They have to be spelled
    // exactly as in main(), where the sides are registered, and in summary(), where the pairs are
    // printed.
    const std::string n = std::to_string(months), window = "detail window " + n, bareKey = "detail bare " + n,
                      linesKey = "detail bare lines " + n;
    Side program{window, [&] { w->ac_view->trigger(); }, {}};
    // Bare: the range's products, each product's period lines summed by kind in the engine (one
    // sort over the lines the date index finds; the range is every product, so no product is
    // looked up per line) and the movements after it summed alike, put together in a map.
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    // Of these columns the code below reads just 0, the product, and 7, the present stock; the
    // rest are fetched because the window shows products with their texts and class.
    bench::raw::Statement products(attachment, QStringLiteral(
        "select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, b.pb_code, b.pb_name, p.pr_nowsu"
        " from product p left join pr_bunryu b on b.pb_no = p.pr_pb_no"
        " where p.pr_code between :startcode and :endcode order by p.pr_code"));
    // One row for each product and kind with the number of lines, the quantity and the money.
    // Lines with product number 0 are left out here and in `lines` alike, so that the two counts
    // can agree.
    bench::raw::Statement totals(attachment, QStringLiteral(
        "select ch_pr_no, ch_gbcode_first, count(*), sum(ch_salesu), sum(ch_salesum) from maechul"
        " where ch_date between :startdate and :enddate and ch_pr_no <> 0 group by ch_pr_no, ch_gbcode_first"));
    // The letter 'Z' is made up here to mark the sums from product_edit, so that readLater() can
    // tell them from the deal kinds and give them their own sign. The parameter stands in both
    // halves of the union and is bound by one call.
    bench::raw::Statement later(attachment, QStringLiteral(
        "select ch_pr_no, ch_gbcode_first, sum(ch_salesu) from maechul where ch_date > :enddate"
        " group by ch_pr_no, ch_gbcode_first"
        " union all select pe_pr_no, 'Z', sum(pe_su) from product_edit where pe_date > :enddate group by pe_pr_no"));
    // The second bare side fetches every line of the period as well, as a window that holds them
    // all up front would: printed, not a target.
    bench::raw::Statement lines(attachment, QStringLiteral(
        "select ch_no, ch_cu_no, ch_pr_no, ch_date, ch_cucode, ch_cunick, ch_gbcode_first, ch_salesu, ch_saledan,"
        " ch_salegum, ch_salevat, ch_salesum from maechul where ch_date between :startdate and :enddate"
        " and ch_pr_no <> 0 order by ch_date"));
    products.bind("startcode", w->StartCode);
    products.bind("endcode", w->EndCode);
    totals.bind("startdate", text(start));
    totals.bind("enddate", text(env->end));
    lines.bind("startdate", text(start));
    lines.bind("enddate", text(env->end));
    later.bind("enddate", text(env->end));
    // The totals and lines statements don't filter by product code, so their results match the
    // window's only if its code range takes in every product. Null codes are asked for separately
    // because "not between" is never true for null. If one product falls outside, the benchmark is
    // marked as failed and nothing is measured.
    if (db::scalarInt(env->dm.FDConnection1, QStringLiteral("select count(*) from product where pr_code is null"
                                                            " or pr_code not between :s and :e"),
                      {{QStringLiteral("s"), w->StartCode}, {QStringLiteral("e"), w->EndCode}}) != 0) {
        fail(state, bareKey.c_str(), QStringLiteral("the code range is not every product"));
        return;
    }
    // A fetched line with its texts copied, and with the kind as the word the window shows instead
    // of the letter, so that making the word is part of the cost.
    struct Line {
        qint64 no, product;
        std::string date, cucode, cunick, kind;
        double su, dan, gum, vat, sum;
    };
    // su and sum are indexed by kind, A at 0 to D at 3. lines counts lines of other kinds as well,
    // and stock starts as the present stock and is worked back to the end of the range.
    struct Figures {
        double su[4] = {}, sum[4] = {}, stock = 0;
        qint64 lines = 0;
    };
    // Declared outside the sides so that the results of the last runs are still there for the
    // checks.
    std::vector<Line> rows;
    double stock = 0, sales = 0;
    int productRows = 0;
    qint64 periodLines = 0;
    // Has to run first: it makes the entry for each product, and the other readers only look
    // entries up and pass over products they don't find.
    const auto readProducts = [&](std::unordered_map<qint64, Figures> &figures, bench::raw::Transaction &t) {
        products.execute(t);
        while (products.next())
            figures[products.integer(0)].stock = products.real(7);
    };
    // Undoes the movements after the end of the range, starting from the stock readProducts()
    // stored, and must run once per run of a side.
    const auto readLater = [&](std::unordered_map<qint64, Figures> &figures, bench::raw::Transaction &t) {
        later.execute(t);
        while (later.next()) {
            const auto f = figures.find(later.integer(0));
            const std::string_view k = later.bytes(1);
            if (f == figures.end() || k.size() != 1)
                continue;
            // The signs are those of undoing: what kinds A and D took out is put back, what B, C
            // and the edits brought in is taken off. With a present stock of 50, later sums of 20
            // for A and 5 for B give 50 + 20 - 5 = 65 at the end. Other kinds count as 0.
            const double sign = k[0] == 'A' || k[0] == 'D' ? 1 : k[0] == 'B' || k[0] == 'C' || k[0] == 'Z' ? -1 : 0;
            f->second.stock += sign * later.real(2);
        }
    };
    // Counts just the products that have a line in the period, which are the ones the window
    // lists; the stock of the others stays out of the total as well. sales is the money of kind A
    // alone.
    const auto sumUp = [&](const std::unordered_map<qint64, Figures> &figures) {
        stock = 0;
        sales = 0;
        productRows = 0;
        periodLines = 0;
        for (const auto &[product, f] : figures)
            if (f.lines > 0) {
                stock += f.stock;
                sales += f.sum[0];
                periodLines += f.lines;
                ++productRows;
            }
    };
    Side bare{bareKey, [&] {
                  std::unordered_map<qint64, Figures> figures;
                  bench::raw::Transaction t(attachment);
                  readProducts(figures, t);
                  totals.execute(t);
                  while (totals.next()) {
                      const auto f = figures.find(totals.integer(0));
                      if (f == figures.end())
                          continue;
                      // Counted before the kind is tested, so a product whose lines are all of
                      // other kinds still makes a row.
                      f->second.lines += totals.integer(2);
                      const std::string_view k = totals.bytes(1);
                      if (k.size() != 1 || k[0] < 'A' || k[0] > 'D')
                          continue;
                      f->second.su[k[0] - 'A'] += totals.real(3);
                      f->second.sum[k[0] - 'A'] += totals.real(4);
                  }
                  readLater(figures, t);
                  t.commit();
                  sumUp(figures);
              }, {}};
    // Does not call sumUp(), so stock, sales, productRows and periodLines remain those of the
    // `bare` side even though this one runs after it. The checks therefore set the window against
    // the summed statement, and the fetched lines against its count.
    Side bareLines{linesKey, [&] {
                       rows.clear();
                       std::unordered_map<qint64, Figures> figures;
                       bench::raw::Transaction t(attachment);
                       readProducts(figures, t);
                       lines.execute(t);
                       while (lines.next()) {
                           const std::string_view k = lines.bytes(6);
                           const qint64 product = lines.integer(2);
                           // The values follow the order of the members of Line. The row is kept
                           // before the product is looked up, so a line whose product is unknown
                           // is in `rows` but not in periodLines, and the check of the line counts
                           // would fail.
                           rows.push_back({lines.integer(0), product, std::string(lines.bytes(3)),
                                           std::string(lines.bytes(4)), std::string(lines.bytes(5)),
                                           reports::goodsKindWord(QString::fromUtf8(k.data(), qsizetype(k.size()))).toStdString(),
                                           lines.real(7), lines.real(8), lines.real(9), lines.real(10), lines.real(11)});
                           const auto f = figures.find(product);
                           if (f == figures.end())
                               continue;
                           ++f->second.lines;
                           if (k.size() != 1 || k[0] < 'A' || k[0] > 'D')
                               continue;
                           f->second.su[k[0] - 'A'] += lines.real(7);
                           f->second.sum[k[0] - 'A'] += lines.real(11);
                       }
                       readLater(figures, t);
                       t.commit();
                   }, {}};
    bench::alternate(state, {&program, &bare, &bareLines});
    // Despite its name, this column is compared with the stock at the end of the range, not at its
    // start.
    const double shown = columnSum(*w, "cxGrid1TV1BEFORE_SU");
    if (w->cxGrid1TV1->recordCount() != productRows || !near(shown, stock) ||
        !near(columnSum(*w, "cxGrid1TV1PERIOD_MCSUM"), sales) || productRows < 100)
        fail(state, window.c_str(), QStringLiteral("%1 products, stock %2; bare %3, %4")
                                        .arg(w->cxGrid1TV1->recordCount()).arg(shown).arg(productRows).arg(stock));
    // Every line the window holds once all are read (untimed): those the lines side fetched.
    if (qint64(rows.size()) != periodLines || w->cxGrid1TV2->recordCount() != int(rows.size()))
        fail(state, linesKey.c_str(), QStringLiteral("%1 lines, the window %2, the totals %3")
                                          .arg(rows.size()).arg(w->cxGrid1TV2->recordCount()).arg(periodLines));
    state.counters["rows"] = double(productRows);
    state.counters["lines"] = double(rows.size());
}

// The order matters: the connection is opened before the calls that are given it, and the last
// data day is set before the balances are worked out for it. The walk for atEnd is done once here,
// outside the timings.
void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(env->dm.FDConnection1);
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    env->end = kovantu::bench::lastDataDay();
    env->atEnd = ledgers::balancesAtEndOfDay(env->dm.FDConnection1, env->end);
    std::printf("data: up to %s, %zu customers\n", qPrintable(text(env->end)), env->atEnd.size());
}

void summary()
{
    std::printf("\nBalance and stock reports on %d customers, %d products, %d deal lines; bare = the engine's client, "
                "worked out in a plain loop:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    // The two names in a line pick the sides to compare and have to match the registered ones. A
    // window may stand in several lines, as the inventory does against both of its bare sides.
    // Lines that end in a single 0 are there for information and carry no target.
    kovantu::bench::printPairs(
        {{"거래처별 잔액, a month", "balance window", "balance bare", 1.2, 0.3},
         {"장부별 잔액, a month", "books window", "books bare", 1.2, 1},
         {"품목별 재고 이동평균, every product", "inventory window", "inventory bare kept", 1.2, 4},
         {"품목별 재고 이동평균, every product, from the lines alone", "inventory window", "inventory bare", 0},
         {"품목별 거래 상세, 1 month", "detail window 1", "detail bare 1", 1.2, 1},
         {"품목별 거래 상세, 3 months", "detail window 3", "detail bare 3", 1.2, 1},
         {"품목별 거래 상세, 12 months", "detail window 12", "detail bare 12", 1.2, 1.5},
         {"품목별 거래 상세, 36 months", "detail window 36", "detail bare 36", 1.2, 4},
         {"품목별 거래 상세, 1 month, every line fetched", "detail window 1", "detail bare lines 1", 0},
         {"품목별 거래 상세, 3 months, every line fetched", "detail window 3", "detail bare lines 3", 0},
         {"품목별 거래 상세, 12 months, every line fetched", "detail window 12", "detail bare lines 12", 0},
         {"품목별 거래 상세, 36 months, every line fetched", "detail window 36", "detail bare lines 36", 0}},
        "(medians)");
    kovantu::bench::printFailures();
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    // The program sides open real windows and process events, which needs a QApplication and not
    // just a core application.
    p.widgets = true;
    p.prepare = prepare;
    // The names listed with each benchmark must be the same as those its Side objects carry.
    p.registerAll = [] {
        bench::side("BM_PresentBalance", {"balance window", "balance bare"}, BM_PresentBalance)
            ->Unit(benchmark::kMillisecond)->Iterations(5);
        bench::side("BM_BooksBalance", {"books window", "books bare"}, BM_BooksBalance)
            ->Unit(benchmark::kMillisecond)->Iterations(5);
        bench::side("BM_InventoryMovingAverage", {"inventory window", "inventory bare kept", "inventory bare"},
                    BM_InventoryMovingAverage)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        for (int months : {1, 3, 12, 36}) {
            const std::string n = std::to_string(months);
            // months is captured by value because the function runs after this loop has ended. The
            // two longest ranges take 3 iterations instead of 5 to keep the whole run short.
            bench::side("BM_ProductDetail/" + n, {"detail window " + n, "detail bare " + n, "detail bare lines " + n},
                        [months](benchmark::State &s) { productDetail(s, months); })
                ->Unit(benchmark::kMillisecond)->Iterations(months >= 12 ? 3 : 5);
        }
    };
    p.summary = summary;
    // Lets the connection and the temporary folder go at a set point, rather than leaving them to
    // the destruction of globals after main() has returned.
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
