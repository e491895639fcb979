/*
 * Puts a ledger's print data, a settings panel and a report template together in one window class
 * that serves every print kind. The kind is fixed at construction and decides the captions, the
 * panel's groups, the export name and whether mail is offered. Data arrives through
 * setLedgerPrint; buildPages then joins it with the panel's present state and the decimals
 * settings and hands both to buildLedgerReport. settingValues turns the same panel back into ki_
 * columns.
 */
#include "documents/statements/ledgerprintwindow.h"

#include "app/dbmdl.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "documents/statements/ledgertemplates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kovantu::statements {

namespace {

using ledgers::LedgerPrintKind;

} // namespace

TLedgerPrint_frm::TLedgerPrint_frm(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, LedgerPrintKind kind,
                                   QWidget *mainWindow, QWidget *parent)
    : TemplatePrintWindow(dm, folder, parent), kind_(kind), mainWindow_(mainWindow)
{
    // buildLedgerReport picks its template by print_.kind, so the still empty print must carry the
    // right kind even before setLedgerPrint is called.
    print_.kind = kind;
    FormCreate();
}

bool TLedgerPrint_frm::byCustomer() const
{
    return ledgers::ledgerPrintKind(kind_).ledger == ledgers::LedgerKind::Customer;
}

void TLedgerPrint_frm::FormCreate()
{
    const ledgers::LedgerPrintKindInfo &info = ledgers::ledgerPrintKind(kind_);
    setObjectName(info.window);
    setDocumentName(info.caption);
    setWindowTitle(info.caption + QStringLiteral(" 출력"));
    const app::Settings settings(dataModule().InfoData1);

    QGroupBox *printer = addSettingsGroup(QStringLiteral("1. 프린터"), "gb_printer");
    cmb_printer = new QComboBox(printer);
    cmb_printer->setObjectName(QStringLiteral("cmb_printer"));
    (new QVBoxLayout(printer))->addWidget(cmb_printer);
    setPrinterBox(cmb_printer, settings.text(QStringLiteral("ki_printer")), QStringLiteral("[1. 프린터]"));

    // By period these three boxes are never created and their pointers stay null, so code that
    // reads them must test byCustomer() first, as buildPages and settingValues do.
    if (byCustomer()) {
        QGroupBox *items = addSettingsGroup(QStringLiteral("2. 인쇄 항목"), "gb_items");
        auto *column = new QVBoxLayout(items);
        const auto check = [&](QCheckBox *&box, const char *name, const QString &text, app::PrintOption option) {
            box = new QCheckBox(text, items);
            box->setObjectName(QLatin1String(name));
            box->setChecked(settings.prints(option));
            column->addWidget(box);
        };
        check(cb_custview, "cb_custview", QStringLiteral("거래처 정보"), app::PrintOption::LedgerCustomer);
        check(cb_monthtotal, "cb_monthtotal", QStringLiteral("월계"), app::PrintOption::LedgerMonthTotals);
        check(cb_alltotal, "cb_alltotal", QStringLiteral("누계"), app::PrintOption::LedgerRunningTotals);
    }

    QGroupBox *margins = addSettingsGroup(byCustomer() ? QStringLiteral("3. 여백 조정") : QStringLiteral("2. 여백 조정"),
                                          "gb_margins");
    auto *form = new QFormLayout(margins);
    const auto spin = [&](const char *name, const QString &column) {
        auto *box = new QSpinBox(margins);
        box->setObjectName(QLatin1String(name));
        // The range must be set before the value: with QSpinBox's default range of 0 to 99 a
        // stored -5 would become 0. A stored 1200 is cut to 999, and a column without a whole
        // number starts at 0.
        box->setRange(-99, 999);
        box->setValue(settings.wholeNumber(column).value_or(0));
        return box;
    };
    spedt_top = spin("spedt_top", QStringLiteral("ki_top"));
    spedt_left = spin("spedt_left", QStringLiteral("ki_left"));
    form->addRow(QStringLiteral("상단"), spedt_top);
    form->addRow(QStringLiteral("좌측"), spedt_left);

    // The memo ledger by period keeps the save dialog's own folder and name.
    setExportWord(kind_ == LedgerPrintKind::PeriodAllMemo ? QString() : QStringLiteral("거래장"));
    if (byCustomer())
        setMailKind(QStringLiteral("A"));
}

void TLedgerPrint_frm::setLedgerPrint(ledgers::LedgerPrint print)
{
    print_ = std::move(print);
    // The panel was built for kind_, so a differing kind in the incoming print is overwritten;
    // otherwise a customer template could be chosen while the customer boxes are null.
    print_.kind = kind_;
    if (isVisible())
        buildReport();
}

void TLedgerPrint_frm::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; skipping them keeps the place the user has since given the window.
    if (mainWindow_ && !event->spontaneous())
        setGeometry(mainWindow_->geometry());
    TemplatePrintWindow::showEvent(event);
}

std::unique_ptr<report::PageSource> TLedgerPrint_frm::buildPages()
{
    // The decimals come from the settings at each build, while margins and print items come from
    // the panel, so changes there count before they are saved.
    const app::Settings settings(dataModule().InfoData1);
    LedgerTemplateOptions options;
    if (byCustomer()) {
        options.customerInfo = cb_custview->isChecked();
        options.monthTotals = cb_monthtotal->isChecked();
        options.grandTotals = cb_alltotal->isChecked();
    }
    options.top = spedt_top->value();
    options.left = spedt_left->value();
    options.quantityDecimals = settings.text(QStringLiteral("ki_sosu_su"));
    options.priceDecimals = settings.text(QStringLiteral("ki_sosu_dan"));
    return buildLedgerReport(programFolder().root(), print_, options);
}

app::SettingValues TLedgerPrint_frm::settingValues() const
{
    // updateSettings cuts each text to its column: ki_top 20 and ki_left 10 CP949 bytes.
    app::SettingValues values{{QStringLiteral("ki_printer"), cmb_printer->currentText()},
                              {QStringLiteral("ki_top"), spedt_top->text()},
                              {QStringLiteral("ki_left"), spedt_left->text()}};
    // By period the three print item columns are left out of the map instead of being sent as
    // unchecked, because there is no box to read.
    if (byCustomer()) {
        values[QStringLiteral("ki_custview")] = app::printWord(cb_custview->isChecked());
        values[QStringLiteral("ki_monthtotal")] = app::printWord(cb_monthtotal->isChecked());
        values[QStringLiteral("ki_alltotal")] = app::printWord(cb_alltotal->isChecked());
    }
    return values;
}

app::MailDocument TLedgerPrint_frm::mailTarget() const
{
    const ledgers::TReportInfo4 &info = print_.customerInfo;
    app::MailDocument target;
    target.cu_no = info.cu_no;
    target.cu_code = info.cu_code;
    target.cu_nick = info.cu_nick;
    target.email1 = info.MailAdd;
    target.email2 = info.MailAdd2;
    return target;
}

void registerLedgerPrintWindows()
{
    for (const ledgers::LedgerPrintKindInfo &info : ledgers::ledgerPrintKinds()) {
        // The factory runs after this loop has moved on, so it captures its own copy of the kind.
        // The main window is passed as the one whose geometry is taken, not as Qt parent.
        const LedgerPrintKind kind = info.kind;
        app::registerWindow(info.window, [kind](app::Tmain_f &main) {
            return new TLedgerPrint_frm(main.dataModule(), main.programFolder(), kind, &main);
        });
    }
}

} // namespace kovantu::statements
