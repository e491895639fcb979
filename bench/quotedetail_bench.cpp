// The estimate list's "상세" workbook of a month over the shared benchmark data (its documents,
// each followed by its lines), beside the bare statements of the same rows through the engine's
// client written cell by cell with a plain WorkbookWriter. Both sides run in turn and are
// compared by their medians; both files are checked for their row count.
// Run: kovantu_bench_quotedetail; the summary at the end prints the pair.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "quotes/quotelist.h"
#include "quotes/quotelistrules.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

// Held through a pointer so that the database module and the temporary directory are built in
// prepare(), not before main() starts. Members are destroyed in reverse order, so folder goes
// before the home directory whose path it was given.
struct Env {
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    QDate from, to;
    int documents = 0, lines = 0;
};
std::unique_ptr<Env> env;

// The window is opened, dated and refreshed once, and the bare statements are prepared and bound
// once, all before the two sides run. Each turn then covers only what its lambda holds:
// writeDetailWorkbook() for the window, and the two reads, the grouping and the cell writing for
// the bare side.
void BM_QuoteDetail(benchmark::State &state)
{
    quotes::TEstimateManagement_f window(env->dm, *env->folder, env->to);
    window.show();
    QApplication::processEvents();
    window.startdate->setDate(env->from);
    window.enddate->setDate(env->to);
    window.db_refresh();
    const QString windowPath = env->home.filePath(QStringLiteral("window.xlsx"));
    const QString barePath = env->home.filePath(QStringLiteral("bare.xlsx"));
    QString error;
    bool windowOk = true;
    // The call stands left of && so that it runs in every turn, even after one that failed;
    // windowOk, once false, stays false.
    Side program{"window", [&] { windowOk = window.writeDetailWorkbook(windowPath, &error) && windowOk; }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement headers(attachment, quotes::quoteHeadersSql(quotes::QuoteList::Estimate));
    // The result columns are read by position below: 0 is the document key, 1 to 6 are texts, 7 to
    // 11 figures and 12 the note. The order by ed_dno, ed_no keeps a document's lines in sequence
    // when they are gathered.
    bench::raw::Statement lines(attachment,
                                QStringLiteral("select ed_dno, ed_state, ed_nab_date, ed_prcode, ed_pummyung, ed_gukuk, "
                                               "ed_danwi, ed_su, ed_dan, ed_salegum, ed_salevat, ed_salesum, ed_message "
                                               "from es_detail where ed_dno in (select es_no from estimate where es_date "
                                               "between :startdate and :enddate) order by ed_dno, ed_no"));
    for (bench::raw::Statement *s : {&headers, &lines}) {
        s->bind("startdate", env->from.toString(Qt::ISODate));
        s->bind("enddate", env->to.toString(Qt::ISODate));
    }
    int bareRows = 0;
    Side bare{"bare", [&] {
                  xlsx::WorkbookWriter book(barePath);
                  xlsx::CellFormat text;
                  text.text = true;
                  // One read-only snapshot serves both selects, so the lines and the documents
                  // come from the same state of the data.
                  bench::raw::Transaction t(attachment);
                  // The lines in key order, the documents in date order: the lines are gathered
                  // per document first, as the sheet puts each document above its own.
                  struct Line {
                      // Owned strings, because bytes() gives a view into the result area, which
                      // the next fetch overwrites.
                      std::string cells[6];
                      double figures[5];
                      std::string note;
                  };
                  std::unordered_map<qint64, std::vector<Line>> byDocument;
                  lines.execute(t);
                  while (lines.next()) {
                      Line &l = byDocument[lines.integer(0)].emplace_back();
                      for (int c = 0; c < 6; ++c)
                          l.cells[c] = lines.bytes(1 + c);
                      for (int c = 0; c < 5; ++c)
                          l.figures[c] = lines.real(7 + c);
                      l.note = lines.bytes(12);
                  }
                  headers.execute(t);
                  int row = 5;
                  const int columns = headers.columnCount();
                  while (headers.next()) {
                      int col = 0;
                      // The last three columns stay out of the sheet; the first of them is the
                      // document key looked up below. col runs apart from c because column 3 is
                      // skipped: c = 4 is written to sheet column 3 and c = 9 to column 8.
                      for (int c = 0; c < columns - 3; ++c) {
                          if (c == 3)
                              continue; // the kind is not in the sheet
                          if (c == 9) {
                              book.writeText(row, col++, quotes::plainAmountText(headers.real(c)), text);
                              continue;
                          }
                          const std::string_view b = headers.bytes(c);
                          const QString cell = QString::fromUtf8(b.data(), qsizetype(b.size()));
                          book.writeText(row, col++, c == 0 ? quotes::headerStateWord(quotes::QuoteList::Estimate, cell) : cell,
                                         text);
                      }
                      // Moved on before the lookup, so a document without lines still takes its
                      // row.
                      ++row;
                      const auto it = byDocument.find(headers.integer(columns - 3));
                      if (it == byDocument.end())
                          continue;
                      // Sheet column 0 stays empty on a line's row. The state word goes to column
                      // 1, cells[1] to cells[5] go to columns 2 to 6, the figures to 7 to 11 and
                      // the note to 12.
                      for (const Line &l : it->second) {
                          book.writeText(row, 1, quotes::lineStateWord(quotes::QuoteList::Estimate,
                                                                       QString::fromStdString(l.cells[0])), text);
                          for (int c = 1; c < 6; ++c)
                              book.writeText(row, 1 + c, QString::fromStdString(l.cells[c]), text);
                          for (int c = 0; c < 5; ++c)
                              book.writeNumber(row, 7 + c, l.figures[c]);
                          book.writeText(row, 12, QString::fromStdString(l.note), text);
                          ++row;
                      }
                  }
                  t.commit();
                  // Rows start at 5, so 600 documents with 1800 lines leave row at 2405 and give
                  // 2400. Each turn sets the count anew, so the check sees the last turn.
                  bareRows = row - 5;
                  book.close();
              }, {}};

    bench::alternate(state, {&program, &bare});

    if (!windowOk || !QFileInfo::exists(windowPath))
        fail(state, "window", QStringLiteral("no workbook: %1").arg(error));
    // Holds only if the header select gives every counted estimate and each line finds its
    // document in byDocument: lines whose key has no header row are never written.
    if (bareRows != env->documents + env->lines)
        fail(state, "bare", QStringLiteral("%1 rows; want %2").arg(bareRows).arg(env->documents + env->lines));
    state.counters["documents"] = env->documents;
    state.counters["lines"] = env->lines;
}

// The connection must be open before measureOnePass() and the counts use it. The minimum is tested
// after the printf, so the counts are shown even when it throws.
void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(env->dm.FDConnection1);
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    env->to = kovantu::bench::lastDataDay();
    // Both ends count in the between, hence the added day: for a last day of 2024-06-15 the month
    // starts on 2024-05-16. From 2024-03-31 addMonths() gives 2024-02-29, and the start is
    // 2024-03-01.
    env->from = env->to.addMonths(-1).addDays(1);
    const db::Params period{{QStringLiteral("a"), env->from.toString(Qt::ISODate)},
                            {QStringLiteral("b"), env->to.toString(Qt::ISODate)}};
    db::Database &db = env->dm.FDConnection1;
    env->documents = db::scalarInt(db, QStringLiteral("select count(*) from estimate where es_date between :a and :b"), period);
    env->lines = db::scalarInt(db, QStringLiteral("select count(*) from es_detail where ed_dno in (select es_no from estimate "
                                                  "where es_date between :a and :b)"),
                               period);
    std::printf("data: %d estimates of %d lines in the month from %s to %s\n", env->documents, env->lines,
                qPrintable(env->from.toString(Qt::ISODate)), qPrintable(env->to.toString(Qt::ISODate)));
    if (env->documents < 500)
        throw std::runtime_error("bench data: too few estimates in the month");
}

void summary()
{
    std::printf("\n견적/수주서관리 상세 of a month; bare = the engine's client written cell by cell:\n");
    kovantu::bench::printPairs({{"견적/수주서관리 상세, a month of estimates with their lines (read to the file)", "window",
                                 "bare", 1.2, 1}},
                               "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        // The fixed count of five iterations replaces the library's own choice by running time.
        bench::side("BM_QuoteDetail", {"window", "bare"}, BM_QuoteDetail)->Unit(benchmark::kMillisecond)->Iterations(5);
    };
    p.summary = summary;
    // Drops env here rather than at static destruction, after main() has returned.
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
