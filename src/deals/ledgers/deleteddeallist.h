#pragma once

#include "app/daterange.h"
#include "app/programfolder.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;

// "휴지통": the deal headers in the trash of a period, the lines or rows of the clicked one, and
// "복원" / "비우기" of the ticked rows the list shows. One instance, an MDI child; the rules are
// those of deals/ledgers/dealtrash.h.
class TDeletedDealList_f : public QWidget {
    Q_OBJECT
public:
    TDeletedDealList_f(Tdbmdl_f &dm, const ProgramFolder &folder, const QDate &today, QWidget *parent = nullptr);
    ~TDeletedDealList_f() override;

    int SelectNO = 0;                  // ds_no of the row last clicked
    QString GridCheck = QStringLiteral("N"); // the tick-all switch

    QComboBox *cmb_deldate;
    QDateEdit *startdate, *enddate;
    QPushButton *btn_date, *btn_view, *btn_findpanel, *btn_restore, *btn_delete, *btn_close;
    QLabel *lab_notice;
    TpublicDate2_f *publicDate2_f1;
    grid::Grid *DMSGrid1TV1;
    QSplitter *SplitterTrash;
    QStackedWidget *pnl_detail;
    grid::Grid *DMGrid1TV1, *DSGrid1TV1, *DHGrid1TV1;
    QAction *ac_findpanel, *ac_restore, *ac_delete, *ac_close;

    // The present moment of the 90-day rule and of the written stamps (the clock unless a test
    // sets another).
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // "조회": the list of the period, ticks cleared, the last row focused.
    void btn_viewClick();
    // A click on a list record: SelectNO and its detail grid.
    void DMSGrid1TV1CellClick(int record);
    void ac_restoreExecute();
    void ac_deleteExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void buildActions();
    QWidget *buildBar();
    void buildGrids();
    void emptyList();
    void toggleAllTicks();
    // Ticked records the list shows, in load order; `eligible` keeps only "가능" ones.
    std::vector<int> takenRecords(bool eligible) const;
    int hiddenTicked() const;
    QString countLine(int taken) const;

    Tdbmdl_f &dm_;
    ProgramFolder folder_;
    std::function<QDateTime()> clock_;
    std::vector<grid::RegisterLayout *> layouts_;
    bool shown_ = false;
};

} // namespace kovantu::app
