#pragma once

#include "app/programfolder.h"
#include "stock/specialprice.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {
class Tdbmdl_f;
} // namespace kovantu::app

namespace kovantu::stock {

class TAssignmentPrice_f;

// The two pickers that fill the special-price register's list: the same window over the
// active products ("품목선택 가져오기") or over the customer's latest lines ("이전거래 가져오기").
class PriceFiller : public QDialog {
    Q_OBJECT
public:
    enum class Source { Products, LastLines };
    PriceFiller(Source source, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, TAssignmentPrice_f &target,
                QWidget *parent = nullptr);
    ~PriceFiller() override;

    QString gbcode_first = QStringLiteral("A");
    int pb_no = 0;

    QRadioButton *rdo_sale, *rdo_buy;
    QCheckBox *chb_viewprgroup;
    QLineEdit *edtFindReg;
    QComboBox *cmbFindReg;
    QPushButton *btnFindReg, *btnFindRegAll;
    QWidget *pnl_viewprgroup;
    grid::Grid *pgGrid1TV1;
    grid::Grid *list; // pcGrid1TV1 or bpGrid1TV1
    QLabel *lab_count;
    QAction *ac_add, *ac_ext;

    // Reads the list for the side, group and search shown; ticks are dropped.
    void loadList();

public slots:
    void ac_addExecute();

private:
    QString f(const char *name) const;
    void loadGroups();
    void updateCount();

    Source source_;
    app::Tdbmdl_f &dm_;
    TAssignmentPrice_f &target_;
    grid::RegisterLayout *layout_ = nullptr;
    std::vector<FillerRow> rows_;
};

class TAssignmentProduct_f : public PriceFiller {
    Q_OBJECT
public:
    TAssignmentProduct_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, TAssignmentPrice_f &target,
                         QWidget *parent = nullptr)
        : PriceFiller(Source::Products, dm, folder, target, parent) {}
};

class TBringPrice_f : public PriceFiller {
    Q_OBJECT
public:
    TBringPrice_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, TAssignmentPrice_f &target,
                  QWidget *parent = nullptr)
        : PriceFiller(Source::LastLines, dm, folder, target, parent) {}
};

} // namespace kovantu::stock
