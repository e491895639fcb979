#pragma once

// The data of one transaction statement (거래명세서): the header, line and footer records the
// statement windows print, and the two builders that fill them from the database for one deal
// header. Widget-free: the dispatch, the deal entry and the ledgers call them with a database
// and the in-memory settings; the print window keeps what they fill.

#include "platform/db/database.h"

#include <QString>

#include <vector>

namespace kovantu::app {
class Settings;
}

namespace kovantu::statements {

// The trading partner, the employee and the deal (Info).
struct TSpecifi_Header {
    QString WrDate;   // cs_date
    QString BussNum;  // the nine identity fields: SpecData reads them, SpecDataCust keeps the caller's
    QString ComName;
    QString Name;
    QString Addr1;
    QString Addr2;
    QString BCondi;
    QString BItem;
    QString TelNum;
    QString FaxNum;
    QString CaffName; // the employee of the deal
    QString MailAdd;
    QString MailAdd2;
    int cu_no = 0;
    QString cu_code;
    QString cu_nick;
    int Body_Count = 0;
};

// One statement line (an element of Print_Data).
struct TSpecifi_Body {
    int Idx = 0;
    int sNo = 0;
    QString ItemDate; // "mm/dd ": only the selective issue fills it
    QString ItemCode;
    QString ItemName;
    QString ItemType;
    QString sunt;
    double sQuantity = 0;
    double UntCost = 0;
    double sSupplyPr = 0;
    double sTax = 0;
    double sTotal = 0;
};

// The amounts under the lines (Tail).
struct TSpecifi_Footer {
    double Deposit = 0; // the money part
    double Total = 0;   // goods less discount
    double Bremain = 0; // the partner's balance before the deal
    double Cremain = 0; // … after it
    QString Memo1;      // ga_newmessage1
    QString Memo2;      // ga_newmessage2
    QString Memo3;      // the memos of the goods, money and discount parts, joined
};

// A row of the staging table dxMDBody; its texts are kept to these CP949 byte widths.
struct SpecBodyRow {
    QString m_date, m_code, m_item, m_type, m_unit;
    double m_qty = 0, m_price = 0, m_supplyamt = 0, m_taxamt = 0, m_totalamt = 0;
};
namespace specwidth {
inline constexpr int Date = 6;
inline constexpr int Code = 20;
inline constexpr int Item = 70;
inline constexpr int Type = 30;
inline constexpr int Unit = 30;
} // namespace specwidth
// The row with its texts cut to the widths above.
SpecBodyRow cutBodyRow(SpecBodyRow row);

// The line of a money part printed without goods, and the discount line.
inline const QString kDepositSlipLine = QStringLiteral("[입금표] 아래 입금액 확인하세요.");
inline const QString kDiscountLine = QStringLiteral("[할인]");

// Everything a builder fills: SpecDealKind (the kind of the header it was given; the print
// window swaps the identity boxes on the purchase side), Info, Print_Data, Tail, dxMDBody.
struct StatementPrint {
    QString SpecDealKind;
    TSpecifi_Header Info;
    std::vector<TSpecifi_Body> Print_Data;
    TSpecifi_Footer Tail;
    std::vector<SpecBodyRow> dxMDBody;
};

// The parts of one deal: the headers saved together under one cs_maech, one per class (goods
// A–D, money E–F, discount G–H; a later header of a class replaces an earlier one).
struct DealPart {
    int no = 0; // 0: the deal has no part of this class
    QString kind;
    double salesum = 0;
    QString memo;
    int customer = 0;
};
struct DealParts {
    DealPart goods, money, discount;
    // The kind of the group's first header (the header alone when it has no group).
    QString sideKind;
    // Where the balance walk starts: the goods part, else the money part, else the discount part.
    const DealPart &start() const;
};
// The whole group of the header (whichever part it is), or the header alone when cs_maech is
// empty. One statement.
DealParts readDealParts(db::Database &db, const DealPart &header, const QString &maech);

// The customer's balance before the deal: the balance after its start part with that part's
// own effect undone. Later parts of the deal and later deals are undone; headers of the same
// date with a smaller key count as earlier. A start part of another customer, or a customer
// who no longer exists, undoes nothing: the present balance (0 for one who is gone).
double previousBalance(db::Database &db, int customer, const DealPart &start);

// Fills `print` for the deal header DealNO, the trading partner's identity read from the
// database. A header that no longer exists leaves an empty statement (no lines, empty texts,
// zero amounts) and returns false. Throws db::DbError.
bool SpecData(db::Database &db, const app::Settings &settings, int DealNO, StatementPrint &print);
// The same, keeping the nine identity fields of print.Info (BussNum … FaxNum) as the caller set
// them from the partner it shows. A header that is gone empties them too.
bool SpecDataCust(db::Database &db, const app::Settings &settings, int DealNO, StatementPrint &print);

} // namespace kovantu::statements
