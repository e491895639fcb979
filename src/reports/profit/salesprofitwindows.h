#pragma once

// The four sales profit windows on the report frame: 매출 이익 (every line, with the 25
// subtotal choices), and the same lines grouped for good by customer, by product or by dealing
// employee. Each group and the footer carry the ratio of their own sums.

#include "reports/frame/reportframe.h"
#include "reports/profit/salesprofit.h"

#include <memory>


namespace kovantu::reports {

enum class ProfitView {
    Lines,    // TReportCommon6_f "매출 이익"
    Customer, // TReportCommon17_f "거래처별 매출 이익"
    Product,  // TReportCommon18_f "품목별 매출 이익"
    Employee, // TReportCommon19_f "거래사원별 매출 이익"
};

// The window's class name (its object name and menu key).
QString profitWindowClass(ProfitView view);

// The five grouping keys of 매출 이익 and the actions made of them: each key alone and each
// key followed by one of the other four, named ac_Group + the key words.
struct ProfitGroupKey {
    QString word;    // "Customer"
    QString caption; // "거래처"
    QString field;   // "cxGrid1TV1customer"
};
const std::vector<ProfitGroupKey> &profitGroupKeys();
std::vector<SubtotalMenu> profitSubtotalMenus();

class TSalesProfit_f : public TReportFrame_f {
    Q_OBJECT
public:
    TSalesProfit_f(ProfitView view, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                   QWidget *parent = nullptr);
    ~TSalesProfit_f() override;

    ProfitView view() const { return view_; }
    QComboBox *cmb_cost, *cmb_tax;

    // The figures of the lines read, by the options the last 조회 took; off the screen thread on
    // the read's connection. Throws db::DbError.
    void workOut(db::Database &db, const db::RowSet &rows, std::vector<double> &done) const;
    // The figures of the rows shown.
    const std::vector<ProfitFigures> &figures() const { return *figures_; }

protected:
    RowRead readRows() override;
    void readShown() override;
    void showEvent(QShowEvent *event) override;
    // The figures of the lines, as workOutProfit gives them, off the screen thread. Throws db::DbError.
    virtual void computeFigures(db::Database &db, const ProfitOptions &options, const db::RowSet &lines,
                                const QDate &start, const QDate &end, std::vector<ProfitFigures> &out,
                                const std::function<void()> &step) const;

private:
    TSalesProfit_f(ProfitView view, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                   QWidget *parent, std::shared_ptr<TSalesProfit_f *> self,
                   std::shared_ptr<std::vector<ProfitFigures>> figures, std::shared_ptr<ProfitCustomers> customers);
    ProfitOptions options() const;

    ProfitView view_;
    std::shared_ptr<std::vector<ProfitFigures>> figures_;
    // The customers of the rows shown.
    std::shared_ptr<ProfitCustomers> customers_;
    // What a 조회 took of the criteria, and the figures its walk works out.
    struct Run {
        ProfitOptions options;
        QDate start, end;
        std::vector<ProfitFigures> figures;
        ProfitCustomers customers;
    };
    std::shared_ptr<Run> pending_ = std::make_shared<Run>();
    bool focused_ = false;
};

// Registers the four windows for their menu items.
void registerProfitWindows();

} // namespace kovantu::reports
