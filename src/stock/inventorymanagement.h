#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QDateEdit;
class QMenu;
class QPushButton;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {
class Tmain_f;
class TPublicDate1_f;
} // namespace kovantu::app

namespace kovantu::db {
class RowSet;
} // namespace kovantu::db

namespace kovantu::stock {

inline const QString kAdjustmentDeleteQuestion = QStringLiteral("정말로 삭제 하시겠습니까?");
inline const QString kAdjustmentDeleteFailed = QStringLiteral("재고 조정을 삭제하지 못했습니다.");
inline const QString kAdjustmentListTitle = QStringLiteral("재고 조정 LIST");

// "재고조정": the adjustments of a period; "등록" opens the count entry.
class TInventoryManagement_f : public QWidget {
    Q_OBJECT
public:
    explicit TInventoryManagement_f(app::Tmain_f &main, QWidget *parent = nullptr);
    ~TInventoryManagement_f() override;

    QDateEdit *startdate, *enddate;
    QPushButton *btn_view, *btn_date;
    app::TPublicDate1_f *publicDate1_f1;
    grid::Grid *cxGrid1TV1;
    QMenu *pm_grid;
    QAction *ac_new, *ac_del, *ac_excel, *ac_print, *ac_ext, *ac_help, *ac_SettingSave, *ac_SettingOriginal;

    // The list query for the period, then the grid from it with the focus on its last row.
    void db_refresh();
    void GridWrite();

public slots:
    void ac_newExecute();
    void ac_delExecute();
    void ac_excelExecute();
    void ac_printExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    bool permitted(const char *right);

    app::Tmain_f &main_;
    std::unique_ptr<db::RowSet> read_;
    grid::RegisterLayout *layout_ = nullptr;
    bool shown_ = false;
};

} // namespace kovantu::stock
