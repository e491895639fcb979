#pragma once

// 품목 거래처별 재거래 내역: for one product, the customers with lines of the chosen kind in a
// first period that have lines of that kind again in a second one, and those second-period lines.

#include "reports/frame/reportframe.h"

#include <memory>

class QGroupBox;

namespace kovantu::app {
class TPublicDate3_f;
}

namespace kovantu::reports {

// The kind box's items and the DealKind each stands for.
const QStringList &repeatKindItems();
QString repeatKindLetter(int index); // "A", "B", "D", "C"; empty outside the items

// The lines of :pr_no and :kind dated from :startdate2 to :enddate2 whose customer has a line of
// the same product and kind dated from :startdate to :enddate; customer cells from the master.
QString repeatDealsSql();

class TReportProduct22_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportProduct22_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                       QWidget *parent = nullptr);

    QComboBox *cmb_gubun;
    QGroupBox *grp_period2;
    QDateEdit *startdate2;
    QPushButton *btn_date2;
    QDateEdit *enddate2;
    app::TPublicDate3_f *PublicDate3_f1;

protected:
    void addParams(db::Params &params) const override;
    QString printTitle() const override;

private:
    TReportProduct22_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent,
                       std::shared_ptr<TReportFrame_f *> self);
};

} // namespace kovantu::reports
