/*
 * Carries out a batch issue over the grid's rows in one of three ways: sending each document to an
 * electronic invoice service, saving them without sending, or saving and printing paper documents.
 * Each way takes the pending rows in order, draws a serial for the month of the row's date, stores
 * the document and writes the serial back into the row. The ways differ in their transactions:
 * storeRun puts the whole run into one, the others use one per document. PrintRow, ElecTaxState
 * and bm_exit are shared by the steps, and the host does all talking to the user.
 */
#include "invoices/batch/batchrun.h"

#include "app/settings.h"
#include "platform/errors.h"
#include "platform/etax/smileedi.h"
#include "platform/text/cp949.h"

namespace kovantu::invoices::batch {

namespace {

const QString kSmileEdi = QStringLiteral("SmileEDI");
const QString kHiworks = QStringLiteral("Hiworks");
const QString kSetting = QStringLiteral("Setting");
// Shown as the first serial part with the second left empty. pending() looks at the second part,
// so a failed row is taken again by the next run if it stays ticked.
const QString kFailed = QStringLiteral("실패");

// The type decides the wording: a UserError speaks for itself, a database error goes through
// failureMessage, and anything else gives its what() text read as UTF-8.
QString reason(const std::exception &e)
{
    if (const auto *u = dynamic_cast<const UserError *>(&e))
        return u->message();
    if (const auto *d = dynamic_cast<const db::DbError *>(&e))
        return db::failureMessage(e, d->text());
    return QString::fromUtf8(e.what());
}

} // namespace

// Says that everything the run saved was undone, which holds for storeRun with its single
// transaction and would be untrue for a run that commits document by document.
QString runFailure(const std::exception &e)
{
    return QStringLiteral("발급 내역을 저장하지 못하여 이번 작업에서 저장한 내역을 모두 되돌렸습니다.\r") + reason(e);
}

BatchRun::BatchRun(db::Database &db, const BatchWindowKind &window, std::vector<BatchRow> &rows,
                   const BatchCriteria &criteria, BatchRunHost &host, BatchServices services)
    : db_(db), window_(window), rows_(rows), criteria_(criteria), host_(host), services_(std::move(services))
{
}

// Uses the same pending() test as the runs, so the number the user confirms is the number of rows
// the run sets out to take.
int BatchRun::eligibleCount() const
{
    int n = 0;
    for (const BatchRow &r : rows_)
        n += r.pending() ? 1 : 0;
    return n;
}

// A non-empty bun2 takes the row out of later runs, and an empty one puts a ticked row back among
// the pending ones.
void BatchRun::showSerial(int index, const QString &bun1, const QString &bun2)
{
    rows_[std::size_t(index)].bun1 = bun1;
    rows_[std::size_t(index)].bun2 = bun2;
    host_.rowChanged(index);
}

// The service state is asked for at each issue, after the confirmation. The run methods call
// running(false) before they show their closing messages, and it is called again here, so the host
// must accept the repeat.
void BatchRun::issue()
{
    const int count = eligibleCount();
    if (count == 0) {
        host_.inform(window_.nothingToIssue);
        return;
    }
    if (!host_.confirm(window_.confirmation(count, false)))
        return;
    bm_exit = false;
    host_.running(true);
    ElecTaxState = host_.elecTaxState();
    if (ElecTaxState == kSmileEdi || ElecTaxState == kHiworks)
        serviceRun();
    else if (ElecTaxState == kSetting)
        storeRun(window_.noServiceMessage());
    host_.running(false);
}

// Asks for no confirmation and forces the "Setting" state, so nothing is sent even when a service
// is linked.
void BatchRun::saveOnly()
{
    bm_exit = false;
    host_.running(true);
    ElecTaxState = kSetting;
    storeRun(window_.saveOnlyMessage());
    host_.running(false);
}

// Every row stands on its own: documents issued before a stop or an error stay issued. An
// exception that leaves a send method ends the run, while a plain false lets it go on with the
// next row.
void BatchRun::serviceRun()
{
    bool issued = false;
    for (int i = 0; i < int(rows_.size()); ++i) {
        // bm_exit can change while the host processes events between rows. The document in hand is
        // finished first and the rest are passed over.
        if (bm_exit)
            continue;
        if (rows_[std::size_t(i)].pending()) {
            PrintRow = i;
            try {
                const bool ok = ElecTaxState == kSmileEdi ? SendRowToSmileEDI() : SendRowToHiworks();
                issued = issued || ok;
            } catch (const UserError &e) {
                host_.running(false);
                // A cell that holds no number is the writer's failure; a serial that cannot be
                // taken says why.
                host_.error(e.message() == kEmptyAmount ? window_.writerError() : e.message());
                return;
            } catch (const std::exception &) {
                host_.running(false);
                host_.error(window_.writerError());
                return;
            }
        }
        host_.processEvents();
    }
    host_.running(false);
    // A notice of documents sent only when one was.
    if (issued)
        host_.serviceNotice(ElecTaxState);
}

// Saves the pending rows in one transaction, so a failure leaves none of them stored.
void BatchRun::storeRun(const QString &doneMessage)
{
    // The row numbers are collected beforehand because showSerial changes what pending() answers.
    // A repeated attempt then still works on the full list.
    std::vector<int> pending;
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[std::size_t(i)].pending())
            pending.push_back(i);
    std::vector<int> saved;
    // Takes back the serials shown for rows whose saving was undone; otherwise they would look
    // issued and be skipped by the next run.
    const auto clearSaved = [&] {
        for (int i : saved)
            showSerial(i, {}, {});
        saved.clear();
    };
    try {
        withSerialTransaction(db_, [&] {
            clearSaved(); // a repeated attempt numbers the rows afresh
            for (int i : pending) {
                // Leaving the loop lets the transaction body end normally, so a stop by the user
                // is not treated as a failure and does not undo the rows already saved.
                if (bm_exit)
                    break;
                PrintRow = i;
                const BatchRow &row = rows_[std::size_t(i)];
                const BatchSerial serial = takeSerial(db_, serialMonth(row.date.toString(QStringLiteral("yyyy-MM-dd"))));
                // The last argument tells the ways of issue apart: "N" for saved without sending,
                // "S" for SmileEDI, "H" for Hiworks and "P" for paper.
                const SaveResult r = saveBatchDocument(db_, window_, row, criteria_, serial, QStringLiteral("N"));
                saved.push_back(i);
                showSerial(i, r.bun1, r.bun2);
                host_.processEvents();
            }
        });
    } catch (const std::exception &e) {
        clearSaved();
        host_.running(false);
        host_.error(runFailure(e));
        return;
    }
    host_.running(false);
    // The run's documents appear together at its commit: the opener reads them then, once.
    if (!saved.empty())
        host_.refreshOpener();
    host_.inform(doneMessage);
}

// Call this once the service has accepted the document, with tx still holding the serial drawn for
// it. Returns true when the document is also stored here. On false the row shows its serial all
// the same, which keeps it from being sent a second time.
bool BatchRun::keepAccepted(db::Transaction &tx, const BatchSerial &serial, const QString &method)
{
    const BatchRow &row = rows_[std::size_t(PrintRow)];
    QString failure;
    try {
        saveBatchDocument(db_, window_, row, criteria_, serial, method);
        tx.commit();
        showSerial(PrintRow, serial.bun1, serial.bun2);
        host_.refreshOpener();
        return true;
    } catch (const std::exception &e) {
        failure = reason(e);
    }
    // Undoes the half-made save together with the draw of the serial, so the serial has to be
    // recorded again in a transaction of its own.
    db_.rollback();
    // The service holds the document: its serial stays on the row and is never drawn again.
    QString kept;
    // A failure here is added to the message below and does not replace the first one.
    try {
        withSerialTransaction(db_, [&] { keepSerial(db_, serial); });
    } catch (const std::exception &e) {
        kept = QStringLiteral("\r일련번호도 기록하지 못했으니 다음 발급 전에 일련번호를 확인하세요: ") + reason(e);
    }
    showSerial(PrintRow, serial.bun1, serial.bun2);
    // All six texts are filled in by a single arg call, so a percent sign and digit in a
    // customer's name are not mistaken for a placeholder.
    host_.error(QStringLiteral("%1의 %2-%3 %4는 전송되었으나 프로그램에 저장하지 못했습니다. 연계사업자 사이트에서 확인하세요.\r%5%6")
                    .arg(row.name, serial.bun1, serial.bun2, window_.kind.electronicWord, failure, kept));
    return false;
}

// Sends the row at PrintRow and returns true when it was both accepted and stored. Errors during
// the agent's calls are told to the user and the run continues, but an emptied amount cell or a
// serial that cannot be drawn is thrown to serviceRun and ends it.
bool BatchRun::SendRowToSmileEDI()
{
    BatchRow &row = rows_[std::size_t(PrintRow)];
    const QString bun1 = serialMonth(row.date.toString(QStringLiteral("yyyy-MM-dd")));
    // The document is made before anything is sent: an emptied cell ends the run here.
    etax::ElectronicInvoice doc = electronicInvoiceOf(window_, row, criteria_, services_.own, {bun1, {}});
    SmileEdiAgent &agent = *services_.smileEdi;
    const etax::SmileEdiAccount &account = services_.account;

    // The serial is held from before the call until the save, so a refused document gives its
    // number back and no other computer draws it meanwhile.
    db::Transaction tx(db_, db::TransactionKind::Prepared);
    const BatchSerial serial = takeSerial(db_, bun1);
    doc.serial2 = serial.bun2;
    const QByteArray text = batchSmileEdiText(doc, account);
    const QByteArray own = text::toCp949(account.companyNumber);
    const QByteArray partner = text::toCp949(etax::digitsOnly(row.saup));
    // Month and number joined without a separator; the document's state is asked for under this
    // text after sending.
    const QByteArray number = text::toCp949(serial.bun1 + serial.bun2);
    const bool sale = criteria_.side == BatchSide::Sale;
    bool issued = false;
    try {
        if (!agent.SmSetUserInfo(account.channel.toLatin1(), own, text::toCp949(account.userId),
                                 text::toCp949(account.password))) {
            host_.message(QStringLiteral("발급자정보 설정오류"));
        } else if (!agent.SmInitTax(1)) {
            host_.message(QStringLiteral("초기화실패:") + text::fromCp949(agent.SmGetMessage()));
        } else {
            agent.SmAddTax(text);
            if (!agent.SmSendTax(sale ? "N" : "R", 0)) {
                host_.inform(QStringLiteral("실패 : ") + text::fromCp949(agent.SmGetMessage()));
            } else {
                // On a sale the own company comes first and the partner second, on a purchase the
                // other way round. Both state calls need the same order.
                const QByteArray s = sale ? own : partner, r = sale ? partner : own;
                const QByteArray state = agent.SmTaxState(number, s, r);
                const QString stateMsg = text::fromCp949(agent.SmTaxStateMsg(number, s, r));
                // Sending without an error is not enough: the document counts as accepted when its
                // state is neither empty nor "X" or "E".
                if (!state.isEmpty() && state != "X" && state != "E") {
                    issued = keepAccepted(tx, serial, QStringLiteral("S"));
                } else {
                    host_.inform(QStringLiteral("오류 : ") + QString::number(agent.SmGetErrCount())
                                 + QStringLiteral("건\r\r") + stateMsg);
                    showSerial(PrintRow, kFailed, {});
                }
            }
        }
    } catch (const UserError &e) {
        host_.message(QStringLiteral("전송 Exception:") + e.message());
    } catch (const kovantu::etax::ServiceError &e) {
        host_.message(QStringLiteral("전송 Exception:") + e.message());
    } catch (const std::exception &e) {
        host_.message(QStringLiteral("전송 Exception:") + QString::fromUtf8(e.what()));
    }
    // Reached from each branch and handler above, so the agent is closed before the next row opens
    // it again.
    agent.SmCloseTax();
    return issued;
}

// A failed user check returns false with the row untouched, so it stays pending. Unlike the
// SmileEDI way nothing is caught here: an exception from the call goes up to serviceRun and stops
// the run.
bool BatchRun::SendRowToHiworks()
{
    if (!host_.userInfoCheck())
        return false;
    host_.pause(300);
    BatchRow &row = rows_[std::size_t(PrintRow)];
    const QString bun1 = serialMonth(row.date.toString(QStringLiteral("yyyy-MM-dd")));
    etax::ElectronicInvoice doc = electronicInvoiceOf(window_, row, criteria_, services_.own, {bun1, {}});
    // Without a link function the link is empty, and the key test below ends the run before a
    // serial is drawn.
    const etax::HiworksLink link = services_.hiworksLink ? services_.hiworksLink() : etax::HiworksLink{};
    // A key that does not open here reads as empty: every row would go out without one.
    if (link.key.isEmpty())
        throw UserError(app::credentialUnreadable(app::Credential::HiworksKey));

    db::Transaction tx(db_, db::TransactionKind::Prepared);
    const BatchSerial serial = takeSerial(db_, bun1);
    doc.serial2 = serial.bun2;
    const QString xml = batchHiworksBill(doc);
    const QString reply = services_.hiworks->LaunchOutV2(xml.toUtf8(), link.domain, link.key, link.id, link.partnerNo);
    const etax::HiworksResult result = etax::ApplyHiworksResult(
        reply, window_.bill() ? etax::DocumentType::Bill : etax::DocumentType::TaxInvoice);
    if (result.issued)
        return keepAccepted(tx, serial, QStringLiteral("H"));
    // The serial is given back before the message is shown, so it is not held while the user
    // reads.
    db_.rollback();
    host_.inform(result.message);
    showSerial(PrintRow, kFailed, {});
    return false;
}

// Empty amounts become 0 for printing, so a bill row with gum 50000 passes vat and sum as 0. The
// four cells from money to uncollect keep the difference between empty and 0.
BatchPrintRow BatchRun::printRow(const BatchRow &row) const
{
    BatchPrintRow p;
    p.bun1 = row.bun1;
    p.bun2 = row.bun2;
    p.date = row.date;
    p.saup = row.saup;
    p.name = row.name;
    p.captain = row.daepyo;
    p.add1 = row.add1;
    p.add2 = row.add2;
    p.uptae = row.uptae;
    p.jongmok = row.jongmok;
    p.pummyung = row.pummyung;
    p.gum = row.gum.value_or(0);
    p.vat = row.vat.value_or(0);
    p.sum = row.sum.value_or(0);
    p.yc = row.yc;
    p.money = row.money;
    p.moneycheck = row.moneycheck;
    p.bill = row.bill;
    p.uncollect = row.uncollect;
    p.bigo = row.bigo;
    return p;
}

// Stores each document in its own transaction and prints it after that has ended, so no page goes
// out for a document that was not saved. Documents finished before a stop or an error stay stored.
void BatchRun::issuePaper(bool preview)
{
    const int count = eligibleCount();
    if (count == 0) {
        if (window_.bill())
            host_.inform(window_.nothingToIssue);
        else
            host_.error(window_.nothingToIssue);
        return;
    }
    if (!host_.confirm(window_.confirmation(count, preview)))
        return;
    host_.running(true);
    bm_exit = false;
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (bm_exit || !rows_[std::size_t(i)].pending())
            continue;
        PrintRow = i;
        const BatchRow &row = rows_[std::size_t(i)];
        // Declared outside the transaction body because the serial is needed after it; a repeated
        // attempt overwrites the earlier result.
        SaveResult saved;
        try {
            withSerialTransaction(db_, [&] {
                const BatchSerial serial = takeSerial(db_, serialMonth(row.date.toString(QStringLiteral("yyyy-MM-dd"))));
                saved = saveBatchDocument(db_, window_, row, criteria_, serial, QStringLiteral("P"));
            });
        } catch (const std::exception &e) {
            // Nothing of this document is stored: nothing is printed and the run stops.
            host_.running(false);
            host_.error(QStringLiteral("%1의 %2를 저장하지 못하여 인쇄하지 않고 발급을 멈췄습니다.\r").arg(row.name, window_.kind.word)
                        + reason(e));
            return;
        }
        showSerial(i, saved.bun1, saved.bun2);
        // Purchase documents are stored and numbered but not printed. showSerial has already run,
        // so the printed row carries its serial.
        if (criteria_.side == BatchSide::Sale) {
            try {
                host_.printDocument(printRow(rows_[std::size_t(i)]), preview);
            } catch (const UserError &e) {
                // The document is already stored and keeps its serial here; what stops is the
                // printing and the rest of the run.
                host_.running(false);
                // A cell that holds no number is the writer's failure; a serial that cannot be
                // taken says why.
                host_.error(e.message() == kEmptyAmount ? window_.writerError() : e.message());
                return;
            }
            host_.processEvents();
        }
        host_.processEvents();
    }
    host_.running(false);
}

} // namespace kovantu::invoices::batch
