#pragma once

// One estimate or purchase order on paper: the three print records the entry form fills
// (FillPrintRecords), and the pages of the 01 or 03 template made from them, in blocks of 30
// lines, each block on its own page with the whole heading and its own sums.

#include "platform/db/database.h"
#include "platform/report/template.h"
#include "quotes/quotelistrules.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

namespace kovantu::app {
class Settings;
}

namespace kovantu::quotes {

struct TEstimate_Header {
    QString Title, TitleSub, WrDate, ReComp, RePeople, TelNum, FaxNum, BigAmt, CaffName, MailAdd, MailAdd2;
    int cu_no = 0;
    QString cu_code, cu_nick;
    int Body_Count = 0;
};
struct TEstimate_Body {
    int Idx = 0, sNo = 0;
    QString ItemCode, ItemName, ItemType, sunt;
    double sQuantity = 0, UntCost = 0, sSupplyPr = 0, sTax = 0, sAmt = 0;
    QString ItemNote;
};
struct TEstimate_Footer {
    QString CaffName, CaffCell, CaffeMail, Memo1, Memo2, Memo3, Memo4;
};
using TOrder_Header = TEstimate_Header;
using TOrder_Body = TEstimate_Body;
using TOrder_Footer = TEstimate_Footer;

// The records of one print window.
struct QuotePrint {
    TEstimate_Header Info;
    std::vector<TEstimate_Body> Print_Data;
    TEstimate_Footer Tail;
};

// What the entry form shows when "발급" fills the records.
struct QuoteFormLine {
    QString code, name, gukuk, unit;
    double qty = 0, price = 0, supply = 0, tax = 0, amount = 0;
    QString note;
};
struct QuoteForm {
    QString kind; // the kind box ("견적서", "납품및청구서", ...); orders print "발주서" whatever it says
    QDate date;
    QString recipient, reference, tel, fax;
    int cu_no = 0;
    QString cucode;
    QString TextAmt; // the total in Korean words
    double total = 0;
    std::vector<QuoteFormLine> lines; // in grid order
    QString employee, mobile, email;
    QString memo[4];
};

// The staging cut of a line's texts (code, name, size, unit, note: 20, 70, 30, 30 and
// 700 CP949 bytes), the records in grid order, the customer's two addresses read by its key
// (both empty when there is none). Throws db::DbError.
QuotePrint FillPrintRecords(db::Database &db, QuoteList list, const QuoteForm &form);

// "2025년 03월 05일".
QString writtenDate(const QDate &date);
// "아래와 같이 " + the kind without "서" + "합니다.".
QString subtitleOf(const QString &kind);

// The panel's choices a build uses.
struct QuotePrintOptions {
    int format = 0;        // 0 비고, 1 합계, 2 합계 비고; another value: no template
    bool code = true;      // 품목코드
    bool date = true;      // 작성일자
    bool split = false;    // 품명 규격 나누기
    int separatorEvery = 5;
    bool stamp = false;
    int stampTop = 0, stampLeft = 0, stampWidth = 0, stampHeight = 0; // mm
    QString quantityDecimals, priceDecimals; // ki_sosu_su, ki_sosu_dan
};

// The template of a format under the program folder; empty for no format.
QString quoteTemplatePath(const QString &programFolder, QuoteList list, int format);
// The business record of the supplier block (MY_* and DO_EST_STAMP).
std::map<QString, QVariant> quoteBusinessRecord(const app::Settings &settings);

inline constexpr int kBlockLines = 30;

// The name column's text of a line as the panel asks for it.
QString itemNameText(const TEstimate_Body &line, bool split, bool code);

// Loads the format's template afresh, lays it out for the options and prepares the pages.
// Throws report::TemplateError (a missing file names it).
std::unique_ptr<report::PreparedReport> buildQuoteReport(const QString &programFolder, QuoteList list,
                                                         const QuotePrint &print, const QuotePrintOptions &options,
                                                         const std::map<QString, QVariant> &business);

} // namespace kovantu::quotes
