#pragma once

// The goods lines of one picked item on one side of the trade: 출고 (sales and the returns
// that come back in) or 입고 (purchases and the returns that go back out), one grid row per
// line, grouped with subtotals. Three windows list a product's lines with their customer and
// employee, two list a customer's or an employee's lines with their product.

#include "app/settings.h"
#include "reports/frame/reportframe.h"

#include <atomic>
#include <memory>
#include <unordered_map>

namespace kovantu::reports {

enum class InOutReport {
    ProductByCustomer, // TReportProduct11_f 품목 거래처별 입출고 내역
    ProductByDate,     // TReportProduct18_f 품목 일자별 입출고 내역
    ProductByEmployee, // TReportEmployee5_f 품목 거래사원별 입출고 내역
    CustomerByProduct, // TReportProduct12_f 거래처 품목별 입출고 내역
    EmployeeByProduct, // TReportEmployee3_f 담당사원 품목별 입출고 내역
};

// 출고 = A, D; 입고 = B, C (the index of cmb_gubun).
enum class InOutSide { Out, In };

// The statement of a window: the item bound as its kind's key (:pr_no, :cu_no, :da_no), the
// period as :startdate and :enddate. The three product windows order by the setting. The two
// product-line windows read the lines' own columns (the employee's with their customer) in the
// order the engine finds them, with no product or group joined to a line.
QString inOutLineSql(InOutReport report, InOutSide side, app::ListOrder order);

// The lines of one item, as the window reads them; for the product-line windows in (product,
// date, key) order, with every product's group once (pr_no, pb_no, pb_code, pb_name) in
// `groups`, empty for the others. Throws db::DbError.
struct InOutLinesRead {
    db::RowSet lines, groups;
};
InOutLinesRead readInOutLines(db::Database &db, InOutReport report, qint64 key, const QString &start,
                              const QString &end, InOutSide side, app::ListOrder order);

// The word of a line's kind in the "구분" column; the customer's product window names the
// returns 반품입고 and 반품출고.
QString inOutKindWord(InOutReport report, QStringView kind);

ReportDescription inOutLineDescription(InOutReport report);

// The side box at the left end of the criteria bar and first in the tab order, before the item
// search, the period and "조회".
void placeSideFirst(TReportFrame_f &window, QHBoxLayout *criteriaBar, QComboBox *side);

class TInOutLines_f : public TReportFrame_f {
    Q_OBJECT
public:
    TInOutLines_f(InOutReport report, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                  QWidget *parent = nullptr);
    InOutReport report() const { return report_; }
    QComboBox *cmb_gubun = nullptr;

    // The product groups of the last read by product key. A read replaces them whole, so a cell
    // shown meanwhile reads one read's groups or the other's.
    struct Groups {
        db::RowSet rows;
        std::unordered_map<qint64, int> rowOf;
    };
    struct SharedGroups {
        std::atomic<std::shared_ptr<const Groups>> groups;
    };

protected:
    RowRead readRows() override;
    // "구분 : 출고", the item line, the period.
    QString printTitle() const override;

private:
    TInOutLines_f(InOutReport report, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                  QWidget *parent, std::shared_ptr<SharedGroups> groups);
    InOutReport report_;
    std::shared_ptr<SharedGroups> groups_;
};

class TReportProduct11_f : public TInOutLines_f {
    Q_OBJECT
public:
    TReportProduct11_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr)
        : TInOutLines_f(InOutReport::ProductByCustomer, dm, folder, nowdate, parent)
    {
    }
};

class TReportProduct18_f : public TInOutLines_f {
    Q_OBJECT
public:
    TReportProduct18_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr)
        : TInOutLines_f(InOutReport::ProductByDate, dm, folder, nowdate, parent)
    {
    }
};

class TReportEmployee5_f : public TInOutLines_f {
    Q_OBJECT
public:
    TReportEmployee5_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr)
        : TInOutLines_f(InOutReport::ProductByEmployee, dm, folder, nowdate, parent)
    {
    }
};

class TReportProduct12_f : public TInOutLines_f {
    Q_OBJECT
public:
    TReportProduct12_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr)
        : TInOutLines_f(InOutReport::CustomerByProduct, dm, folder, nowdate, parent)
    {
    }
};

class TReportEmployee3_f : public TInOutLines_f {
    Q_OBJECT
public:
    TReportEmployee3_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr)
        : TInOutLines_f(InOutReport::EmployeeByProduct, dm, folder, nowdate, parent)
    {
    }
};

} // namespace kovantu::reports
