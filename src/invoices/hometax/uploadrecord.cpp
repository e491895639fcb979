/*
 * Turns stored sales documents into the rows of the portal's upload sheet. loadExportList reads a
 * period's documents and folds the lines of each into four item slots, fillHomeTaxData writes the
 * chosen ones as lists of text, uploadBlock sets title, notes and headers above a slice of them,
 * and markExported records the documents of a written file. One column table gives the names,
 * widths, headers and required flags, and a kind without tax skips the tax columns in all of them
 * alike. Fields are matched to that table by position, so their order must follow it.
 */
#include "invoices/hometax/uploadrecord.h"

#include "app/libmain.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/db/transaction.h"
#include "platform/text/cp949.h"
#include "platform/text/numberformat.h"

#include <cmath>

namespace kovantu::invoices::hometax {

namespace {

struct UploadColumn {
    QString header;
    QString field;
    int width; // CP949 bytes of the field
    double columnWidth;
    bool required;
    bool vat; // left out of a bill's upload
};

const QString kDateHeader = QStringLiteral("(2자리, 작성\n년월 제외)");

// The tax invoice's 59 columns, A to BG.
const std::vector<UploadColumn> &taxColumns()
{
    // Built once on first use and never changed afterwards, which lets columnsOf hand out pointers
    // into it. The total is 22 leading columns, 4 items of 8 and 5 closing ones: 22 + 32 + 5 = 59.
    static const std::vector<UploadColumn> c = [] {
        std::vector<UploadColumn> v = {
            {"전자(세금)계산서 종류\n(01:일반, 02:영세율)", "PubType", 2, 18.78, true, false},
            {"작성일자", "pubDate", 8, 8.89, true, false},
            {"공급자 등록번호\n(\"-\"없이 입력)", "S_compnum", 10, 13.78, true, false},
            {"공급자\n종사업장번호", "S_code", 4, 12.00, false, false},
            {"공급자 상호", "S_compname", 70, 12.00, true, false},
            {"공급자 성명", "S_ceo", 30, 10.00, true, false},
            {"공급자 사업장주소", "S_address", 150, 23.11, false, false},
            {"공급자 업태", "S_type", 40, 10.00, false, false},
            {"공급자 종목", "S_classification", 60, 10.00, false, false},
            {"공급자 이메일", "S_a_email", 40, 16.56, false, false},
            // 13: a resident number or the foreigner code 9999999999999 fits, as the notes allow.
            {"공급받는자 등록번호\n(\"-\"없이 입력)", "R_compnum", 13, 17.78, true, false},
            {"공급받는자\n종사업장번호", "R_code", 4, 11.33, false, false},
            {"공급받는자 상호", "R_compname", 70, 13.78, true, false},
            {"공급받는자 성명", "R_ceo", 30, 13.78, true, false},
            {"공급받는자 사업장주소", "R_address", 150, 19.61, false, false},
            {"공급받는자 업태", "R_type", 40, 13.78, false, false},
            {"공급받는자 종목", "R_classification", 60, 13.78, false, false},
            {"공급받는자 이메일1", "R_a_email", 40, 16.67, false, false},
            {"공급받는자 이메일2", "R_a_email2", 40, 18.89, false, false},
            {"공급가액", "Price", 15, 8.89, true, false},
            {"세액", "Tax", 15, 6.78, true, true},
            {"비고", "Description", 150, 4.22, false, false},
        };
        for (int k = 1; k <= 4; ++k) {
            // Only the first item's date, amount and tax are marked as required; the columns of
            // items 2 to 4 are optional.
            const bool first = k == 1;
            const QString n = QString::number(k);
            v.push_back({QStringLiteral("일자") + n + QLatin1Char('\n') + kDateHeader, "Itemdate" + n, 2, 10.44, first,
                         false});
            v.push_back({QStringLiteral("품목") + n, "Itemname" + n, 100, 10.00, false, false});
            v.push_back({QStringLiteral("규격") + n, "Itemnorm" + n, 60, 13.00, false, false});
            v.push_back({QStringLiteral("수량") + n, "Itemqnt" + n, 15, 5.33, false, false});
            v.push_back({QStringLiteral("단가") + n, "Itemcost" + n, 15, 5.78, false, false});
            v.push_back({QStringLiteral("공급가액") + n, "Itemprice" + n, 15, 8.44, first, false});
            v.push_back({QStringLiteral("세액") + n, "Itemtax" + n, 15, 5.11, first, true});
            v.push_back({QStringLiteral("품목비고") + n, "Itemdesc" + n, 100, 8.44, false, false});
        }
        v.push_back({"현금", "P_cash", 15, 7.78, false, false});
        v.push_back({"수표", "P_check", 15, 6.78, false, false});
        v.push_back({"어음", "P_bill", 15, 7.78, false, false});
        v.push_back({"외상미수금", "P_credit", 15, 9.33, false, false});
        v.push_back({"영수(01),\n청구(02)", "Businesstype", 2, 8.00, true, false});
        return v;
    }();
    return c;
}

// Leaves out the tax columns for a kind without tax: the document's and one for each item, so 59 -
// 5 = 54 remain. fieldCount() of the kind has to give the same number.
std::vector<const UploadColumn *> columnsOf(const HomeTaxKind &kind)
{
    std::vector<const UploadColumn *> out;
    for (const UploadColumn &c : taxColumns())
        if (kind.hasVat() || !c.vat)
            out.push_back(&c);
    return out;
}

// Turns the stored method code into the list's text. E is the code that markExported writes, and N
// marks the documents that loadExportList ticks beforehand. An unknown code gives an empty text.
QString sentText(const QString &method)
{
    if (method == u"N")
        return QStringLiteral("X");
    if (method == u"P")
        return QStringLiteral("종이");
    if (method == u"E")
        return QStringLiteral("엑셀");
    if (method == u"H")
        return QStringLiteral("Hiworks");
    if (method == u"S")
        return QStringLiteral("SmileEDI");
    return {};
}

// These words are also compared in fillHomeTaxData, which turns them back into 01 and 02. Changing
// a word here alone would leave the upload's kind column empty. The words of ycText are read back
// in the same way.
QString kindText(const QString &doctype)
{
    if (doctype == u"01")
        return QStringLiteral("일반");
    if (doctype == u"02")
        return QStringLiteral("영세");
    return {};
}

QString ycText(const QString &yc)
{
    if (yc == u"y")
        return QStringLiteral("영수");
    if (yc == u"c")
        return QStringLiteral("청구");
    return {};
}

} // namespace

// A static inside the function keeps the reference valid for the rest of the program's run; an
// export window holds it as a member.
const HomeTaxKind &taxHomeTax()
{
    static const HomeTaxKind k{&taxInvoiceKind(), QStringLiteral("THomeTaxExportTax_f"),
                               QStringLiteral("홈택스세금계산서"), QStringLiteral("세금계산서등록양식(일반).xls"),
                               QStringLiteral("    엑셀 업로드 양식(전자세금계산서-일반(영세율))")};
    return k;
}

const HomeTaxKind &billHomeTax()
{
    static const HomeTaxKind k{&billKind(), QStringLiteral("THomeTaxExportTaxE_f"), QStringLiteral("홈택스계산서"),
                               QStringLiteral("계산서등록양식(일반).xls"),
                               QStringLiteral("    엑셀 업로드 양식(전자계산서-일반)")};
    return k;
}

// Counts the days between the dates: 1 January to 2 February gives 32 and passes, 3 February gives
// 33 and is refused. A start after the end gives a negative number and passes; the query's between
// then finds nothing.
bool periodTooLong(const QDate &start, const QDate &end)
{
    return start.daysTo(end) > 32;
}

QString countText(int chosen, int rows)
{
    return text::formatValue(text::NumberFormat::format_0, chosen) + QLatin1Char('/')
           + text::formatValue(text::NumberFormat::format_0, rows);
}

// Up to four lines are copied one to one, and unused slots keep their default values. More than
// four become one summary in the first slot: six lines beginning with product A give "A 외5" with
// the document's own totals.
std::array<ItemSlot, 4> itemSlots(const std::vector<ItemSlot> &lines, double docGum, double docVat)
{
    std::array<ItemSlot, 4> items{};
    if (lines.size() <= 4) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            items[i] = lines[i];
        return items;
    }
    // su and dan are not copied, because the first line's quantity and price would not match the
    // document's total beside them.
    const ItemSlot &first = lines.front();
    items[0].il = first.il;
    items[0].product = first.product + QStringLiteral(" 외") + QString::number(lines.size() - 1);
    items[0].gukuk = first.gukuk;
    items[0].gum = docGum;
    items[0].vat = docVat;
    items[0].bigo = first.bigo;
    return items;
}

// Reads documents and lines with two queries over the same period and joins them in memory by
// document key, so the number of queries does not grow with the documents. The result keeps the
// first query's order, and a document without lines still appears.
std::vector<ExportDoc> loadExportList(db::Database &db, const InvoiceKind &kind, const QString &startdate,
                                      const QString &enddate)
{
    const QString h = kind.headerPrefix, l = kind.linePrefix;
    const QString gumColumn = kind.hasVat ? h + QStringLiteral("salegum") : h + QStringLiteral("salesum");
    // A constant stands in for the missing tax column, so the select keeps its shape and the
    // column numbers read below hold for both kinds.
    const QString vatColumn = kind.hasVat ? h + QStringLiteral("salevat") : QStringLiteral("cast(0 as double precision)");
    // Names header columns alone, so the same text serves both queries; the line query joins the
    // header table for it.
    const QString where = QStringLiteral(" where (%1date between :startdate and :enddate) and (%1gubun = '매출')").arg(h);
    const db::Params params{{QStringLiteral("startdate"), startdate}, {QStringLiteral("enddate"), enddate}};

    const db::RowSet docs = db::readRows(
        db,
        QStringLiteral("select %1no, %1date, %1method, %1doctype, %1saup, %1subcode, %1name, %1captain, %1add1,"
                       " %1add2, %1uptae, %1jongmok, %1email, %1email2, %2 as gum, %3 as vat, %1bigo, %1money,"
                       " %1moneycheck, %1bill, %1uncollect, %1yc, %1bun1, %1bun2 from %4")
                .arg(h, gumColumn, vatColumn, kind.headerTable)
            + where + QStringLiteral(" order by %1date, %1no").arg(h),
        params);
    // All the period's lines at once, grouped by document in stored order.
    const QString lineGum = kind.hasVat ? l + QStringLiteral("salegum") : l + QStringLiteral("salesum");
    const QString lineVat = kind.hasVat ? l + QStringLiteral("salevat") : QStringLiteral("cast(null as double precision)");
    // The order by document key is needed twice below: equal keys must stand together to form one
    // range, and the ranges must rise for the binary search. The line key after it keeps a
    // document's lines in sequence.
    const db::RowSet lines = db::readRows(
        db,
        QStringLiteral("select d.%1dno, d.%1il, d.%1product, d.%1gukuk, d.%1su, d.%1dan, d.%2 as gum, %3 as vat,"
                       " d.%1bigo from %4 d join %5 on %6 = d.%1dno")
                .arg(l, lineGum, kind.hasVat ? QStringLiteral("d.") + lineVat : lineVat, kind.lineTable,
                     kind.headerTable, kind.headerKey)
            + where + QStringLiteral(" order by d.%1dno, d.%2").arg(l, kind.lineKey),
        params);

    std::vector<ExportDoc> out;
    out.reserve(std::size_t(docs.rowCount()));
    int li = 0;
    // Lines come ordered by document key; documents by date then key, so look them up by key.
    std::vector<std::pair<int, std::pair<int, int>>> ranges; // key -> [from, to)
    // Collects each run of equal keys as a half-open range. Lines with the keys 5, 5, 8 give [0,
    // 2) for 5 and [2, 3) for 8.
    while (li < lines.rowCount()) {
        const int key = int(lines.integer(li, 0));
        const int from = li;
        while (li < lines.rowCount() && int(lines.integer(li, 0)) == key)
            ++li;
        ranges.push_back({key, {from, li}});
    }
    // A key without lines gets the range 0 to 0, so the loop over its lines does not run.
    const auto rangeOf = [&](int key) -> std::pair<int, int> {
        const auto it = std::lower_bound(ranges.begin(), ranges.end(), key,
                                         [](const auto &r, int k) { return r.first < k; });
        return it != ranges.end() && it->first == key ? it->second : std::pair{0, 0};
    };
    for (int r = 0; r < docs.rowCount(); ++r) {
        ExportDoc d;
        // The numbers are positions in the select above, so a column added in its middle moves the
        // reads after it.
        const QString method = docs.string(r, 2);
        d.chosen = method == u"N";
        d.sent = sentText(method);
        d.kind = kindText(docs.string(r, 3));
        d.date = docs.string(r, 1);
        d.saup = docs.string(r, 4);
        d.subcode = docs.string(r, 5);
        d.name = docs.string(r, 6);
        d.captain = docs.string(r, 7);
        d.address = docs.string(r, 8) + QLatin1Char(' ') + docs.string(r, 9);
        d.uptae = docs.string(r, 10);
        d.jongmok = docs.string(r, 11);
        d.email = docs.string(r, 12);
        d.email2 = docs.string(r, 13);
        d.gum = docs.real(r, 14);
        d.vat = docs.real(r, 15);
        d.bigo = docs.string(r, 16);
        d.money = docs.real(r, 17);
        d.moneycheck = docs.real(r, 18);
        d.bill = docs.real(r, 19);
        d.uncollect = docs.real(r, 20);
        d.yc = ycText(docs.string(r, 21));
        d.no = int(docs.integer(r, 0));
        d.serial = docs.string(r, 22) + docs.string(r, 23);

        const auto [from, to] = rangeOf(d.no);
        std::vector<ItemSlot> items;
        items.reserve(std::size_t(to - from));
        for (int i = from; i < to; ++i) {
            ItemSlot s;
            s.il = lines.string(i, 1);
            s.product = lines.string(i, 2);
            s.gukuk = lines.string(i, 3);
            s.su = lines.real(i, 4);
            s.dan = lines.real(i, 5);
            s.gum = lines.real(i, 6);
            if (kind.hasVat)
                s.vat = lines.real(i, 7);
            s.bigo = lines.string(i, 8);
            items.push_back(std::move(s));
        }
        d.items = itemSlots(items, d.gum, kind.hasVat ? d.vat : 0);
        // When itemSlots folds more than four lines it writes the document tax, here 0, into the
        // first slot. Emptying it again keeps a kind without tax from carrying a tax value there.
        if (!kind.hasVat)
            d.items[0].vat = QVariant();
        out.push_back(std::move(d));
    }
    return out;
}

// Gives up to 15 significant digits without trailing zeros or group separators: 1250.50 becomes
// 1250.5, and the sum of 0.1 and 0.2 becomes 0.3. From 1e15 upwards the format switches to an
// exponent.
QString numberText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also -0
    return QString::asprintf("%.15g", value);
}

// A missing value gives an empty cell, while a real 0 gives the text 0.
QString numberText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return numberText(value.toDouble());
}

// Names, widths, headers, column widths and required flags come from separate functions, but all
// walk columnsOf, so entry i in each result speaks of the same column.
QStringList uploadFieldNames(const HomeTaxKind &kind)
{
    QStringList out;
    for (const UploadColumn *c : columnsOf(kind))
        out << c->field;
    return out;
}

std::vector<int> uploadFieldWidths(const HomeTaxKind &kind)
{
    std::vector<int> out;
    for (const UploadColumn *c : columnsOf(kind))
        out.push_back(c->width);
    return out;
}

std::vector<UploadRecord> fillHomeTaxData(const std::vector<ExportDoc> &docs, const Supplier &s,
                                          const HomeTaxKind &kind)
{
    const std::vector<int> widths = uploadFieldWidths(kind);
    const bool vat = kind.hasVat();
    std::vector<UploadRecord> out;
    for (const ExportDoc &d : docs) {
        if (!d.chosen)
            continue;
        // The appends below follow the column table exactly, and tax fields are added under the
        // same condition that keeps their columns. A field too many or too few would shift the
        // cells after it; Q_ASSERT catches that in debug builds.
        QStringList f;
        f.reserve(kind.fieldCount());
        if (vat)
            f << (d.kind == u"일반" ? QStringLiteral("01") : d.kind == u"영세" ? QStringLiteral("02") : QString());
        else
            f << QStringLiteral("05");
        // Works on a copy because remove changes the string: 2024-03-05 becomes 20240305, the 8
        // bytes the column allows.
        f << QString(d.date).remove(QLatin1Char('-'));
        f << app::DigitsOnly(s.saup) << app::DigitsOnly(s.subcode) << s.name << s.daepyo
          << s.add1 + QLatin1Char(' ') + s.add2 << s.uptae << s.jongmok << s.email;
        f << app::DigitsOnly(d.saup) << app::DigitsOnly(d.subcode) << d.name << d.captain << d.address << d.uptae
          << d.jongmok << d.email << d.email2;
        f << numberText(d.gum);
        if (vat)
            f << numberText(d.vat);
        f << d.bigo;
        for (const ItemSlot &slot : d.items) {
            f << slot.il << slot.product << slot.gukuk << numberText(slot.su) << numberText(slot.dan)
              << numberText(slot.gum);
            if (vat)
                f << numberText(slot.vat);
            f << slot.bigo;
        }
        f << numberText(d.money) << numberText(d.moneycheck) << numberText(d.bill) << numberText(d.uncollect);
        f << (d.yc == u"영수" ? QStringLiteral("01") : d.yc == u"청구" ? QStringLiteral("02") : QString());
        Q_ASSERT(f.size() == int(widths.size()));
        // The widths are bytes in CP949, where a Hangul syllable takes two: a name column of 70
        // holds 35 syllables. Numbers and codes go through the same cut.
        for (int i = 0; i < f.size(); ++i)
            f[i] = text::cutCp949(f[i], widths[std::size_t(i)]);
        out.push_back({std::move(f), d.no, d.serial});
    }
    return out;
}

// With 100 documents to a file, 250 give 3 files with 50 in the last, and 200 give 2 files with
// 100 in the last, since a rest of 0 means a full file. Zero or fewer return the default plan.
FilePlan FilePlan::of(int documents)
{
    FilePlan p;
    if (documents <= 0)
        return p;
    const int rest = documents % kDocumentsPerFile;
    p.files = documents / kDocumentsPerFile + (rest ? 1 : 0);
    p.lastCount = rest ? rest : kDocumentsPerFile;
    return p;
}

QString planMessage(int documents, int files)
{
    return QString::number(documents) + QStringLiteral("건의 세금계산서 발급 건이 선택되어 ") + QString::number(files)
           + QStringLiteral("개의 홈택스 엑셀 업로드 양식이 생성됩니다.");
}

QString proposedFileName(const HomeTaxKind &kind, const QDate &today, int file)
{
    return today.toString(QStringLiteral("yyMMdd")) + kind.fileWord + QString::number(file);
}

QStringList uploadHeaders(const HomeTaxKind &kind)
{
    QStringList out;
    for (const UploadColumn *c : columnsOf(kind))
        out << c->header;
    // The shared table's first header lists the codes 01 and 02; a kind without tax writes 05 in
    // that column, so its header is replaced.
    if (!kind.hasVat())
        out[0] = QStringLiteral("전자(세금)계산서 종류\n(05:일반)");
    return out;
}

QStringList uploadNotes()
{
    return {QStringLiteral("★주황색으로 표시된 부분은 필수입력항목으로 반드시 입력하셔야 합니다.\n"
                           "★아래 \"항목설명\" 시트를 참고하여 작성하시기 바랍니다."),
            QStringLiteral("★실제 업로드할 DATA는 7행부터 입력하여야 합니다. 최대 100건까지 입력이 가능하나, 발급은 "
                           "최대 10건씩 처리가 됩니다.(100건 초과 자료는 처리 안됨)\n"
                           "★임의로 행을 추가하거나 삭제하는 경우 파일을 제대로 읽지 못하는 경우가 있으므로, 주어진 "
                           "양식안에 반드시 작성을 하시기 바랍니다."),
            QStringLiteral("★전자(세금)계산서 종류는 엑셀 업로드 양식에 따라 해당 전자(세금)계산서 종류코드를 반드시 "
                           "입력하셔야 합니다.\n"
                           "★품목은 1건이상 입력해야 합니다.\n"
                           "★공급받는자 등록번호는 사업자등록번호, 주민등록번호를 입력할 수 있습니다.\n"
                           "   외국인인 경우 \"9999999999999\"를 입력하시고, 비고란에  외국인등록번호 또는 여권번호를 "
                           "입력하시기 바랍니다.")};
}

std::vector<double> uploadColumnWidths(const HomeTaxKind &kind)
{
    std::vector<double> out;
    for (const UploadColumn *c : columnsOf(kind))
        out.push_back(c->columnWidth);
    return out;
}

std::vector<bool> uploadRequired(const HomeTaxKind &kind)
{
    std::vector<bool> out;
    for (const UploadColumn *c : columnsOf(kind))
        out.push_back(c->required);
    return out;
}

// Fills the sheet from the top: title, three notes, an empty row, the headers, then count records
// starting at first. The caller must keep first + count within the number of records. With first
// 100 and count 50 the block has 56 rows, and index 6, the sheet's row 7, holds record 100.
std::vector<QStringList> uploadBlock(const HomeTaxKind &kind, const std::vector<UploadRecord> &records, int first,
                                     int count)
{
    const int columns = kind.fieldCount();
    std::vector<QStringList> block(std::size_t(6 + count), QStringList(columns, QString()));
    block[0][0] = kind.title;
    const QStringList notes = uploadNotes();
    for (int i = 0; i < 3; ++i)
        block[std::size_t(1 + i)][0] = notes[i];
    block[5] = uploadHeaders(kind);
    for (int i = 0; i < count; ++i)
        block[std::size_t(6 + i)] = records[std::size_t(first + i)].fields;
    return block;
}

// The lengths here are text for the reader; the actual cuts come from the column table. The fourth
// value is 1 where that table marks a column as required and 2 where it does not, going by item 1
// for the item columns; the two heading rows have 0.
std::vector<DescriptionRow> descriptionRows(const HomeTaxKind &kind)
{
    const QString mail = QStringLiteral("전자(세금)계산서 발급내역 및 원본 xml화일이 입력된 이메일 주소로 발송됩니다.");
    const QString code = QStringLiteral("사업자단위과세제도에 따라 국세청에서 부여한 코드");
    std::vector<DescriptionRow> rows = {
        {QStringLiteral("* 길이(byte) - 영문자, 숫자는 1byte, 한글은 2byte입니다."), {}, {}, 0, 24},
        {QStringLiteral("항목"), QStringLiteral("길이(byte)"), QStringLiteral("비 고"), 0, 24},
        {QStringLiteral("전자(세금)계산서 종류\n(01:일반, 02:영세율)"), QStringLiteral("2"),
         QStringLiteral("일반전자세금계산서는 '01', 영세율전자세금계산서는 '02'를 반드시 입력하여야 합니다."), 1, 30},
        {QStringLiteral("작성일자"), QStringLiteral("8"), QStringLiteral("YYYYMMDD 형식"), 1, 12},
        {QStringLiteral("공급자 등록번호\n(\"-\"없이 입력)"), QStringLiteral("10"),
         QStringLiteral("공급자의 사업자등록번호를 입력하시기 바랍니다."), 1, 24},
        {QStringLiteral("공급자\n종사업장번호"), QStringLiteral("4"), code, 2, 24},
        {QStringLiteral("공급자 상호"), QStringLiteral("70"), {}, 1, 12},
        {QStringLiteral("공급자 성명"), QStringLiteral("30"), {}, 1, 12},
        {QStringLiteral("공급자 사업장주소"), QStringLiteral("150"), {}, 2, 12},
        {QStringLiteral("공급자 업태"), QStringLiteral("40"), {}, 2, 12},
        {QStringLiteral("공급자 종목"), QStringLiteral("60"), {}, 2, 12},
        {QStringLiteral("공급자 이메일"), QStringLiteral("40"), mail, 2, 12},
        {QStringLiteral("공급받는자 등록번호\n(\"-\"없이 입력)"), QStringLiteral("10"),
         QStringLiteral("공급받는자의 사업자등록번호(10자리), 주민등록번호(13자리), 외국인번호(9999999999999)를 "
                        "입력하시기 바랍니다. "),
         1, 24},
        {QStringLiteral("공급받는자\n종사업장번호"), QStringLiteral("4"), code, 2, 24},
        {QStringLiteral("공급받는자 상호"), QStringLiteral("70"), {}, 1, 12},
        {QStringLiteral("공급받는자 성명"), QStringLiteral("30"), {}, 1, 12},
        {QStringLiteral("공급받는자 사업장주소"), QStringLiteral("150"), {}, 2, 12},
        {QStringLiteral("공급받는자 업태"), QStringLiteral("40"), {}, 2, 12},
        {QStringLiteral("공급받는자 종목"), QStringLiteral("60"), {}, 2, 12},
        {QStringLiteral("공급받는자 이메일"), QStringLiteral("40"), mail, 2, 12},
        {QStringLiteral("공급받는자 이메일"), QStringLiteral("40"), mail, 2, 12},
        {QStringLiteral("공급가액"), QStringLiteral("15"), {}, 1, 12},
        {QStringLiteral("세액"), QStringLiteral("15"), {}, 1, 12},
        {QStringLiteral("비고"), QStringLiteral("150"),
         QStringLiteral("공급받는자가 외국인인 경우, 외국인등록번호 또는 여권번호 입력."), 2, 12},
        {QStringLiteral("일자1,2,3,4\n(2자리, 작성년월 제외)"), QStringLiteral("2"),
         QStringLiteral("년월을 제외한 일자 2자리만 입력 가능합니다. (년월은 입력한 작성일자의 년월이 적용됩니다.)"), 1,
         24},
        {QStringLiteral("품목1,2,3,4"), QStringLiteral("100"), {}, 2, 12},
        {QStringLiteral("규격1,2,3,4"), QStringLiteral("60"), {}, 2, 12},
        {QStringLiteral("수량1,2,3,4"), QStringLiteral("10.2"), QStringLiteral("정수10자리, 소수점 2자리 까지 입력 가능합니다."),
         2, 12},
        {QStringLiteral("단가1,2,3,4"), QStringLiteral("13.2"), QStringLiteral("정수13자리, 소수점 2자리 까지 입력 가능합니다."),
         2, 12},
        {QStringLiteral("공급가액1,2,3,4"), QStringLiteral("15"), {}, 1, 12},
        {QStringLiteral("세액1,2,3,4"), QStringLiteral("15"), {}, 1, 12},
        {QStringLiteral("품목비고1,2,3,4"), QStringLiteral("100"), {}, 2, 12},
        {QStringLiteral("현금"), QStringLiteral("15"), {}, 2, 12},
        {QStringLiteral("수표"), QStringLiteral("15"), {}, 2, 12},
        {QStringLiteral("어음"), QStringLiteral("15"), {}, 2, 12},
        {QStringLiteral("외상미수금"), QStringLiteral("15"), {}, 2, 12},
        {QStringLiteral("영수(01)\n청구(02)"), QStringLiteral("2"), QStringLiteral("01, 02만 입력 가능합니다."), 1, 24},
    };
    if (!kind.hasVat()) {
        // The later row goes first. Erasing 22 before 30 would move the item tax row to 29, and
        // index 30 would then hit the row after it. Row 2 lies before both and keeps its index.
        rows.erase(rows.begin() + 30); // 세액1,2,3,4
        rows.erase(rows.begin() + 22); // 세액
        rows[2] = {QStringLiteral("전자(세금)계산서 종류\n(05:일반)"), QStringLiteral("2"),
                   QStringLiteral("일반전자계산서는 '05'를 반드시 입력하여야 합니다."), 1, 30};
    }
    return rows;
}

// Sets the method of each document to E, whatever it was before, so the next load shows 엑셀 and
// does not tick it beforehand. Keys must be integer texts, since toInt gives 0 for others.
void markExported(db::Database &db, const InvoiceKind &kind, const QStringList &keys)
{
    const QString sql = QStringLiteral("update %1 set %2method = :temethod where %3 = :no")
                            .arg(kind.headerTable, kind.headerPrefix, kind.headerKey);
    // One transaction covers all the keys passed in, so a failure at one of them leaves none of
    // the documents marked. An empty list runs no update.
    db::withTransaction(db, [&] {
        for (const QString &key : keys)
            db::execWrite(db, sql, {{QStringLiteral("temethod"), QStringLiteral("E")}, {QStringLiteral("no"), key.toInt()}});
    });
}

} // namespace kovantu::invoices::hometax
