/*
 * Builds the text cells of a printed invoice or bill page from the entry window, a register row
 * with its items, or a batch row. The three from... functions return the same structure: they set
 * the serial, circle mark, receiver, amounts and item rows, then blank what the print options
 * switch off. They leave the supplier cells empty, so a caller also has to run fillSupplier.
 * Amounts go through formatWhole and formatDecimal, where zero and non-finite values become an
 * empty cell, while the single-digit boxes are filled from ungrouped text.
 */
#include "invoices/paper/printdata.h"

#include "app/libmain.h"
#include "app/settings.h"
#include "invoices/paper/invoicerecords.h"
#include "platform/errors.h"

#include <QLocale>

#include <cmath>

namespace kovantu::invoices {

const QString kTooManyRowsForPaper =
    QStringLiteral("품목이 4개를 넘어 종이 양식에 모든 품목을 인쇄할 수 없습니다. 전자 발급 내역은 해당 서비스에서 확인하세요.");

namespace {

const QString kPrints = QStringLiteral("인쇄함");
const QString kNoPrint = QStringLiteral("인쇄안함");

// Expects digits only, because a sign would be counted as a digit. A comma goes in wherever the
// number of characters still to come is a multiple of three: "1234567" gets one with 6 left and
// one with 3 left, giving "1,234,567".
QString grouped(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// A box's text as a number: separators dropped; empty or not a number reads 0.
double boxValue(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    return t.trimmed().toDouble();
}

// A blank box stays blank, and a box holding "0" also becomes blank, because formatWhole returns
// nothing for zero.
QString boxWhole(const QString &text)
{
    return text.trimmed().isEmpty() ? QString() : formatWhole(boxValue(text));
}

QString boxDecimal(const QString &text)
{
    return text.trimmed().isEmpty() ? QString() : formatDecimal(boxValue(text));
}

// Compares with the words shown in the list, not the stored letters y and c; any other text leaves
// both choices uncircled.
CircleMark markOf(const QString &word)
{
    if (word == QStringLiteral("영수"))
        return CircleMark::Receipt;
    if (word == QStringLiteral("청구"))
        return CircleMark::Claim;
    return CircleMark::Neither;
}

// The first two cells take the third and fourth characters of bun1, the other four the start of
// bun2: "2024" and "0012" print as 2 4 0 0 1 2. QString::mid past the end gives an empty string,
// so short texts leave blank cells.
void setSerial(PaperInvoicePrintData &d, const QString &bun1, const QString &bun2, bool print)
{
    d.serial = {};
    if (!print)
        return;
    d.serial[0] = bun1.mid(2, 1);
    d.serial[1] = bun1.mid(3, 1);
    for (int i = 0; i < 4; ++i)
        d.serial[size_t(2 + i)] = bun2.mid(i, 1);
}

// Reads ten entries by index, so registrationNumberBoxes has to return at least ten, even for an
// empty or short number.
void setRegistration(PaperInvoicePrintData &d, const QString &saup)
{
    const QStringList digits = app::registrationNumberBoxes(saup);
    for (int i = 0; i < 10; ++i)
        d.receiverNo[size_t(i)] = digits.at(i);
}

// Right-aligned characters of a whole-won text into n boxes; a longer text fills none.
template <size_t N>
void fillDigits(std::array<QString, N> &boxes, const QString &text)
{
    boxes = {};
    const qsizetype n = text.size();
    // Keeps the index below from going negative: with 10 boxes, a 3-character text lands in boxes
    // 7, 8 and 9.
    if (n < 1 || n > qsizetype(N))
        return;
    for (qsizetype i = 0; i < n; ++i)
        boxes[size_t(qsizetype(N) - n + i)] = text.at(i);
}

// Unlike formatWhole this keeps a zero as "0" and adds no separators; a minus sign takes up a box
// of its own.
QString wholeText(double v)
{
    return QString::number(static_cast<qlonglong>(roundWon(v)));
}

// blankCount is the number of unused supply boxes: 1500000 has 7 characters, so it reads "3". A
// bill has no tax, so its tax boxes stay empty.
void setAmountBoxes(PaperInvoicePrintData &d, double gum, double vat, bool bill)
{
    const QString g = wholeText(gum);
    d.blankCount = QString::number(10 - g.size());
    fillDigits(d.price, g);
    if (!bill)
        fillDigits(d.tax, wholeText(vat));
}

void emptyDates(PaperInvoicePrintData &d)
{
    d.year.clear();
    d.month.clear();
    d.day.clear();
    for (PrintRow &r : d.rows) {
        r.month.clear();
        r.day.clear();
    }
}

} // namespace

QString formatWhole(double v)
{
    // NaN and infinity have no integer value, so they must be turned away before the cast below.
    if (!std::isfinite(v))
        return {};
    // Halves away from zero, as a display format rounds.
    const double r = std::round(v);
    // Tested after rounding, so 0.4 and -0.4 also give an empty cell instead of "0" or "-0".
    if (r == 0)
        return {};
    // The sign is taken off before grouping and put back afterwards: -1234.5 rounds to -1235 and
    // prints as "-1,235".
    const QString digits = QString::number(static_cast<qlonglong>(std::fabs(r)));
    return (r < 0 ? QStringLiteral("-") : QString()) + grouped(digits);
}

QString formatDecimal(double v)
{
    if (!std::isfinite(v))
        return {};
    const double r = std::round(v * 1000) / 1000;
    if (r == 0)
        return {};
    // Three fixed decimals guarantee a point, which stops the zero-stripping loop before it
    // reaches the whole part: "1000.000" shrinks to "1000." and then "1000", never to "1".
    QString t = QString::number(std::fabs(r), 'f', 3);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    // The fraction keeps its point and is not grouped: "1234.5" splits into "1234" and ".5" and
    // becomes "1,234.5".
    const QString rest = dot < 0 ? QString() : t.mid(dot);
    return (r < 0 ? QStringLiteral("-") : QString()) + grouped(whole) + rest;
}

PrintOptions PrintOptions::of(const app::Settings &s)
{
    // The values are matched by position to serial, date and memo, so this order must follow the
    // member order in PrintOptions.
    return {s.text(QStringLiteral("se_bun")), s.text(QStringLiteral("se_date")), s.text(QStringLiteral("se_memo_prn"))};
}

void fillSupplier(PaperInvoicePrintData &d, const app::Settings &s)
{
    d.supplierNo = app::registrationNumberText(s.text(QStringLiteral("my_saup")));
    d.supplierName = s.text(QStringLiteral("my_name"));
    d.supplierBoss = s.text(QStringLiteral("my_daepyo"));
    d.supplierAddr1 = s.text(QStringLiteral("my_add1"));
    d.supplierAddr2 = s.text(QStringLiteral("my_add2"));
    d.supplierBiz = s.text(QStringLiteral("my_uptae"));
    d.supplierItem = s.text(QStringLiteral("my_jongmok"));
}

PaperInvoicePrintData fromEntryWindow(const EntryFields &f, bool bill)
{
    PaperInvoicePrintData d;
    d.bill = bill;
    setSerial(d, f.bun1, f.bun2, f.printSerial);
    d.mark = f.yc == 0 ? CircleMark::Receipt : f.yc == 1 ? CircleMark::Claim : CircleMark::Neither;
    for (int i = 0; i < 10; ++i)
        d.receiverNo[size_t(i)] = f.saup[size_t(i)];
    d.receiverName = f.name;
    d.receiverBoss = f.captain;
    d.receiverAddr1 = f.add1;
    d.receiverAddr2 = f.add2;
    d.receiverBiz = f.uptae;
    d.receiverItem = f.jongmok;
    d.year = f.year.mid(2, 2);
    d.month = f.month;
    d.day = f.day;
    d.blankCount = f.blankCount;
    // The window counts digit boxes from the units upward and the page from the highest place
    // down, so the order is reversed: gong[0] goes to price[9].
    for (int i = 0; i < 10; ++i)
        d.price[size_t(i)] = f.gong[size_t(9 - i)];
    if (!bill)
        for (int i = 0; i < 9; ++i)
            d.tax[size_t(i)] = f.taxDigits[size_t(8 - i)];
    for (int i = 0; i < 4; ++i) {
        const EntryFields::Line &l = f.lines[size_t(i)];
        PrintRow &r = d.rows[size_t(i)];
        r = {l.month, l.day, l.item, l.size, boxDecimal(l.su), boxDecimal(l.dan), boxWhole(l.won),
             bill ? QString() : boxWhole(l.tax), l.bigo};
        // Keeps the position of the last row with an item, not a count: items in rows 1 and 3 give
        // 3.
        if (!l.item.isEmpty())
            d.lastRow = i + 1;
    }
    d.total = formatWhole(boxValue(f.handsum));
    d.money = formatWhole(boxValue(f.money));
    d.moneycheck = formatWhole(boxValue(f.moneycheck));
    d.billPart = formatWhole(boxValue(f.bill));
    d.uncollect = formatWhole(boxValue(f.uncollect));
    d.memo = f.printMemo ? f.memo : QString();
    // Has to come after the rows are filled, because emptyDates clears the month and day of each
    // row as well as the document date.
    if (!f.printDate)
        emptyDates(d);
    return d;
}

PaperInvoicePrintData fromRegister(const RegisterDocRow &row, const std::vector<RegisterItemRow> &items,
                                   const PrintOptions &o, bool bill)
{
    // Checked before anything is built; the page has four rows, and the loop below writes to
    // d.rows by item index without a further test.
    if (items.size() > 4)
        throw UserError(kTooManyRowsForPaper);
    PaperInvoicePrintData d;
    d.bill = bill;
    setSerial(d, row.bun1, row.bun2, o.serial == kPrints);
    d.mark = markOf(row.yc);
    setRegistration(d, row.saup);
    d.receiverName = row.name;
    d.receiverBoss = row.captain;
    d.receiverAddr1 = row.add1;
    d.receiverAddr2 = row.add2;
    d.receiverBiz = row.uptae;
    d.receiverItem = row.jongmok;
    // The date text is cut by position and must be in the form yyyy-MM-dd: "2024-03-15" gives 24,
    // 03 and 15.
    d.year = row.date.mid(2, 2);
    d.month = row.date.mid(5, 2);
    d.day = row.date.mid(8, 2);
    setAmountBoxes(d, row.gum, row.vat, bill);
    for (size_t i = 0; i < items.size(); ++i) {
        const RegisterItemRow &it = items[i];
        d.rows[i] = {it.wol, it.il, it.product, it.gukuk, formatDecimal(it.su), formatDecimal(it.dan),
                     formatWhole(bill ? it.sum : it.gum), bill ? QString() : formatWhole(it.vat), QString()};
        d.lastRow = int(i) + 1;
    }
    d.total = formatWhole(bill ? row.gum : row.sum);
    d.money = formatWhole(row.money);
    d.moneycheck = formatWhole(row.moneycheck);
    d.billPart = formatWhole(row.bill);
    d.uncollect = formatWhole(row.uncollect);
    d.memo = o.memo == kPrints ? row.bigo : QString();
    // Dates are printed unless the option says not to, while serial and memo are printed only when
    // their option says so. An option with neither word therefore shows the dates and hides the
    // other two.
    if (o.date == kNoPrint)
        emptyDates(d);
    return d;
}

PaperInvoicePrintData fromBatch(const BatchPrintRow &row, const PrintOptions &o, bool bill)
{
    PaperInvoicePrintData d;
    d.bill = bill;
    setSerial(d, row.bun1, row.bun2, o.serial == kPrints);
    d.mark = markOf(row.yc);
    setRegistration(d, row.saup);
    d.receiverName = row.name;
    d.receiverBoss = row.captain;
    d.receiverAddr1 = row.add1;
    d.receiverAddr2 = row.add2;
    d.receiverBiz = row.uptae;
    d.receiverItem = row.jongmok;
    // An invalid date becomes an empty string here, which leaves the year, month and day cells
    // empty.
    const QString date = row.date.toString(QStringLiteral("yyyy-MM-dd"));
    d.year = date.mid(2, 2);
    d.month = date.mid(5, 2);
    d.day = date.mid(8, 2);
    setAmountBoxes(d, row.gum, row.vat, bill);
    // A batch row has no item list, so the whole document prints as one line with the document's
    // own date, item text and amounts.
    d.rows[0] = {date.mid(5, 2), date.mid(8, 2), row.pummyung, QString(), QString(), QString(),
                 formatWhole(row.gum), bill ? QString() : formatWhole(row.vat), QString()};
    d.lastRow = 1;
    d.total = formatWhole(bill ? row.gum : row.sum);
    // An absent part and a part of zero both print as an empty cell.
    const auto part = [](const std::optional<double> &v) { return v ? formatWhole(*v) : QString(); };
    d.money = part(row.money);
    d.moneycheck = part(row.moneycheck);
    d.billPart = part(row.bill);
    d.uncollect = part(row.uncollect);
    d.memo = o.memo == kPrints ? row.bigo : QString();
    if (o.date == kNoPrint)
        emptyDates(d);
    return d;
}

} // namespace kovantu::invoices
