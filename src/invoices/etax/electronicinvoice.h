#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace kovantu::invoices::etax {

// One electronic tax invoice or bill as the issue routines send it. The windows and the batch
// issue fill it; nothing here reads a widget. Texts of edit boxes are as typed (the builders trim
// where the documents want it); a grid cell that holds no value is nullopt, which the documents
// tell apart from an empty text.
enum class DocumentType { TaxInvoice, Bill };
enum class InvoiceSide { Sale, Purchase };   // 매출 / 매입
enum class TaxKind { None, Normal, ZeroRated }; // 일반 / 영세율; none chosen: no kind sent
enum class PartnerKind { None, Company, Person, Foreigner }; // 사업자 / 주민 / 외국인
enum class ReceiptOrClaim { None, Receipt, Claim };          // 영수 / 청구

// The own business (the supplier panel, whatever the side).
struct OwnParty {
    QString number;     // edt_Sconumber, as typed
    QString subNumber;  // edt_Ssconumber
    QString name;       // edt_Sconame
    QString ceo;        // edt_Sceo
    QString address;    // edt_Saddress
    QString condition;  // edt_Scondition (업태)
    QString item;       // edt_Sitem (종목)
    QString person;     // edt_Spename
    QString email;      // edt_Semail
    QString tel;        // edt_Stel
};

struct Contact {
    QString name, tel, email; // edt_RpenameN, edt_RtelN, edt_RemailN
    bool ticked = false;      // cb_RTpersonN
};

// The trading partner (the receiver panel, whatever the side).
struct PartnerParty {
    QString number;     // edt_Rconumber, as typed (hyphens included)
    QString subNumber;  // edt_Rsconumber
    QString name;       // ced_Rconame
    QString ceo;        // edt_Rceo
    QString address;    // edt_Raddress
    QString condition;  // edt_Rcondition
    QString item;       // edt_Ritem
    Contact contact1, contact2;
};

struct InvoiceRow {
    std::optional<QString> month, day;  // 월, 일
    std::optional<QString> name;        // 품목
    std::optional<QString> size;        // 규격
    double quantity = 0, unitPrice = 0; // 수량, 단가
    double supply = 0, vat = 0, total = 0; // 공급가액, 세액, 합계
    std::optional<QString> remark;      // 비고
};

struct ElectronicInvoice {
    DocumentType type = DocumentType::TaxInvoice;
    InvoiceSide side = InvoiceSide::Sale;
    TaxKind kind = TaxKind::Normal;
    QString serial1, serial2; // edt_bun1 "YYMM", edt_bun2 "0001"
    QDate date;               // dte_date
    OwnParty own;
    PartnerParty partner;
    PartnerKind partnerKind = PartnerKind::Company;
    QString memo;             // memo_bigo
    ReceiptOrClaim receiptOrClaim = ReceiptOrClaim::Receipt;
    double totalSupply = 0, totalVat = 0, totalSum = 0; // ced_handgum, ced_handvat, ced_handsum
    // edt_Money, edt_Moneycheck, edt_Bill, edt_Uncollect; a payment cell of the batch list left
    // without a value is nullopt and goes out as its empty element.
    std::optional<double> cash = 0.0, cheque = 0.0, bill = 0.0, credit = 0.0;
    std::vector<InvoiceRow> rows;
};

} // namespace kovantu::invoices::etax
