#pragma once

// The one print step of every statement caller (the deal entry, the two ledgers' "건별 발급",
// the batch issue): ga_newpaper chooses the printing window, ga_preview / ga_newmethod (or the
// batch issue's own choice) chooses preview or direct print, and the callers that mark do it
// with the print step in one transaction.

#include "app/settings.h"
#include "deals/entry/dealdocuments.h"
#include "documents/statements/bandstatement.h"
#include "platform/db/database.h"

#include <QString>

#include <functional>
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
struct StatementWindowHooks {
    std::function<void(const TemplateStatementJob &)> templateStatement; // TSpecification_frm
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

// The print step alone: the window by ga_newpaper, PrintCallerMode for a band window, preview
// or print. A layout no window prints throws UserError(kStatementLayoutUnknown) before anything
// is shown; a failure of the window throws what it threw.
void printStatement(db::Database &db, const app::Settings &settings, const StatementIssue &issue);

// What a caller marks after the print step. The ledgers: the goods header of the clicked deal's
// group whatever its kind (a return included), or the clicked header when the group has no goods
// part or the deal has no group; the batch issue: the header printed; the deal entry: none (its
// save marked the deal).
std::vector<int> headersToMark(db::Database &db, StatementCaller caller, int selectNo);
// The marking statement once per header.
void markIssued(db::Database &db, const std::vector<int> &headers);

// The issue of one deal: refuses a layout no window prints with UserError(kStatementLayoutUnknown),
// marking nothing; then the print step and the marking in one transaction (the active one when
// there is one). Any failure there rolls the marks back and throws UserError(kStatementIssueFailed).
// A previewed statement counts as issued. The headers marked.
std::vector<int> issueStatement(db::Database &db, const app::Settings &settings, const StatementIssue &issue);

// The deal entry's statement hook (dealDocumentHooks().statement): the print step for its saved
// deal, whose save already marked it.
void dealEntryStatement(const app::StatementRequest &request);

} // namespace kovantu::statements
