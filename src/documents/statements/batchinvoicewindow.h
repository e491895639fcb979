#pragma once

#include <QDate>
#include <QDialog>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSplitter;

namespace kovantu::app {
class Tdbmdl_f;
class TPublicDate1_f;
} // namespace kovantu::app
namespace kovantu::grid {
class Grid;
}
namespace kovantu::ledgers {
class LedgerView;
}

namespace kovantu::statements {

// "거래명세서 일괄 발급": the goods headers of a period, every one ticked after "조회"; "발급"
// issues the ticked ones the list's filter shows, one transaction each, until the list ends,
// "취소" is clicked or a deal fails. The rules are those of batchinvoice.h.
class TBatchInvioce_f : public QDialog {
    Q_OBJECT
public:
    TBatchInvioce_f(app::Tdbmdl_f &dm, const QDate &today, QWidget *parent = nullptr);
    ~TBatchInvioce_f() override;

    int SelectNO = 0;      // the row last clicked; during a run the deal being printed
    int SelectedCount = 0; // ticked rows among those the filter shows
    bool bm_exit = false;  // "취소" during a run
    QString GridCheck = QStringLiteral("N"); // the tick column's header state ("Y" set)

    QAction *ac_prt, *ac_cnc, *ac_ext, *ac_inquier;
    QPushButton *btn_print, *btn_cnc, *btn_ext, *btn_date, *btn_view;
    QDateEdit *startdate, *enddate;
    QComboBox *cmb_jong, *cmb_preview;
    app::TPublicDate1_f *PublicDate1_f1;
    grid::Grid *cxGrid1TV1, *cxGrid2TV1;
    QLabel *lab_count, *lab_AmountSum;
    QSplitter *Splitter1;

    void ac_inquierExecute();
    void ac_prtExecute();
    void ac_cncExecute();
    void cxGrid1TV1CellClick(int record);
    // SelectedCount, lab_count and lab_AmountSum over the rows the filter shows.
    void Count();
    bool isRunning() const { return running_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void toggleAllTicks();
    void setRunning(bool running);

    app::Tdbmdl_f &dm_;
    QDate today_;
    bool shown_ = false;
    bool running_ = false;
};

// "일괄 발급" of a ledger: the right da_specification, then the window shown modally over it.
void openBatchInvoice(ledgers::LedgerView &ledger, app::Tdbmdl_f &dm);

} // namespace kovantu::statements
