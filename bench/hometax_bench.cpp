// The HomeTax export list over one month of sales tax invoices: the real window from "조회" to
// the filled list with its count and totals, beside the same two statements (the documents, then
// all their lines) through the engine's client, fetched into plain rows. The documents are made
// in a database of this program's own, one per customer of the month with 1 to 6 items (1 000
// customers by default, $KOVANTU_BENCH_HOMETAX_CUSTOMERS), a tenth of them purchases that the list
// leaves out. Both sides run in turn and are compared by their medians; each is checked against
// the stored count and totals. Run: kovantu_bench_hometax; the summary prints the pair.

#include "benchmain.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/amountbox.h"
#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "invoices/hometax/exportwindow.h"
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"
#include "schema.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

// prepare() replaces this before the documents are stored, when the environment variable holds a
// number above 0. Unset, not a number, zero or negative leaves 1000.
int customers = 1000;
// Both sides of SQL "between" are inclusive, so documents of the 1st and the 30th belong to the
// month. The bare statements bind these two texts; the window gets only a date inside the month.
const QString kStart = QStringLiteral("2026-11-01");
const QString kEnd = QStringLiteral("2026-11-30");

// Picks the memory-backed /dev/shm where it exists and can be written, so that disk speed weighs
// little in the times, else the system's temporary folder. QTemporaryDir replaces the XXXXXX with
// a unique ending.
QString databaseFolder()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("kovantu-bench-hometax-XXXXXX"));
}

// The order of the members matters: they are destroyed from the last to the first, so the data
// module with its open connection goes before the temporary folders, which delete their contents
// when destroyed.
struct Env {
    QTemporaryDir dir{databaseFolder()};
    QTemporaryDir home;
    app::Tdbmdl_f dm;
    std::unique_ptr<app::ProgramFolder> folder;
    // What storeDocuments() counted while writing: sales only, without the purchases and the two
    // framing documents. Both sides are checked against these figures.
    int documents = 0, lines = 0;
    double gum = 0; // of the listed documents
};
// Filled by prepare() and emptied by the cleanup step. storeDocuments() adds to the counts in it,
// so it has to exist before the documents are written.
std::unique_ptr<Env> env;

// The month's documents: customer c writes on day 1 + c % 30 with 1 + c % 6 items; every tenth a
// purchase. Documents of the months before and after frame the month.
void storeDocuments(db::Database &d)
{
    const QString header = QStringLiteral(
        "insert into tex (te_date, te_bun1, te_bun2, te_yc, te_gubun, te_salegum, te_salevat, te_salesum, te_saup,"
        " te_name, te_captain, te_add1, te_add2, te_uptae, te_jongmok, te_bigo, te_money, te_moneycheck, te_bill,"
        " te_uncollect, te_method, te_subcode, te_email, te_email2, te_doctype) values (:date, '2611', :bun2, 'c',"
        " :gubun, :gum, :vat, :sum, '220-81-62517', :name, '박상무', '부산광역시 해운대구 센텀로 1', '3층', '제조',"
        " '기계', '', 0, 0, 0, :sum, :method, '', 'buyer@example.com', '', '01') returning te_no");
    const QString line = QStringLiteral(
        "insert into texdetail (de_date, de_product, de_gukuk, de_su, de_dan, de_salegum, de_salevat, de_salesum,"
        " de_wol, de_il, de_bigo, de_dno) values (:date, :product, '규격', :su, :dan, :gum, :vat, :sum, '11', :il, '',"
        " :dno)");
    // One transaction holds all the inserts, which saves a commit per row and makes the whole
    // month visible at once.
    db::withTransaction(d, [&] {
        // One sale on the day before the month and one on the day after. They are not counted in
        // env, so a list with a date range one day too wide fails the check on the count.
        for (const QString &date : {QStringLiteral("2026-10-31"), QStringLiteral("2026-12-01")})
            db::exec(d, header, {{"date", date}, {"bun2", "9999"}, {"gubun", "매출"}, {"gum", 1.0}, {"vat", 0.1},
                                 {"sum", 1.1}, {"name", "밖"}, {"method", "N"}});
        for (int c = 0; c < customers; ++c) {
            // Customer 3 writes on day 4 with 4 items at 1003 each. Quantities run 1, 2, 3, 4, so
            // the supply amount is 10 * 1003 = 10030 and the tax 1003.
            const int day = 1 + c % 30, items = 1 + c % 6;
            const QString date = QStringLiteral("2026-11-%1").arg(day, 2, 10, QLatin1Char('0'));
            // Remainder 9 marks a purchase, which leaves 900 sales of 1000 customers. As 30 is a
            // multiple of 10, the purchases all fall on days 10, 20 and 30, and those days have no
            // sale.
            const bool sale = c % 10 != 9;
            double gum = 0;
            for (int i = 0; i < items; ++i)
                gum += (i + 1) * (1000.0 + c % 97);
            const double vat = std::round(gum / 10);
            QSqlQuery q = db::exec(d, header,
                                   {{"date", date}, {"bun2", QStringLiteral("%1").arg(c + 1, 4, 10, QLatin1Char('0'))},
                                    {"gubun", sale ? "매출" : "매입"}, {"gum", gum}, {"vat", vat}, {"sum", gum + vat},
                                    {"name", QStringLiteral("받는상사%1").arg(c)}, {"method", c % 4 ? "N" : "P"}});
            // A query stands before its first row after execution; only this step makes the te_no
            // from the "returning" clause readable. The lines below need it as de_dno.
            q.next();
            const int no = q.value(0).toInt();
            for (int i = 0; i < items; ++i) {
                // The same formula as in the sum above, so the amounts of the lines add up to the
                // supply amount already stored in their document.
                const double g = (i + 1) * (1000.0 + c % 97);
                db::execWrite(d, line,
                              {{"date", date}, {"product", QStringLiteral("품목%1").arg(i)}, {"su", double(i + 1)},
                               {"dan", 1000.0 + c % 97}, {"gum", g}, {"vat", std::round(g / 10)},
                               {"sum", g + std::round(g / 10)}, {"il", QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'))},
                               {"dno", no}});
            }
            // Purchases are stored with their lines too, but stay out of the expected figures
            // because the list must leave them out.
            if (sale) {
                ++env->documents;
                env->lines += items;
                env->gum += gum;
            }
        }
    });
}

// The column order is a contract with BM_HomeTaxList: column 0 is the key, and docNumbers names
// the amounts by position, with gum at 14. Moving a column here means changing that list too.
const QString kDocs = QStringLiteral(
    "select te_no, te_date, te_method, te_doctype, te_saup, te_subcode, te_name, te_captain, te_add1, te_add2,"
    " te_uptae, te_jongmok, te_email, te_email2, te_salegum as gum, te_salevat as vat, te_bigo, te_money,"
    " te_moneycheck, te_bill, te_uncollect, te_yc from tex where (te_date between :startdate and :enddate) and"
    " (te_gubun = '매출') order by te_date, te_no");
// The join repeats the date and sales conditions of kDocs, so exactly the lines of the listed
// documents come back. Column 0 is the document's key, and lineNumbers picks columns 4 to 7 as
// numbers.
const QString kLines = QStringLiteral(
    "select d.de_dno, d.de_il, d.de_product, d.de_gukuk, d.de_su, d.de_dan, d.de_salegum as gum, d.de_salevat as vat,"
    " d.de_bigo from texdetail d join tex on te_no = d.de_dno where (te_date between :startdate and :enddate) and"
    " (te_gubun = '매출') order by d.de_dno, d.de_no");

// One fetched row of either statement, with its columns split by kind. The position within each
// vector follows the column order, so for a document the first number is its supply amount.
struct PlainDoc {
    std::vector<std::string> texts;
    std::vector<double> numbers;
    qint64 key = 0;
};

void BM_HomeTaxList(benchmark::State &state)
{
    // Nothing here sets a date range on the window; it has to arrive at November from the date
    // passed in. The check on the row count after the runs shows whether it did.
    invoices::hometax::THomeTaxExportTax_f window(env->dm, *env->folder, QDate(2026, 11, 15));
    window.resize(1200, 700);
    window.show();
    // Handles the events that showing the window has queued, so that they are not left for the
    // first timed click.
    QApplication::processEvents();
    // click() emits its signal synchronously, so the work of directly connected slots is done
    // before the lambda returns and falls within the measured call.
    Side program{"window", [&] { window.btn_view->click(); }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    // The statements and their bindings are made once, ahead of the rounds; a round only executes
    // and fetches. They use the connection of the window's own data module, so both sides read the
    // same database.
    bench::raw::Statement docs(attachment, kDocs), lines(attachment, kLines);
    for (bench::raw::Statement *s : {&docs, &lines}) {
        s->bind("startdate", kStart);
        s->bind("enddate", kEnd);
    }
    std::vector<PlainDoc> docRows, lineRows;
    // The number columns of each result: the amounts.
    const QList<int> docNumbers{14, 15, 17, 18, 19, 20}, lineNumbers{4, 5, 6, 7};
    double bareGum = 0;
    // Clearing at the start instead of the end keeps the rows of the last round for the checks
    // after the runs. clear() also keeps the outer vectors' capacity, so later rounds need not
    // grow them again.
    Side bare{"bare", [&] {
                  docRows.clear();
                  lineRows.clear();
                  bareGum = 0;
                  bench::raw::Transaction t(attachment);
                  // Documents first, then all their lines, both in the one transaction. The tuple
                  // carries pointers, so each pass fills the vector outside the lambda and uses
                  // the number columns that belong to its statement.
                  for (auto [s, rows, numeric] : {std::tuple{&docs, &docRows, &docNumbers},
                                                  std::tuple{&lines, &lineRows, &lineNumbers}}) {
                      s->execute(t);
                      const int columns = s->columnCount();
                      while (s->next()) {
                          PlainDoc &r = rows->emplace_back();
                          r.key = s->integer(0);
                          r.texts.reserve(std::size_t(columns));
                          r.numbers.reserve(8);
                          // Starts at 1 because column 0 has already gone into the key.
                          for (int c = 1; c < columns; ++c) {
                              if (numeric->contains(c))
                                  r.numbers.push_back(s->real(c));
                              else
                                  r.texts.emplace_back(s->bytes(c));
                          }
                      }
                  }
                  // Adding up the supply amounts is part of the measured work, as the window also
                  // has to produce its totals.
                  for (const PlainDoc &d : docRows)
                      bareGum += d.numbers.empty() ? 0 : d.numbers.front();
                  t.commit();
              }, {}};

    bench::alternate(state, {&program, &bare});

    const int count = window.htGrid1->recordCount();
    // The cell is read only when the count agrees. A filled first item name shows that the lines
    // reached the grid and not just the documents.
    if (count != env->documents || window.htGrid1->value(0, QStringLiteral("htGrid1TV1품목1")).toString().isEmpty())
        fail(state, "window", QStringLiteral("%1 rows; want %2").arg(count).arg(env->documents));
    double listed = 0;
    for (int r = 0; r < count; ++r)
        listed += window.htGrid1->value(r, QStringLiteral("htGrid1TV1공급가액")).toDouble();
    // All supply amounts are whole numbers, so half a unit of tolerance absorbs floating-point
    // noise but no real difference.
    if (std::abs(listed - env->gum) > 0.5)
        fail(state, "window", QStringLiteral("listed supply %1; want %2").arg(listed, 0, 'f', 0).arg(env->gum, 0, 'f', 0));
    // Looks at the rows and the sum left by the bare side's last round.
    if (int(docRows.size()) != env->documents || int(lineRows.size()) != env->lines
        || std::abs(bareGum - env->gum) > 0.5)
        fail(state, "bare", QStringLiteral("%1 documents and %2 lines; want %3 and %4")
                                .arg(docRows.size()).arg(lineRows.size()).arg(env->documents).arg(env->lines));
    state.counters["documents"] = count;
    state.counters["lines"] = env->lines;
}

void prepare()
{
    env = std::make_unique<Env>();
    if (const int n = qEnvironmentVariableIntValue("KOVANTU_BENCH_HOMETAX_CUSTOMERS"); n > 0)
        customers = n;
    db::ConnectionSettings s;
    // The order from here on is fixed: the database and its schema, then the open connection, then
    // the documents, which go through that connection.
    s.location = env->dir.filePath(QStringLiteral("hometax.fdb"));
    db::createDatabaseWithSchema(s, schema::businessScripts());
    env->dm.FDConnection1.open(s);
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    storeDocuments(env->dm.FDConnection1);
    std::printf("data: %s..%s: %d sales documents with %d lines\n", qPrintable(kStart), qPrintable(kEnd),
                env->documents, env->lines);
}

void summary()
{
    std::printf("\nHomeTax export list of one month; bare = the engine's client into plain rows:\n");
    // "window" and "bare" have to match the names of the two Side objects and of the registration
    // in main(), since the results are looked up by them.
    kovantu::bench::printPairs({{"홈택스 파일 생성, one month (조회 to the filled list with count and totals)", "window",
                                 "bare", 1.5}},
                               "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    // The benchmark builds and shows a real window, and Qt allows widgets only under a
    // QApplication.
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        // A fixed iteration count keeps Google Benchmark from choosing one by elapsed time.
        bench::side("BM_HomeTaxList", {"window", "bare"}, BM_HomeTaxList)->Unit(benchmark::kMillisecond)->Iterations(15);
    };
    p.summary = summary;
    // Without this the global would live until static destruction, after main() has returned, and
    // close its connection and delete its folders only then.
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
