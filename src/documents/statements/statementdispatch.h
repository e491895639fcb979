#pragma once

// The one print step of every statement caller (the deal entry, the two ledgers' "건별 발급",
// the selective and the batch issue): ga_newpaper chooses the printing window, ga_preview /
// ga_newmethod (or the batch issue's own choice) chooses preview or direct print. The statement
// is made first; the marks are committed before a preview opens and together with a direct print.

#include "app/settings.h"
#include "deals/entry/dealdocuments.h"
#include "documents/statements/bandstatement.h"
#include "platform/db/database.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace kovantu::app {
class Tdbmdl_f;
}

namespace kovantu::statements {

class BandStatementLayout;
struct InvoiceSelection;

// "거래명세서 출력을 완료하지 못했습니다."
extern const QString kStatementIssueFailed;

enum class StatementCaller { Deal, DealManagement, PeriodManagement, BatchInvoice };
// The caller's PrintCallerMode value: "Deal_Print", "DealManagement_Preview", "BatchInvioce_Print", …
QString printCallerMode(StatementCaller caller, bool print);

// The window that prints a layout.
enum class StatementWindow { Myungse5, Myungse2, TemplateStatement, None };
// "0"–"2" Tmyungse5_f, "3" Tmyungse2_f, "4"–"7" TSpecification_frm while it is there, else none.
StatementWindow statementWindow(app::StatementLayout layout);
QString windowClassName(StatementWindow window); // empty for None

// The template statement window of layouts "4" to "7", set once it is built. It fills its own
// print data for the caller (SpecData / SpecDataCust), chooses its printer for a direct print,
// and shows or prints; it throws on failure.
struct TemplateStatementJob {
    StatementCaller caller = StatementCaller::Deal;
    int SelectNO = 0;
    app::StatementLayout layout = app::StatementLayout::New14Plain;
    app::PrintMethod method = app::PrintMethod::Preview;
    QString printer;                            // ga_newprinter
    QWidget *parent = nullptr;                  // the caller's window (the ledger's customer panel)
    const app::DealEntryState *deal = nullptr;  // the deal entry's deal
    const InvoiceSelection *selection = nullptr; // the selective issue: its ticked lines, not a deal
};
// A statement made and not yet handed over: its window chosen and filled, its pages laid out and,
// for a direct print, its printer chosen. Whatever can fail in the making (a template that cannot
// be read, a deal that cannot be read) has failed before anything is marked.
class MadeStatement {
public:
    virtual ~MadeStatement() = default;
    virtual bool printsAtOnce() const = 0;
    // The modal preview, or the print without a dialog; a print that fails throws.
    virtual void deliver() = 0;
};

struct StatementWindowHooks {
    // TSpecification_frm filled and laid out for the job; throws when it cannot be made.
    std::function<std::unique_ptr<MadeStatement>(const TemplateStatementJob &)> templateStatement;
};
StatementWindowHooks &statementWindowHooks();

// Where band statements go: the modal preview, or the printer.
class StatementOutput {
public:
    virtual ~StatementOutput() = default;
    virtual void preview(const BandStatementLayout &doc, QWidget *parent) = 0;
    // Throws on a printer failure.
    virtual void print(const BandStatementLayout &doc) = 0;
};
// The program's: report::PreviewWindow maximised, the page fitted; report::print to the
// system's default printer, one copy, no dialog.
StatementOutput &programStatementOutput();
// The output the print step uses; null puts the program's back.
void setStatementOutput(StatementOutput *output);
StatementOutput &statementOutput();

struct StatementIssue {
    StatementCaller caller = StatementCaller::Deal;
    int SelectNO = 0;
    std::optional<app::PrintMethod> method; // the batch issue's own choice; otherwise the settings
    std::optional<ReceiverEdits> receiver;  // the deal entry's edits for the receiver box
    QWidget *parent = nullptr;
    const app::DealEntryState *deal = nullptr;
};

// Whether some window prints the layout now.
bool statementLayoutPrints(app::StatementLayout layout);

// The print step's making: the window by ga_newpaper, PrintCallerMode for a band window, the
// pages. A layout no window prints throws UserError(kStatementLayoutUnknown); a failure of the
// window throws what it threw.
std::unique_ptr<MadeStatement> makeStatement(db::Database &db, const app::Settings &settings,
                                             const StatementIssue &issue);
// The band statement of `doc` (Tmyungse5_f, Tmyungse2_f, Tmyungse5_2_f) to the statement output.
std::unique_ptr<MadeStatement> madeBandStatement(std::unique_ptr<BandStatementLayout> doc, bool print,
                                                 QWidget *parent);

// Hands a made statement over with its marks. `mark` runs in one transaction: committed before a
// preview opens, so that the time the user spends in it holds no row of other computers and the
// preview's own saves run in transactions of their own; a direct print goes out inside it, so a
// failed print rolls the marks back. A repeat after an update conflict marks again but never
// prints twice. No `mark`: the statement alone. `committed` runs after the commit, before a
// preview opens.
void deliverMarked(db::Database &db, MadeStatement &statement, const std::function<void()> &mark,
                   const std::function<void()> &committed = {});

// What a caller marks after the print step. The ledgers: the goods header of the clicked deal's
// group whatever its kind (a return included), or the clicked header when the group has no goods
// part or the deal has no group; the batch issue: the header printed; the deal entry: none (its
// save marked the deal).
std::vector<int> headersToMark(db::Database &db, StatementCaller caller, int selectNo);
// The marking statement once per header.
void markIssued(db::Database &db, const std::vector<int> &headers);

// The issue of one deal: refuses a layout no window prints with UserError(kStatementLayoutUnknown),
// marking nothing; then the statement made, the marks and the statement handed over as
// deliverMarked says. Any failure throws UserError(kStatementIssueFailed); one before the commit
// leaves nothing marked. A previewed statement counts as issued. The headers marked.
std::vector<int> issueStatement(db::Database &db, const app::Settings &settings, const StatementIssue &issue);

// The deal entry's statement hook (dealDocumentHooks().statement): the print step for its saved
// deal, whose save already marked its goods header; the request's other marks (the printed header
// of a deal without goods) as deliverMarked says.
void dealEntryStatement(const app::StatementRequest &request);

} // namespace kovantu::statements
