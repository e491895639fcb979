#pragma once

#include "maintenance/maintenanceui.h"

#include <QDate>

class QCheckBox;
class QDateEdit;
class QPushButton;

namespace kovantu::app {

// "데이터 삭제": the ticked groups up to and including the chosen day, in one transaction.
class TDataDelete_f : public StartCloseDialog {
    Q_OBJECT
public:
    TDataDelete_f(Tdbmdl_f &dm, const QDate &today, QWidget *parent = nullptr);

    QCheckBox *chb_deal;
    QCheckBox *chb_tax;
    QCheckBox *chb_order;
    QCheckBox *chb_estimate;
    QDateEdit *dte_date;

public slots:
    void ac_startExecute() override;
};

} // namespace kovantu::app
