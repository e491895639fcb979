#pragma once

// 매출 내역 and 매입 내역: every goods line of one DealKind in a period, one row per line, with
// the export in the deal-line import layout.

#include "reports/frame/reportframe.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kovantu::reports {

// The description of the goods-line detail report of kind "A" (매출 내역) or "B" (매입 내역).
ReportDescription goodsDetailDescription(const QString &kind);

// The subtotal menus over 년월, 거래처, 거래사원, 품목분류 and 품목, each with its own action and
// its four pairs; 매입 calls its 거래처 - 거래사원 pair "거래처 - 담당사원".
std::vector<SubtotalMenu> goodsSubtotals(bool purchase);

// The 18 headers of the deal-line import layout.
QStringList dealLineImportHeaders();

// The windows' read: the lines of kind :kind ("A" or "B") in :startdate … :enddate, only their
// own columns, as the engine finds them through the kind and date index (no sort of whole rows,
// no join per line); the product groups and every customer's extension columns once each, taken
// by key per line. readGoodsLines gives the lines in (date, key) order.
QString goodsLinesSql(QChar kind);
QString customerExtensionSql();
QString productGroupSql();
struct GoodsLinesRead {
    db::RowSet lines, customers, groups;
};
GoodsLinesRead readGoodsLines(db::Database &db, QChar kind, const QString &startdate, const QString &enddate);

// 매출 내역 and 매입 내역 over that read.
class TGoodsDetail_f : public TReportFrame_f {
    Q_OBJECT
public:
    // A master's rows of one read by their key (the first column).
    struct MasterRows {
        db::RowSet rows;
        std::unordered_map<qint64, int> rowOf;
    };
    // The last read's customers and product groups; a read replaces them whole, so a cell of
    // the grid shown meanwhile reads one read's tables or the other's, never one half made.
    struct Masters {
        std::atomic<std::shared_ptr<const std::vector<MasterRows>>> tables;
    };

protected:
    TGoodsDetail_f(QChar kind, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                   QWidget *parent, std::shared_ptr<Masters> masters);
    RowRead readRows() override;

private:
    QChar kind_;
    std::shared_ptr<Masters> masters_;
};

class TReportCommon1_f : public TGoodsDetail_f {
    Q_OBJECT
public:
    TReportCommon1_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                     QWidget *parent = nullptr);
};

class TReportCommon2_f : public TGoodsDetail_f {
    Q_OBJECT
public:
    TReportCommon2_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                     QWidget *parent = nullptr);
};

} // namespace kovantu::reports
