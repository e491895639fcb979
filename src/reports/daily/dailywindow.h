#pragma once

// "업무일보": the daily business report of one period as read-only amount boxes, filled by
// "조회" and printed through "업무일보 출력".

#include "reports/daily/dailyreport.h"

#include <QDate>
#include <QWidget>

#include <map>
#include <vector>

class QAction;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;

namespace kovantu::app {
class AmountBox;
class Tdbmdl_f;
class ProgramFolder;
class TPublicDate1_f;
class WindowRead;
} // namespace kovantu::app

namespace kovantu::reports {

class TDailyTrialBalance_f : public QWidget {
    Q_OBJECT
public:
    TDailyTrialBalance_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &today,
                         QWidget *parent = nullptr);

    QDateEdit *startdate, *enddate;
    QPushButton *btn_date, *btn_view, *btn_print, *btn_ext;
    QAction *ac_view, *ac_print, *ac_ext;
    app::TPublicDate1_f *PublicDate1_f1;

    // A value box by its name (edt_Ibond, ced_9, ced_bank3, ced_banksum …); null for none.
    app::AmountBox *box(const QString &name) const;
    double value(const QString &name) const;
    // The book slots, one per book read (at least 14): name label b_name<i> and box ced_bank<i>.
    int slotCount() const { return int(slots_.size()); }
    QLabel *slotName(int i) const { return slots_.at(size_t(i)).name; } // 0-based
    app::AmountBox *slotAmount(int i) const { return slots_.at(size_t(i)).amount; }

    // Runs the nine steps and writes every box and slot afresh; a failing step is told and ends
    // it, the steps before showing their figures and the rest 0.
    void ac_viewExecute();
    // Checks da_rptdaily_p and opens the print window with the boxes as they stand.
    void ac_printExecute();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Slot {
        QLabel *name;
        app::AmountBox *amount;
    };
    app::AmountBox *addBox(const QString &name, QWidget *parent);
    void addSlot();
    void showFigures(const DailyFigures &f);

    app::Tdbmdl_f &dm_;
    const app::ProgramFolder &folder_;
    app::WindowRead *viewRead_;
    QDate today_;
    bool shown_ = false;
    std::map<QString, app::AmountBox *> boxes_;
    std::vector<Slot> slots_;
    QWidget *slotArea_ = nullptr;
    QGridLayout *slotGrid_ = nullptr;
};

void registerDailyReportWindows();

} // namespace kovantu::reports
