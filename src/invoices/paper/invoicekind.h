#pragma once

// What tells a tax invoice (tex, texdetail) from a bill (bil, bildetail) wherever one window,
// statement or writer serves both: the registers, their reports, the HomeTax workbook and the
// batch issue take one of the two descriptors below and never test the kind themselves.
// Texts and names of a single window stay with that window; what every pair shares is here.

#include "invoices/paper/invoicerecords.h"

#include <QString>
#include <QStringList>

namespace kovantu::invoices {

struct InvoiceKind {
    DocumentKind kind;
    QString headerTable;  // "tex" / "bil"
    QString lineTable;    // "texdetail" / "bildetail"
    QString headerPrefix; // "te_" / "bi_"
    QString linePrefix;   // "de_" / "bd_"
    QString headerKey;    // "te_no" / "bi_no"
    QString lineKey;      // "de_no" / "bd_no"
    QString lineParent;   // "de_dno" / "bd_dno"
    bool hasVat;          // a bill stores its total alone (bi_salesum), which is its supply value
    QString word;         // "세금계산서" / "계산서"
    QString electronicWord; // "전자세금계산서" / "전자계산서"
    // The deal lines' tax types a document of this kind is written from: taxed I, O and Z
    // (zero-rated) for a tax invoice, exempt N for a bill.
    QStringList dealTaxTypes;
    // Window class names of the pair, for opening by name through the window registry.
    QString paperWindow;      // "TTax_f" / "TTaxE_f"
    QString electronicWindow; // "THiworks_f" / "THiworksE_f"
    QString registerWindow;   // "TTaxManagement_f" / "TTaxEManagement_f"

    // A header or line column by its stem: column("salesum") → "te_salesum".
    QString column(const QString &stem) const { return headerPrefix + stem; }
    QString lineColumn(const QString &stem) const { return linePrefix + stem; }
};

inline const InvoiceKind &taxInvoiceKind()
{
    static const InvoiceKind k{DocumentKind::TaxInvoice,
                               QStringLiteral("tex"),
                               QStringLiteral("texdetail"),
                               QStringLiteral("te_"),
                               QStringLiteral("de_"),
                               QStringLiteral("te_no"),
                               QStringLiteral("de_no"),
                               QStringLiteral("de_dno"),
                               true,
                               QStringLiteral("세금계산서"),
                               QStringLiteral("전자세금계산서"),
                               {QStringLiteral("I"), QStringLiteral("O"), QStringLiteral("Z")},
                               QStringLiteral("TTax_f"),
                               QStringLiteral("THiworks_f"),
                               QStringLiteral("TTaxManagement_f")};
    return k;
}

inline const InvoiceKind &billKind()
{
    static const InvoiceKind k{DocumentKind::Bill,
                               QStringLiteral("bil"),
                               QStringLiteral("bildetail"),
                               QStringLiteral("bi_"),
                               QStringLiteral("bd_"),
                               QStringLiteral("bi_no"),
                               QStringLiteral("bd_no"),
                               QStringLiteral("bd_dno"),
                               false,
                               QStringLiteral("계산서"),
                               QStringLiteral("전자계산서"),
                               {QStringLiteral("N")},
                               QStringLiteral("TTaxE_f"),
                               QStringLiteral("THiworksE_f"),
                               QStringLiteral("TTaxEManagement_f")};
    return k;
}

inline const InvoiceKind &invoiceKind(DocumentKind kind)
{
    return kind == DocumentKind::Bill ? billKind() : taxInvoiceKind();
}

} // namespace kovantu::invoices
