#pragma once

// The runs of a batch window over its rows: issue through a service, issue without one, save
// only, and issue on paper. No widgets: the window is a BatchRunHost (boxes, message pumping,
// the opener's refresh, printing) and holds the rows the run reads and numbers.

#include "invoices/batch/batchsend.h"
#include "invoices/etax/etaxissue.h"
#include "invoices/paper/invoiceviews.h"
#include "platform/db/transaction.h"

#include <functional>
#include <vector>

namespace kovantu::invoices::batch {

class BatchRunHost {
public:
    virtual ~BatchRunHost() = default;
    virtual void inform(const QString &text) = 0;  // information box, OK
    virtual void message(const QString &text) = 0; // plain message box
    virtual void error(const QString &text) = 0;   // error box
    virtual bool confirm(const QString &text) = 0; // Yes/No; true for Yes
    // GetElecTaxState, read when a run starts (it may show its own prompt).
    virtual QString elecTaxState() = 0;
    // Lets the window handle pending events between rows ("취소" may set the run's cancel flag).
    virtual void processEvents() = 0;
    // The row's cells changed (serial, "실패").
    virtual void rowChanged(int index) = 0;
    // The window that opened the batch reads its list again (inside the document's transaction).
    virtual void refreshOpener() = 0;
    // The service's notice after a run that issued.
    virtual void serviceNotice(const QString &state) = 0;
    // Prints or previews the paper document; throws UserError when it cannot be printed.
    virtual void printDocument(const BatchPrintRow &row, bool preview) = 0;
    // UserInfo_Check of the main window.
    virtual bool userInfoCheck() = 0;
    virtual void pause(int milliseconds) = 0;
    // The cancel button shown over the issue button while a run lasts.
    virtual void running(bool on) = 0;
};

// What the electronic runs send with.
struct BatchServices {
    SmileEdiAgent *smileEdi = nullptr;
    HiworksAgent *hiworks = nullptr;
    etax::SmileEdiAccount account;
    std::function<etax::HiworksLink()> hiworksLink;
    OwnBusiness own;
};

class BatchRun {
public:
    BatchRun(db::Database &db, const BatchWindowKind &window, std::vector<BatchRow> &rows,
             const BatchCriteria &criteria, BatchRunHost &host, BatchServices services = {});

    // ac_prtExecute of an electronic window: count, confirm, then by the link state.
    void issue();
    // ac_savExecute: every pending row saved for a later HomeTax upload, one transaction.
    void saveOnly();
    // ac_prtExecute of a paper window; preview is the 미리보기 choice.
    void issuePaper(bool preview);
    // ac_cncExecute.
    void cancel() { bm_exit = true; }

    int eligibleCount() const;

    bool bm_exit = false;
    int PrintRow = -1;
    QString ElecTaxState;

    // One row through a service; true when it was issued and saved. Errors that end the run
    // (an empty amount cell, a serial that cannot be taken) escape.
    bool SendRowToSmileEDI();
    bool SendRowToHiworks();

private:
    void serviceRun();
    void storeRun(const QString &doneMessage);
    // The serial of a document a service accepted: saved with it, or, when the save fails,
    // kept alone and the user told.
    bool keepAccepted(db::Transaction &tx, const BatchSerial &serial, const QString &method);
    void showSerial(int index, const QString &bun1, const QString &bun2);
    BatchPrintRow printRow(const BatchRow &row) const;

    db::Database &db_;
    const BatchWindowKind &window_;
    std::vector<BatchRow> &rows_;
    BatchCriteria criteria_;
    BatchRunHost &host_;
    BatchServices services_;
};

// The sentence a failed save-only, no-service or paper run shows.
QString runFailure(const std::exception &e);

} // namespace kovantu::invoices::batch
