#pragma once

// The deal-line loader's rules without the window: which lines a caller may take, the one read
// of them, the ticked totals, and what a transfer writes into a paper or an electronic invoice
// window. A refused transfer writes nothing, the caller's taxList included.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace kovantu::db {
class Database;
class RowSet;
} // namespace kovantu::db
namespace kovantu::app {
class PickTarget;
}

namespace kovantu::invoices {

// The invoice window a loader serves (DealLoadCaller).
enum class LoadCaller { None, Tax, TaxE, Hiworks, HiworksE };
LoadCaller loadCallerOf(const QString &tag);
// "TTax_f", "TTaxE_f", "THiworks_f", "THiworksE_f"; empty for None.
QString callerClassName(LoadCaller caller);
bool isElectronic(LoadCaller caller);
bool isBill(LoadCaller caller);
// data_kind: "IO" (일반) or "Z" (영세율) for the tax invoices, "N" for the bills, empty for None.
QString dataKindFor(LoadCaller caller, bool zeroRated);
// The 과세 구분 box: "과세(포함, 별도)", "영세", "면세".
QString taxClassCaption(const QString &dataKind);
// A deal line's tax letter as the grid shows it; another letter shows nothing.
QString taxTypeText(QStringView letter);

struct DealLineQuery {
    QString startdate, enddate; // "yyyy-mm-dd", compared as text, both ends included
    int cu_no = 0;              // 0: the lines stored without a customer
    QString dataKind;           // "IO", "Z", "N"; empty: every tax letter
    int side = -1;              // 0 매출 (A, D), 1 매입 (B, C), -1 both
};

// The columns of the read, in select order.
// ColIssued: the deal's invoiced flag cs_tax, "Y" once a document was saved from it.
enum DealLineColumn {
    ColDate, ColCode, ColPummyung, ColGukuk, ColSu, ColDan, ColGum, ColVat, ColSum, ColVatType, ColDno, ColIssued
};

// The select with the parameters :cu_no, :startdate and :enddate.
QString dealLinesStatement(const DealLineQuery &query);
// The customer's lines of the period, class and side, by date then line key: one statement.
std::shared_ptr<const db::RowSet> QueryDealLines(db::Database &db, const DealLineQuery &query);

// A line of a deal a tax invoice or bill was already saved from starts unticked, so that a
// second document for the same sale takes a deliberate tick.
bool lineIssued(const db::RowSet &rows, int row);
extern const QString kIssuedMark; // the 발행 column's text for such a line

struct DealLine {
    bool ticked = true;
    bool issued = false;
    QString date; // "yyyy-mm-dd"
    QString code, product, gukuk;
    QString taxType; // the grid's text: "포함", "별도", ...
    double su = 0, dan = 0, gum = 0, vat = 0, sum = 0;
    int dno = 0; // the deal header key
};
std::vector<DealLine> dealLinesOf(const db::RowSet &rows);

struct TickedTotals {
    double gum = 0, vat = 0, sum = 0;
    int ticked = 0, rows = 0;
    // "ticked/rows", each "#,##0".
    QString countText() const;
};
TickedTotals SumTickedLines(const std::vector<DealLine> &lines);

// The ticked lines' deal keys, sorted as the invoice windows keep them, each once.
QStringList CollectDealNumbers(const std::vector<DealLine> &lines);

// se_bring: "..외" folds the lines into one summary line; anything else lists them.
enum class ListingMode { Summary = 0, List = 1 };
ListingMode listingModeOf(const QString &seBring);
QString listingModeSetting(ListingMode mode);
// Stores the mode in the settings row in one transaction; false when that failed (rolled back).
bool saveListingMode(db::Database &db, ListingMode mode);

extern const QString kNothingToTransfer;
extern const QString kListingModeQuestion;
// The 16-item refusal of List mode: "전자세금계산서" or, for the bill, "전자계산서".
QString tooManyRowsText(bool bill);

// ---- paper windows

struct PaperSlot {
    QString month, day, item, gukuk;
    double su = 0, dan = 0, won = 0, vat = 0; // won: the line's supply (tax invoice) or total (bill)
};

struct PaperTransfer {
    QString refusal;              // not empty: nothing is written
    std::vector<PaperSlot> filled; // slots 1 … n; the others are cleared
    double handgum = 0, handvat = 0, handsum = 0;
    bool applyAmount = false; // the window recomputes its totals from the slots afterwards
    QStringList taxList;
};
PaperTransfer paperTransfer(const std::vector<DealLine> &lines, ListingMode mode, const QDate &writingDate, bool bill);

// ---- electronic windows

// Ticked lines whose deal month is not the writing date's.
int monthMismatchCount(const std::vector<DealLine> &lines, const QDate &writingDate);
QString monthQuestionText(int count);

struct ElectronicRow {
    QString wol, il, pummyung, gukuk, taxType;
    double su = 0, dan = 0, gum = 0, vat = 0, sum = 0; // vat and sum: the tax invoice only
};

struct ElectronicTransfer {
    QString refusal; // not empty: nothing is written
    std::vector<ElectronicRow> rows;
    QStringList taxList;
};
// writingMonth: the month question was answered Yes, every row dated by the writing date.
ElectronicTransfer electronicTransfer(const std::vector<DealLine> &lines, ListingMode mode, const QDate &writingDate,
                                      bool writingMonth, bool bill);

// What an electronic window receives through PickTarget: setFormValue("taxList", QStringList),
// then setFormValue("hwGrid1TV1", rows) replacing every row of its item grid (a QVariantList of
// QVariantMaps keyed wol, il, pummyung, gukuk, su, dan, taxType, gum and, on the tax invoice,
// vat and sum), then callMethod("CalcTaxAll"). A refusal hands nothing over.
void applyElectronicTransfer(app::PickTarget &target, const ElectronicTransfer &transfer, bool bill);

} // namespace kovantu::invoices
