#pragma once

#include "deals/taxchange/servermethods.h"

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace kovantu::grid {
class Grid;
} // namespace kovantu::grid

namespace kovantu::app {
class Tdbmdl_f;
class TPublicDate1_f;
} // namespace kovantu::app

namespace kovantu::taxchange {

// What the window says when the service does not answer for the signed-in user.
inline const QString kServiceRefused =
    QStringLiteral("데이터베이스에 연결하지 못하여 과세 구분을 변경할 수 없습니다. 다시 로그인한 후 실행하세요.");

// "과세 구분 변경": five pages (warning, products, lines without a product, period, new type)
// and the run over the ticked products.
class TRecalcTax_f : public QDialog {
    Q_OBJECT
public:
    // Without a service the window works on the business connection for the signed-in user.
    explicit TRecalcTax_f(app::Tdbmdl_f &dm, std::unique_ptr<TServerMethods1Client> service = nullptr,
                          QWidget *parent = nullptr);
    ~TRecalcTax_f() override;

    QLabel *pnl_title;
    QStackedWidget *cxPageControl1;
    QPlainTextEdit *mm_first, *mm_else, *mm_tax;
    QLabel *lab_count;
    grid::Grid *prdGrid1TV1;
    QCheckBox *cb_else;
    QDateEdit *startdate, *enddate;
    QPushButton *btn_date;
    app::TPublicDate1_f *publicDate1_f1;
    QComboBox *cmb_tax;
    QProgressBar *Gauge1, *Gauge2;
    QPushButton *btn_before, *btn_upgrade, *btn_ext;

    int select_count = 0;
    QString GridCheck = QStringLiteral("N"); // the header tick's state ("Y": ticked)

    bool isServiceConnected() const { return connected_; }

public slots:
    void btn_beforeClick();
    void btn_upgradeClick();
    void btn_extClick();
    void btn_dateClick();
    void cxPageControl1Change();
    void cb_elsePropertiesEditValueChanged();
    void prdGrid1TV1ColumnHeaderClick();

private:
    void FormCreate();
    void loadProductRows();
    void refreshCount();
    void run();

    app::Tdbmdl_f &dm_;
    std::unique_ptr<TServerMethods1Client> service_;
    bool connected_ = false;
};

} // namespace kovantu::taxchange
