/*
 * Runs the preview window shared by the template prints: a derived class supplies pages, setting
 * values and a mail target, and this base decides when they are asked for. Pages are built on the
 * first show, and again on apply, after a successful save, before a print and for each mailed PDF,
 * so output follows the panel as it stands. Printers are reached through one replaceable set of
 * functions shared by all windows. A print first rebuilds, then settles the printer name, then
 * sends the document.
 */
#include "documents/statements/printframe.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "platform/apptitle.h"
#include "platform/errors.h"
#include "platform/db/transaction.h"
#include "platform/report/template.h"
#include "platform/report/savedialog.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovantu::statements {

namespace {

PrinterEnvironment programPrinters()
{
    return {[] { return QPrinterInfo::availablePrinterNames(); }, [] { return app::DefaultPrinterName(); },
            [](const report::PageSource &doc, QPrinter &printer, QString *error) {
                return report::print(doc, printer, error);
            }};
}

} // namespace

PrinterEnvironment &printerEnvironment()
{
    // Made on the first call and shared from then on. It is handed out by reference, so a caller
    // can replace single functions in place.
    static PrinterEnvironment environment = programPrinters();
    return environment;
}

void resetPrinterEnvironment()
{
    // Assigns into the shared object instead of making another, so references already taken see
    // the restored functions.
    printerEnvironment() = programPrinters();
}

QString printerNotFoundMessage(const QString &group)
{
    return QStringLiteral("지정된 프린터 정보를 찾을수 없습니다.\r왼쪽 상단 %1항목에서 출력할 프린터를 변경하거나 "
                          "프린터 설정을 살펴 보세요.")
        .arg(group);
}

TemplatePrintWindow::TemplatePrintWindow(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent)
    : report::PreviewWindow(report::PreviewToolbar::Template, parent), dm_(dm), folder_(folder)
{
    Left_pnl = new QScrollArea(this);
    Left_pnl->setObjectName(QStringLiteral("Left_pnl"));
    Left_pnl->setFixedWidth(198);
    Left_pnl->setWidgetResizable(true);
    Left_pnl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inside = new QWidget;
    auto *column = new QVBoxLayout(inside);
    column->setContentsMargins(6, 6, 6, 6);
    // The groups get a layout of their own above the stretch, so one added later by a derived
    // class still lands above the buttons.
    groups_ = new QVBoxLayout;
    groups_->setSpacing(8);
    column->addLayout(groups_);
    column->addStretch(1);

    ac_apply = new QAction(QStringLiteral("적용"), this);
    ac_apply->setObjectName(QStringLiteral("ac_apply"));
    connect(ac_apply, &QAction::triggered, this, &TemplatePrintWindow::ac_applyExecute);
    ac_save = new QAction(QStringLiteral("저장"), this);
    ac_save->setObjectName(QStringLiteral("ac_save"));
    connect(ac_save, &QAction::triggered, this, &TemplatePrintWindow::ac_saveExecute);
    auto *buttons = new QHBoxLayout;
    btn_apply = app::actionButton(QStringLiteral("btn_apply"), ac_apply, inside);
    btn_save = app::actionButton(QStringLiteral("btn_save"), ac_save, inside);
    buttons->addWidget(btn_apply);
    buttons->addWidget(btn_save);
    column->addLayout(buttons);
    Left_pnl->setWidget(inside);
    setSidePanel(Left_pnl);
}

TemplatePrintWindow::~TemplatePrintWindow() = default;

QGroupBox *TemplatePrintWindow::addSettingsGroup(const QString &title, const char *objectName)
{
    auto *box = new QGroupBox(title, Left_pnl->widget());
    if (objectName)
        box->setObjectName(QLatin1String(objectName));
    groups_->addWidget(box);
    return box;
}

void TemplatePrintWindow::setPrinterBox(QComboBox *box, const QString &saved, const QString &group)
{
    printerBox_ = box;
    printerGroup_ = group;
    box->clear();
    box->addItem(app::kDefaultPrinterWord);
    box->addItems(printerEnvironment().installed());
    // A saved name no longer installed stays as the box's text: printing then says so.
    box->setEditable(true);
    // Needs the box to be editable already: on a fixed list, setCurrentText ignores a text that
    // matches no entry and the saved name would be lost.
    box->setCurrentText(saved);
}

void TemplatePrintWindow::setMailKind(const QString &kind)
{
    mailKind_ = kind;
    setMailVisible(!kind.isEmpty());
}

void TemplatePrintWindow::buildReport()
{
    try {
        prepareReport();
    } catch (const report::TemplateError &e) {
        // Drops the earlier pages before the message, so pages of older settings do not stay on
        // screen as if they were current.
        setDocument(nullptr);
        QMessageBox::warning(this, applicationTitle(), e.message());
    }
}

void TemplatePrintWindow::prepareReport()
{
    // Set before buildPages, which may throw: a failed build counts as built too, and showing the
    // window again does not repeat the attempt or its message.
    built_ = true;
    setDocument(buildPages());
}

void TemplatePrintWindow::showEvent(QShowEvent *event)
{
    report::PreviewWindow::showEvent(event);
    // The opener hands the rows over after creating the window: the first build waits for them.
    if (!built_)
        buildReport();
}

void TemplatePrintWindow::ac_applyExecute()
{
    buildReport();
}

void TemplatePrintWindow::ac_saveExecute()
{
    // A refusal returns before anything is written or rebuilt, and the settings are not read again
    // either. An empty saveRight_ skips the check.
    if (!saveRight_.isEmpty()) {
        try {
            app::CheckPermission(dm_, saveRight_);
        } catch (const UserError &e) {
            QMessageBox::warning(this, applicationTitle(), e.message());
            return;
        }
    }
    // Taken from the panel before the transaction opens, so only the database update runs inside
    // it.
    const app::SettingValues values = settingValues();
    bool saved = false;
    try {
        db::withTransaction(dm_.FDConnection1, [&] { app::updateSettings(dm_.FDConnection1, values); });
        saved = true;
    } catch (const std::exception &) {
        // withTransaction rolled back; the panel keeps what the user set.
    }
    // The pages are rebuilt only once the values are stored; after a failure the ones on screen
    // stay.
    if (saved) {
        buildReport();
        QMessageBox::information(this, applicationTitle(), kPrintSettingsSaved);
    } else {
        QMessageBox::information(this, applicationTitle(), saveFailedText_);
    }
    // Reached after success and failure alike, once the message box is closed, so the copy in
    // memory follows the database.
    dm_.InfoSetting();
}

// Resolves the box's text to a printer name. With no printer box set it acts as if the default
// word were chosen.
QString TemplatePrintWindow::choosePrinter(const QString &missing)
{
    const PrinterEnvironment &env = printerEnvironment();
    const QString name = printerBox_ ? printerBox_->currentText() : app::kDefaultPrinterWord;
    const QString defaultPrinter = env.defaultPrinter();
    if (name == app::kDefaultPrinterWord)
        return defaultPrinter;
    // Asks for the installed printers afresh, as the list may have changed since the box was
    // filled. Case is ignored but the system's spelling is returned: "hp laser" finds "HP Laser".
    for (const QString &printer : env.installed())
        if (printer.compare(name, Qt::CaseInsensitive) == 0)
            return printer;
    QMessageBox::information(this, applicationTitle(),
                             missing.isEmpty() ? printerNotFoundMessage(printerGroup_) : missing);
    // A missing printer does not stop the print: after the message, the default one is used.
    return defaultPrinter;
}

void TemplatePrintWindow::takePrinter(const QString &missing)
{
    chosenPrinter_ = choosePrinter(missing);
    setPrinterName(chosenPrinter_);
}

// Rebuilds first, so panel changes are printed even when apply was not pressed. It returns true in
// every case, so a missing printer is told but does not cancel.
bool TemplatePrintWindow::aboutToPrint()
{
    buildReport();
    takePrinter();
    return true;
}

bool TemplatePrintWindow::printTo(QPrinter &printer, QString *error)
{
    return printerEnvironment().print(document(), printer, error);
}

// With an export word the name is word, time stamp, dot and suffix in the save folder; the stamp
// is taken at the call, so repeated exports get different proposals.
QString TemplatePrintWindow::proposedSavePath(const QString &suffix) const
{
    if (exportWord_.isEmpty())
        return report::PreviewWindow::proposedSavePath(suffix);
    return QDir(report::saveFolder())
        .filePath(exportWord_ + app::TimestampText(QDateTime::currentDateTime()) + QLatin1Char('.') + suffix);
}

void TemplatePrintWindow::mailRequested()
{
    if (mailKind_.isEmpty())
        return;
    app::MailDocument target = mailTarget();
    // Overwrites whatever kind mailTarget filled in, so setMailKind alone decides it.
    target.kind = mailKind_;
    app::mailDocument(
        dm_, folder_, target,
        [this](const QString &path) {
            // The PDF is written from pages built at this moment, not from those last shown.
            buildReport();
            QString error;
            // The window takes no input while the PDF is written, and is enabled again before an
            // error box opens.
            setEnabled(false);
            const bool ok = report::writePdf(document(), path, &error);
            setEnabled(true);
            if (!ok)
                QMessageBox::warning(this, applicationTitle(), error);
            return ok;
        },
        this);
}

} // namespace kovantu::statements
