/*
 * Gives both ledger windows one shared way to export. The connect functions bind each menu action
 * to a lambda that gathers the window's state anew on every trigger and passes it to runScreen or
 * runWorkbook. runWorkbook checks, builds the sheet in a temporary workbook, closes it, and only
 * then asks for a file name and copies the result there. Refused checks, read errors and write
 * errors become a message box over the ledger window and end that export.
 */
#include "deals/ledgers/ledgerexportframe.h"

#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/smallwindows.h"
#include "deals/ledgers/dealmanagement.h"
#include "deals/ledgers/ledgerexport.h"
#include "deals/ledgers/periodmanagement.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/text/datetext.h"
#include "platform/xlsx/workbook.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSaveFile>
#include <QTemporaryDir>

#include <functional>

namespace kovantu::ledgers {

namespace {

// What one export of a ledger needs of its window.
struct ExportContext {
    // The members refer into the window and the data module, so a context is made for one trigger,
    // used within that call and not kept.
    QWidget *window;
    app::Tdbmdl_f &dm;
    LedgerKind ledger;
    const grid::Grid &list;           // MaeGrid1 / ViGrid1TV1
    // Empty for the ledger by period, which has no customer to choose; checkExport therefore tests
    // the function before calling it.
    std::function<bool()> noCustomer; // by customer: cu_cl "no"
};

void showError(QWidget *window, const QString &text)
{
    QMessageBox::critical(window, app::applicationTitle(), text);
}

// The right, the chosen customer and a list that holds a record; UserError otherwise.
void checkExport(const ExportContext &c)
{
    // The right is tested first, so a user without it learns nothing about the customer or the
    // list.
    app::CheckPermission(c.dm, QStringLiteral("da_deal_p"));
    if (c.noCustomer && c.noCustomer())
        throw UserError(kExportNeedsCustomer);
    if (c.list.recordCount() == 0)
        throw UserError(exportNoDataText(c.ledger));
}

// The chosen file gets the built workbook whole or not at all: an existing file the user agreed
// to overwrite stays as it was when the new one cannot be written. Empty, or the reason.
QString saveCopy(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    // QSaveFile writes beside the target and replaces it only in commit(); each early return below
    // drops the partial file and leaves the old one in place.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    if (out.write(in.readAll()) < 0 || !out.commit())
        return out.errorString();
    return {};
}

void runScreen(const ExportContext &c)
{
    try {
        checkExport(c);
    } catch (const UserError &e) {
        showError(c.window, e.message());
        return;
    }
    // Without a main window the action ends here silently, since the grid's own export needs one.
    if (app::Tmain_f *m = app::programMainWindow())
        app::exportGrid(*m, c.list, app::SaveTarget::xlsx(exportFileName(c.ledger, LedgerExportKind::Screen)),
                        c.window);
}

// Builds the sheet in a workbook of its own (write: the sheet, steps: the gauge's maximum), then
// asks where to save it.
void runWorkbook(const ExportContext &c, LedgerExportKind kind, const std::function<int()> &steps,
                 const std::function<void(xlsx::WorkbookWriter &, const ExportStep &)> &write)
{
    // Declared outside the try block because the built file must still exist when saveCopy reads
    // it. The folder and its contents go when this function returns, also after a cancelled
    // dialog.
    QTemporaryDir temp;
    const QString built = temp.filePath(QStringLiteral("export.xlsx"));
    try {
        checkExport(c);
        if (!temp.isValid())
            throw UserError(QStringLiteral("엑셀 파일을 만들 임시 폴더를 만들 수 없습니다: ")
                            + QDir::toNativeSeparators(QDir::tempPath()));
        xlsx::WorkbookWriter book(built);
        {
            // steps() runs before write() is called, and the ledger by period relies on that: its
            // steps callback also fills the source that its write callback reads. The inner block
            // ends the gauge before the workbook is closed and before an error message can appear.
            app::GaugeScope gauge(steps(), c.window);
            // The gauge is painted now and then; window messages wait until the sheet is done.
            int done = 0;
            write(book, [&] { gauge.advance(++done); });
        }
        QString error;
        // The file is complete only after close(), so the save dialog and the copy have to come
        // later.
        if (!book.close(&error))
            throw UserError(QStringLiteral("엑셀 파일을 만들지 못했습니다.\n") + error);
    } catch (const UserError &e) {
        showError(c.window, e.message());
        return;
    } catch (const db::DbError &e) {
        showError(c.window, QStringLiteral("거래 내용을 읽지 못하여 엑셀로 내보내지 못했습니다.\n") + e.text());
        return;
    }

    const QString path = app::runSaveDialog(app::SaveTarget::xlsx(exportFileName(c.ledger, kind)), c.window);
    if (path.isEmpty())
        return;
    if (const QString why = saveCopy(built, path); !why.isEmpty()) {
        showError(c.window, QStringLiteral("엑셀 파일을 저장하지 못했습니다: ") + QDir::toNativeSeparators(path)
                                + QLatin1Char('\n') + why);
        return;
    }
    app::NoteSavedFile(path);
    app::OfferOpenSavedFile(c.window);
}

// An action the window does not have is skipped. The window is the connection's context object, so
// the connection ends with it.
void hook(QWidget &window, const char *name, std::function<void()> run)
{
    QAction *a = window.findChild<QAction *>(QLatin1String(name));
    if (!a)
        return;
    a->setEnabled(true);
    QObject::connect(a, &QAction::triggered, &window, std::move(run));
}

} // namespace

void connectLedgerExports(TDealManagement_f &w, app::Tdbmdl_f &dm)
{
    // A lambda rather than a finished context, so the customer state is read when the action runs
    // and not when it is connected.
    const auto context = [&w, &dm] {
        return ExportContext{&w, dm, LedgerKind::Customer, *w.MaeGrid1,
                             [&w] { return w.cu_cl == QLatin1String("no"); }};
    };
    const auto automation = [&w, &dm, context](LedgerExportKind kind) {
        return [&w, &dm, context, kind] {
            runWorkbook(context(), kind, [&w] { return w.dxMemData1.size(); },
                        [&w, &dm, kind](xlsx::WorkbookWriter &book, const ExportStep &step) {
                            // The code and nick are read by the customer's number at export time.
                            // If the row is gone both stay empty and the export goes on.
                            QSqlQuery q = db::exec(dm.FDConnection1,
                                                   QStringLiteral("select cu_code, cu_nick from customer where cu_no = :cu"),
                                                   {{QStringLiteral(":cu"), w.cu_no}});
                            CustomerExportSource source;
                            source.customer = w.cu_no;
                            if (q.next()) {
                                source.code = q.value(0).toString();
                                source.nick = q.value(1).toString();
                            }
                            source.start = text::dateText(w.startdate->date());
                            source.end = text::dateText(w.enddate->date());
                            source.ledger = &w.dxMemData1;
                            writeLedgerExport(dm.FDConnection1, book, kind, source, step);
                        });
        };
    };
    hook(w, "ac_excel_screen", [context] { runScreen(context()); });
    hook(w, "ac_excel_all", automation(LedgerExportKind::Detail));
    hook(w, "ac_excel_sumup", automation(LedgerExportKind::Summary));
    hook(w, "ac_excel_product", automation(LedgerExportKind::Lines));
}

void connectLedgerExports(app::TPeriodManagement_f &w, app::Tdbmdl_f &dm)
{
    const auto context = [&w, &dm] { return ExportContext{&w, dm, LedgerKind::Period, *w.ViGrid1TV1, {}}; };
    const auto automation = [&w, &dm, context](LedgerExportKind kind) {
        return [&w, &dm, context, kind] {
            // Lives in the trigger's own frame and is shared by reference with both callbacks;
            // runWorkbook returns before it goes out of scope. Each trigger starts with an empty
            // source.
            PeriodExportSource source;
            runWorkbook(
                context(), kind,
                [&w, &source] {
                    source.start = text::dateText(w.startdate->date());
                    source.end = text::dateText(w.enddate->date());
                    source.records = periodDealRecords(w.ViGrid1TV1->model());
                    return exportSteps(source);
                },
                [&dm, &source, kind](xlsx::WorkbookWriter &book, const ExportStep &step) {
                    writeLedgerExport(dm.FDConnection1, book, kind, source, step);
                });
        };
    };
    hook(w, "ac_excel_screen", [context] { runScreen(context()); });
    hook(w, "ac_excel_all", automation(LedgerExportKind::Detail));
    hook(w, "ac_excel_sumup", automation(LedgerExportKind::Summary));
    hook(w, "ac_exce_product", automation(LedgerExportKind::Lines));
}

} // namespace kovantu::ledgers
