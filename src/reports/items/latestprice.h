#pragma once

// 품목 거래처별 최근 단가 and 거래처 품목별 최근 단가: for one picked product (or customer), the
// goods lines of every partner's latest dealing date of one side, when that date lies in the
// period, with the count and the average, highest and lowest unit price.

#include "app/settings.h"
#include "platform/db/database.h"
#include "platform/db/rowreader.h"
#include "reports/frame/reportframe.h"

class QComboBox;

namespace kovantu::reports {

// Which item is picked: a product whose partners are customers, or a customer whose partners
// are products.
enum class LatestPriceItem { Product, Customer };

// The statement: per partner the latest ch_date of the chosen kind over every stored line (no
// date condition), then the item's lines of any kind on that date inside the period. Binds
// :pr_no (or :cu_no), :cmb_gubun ("A" / "B"), :startdate and :enddate.
QString latestPriceQuery(LatestPriceItem item, app::ListOrder order);

struct LatestPriceRequest {
    LatestPriceItem item = LatestPriceItem::Product;
    qint64 key = 0;                   // pr_no or cu_no
    QString kind = QStringLiteral("A"); // the side the latest date is taken on: "A" or "B"
    QString start, end;               // "yyyy-mm-dd"
    app::ListOrder order = app::ListOrder::ByCode;
};
// The rows of the window, read in one statement. Throws db::DbError.
db::RowSet readLatestPrices(db::Database &db, const LatestPriceRequest &request);

// The kind label of a line: "매출" A, "반입" D, "매입" B, "반출" C; other kinds empty.
QString latestPriceKindLabel(QStringView kind);

// The window's description; the price summaries take their formats from ki_sosu_dan.
ReportDescription latestPriceDescription(LatestPriceItem item, const QString &priceDecimals, app::ListOrder order);

// The two windows: the frame with the kind box first, the item list and the three price
// summaries one under another in the footer and in the group footers.
class TLatestPriceReport_f : public TReportFrame_f {
    Q_OBJECT
public:
    TLatestPriceReport_f(LatestPriceItem item, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                         const QDate &nowdate, QWidget *parent = nullptr);

    QComboBox *cmb_gubun;

protected:
    void showEvent(QShowEvent *event) override;
    QString printTitle() const override;

private:
    LatestPriceItem item_;
    bool shownOnce_ = false;
};

class TReportProduct9_f : public TLatestPriceReport_f {
    Q_OBJECT
public:
    TReportProduct9_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                      QWidget *parent = nullptr);
};

class TReportProduct10_f : public TLatestPriceReport_f {
    Q_OBJECT
public:
    TReportProduct10_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                       QWidget *parent = nullptr);
};

// Registers TReportProduct9_f and TReportProduct10_f with the main window's menu.
void registerLatestPriceWindows();

} // namespace kovantu::reports
