#pragma once

// The four tax reports on the report frame: the issue status of the tax invoices and of the
// bills of a period and side (one row per document, subtotals by month, partner and issue path),
// and their totals per registration number, company name and representative.

#include "invoices/paper/invoicekind.h"
#include "reports/frame/reportframe.h"

#include <QComboBox>
#include <QPointer>

#include <memory>

namespace kovantu::invoices {

// "세금계산서 발급 현황" / "계산서 발급 현황".
// side: filled with the window's side combo once it exists, for the print's title.
reports::ReportDescription issueStatusDescription(const InvoiceKind &kind,
                                                  std::shared_ptr<QPointer<QComboBox>> side = {});
// "세금계산서 합계표" / "계산서 합계표".
reports::ReportDescription totalsDescription(const InvoiceKind &kind, std::shared_ptr<QPointer<QComboBox>> side = {});

class IssueStatusReport : public reports::TReportFrame_f {
    Q_OBJECT
public:
    IssueStatusReport(const InvoiceKind &kind, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                      const QDate &nowdate, QWidget *parent = nullptr);

private:
    IssueStatusReport(const InvoiceKind &kind, std::shared_ptr<QPointer<QComboBox>> side, app::Tdbmdl_f &dm,
                      const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent);
};

class TotalsReport : public reports::TReportFrame_f {
    Q_OBJECT
public:
    TotalsReport(const InvoiceKind &kind, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                 const QDate &nowdate, QWidget *parent = nullptr);

private:
    TotalsReport(const InvoiceKind &kind, std::shared_ptr<QPointer<QComboBox>> side, app::Tdbmdl_f &dm,
                 const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent);
};

class TReportTax1_f : public IssueStatusReport {
    Q_OBJECT
public:
    TReportTax1_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr)
        : IssueStatusReport(taxInvoiceKind(), dm, folder, nowdate, parent)
    {
    }
};
class TReportTaxE1_f : public IssueStatusReport {
    Q_OBJECT
public:
    TReportTaxE1_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr)
        : IssueStatusReport(billKind(), dm, folder, nowdate, parent)
    {
    }
};
class TReportTax2_f : public TotalsReport {
    Q_OBJECT
public:
    TReportTax2_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr)
        : TotalsReport(taxInvoiceKind(), dm, folder, nowdate, parent)
    {
    }
};
class TReportTaxE2_f : public TotalsReport {
    Q_OBJECT
public:
    TReportTaxE2_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr)
        : TotalsReport(billKind(), dm, folder, nowdate, parent)
    {
    }
};

} // namespace kovantu::invoices
