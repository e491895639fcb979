/*
 * Carries a statement from the settings to paper or a preview window. The layout chooses a
 * printing window, makeStatement builds the statement through the template hook or the band
 * reader, and deliverMarked hands it over together with its database marks. issueStatement and
 * dealEntryStatement are the two ways in, and both make the statement before any transaction
 * opens, so a failed build marks nothing. The replaceable output, the template hook and
 * app::callerTags are state shared across the program.
 */
#include "documents/statements/statementdispatch.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "deals/entry/dealcompletion.h"
#include "documents/statements/myungse.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/report/preview.h"

#include <QPrinter>

#include <stdexcept>

namespace kovantu::statements {

const QString kStatementIssueFailed = QStringLiteral("거래명세서 출력을 완료하지 못했습니다.");

namespace {

const QString kStatementDocument = QStringLiteral("거래명세서");

class ProgramOutput : public StatementOutput {
public:
    void preview(const BandStatementLayout &doc, QWidget *parent) override
    {
        report::PreviewWindow window(doc, app::dialogOwner(parent));
        window.setDocumentName(kStatementDocument);
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        window.fitWholePage();
        window.exec();
    }

    void print(const BandStatementLayout &doc) override
    {
        QPrinter printer(QPrinter::HighResolution); // the system's default printer
        // QPrinter has an empty name when the system has no default printer. Throwing here, inside
        // the transaction of deliverMarked, takes the marks back as well.
        if (printer.printerName().isEmpty())
            throw std::runtime_error("no default printer is installed");
        printer.setDocName(kStatementDocument);
        printer.setCopyCount(1);
        QString error;
        if (!report::print(doc, printer, &error))
            throw std::runtime_error(error.toStdString());
    }
};

// Null stands for the program's own output. The pointer is borrowed, so whoever sets it keeps the
// object alive until it is replaced.
StatementOutput *outputInUse = nullptr;

StatementOutput &output()
{
    return outputInUse ? *outputInUse : programStatementOutput();
}

QString callerWord(StatementCaller caller)
{
    // BatchInvoice leaves the switch and uses the return below, which also serves a value outside
    // the enum.
    switch (caller) {
    case StatementCaller::Deal: return QStringLiteral("Deal");
    case StatementCaller::DealManagement: return QStringLiteral("DealManagement");
    case StatementCaller::PeriodManagement: return QStringLiteral("PeriodManagement");
    case StatementCaller::BatchInvoice: break;
    }
    return QStringLiteral("BatchInvioce");
}

} // namespace

QString printCallerMode(StatementCaller caller, bool print)
{
    return callerWord(caller) + (print ? QStringLiteral("_Print") : QStringLiteral("_Preview"));
}

StatementWindowHooks &statementWindowHooks()
{
    static StatementWindowHooks hooks;
    return hooks;
}

StatementWindow statementWindow(app::StatementLayout layout)
{
    using L = app::StatementLayout;
    switch (layout) {
    case L::Old15Plain:
    case L::Old15Form:
    case L::OldRetired:
        return StatementWindow::Myungse5;
    case L::Old45Plain:
        return StatementWindow::Myungse2;
    case L::New14Plain:
    case L::New14Form:
    case L::New40Plain:
    case L::New40Form:
        // The hook is looked up at each call, so the same layout gives None until the hook is set
        // and TemplateStatement afterwards.
        return statementWindowHooks().templateStatement ? StatementWindow::TemplateStatement : StatementWindow::None;
    case L::Other:
        break;
    }
    return StatementWindow::None;
}

QString windowClassName(StatementWindow window)
{
    switch (window) {
    case StatementWindow::Myungse5: return QStringLiteral("Tmyungse5_f");
    case StatementWindow::Myungse2: return QStringLiteral("Tmyungse2_f");
    case StatementWindow::TemplateStatement: return QStringLiteral("TSpecification_frm");
    case StatementWindow::None: break;
    }
    return {};
}

StatementOutput &programStatementOutput()
{
    static ProgramOutput program;
    return program;
}

void setStatementOutput(StatementOutput *o)
{
    outputInUse = o;
}

StatementOutput &statementOutput()
{
    return output();
}

bool statementLayoutPrints(app::StatementLayout layout)
{
    return statementWindow(layout) != StatementWindow::None;
}

namespace {

// Owns the laid-out pages but borrows the parent widget, which must still exist when a preview is
// delivered. The output is looked up in deliver(), so one set after the making still takes effect.
class MadeBand : public MadeStatement {
public:
    MadeBand(std::unique_ptr<BandStatementLayout> doc, bool print, QWidget *parent)
        : doc_(std::move(doc)), print_(print), parent_(parent)
    {
    }
    bool printsAtOnce() const override { return print_; }
    void deliver() override
    {
        if (print_)
            output().print(*doc_);
        else
            output().preview(*doc_, parent_);
    }

private:
    std::unique_ptr<BandStatementLayout> doc_;
    bool print_;
    QWidget *parent_;
};

} // namespace

std::unique_ptr<MadeStatement> madeBandStatement(std::unique_ptr<BandStatementLayout> doc, bool print,
                                                 QWidget *parent)
{
    return std::make_unique<MadeBand>(std::move(doc), print, parent);
}

std::unique_ptr<MadeStatement> makeStatement(db::Database &db, const app::Settings &settings,
                                             const StatementIssue &issue)
{
    const app::StatementLayout layout = settings.statementLayout();
    const StatementWindow window = statementWindow(layout);
    // Also guards the template branch: past this check, TemplateStatement means the hook was
    // filled, so the std::function called there is not empty.
    if (window == StatementWindow::None)
        throw UserError(app::kStatementLayoutUnknown);
    const bool newLayout = app::isNewLayout(layout);
    // A method given with the issue wins over the setting. The setting is read in either case,
    // because value_or evaluates its argument first.
    const app::PrintMethod method = issue.method.value_or(settings.statementPrintMethod(newLayout));
    const bool print = method == app::PrintMethod::PrintAtOnce;

    // The template window takes the deal itself instead of the receiver edits, and this branch
    // returns without touching PrintCallerMode.
    if (window == StatementWindow::TemplateStatement) {
        TemplateStatementJob job;
        job.caller = issue.caller;
        job.SelectNO = issue.SelectNO;
        job.layout = layout;
        job.method = method;
        job.printer = settings.text(QStringLiteral("ga_newprinter"));
        job.parent = issue.parent;
        job.deal = issue.deal;
        return statementWindowHooks().templateStatement(job);
    }

    // Set before the data is read, since readBandStatement is given this same value. A preview
    // from DealManagement gives "DealManagement_Preview".
    app::callerTags.PrintCallerMode = printCallerMode(issue.caller, print);
    const BandLayout band = window == StatementWindow::Myungse5 ? BandLayout::Myungse5 : BandLayout::Myungse2;
    return madeBandStatement(
        makeBandStatement(
            readBandStatement(db, settings, band, app::callerTags.PrintCallerMode, issue.SelectNO, issue.receiver)),
        print, issue.parent);
}

void deliverMarked(db::Database &db, MadeStatement &statement, const std::function<void()> &mark,
                   const std::function<void()> &committed)
{
    const bool print = statement.printsAtOnce();
    // Kept outside the lambda so that it outlives a repeated transaction. If the first run prints
    // and its commit meets a conflict, the second run finds true here, writes the marks again and
    // skips the print.
    bool printed = false;
    if (mark) {
        db::withTransaction(db, [&] {
            // Marking comes before printing, so a mark that cannot be written stops the paper from
            // coming out.
            mark();
            if (print && !printed) {
                statement.deliver();
                printed = true;
            }
        });
    }
    if (committed)
        committed();
    // Reached by previews, and by a direct print that came without marks and so had no transaction
    // to print in.
    if (!printed)
        statement.deliver();
}

std::vector<int> headersToMark(db::Database &db, StatementCaller caller, int selectNo)
{
    if (caller == StatementCaller::Deal || selectNo == 0)
        return {};
    if (caller == StatementCaller::BatchInvoice)
        return {selectNo};
    // A group's goods part is what its statement lists, whatever its kind; its money and
    // discount parts stay as they are.
    const db::RowSet goods = db::readRows(
        db,
        QStringLiteral("select g.cs_no from maechul_sum h join maechul_sum g on g.cs_maech = h.cs_maech"
                       " where h.cs_no = :no and h.cs_maech <> '' and g.cs_gbcode_first in ('A', 'B', 'C', 'D')"
                       " order by g.cs_no"),
        {{QStringLiteral(":no"), selectNo}});
    // With headers 810 and 811 as the goods parts of the clicked header's group, this becomes
    // {810, 811}. The query leaves out a blank cs_maech, which would otherwise join all ungrouped
    // headers to one another.
    std::vector<int> marks;
    for (int r = 0; r < goods.rowCount(); ++r)
        marks.push_back(int(goods.integer(r, 0)));
    if (marks.empty())
        marks.push_back(selectNo);
    return marks;
}

void markIssued(db::Database &db, const std::vector<int> &headers)
{
    for (int header : headers)
        db::execWrite(db, QStringLiteral("update maechul_sum set cs_myung = :myungcheck where cs_no = :no"),
                      {{QStringLiteral("myungcheck"), QStringLiteral("Y")}, {QStringLiteral("no"), header}});
}

std::vector<int> issueStatement(db::Database &db, const app::Settings &settings, const StatementIssue &issue)
{
    // Tested ahead of the try block, so that this message is not replaced by the general one in
    // the catch.
    if (!statementLayoutPrints(settings.statementLayout()))
        throw UserError(app::kStatementLayoutUnknown);
    std::vector<int> marked;
    try {
        const std::unique_ptr<MadeStatement> statement = makeStatement(db, settings, issue);
        deliverMarked(db, *statement, [&] {
            // Assigned, not appended, so a repeated transaction replaces the list and the returned
            // headers hold no doubles from the first run.
            marked = headersToMark(db, issue.caller, issue.SelectNO);
            markIssued(db, marked);
        });
    } catch (const std::exception &) {
        // A preview that throws after the commit ends here too, with its marks already stored.
        throw UserError(kStatementIssueFailed);
    }
    return marked;
}

void dealEntryStatement(const app::StatementRequest &request)
{
    // Stays null only when the request brings both a database and settings. Each later use of dm
    // is under the same test that fetched it.
    app::Tdbmdl_f *dm = nullptr;
    if (!request.db || !request.settings) {
        app::Tmain_f *main = app::programMainWindow();
        if (!main)
            throw std::runtime_error("the statement has no database");
        dm = &main->dataModule();
    }
    db::Database &db = request.db ? *request.db : dm->FDConnection1;
    // Holds settings built here for a request without its own. It must live as long as the
    // reference below, which may point into it.
    std::optional<app::Settings> own;
    if (!request.settings)
        own.emplace(dm->InfoData1);
    const app::Settings &settings = request.settings ? *request.settings : *own;

    StatementIssue issue;
    issue.caller = StatementCaller::Deal;
    issue.SelectNO = request.SelectNO;
    issue.method = request.method;
    issue.parent = request.deal;
    issue.deal = request.state;
    // The receiver box follows what the entry form holds now; without a state, the receiver stays
    // unset.
    if (const app::DealEntryState *s = request.state)
        issue.receiver = ReceiverEdits{{s->med_saupcode, s->edt_name, s->edt_daepyo, s->edt_add1, s->edt_add2,
                                        s->edt_uptae, s->edt_jongmok},
                                       s->edt_tel1,
                                       s->edt_tel2};
    const std::vector<int> &marks = request.marks;
    const std::unique_ptr<MadeStatement> statement = makeStatement(db, settings, issue);
    // An empty function makes deliverMarked skip the transaction. Errors leave this function as
    // they were thrown, unlike in issueStatement.
    deliverMarked(db, *statement,
                  marks.empty() ? std::function<void()>() : std::function<void()>([&] { markIssued(db, marks); }));
}

} // namespace kovantu::statements
