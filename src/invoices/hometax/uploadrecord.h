#pragma once

// The HomeTax bulk upload without widgets: the export list of one period's sales documents,
// the upload record made of its ticked rows, the file plan of at most 100 documents per
// workbook, the cell block of one workbook and the marking of written documents as exported.

#include "invoices/paper/invoicekind.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <vector>

namespace kovantu::db {
class Database;
}

namespace kovantu::invoices::hometax {

// What the two export windows and their workbooks differ in beyond the invoice pair itself.
struct HomeTaxKind {
    const InvoiceKind *invoice;
    QString windowClass; // "THomeTaxExportTax_f" / "THomeTaxExportTaxE_f"
    QString fileWord;    // in the proposed file name: "홈택스세금계산서" / "홈택스계산서"
    QString templateFile; // way [A]'s workbook in <program folder>/ExcelTaxInvoice/Source
    QString title;        // A1 of the upload sheet
    bool hasVat() const { return invoice->hasVat; }
    int fieldCount() const { return hasVat() ? 59 : 54; }
};
const HomeTaxKind &taxHomeTax();
const HomeTaxKind &billHomeTax();

// The folder of the templates below the program folder.
inline const QString kTemplateFolder = QStringLiteral("ExcelTaxInvoice/Source");

inline const QString kPeriodTooLong =
    QStringLiteral("최대 조회 가능한 기간은 1개월 이내입니다.\r조회 기간을 1개월 이내로 설정하세요.");
inline const QString kNothingChosen = QStringLiteral("선택한 항목이 없습니다.");

// More than 32 days between the two dates; a start after the end passes.
bool periodTooLong(const QDate &start, const QDate &end);

// One item slot of a listed document. Texts are empty and numbers null where the slot is empty.
struct ItemSlot {
    QString il, product, gukuk;
    QVariant su, dan, gum, vat;
    QString bigo;
};

// One row of the export list (htGrid1TV1), in the order of the load.
struct ExportDoc {
    bool chosen = false; // 선택: ticked for IssueMethod "N"
    QString sent;        // 전송: "X", "종이", "엑셀", "Hiworks", "SmileEDI" or empty
    QString kind;        // 종류: "일반", "영세" or empty
    QString date;        // 작성일자 "yyyy-mm-dd"
    QString saup, subcode, name, captain, address, uptae, jongmok, email, email2;
    double gum = 0, vat = 0;
    QString bigo;
    std::array<ItemSlot, 4> items;
    double money = 0, moneycheck = 0, bill = 0, uncollect = 0; // NULL read as 0
    QString yc; // 영수/청구: "영수", "청구" or empty
    int no = 0;
    QString serial; // 일련번호: year-month and number, "24030001"
};

// The period's sales documents ordered by date and key, each with its item slots; one
// statement for the documents and one for all their lines.
std::vector<ExportDoc> loadExportList(db::Database &db, const InvoiceKind &kind, const QString &startdate,
                                      const QString &enddate);

// The footer's count of ticked rows of all rows, grouped by thousands ("1,024/1,200").
QString countText(int chosen, int rows);

// The item slots of a document with the given lines in their stored order: up to four fill a slot
// each; more put the first line's name with " 외" and the count of the others in slot 1, with
// the document's own supply value and VAT.
std::array<ItemSlot, 4> itemSlots(const std::vector<ItemSlot> &lines, double docGum, double docVat);

// A number as the upload writes it: plain decimal, at most 15 significant digits, no point when
// whole (150000, 2.5, -3000).
QString numberText(double value);
// A slot's number cell: empty when the slot is empty.
QString numberText(const QVariant &value);

// The supplier of every document: the settings row at the moment the record is filled.
struct Supplier {
    QString saup, subcode, name, daepyo, add1, add2, uptae, jongmok, email;
};

// The upload record of one document: its texts in column order (59 or 54) and its key.
struct UploadRecord {
    QStringList fields;
    int teno = 0;
    QString serial; // named when the document cannot be written
};

// Field names (the upload keys) and CP949 widths in column order.
QStringList uploadFieldNames(const HomeTaxKind &kind);
std::vector<int> uploadFieldWidths(const HomeTaxKind &kind);

// One record per chosen document, in the list's stored order.
std::vector<UploadRecord> fillHomeTaxData(const std::vector<ExportDoc> &docs, const Supplier &supplier,
                                          const HomeTaxKind &kind);

// At most 100 documents per file; the last file holds the remainder (100 when it is 0).
struct FilePlan {
    int files = 0;
    int lastCount = 0;
    static FilePlan of(int documents);
    int countOf(int file) const { return file < files ? 100 : lastCount; } // file from 1
    int firstOf(int file) const { return (file - 1) * 100; }               // record index
};
inline constexpr int kDocumentsPerFile = 100;

// "250건의 세금계산서 발급 건이 선택되어 3개의 홈택스 엑셀 업로드 양식이 생성됩니다."
QString planMessage(int documents, int files);
// yymmdd + the kind's word + the file number.
QString proposedFileName(const HomeTaxKind &kind, const QDate &today, int file);

// Row 6 of the upload sheet, with line feeds where a header breaks.
QStringList uploadHeaders(const HomeTaxKind &kind);
// The three notes of A2 to A4.
QStringList uploadNotes();
// Column widths (characters) and required columns (filled orange), in column order.
std::vector<double> uploadColumnWidths(const HomeTaxKind &kind);
std::vector<bool> uploadRequired(const HomeTaxKind &kind);

// The block of one file: 6 rows of title, notes, blank and headers, then one row per record of
// [first, first + count); every cell a text, empty where nothing is written.
std::vector<QStringList> uploadBlock(const HomeTaxKind &kind, const std::vector<UploadRecord> &records, int first,
                                     int count);

// The rows of the description sheet: field, length, remark, whether required (orange) and the
// row height. Rows 1 and 2 are the heading and the column captions.
struct DescriptionRow {
    QString field, length, remark;
    int fill = 0; // 0 none, 1 orange, 2 green
    double height = 12;
};
std::vector<DescriptionRow> descriptionRows(const HomeTaxKind &kind);

// Sets the IssueMethod of the listed documents to "E" in one transaction (joining one already
// open); throws on failure with nothing marked.
void markExported(db::Database &db, const InvoiceKind &kind, const QStringList &keys);

} // namespace kovantu::invoices::hometax
