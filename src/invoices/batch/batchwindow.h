#pragma once

// The four batch-issue windows: one class over the window kind, the four thin classes the
// openers find by name. The grid row is the document; the runs work on BatchRow values read
// from the grid when a run starts and write their serials back.

#include "invoices/batch/batchrun.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {
class Tdbmdl_f;
class TPublicDate1_f;
} // namespace kovantu::app

namespace kovantu::invoices::batch {

// What a batch window reaches outside itself; the program fills it from the main window, tests
// put their own parts in. Every part may stay empty: the window then does without it.
struct BatchWindowEnvironment {
    std::function<QString(QWidget *parent)> elecTaxState; // GetElecTaxState; empty: of the settings
    std::function<void(const QString &state, QWidget *parent)> serviceNotice;
    std::function<bool()> userInfoCheck;
    std::function<void(int milliseconds)> pause;
    BatchServices services;
};

class BatchTaxWindow : public QDialog, private BatchRunHost {
    Q_OBJECT
public:
    BatchTaxWindow(const BatchWindowKind &kind, app::Tdbmdl_f &dm, QDate nowdate, BatchWindowEnvironment environment,
                   QWidget *parent = nullptr);
    ~BatchTaxWindow() override;

    const BatchWindowKind &kind() const { return kind_; }

    QLabel *lab_title, *lab_notice1;
    QAction *ac_sav = nullptr, *ac_prt, *ac_cnc, *ac_ext, *ac_inquire;
    QPushButton *btn_sav = nullptr, *btn_print, *btn_cnc, *btn_ext, *btn_view, *btn_date, *btn_ChangeDate;
    QDateEdit *batchdate, *startdate, *enddate;
    QComboBox *cmb_gubun, *cmb_cds1 = nullptr, *cmb_cds2, *cmb_preview = nullptr;
    app::TPublicDate1_f *PublicDate1_f1;
    grid::Grid *taGrid1TV1, *taGrid2TV1;
    QLabel *lab_count, *lab_AmountVos, *lab_AmountTax, *lab_AmountSum;

    QString ElecTaxState;
    int cu_no = 0;

    // The grid's row as the runs read it, and the grid's rows in inquiry order.
    BatchRow rowAt(int record) const;
    std::vector<BatchRow> gridRows() const;
    // The criteria of the rows shown (those of their inquiry).
    const BatchCriteria &inquired() const { return inquired_; }
    // The run in progress, null between runs.
    BatchRun *run() const { return run_.get(); }

public slots:
    void ac_inquireExecute();
    void ac_prtExecute();
    void ac_savExecute();
    void ac_cncExecute();
    void ac_extExecute();
    void btn_ChangeDateClick();
    void ac_btn_dateExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void LoadBatchRows();
    void LoadCustomerLines();
    void ShowChosenTotals();
    void showTickHeader();
    void criteriaChanged();
    BatchCriteria criteria() const;
    void runOver(const std::function<void(BatchRun &)> &work);

    // BatchRunHost
    void inform(const QString &text) override;
    void message(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    QString elecTaxState() override;
    void processEvents() override;
    void rowChanged(int index) override;
    void refreshOpener() override;
    void serviceNotice(const QString &state) override;
    void printDocument(const BatchPrintRow &row, bool preview) override;
    bool userInfoCheck() override;
    void pause(int milliseconds) override;
    void running(bool on) override;

    const BatchWindowKind &kind_;
    app::Tdbmdl_f &dm_;
    QDate nowdate_;
    BatchWindowEnvironment env_;
    BatchCriteria inquired_;
    std::vector<BatchRow> runRows_;
    std::unique_ptr<BatchRun> run_;
    bool shown_ = false;
};

class TBatchTax_f : public BatchTaxWindow {
    Q_OBJECT
public:
    TBatchTax_f(app::Tdbmdl_f &dm, QDate nowdate, BatchWindowEnvironment environment, QWidget *parent = nullptr);
};
class TBatchTaxPaper_f : public BatchTaxWindow {
    Q_OBJECT
public:
    TBatchTaxPaper_f(app::Tdbmdl_f &dm, QDate nowdate, BatchWindowEnvironment environment, QWidget *parent = nullptr);
};
class TBatchTaxE_f : public BatchTaxWindow {
    Q_OBJECT
public:
    TBatchTaxE_f(app::Tdbmdl_f &dm, QDate nowdate, BatchWindowEnvironment environment, QWidget *parent = nullptr);
};
class TBatchTaxEPaper_f : public BatchTaxWindow {
    Q_OBJECT
public:
    TBatchTaxEPaper_f(app::Tdbmdl_f &dm, QDate nowdate, BatchWindowEnvironment environment, QWidget *parent = nullptr);
};

// Registers the four windows with the window registry (the ledgers and registers open them by
// class name), their services taken from the main window.
void registerBatchTaxWindows();

} // namespace kovantu::invoices::batch
