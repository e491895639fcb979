#pragma once

// Stand-ins for the windows that open the deal entry: the two deal ledgers and the estimate and
// purchase-order lists. Each registers itself under the class name it stands for while it lives.

#include "app/picking.h"
#include "deals/entry/dealopener.h"
#include "deals/entry/quoteopener.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace kovantu::test {

// "TDealManagement_f" or "TPeriodManagement_f".
class FakeLedger : public QWidget, public app::DealOpener {
public:
    explicit FakeLedger(const QString &className = QStringLiteral("TDealManagement_f")) : className_(className)
    {
        app::setPickWindow(className_, this);
    }
    ~FakeLedger() override { app::setPickWindow(className_, nullptr); }

    // The fields a ledger's new-deal action writes (its table of kinds): "A" 매출, "B" 매입,
    // "C" 반출, "D" 반입, "E" 수금, "F" 지불, "G" 수할, "H" 지할. Returns leave gkind as it was.
    void newDeal(const QString &action, int customer)
    {
        WorkKind = QStringLiteral("ins");
        cu_no = customer;
        const bool sale = action == QLatin1String("A") || action == QLatin1String("E") || action == QLatin1String("G");
        if (action == QLatin1String("C") || action == QLatin1String("D")) {
            mae_gerae = action;
            su_gerae.clear();
            hal_gerae.clear();
            return;
        }
        gkind = action;
        mae_gerae = sale ? QStringLiteral("A") : QStringLiteral("B");
        su_gerae = sale ? QStringLiteral("E") : QStringLiteral("F");
        hal_gerae = sale ? QStringLiteral("G") : QStringLiteral("H");
    }
    // 수정 of the header `header` of the customer's deal.
    void edit(int header, int customer)
    {
        WorkKind = QStringLiteral("edt");
        SelectNO = header;
        cu_no = customer;
    }

    int refreshed = 0;
    void WriteContentsToGrid() override { ++refreshed; }

private:
    QString className_;
};

// "TEstimateManagement_f" or "TOrderManagement_f": the focused document and its line grid.
class FakeQuoteList : public QWidget, public app::QuoteOpener {
public:
    explicit FakeQuoteList(const QString &className = QStringLiteral("TEstimateManagement_f"))
        : className_(className)
    {
        app::setPickWindow(className_, this);
    }
    ~FakeQuoteList() override { app::setPickWindow(className_, nullptr); }

    app::QuoteDocumentRow document;
    std::vector<app::QuoteLine> lines;
    int refreshed = 0;

    app::QuoteDocumentRow focusedDocument() const override { return document; }
    std::vector<app::QuoteLine> documentLines() const override { return lines; }
    void db_refresh() override { ++refreshed; }

private:
    QString className_;
};

} // namespace kovantu::test
