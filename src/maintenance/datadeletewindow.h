#pragma once

#include <QDate>
#include <QDialog>

class QAction;
class QCheckBox;
class QDateEdit;
class QPushButton;

namespace kovantu::app {

class Tdbmdl_f;

// "데이터 삭제": the ticked groups up to and including the chosen day, in one transaction.
class TDataDelete_f : public QDialog {
    Q_OBJECT
public:
    TDataDelete_f(Tdbmdl_f &dm, const QDate &today, QWidget *parent = nullptr);

    QCheckBox *chb_deal;
    QCheckBox *chb_tax;
    QCheckBox *chb_order;
    QCheckBox *chb_estimate;
    QDateEdit *dte_date;
    QAction *ac_start;
    QAction *ac_ext;
    QPushButton *btn_start;
    QPushButton *btn_ext;

public slots:
    void ac_startExecute();
    void ac_extExecute();

private:
    Tdbmdl_f &dm_;
};

} // namespace kovantu::app
