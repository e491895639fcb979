/*
 * Fills and colours the template statements of 14 or 40 rows. layOutTemplateStatement moves, sizes
 * and formats the views of a loaded template, and TemplateStatementFeed then answers the report
 * engine's callbacks while the pages are prepared. Detail_Row is the shared cursor: the body
 * dataset advances it, the supplier's cells read the row it stands on, and the receiver's numbered
 * variables count back from it. Both ways of reading add to the same running sums, which are
 * cleared when read. Hidden values are still served to the engine and vanish by taking the colour
 * of their background.
 */
#include "documents/statements/templatestatement.h"

#include <QDir>

#include <charconv>
#include <cmath>

namespace kovantu::statements {

using app::StatementLayout;
using report::kUnitsPerMm;

namespace {

// The receiver's copy sits 9 mm lower within the page footer than the supplier's within its band.
constexpr double kLowerStampOffset = 34.0158;
// The width of one identity box: on the purchase side the two boxes of a copy trade places.
constexpr double kBoxSwap = 347.338807;

// Each name occurs twice in a copy, with the suffix 1 or 2 for its two identity boxes, as in
// dMemoSBussNum1 and dMemoSBussNum2.
const QStringList kBoxFields = {QStringLiteral("BussNum"), QStringLiteral("ComName"), QStringLiteral("Name"),
                                QStringLiteral("Addr"),    QStringLiteral("BCondi"),  QStringLiteral("BItem"),
                                QStringLiteral("TelNum"),  QStringLiteral("FaxNum")};
// The receiver's line cells of rows 1 to 14, by column.
const QStringList kLowerColumns = {QStringLiteral("No"),  QStringLiteral("ItemName"), QStringLiteral("Unit"),
                                   QStringLiteral("QTY"), QStringLiteral("Pri"),      QStringLiteral("Supply"),
                                   QStringLiteral("Tax")};
// The supplier's line cells, in the same column order.
const QStringList kUpperCells = {QStringLiteral("dMemosNo"),       QStringLiteral("dMemoItemName"),
                                 QStringLiteral("dMemosunt"),      QStringLiteral("dMemosQuantity"),
                                 QStringLiteral("dMemoUntCost"),   QStringLiteral("dMemosSupplyPr"),
                                 QStringLiteral("dMemosTax")};
const QStringList kFooterKeys = {QStringLiteral("Deposit"), QStringLiteral("Amount"), QStringLiteral("Bremain"),
                                 QStringLiteral("Cremain"), QStringLiteral("Memo3"),  QStringLiteral("PrtDate")};
// Variables carry a row number after one of these names, as in "ItemName3"; variable() takes the
// two apart.
const QStringList kVariableBases = {QStringLiteral("GrNo"),      QStringLiteral("sNo"),     QStringLiteral("ItemName"),
                                    QStringLiteral("sunt"),      QStringLiteral("sQuantity"), QStringLiteral("UntCost"),
                                    QStringLiteral("sSupplyPr"), QStringLiteral("sTax")};

// Second half of the summedCells_ key, so that each column of a line is counted on its own.
enum Column { Quantity = 0, Supply = 1, Tax = 2 };

// Rows run in pairs: 1 and 2 give "f", 3 and 4 give "c", 5 and 6 give "f" again. The letter is
// part of the view's name, and repaint() reads it back to tell a shaded row, so it must agree with
// rowFill().
QString rowLetter(int k)
{
    return (k % 4 == 3 || k % 4 == 0) ? QStringLiteral("c") : QStringLiteral("f");
}

// Column "QTY" in row 7 gives "dMemoQTY7c".
QString lowerCell(const QString &column, int k)
{
    return QStringLiteral("dMemo") + column + QString::number(k) + rowLetter(k);
}

// Any other setting gives an empty text, which the caller takes as leave the template's own format
// alone.
QString decimalsFormat(const QString &decimals)
{
    if (decimals == u"0")
        return QStringLiteral("#,##0");
    if (decimals == u"1")
        return QStringLiteral("#,##0.0");
    if (decimals == u"2")
        return QStringLiteral("#,##0.00");
    if (decimals == u"3")
        return QStringLiteral("#,##0.000");
    return {};
}

report::TemplateView &viewOf(report::ReportTemplate &tmpl, const QString &name)
{
    report::TemplateView *v = tmpl.view(name);
    // require() throws for the missing name, so the dereference below is reached with a view in
    // hand.
    if (!v)
        tmpl.require({name}); // throws naming the file and the view
    return *v;
}

// Text that does not read as a number is not the sentinel. The small tolerance allows for rounding
// in the conversion.
bool isSentinel(const QVariant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && std::abs(d - kHiddenCellValue) < 1e-9;
}

// The shortest text that reads back as the same number.
QString shortestText(double value)
{
    // The shortest form of a double fits easily in 64 characters. to_chars writes no terminating
    // zero, so the length comes from the returned pointer.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// For these deal kinds the two identity boxes of each copy change places in
// layOutTemplateStatement.
bool purchaseSide(const QString &kind)
{
    return kind == u"B" || kind == u"C" || kind == u"F" || kind == u"H";
}

const QColor kWhite(Qt::white);
const QColor kBlack(Qt::black);
const QColor kPlain14Shade(255, 223, 223); // the supplier's copy of "4"
const QColor kPlain40Shade(219, 228, 255); // "6", and the receiver's copy of "4"

} // namespace

bool isTemplateStatementLayout(StatementLayout layout)
{
    return templateStatementBlockCount(layout) != 0;
}

// Zero doubles as the answer that a layout is not a template one, which isTemplateStatementLayout
// relies on.
int templateStatementBlockCount(StatementLayout layout)
{
    switch (layout) {
    case StatementLayout::New14Plain:
    case StatementLayout::New14Form: return 14;
    case StatementLayout::New40Plain:
    case StatementLayout::New40Form: return 40;
    default: return 0;
    }
}

bool templateStatementDrawsForm(StatementLayout layout)
{
    return layout == StatementLayout::New14Plain || layout == StatementLayout::New40Plain;
}

// The path is relative to the program folder, and empty for a layout without a template.
QString templateStatementPath(StatementLayout layout)
{
    QString file;
    switch (layout) {
    case StatementLayout::New14Plain: file = QStringLiteral("거래명세서 신형 14줄 순백지.fr3"); break;
    case StatementLayout::New14Form: file = QStringLiteral("거래명세서 신형 14줄 양식지.fr3"); break;
    case StatementLayout::New40Plain: file = QStringLiteral("거래명세서 신형 40줄 순백지.fr3"); break;
    case StatementLayout::New40Form: file = QStringLiteral("거래명세서 신형 40줄 양식지.fr3"); break;
    default: return {};
    }
    return QStringLiteral("report/거래명세서/") + file;
}

TemplateStatementOptions templateStatementOptions(const app::Settings &s)
{
    using P = app::PrintOption;
    TemplateStatementOptions o;
    o.layout = s.statementLayout();
    o.code = s.prints(P::NewCode);
    o.price = s.prints(P::NewPrice);
    o.supply = s.prints(P::NewSupply);
    o.deposit = s.prints(P::NewDeposit);
    o.previousBalance = s.prints(P::NewPreviousBalance);
    o.presentBalance = s.prints(P::NewPresentBalance);
    o.lineDate = s.prints(P::NewLineDate);
    o.totalInSupply = s.text(QStringLiteral("ga_newamt")) == app::settingwords::TotalAmount;
    o.topDate = s.prints(P::NewTopDate);
    o.topPerson = s.prints(P::NewTopPerson);
    o.bottomMemo = s.prints(P::NewMemo);
    o.bottomDateTime = s.prints(P::NewBottomDateTime);
    // Margins and stamp sizes are whole millimetres. A missing number counts as 0, so an unset
    // margin moves nothing.
    const auto mm = [&s](const char *column) { return double(s.wholeNumber(QLatin1String(column)).value_or(0)); };
    o.upperTop = mm("ga_newstop1");
    o.lowerTop = mm("ga_newrtop1");
    o.left = mm("ga_newleft");
    o.stamp = s.uses(app::UseOption::StatementStamp);
    o.stampTop = mm("do_myung_top");
    o.stampLeft = mm("do_myung_left");
    o.stampWidth = mm("do_myung_width");
    o.stampHeight = mm("do_myung_height");
    o.quantityDecimals = s.text(QStringLiteral("ki_sosu_su"));
    o.priceDecimals = s.text(QStringLiteral("ki_sosu_dan"));
    return o;
}

// Lists what a template must contain: 4 fixed names, 27 for each of the two copies, 7 supplier
// line cells and 7 times 14 receiver cells, 163 in all. The layout code dereferences these views
// and bands, so a name it newly uses belongs here too.
QStringList templateStatementNames()
{
    QStringList names = {QStringLiteral("PageHeader1"), QStringLiteral("PageFooter1"), QStringLiteral("pic1"),
                         QStringLiteral("pic2")};
    for (const QString &copy : {QStringLiteral("S"), QStringLiteral("R")}) {
        for (const QString &field : kBoxFields)
            for (const QString &side : {QStringLiteral("1"), QStringLiteral("2")})
                names << QStringLiteral("dMemo") + copy + field + side;
        for (const QString &sum : {QStringLiteral("QtyAmt"), QStringLiteral("SupplyAmt"), QStringLiteral("TaxAmt")})
            names << QStringLiteral("dMemo") + copy + sum;
        for (const QString &key : kFooterKeys)
            names << QStringLiteral("dMemo") + copy + key;
        names << QStringLiteral("dMemo") + copy + QStringLiteral("Date")
              << QStringLiteral("dMemo") + copy + QStringLiteral("Person");
    }
    names << kUpperCells;
    for (const QString &column : kLowerColumns)
        for (int k = 1; k <= 14; ++k)
            names << lowerCell(column, k);
    return names;
}

void layOutTemplateStatement(report::ReportTemplate &tmpl, const TemplateStatementOptions &o, const QString &dealKind)
{
    // Comes before any change, so that the bands fetched below are known to exist. The template
    // must be freshly loaded, because the moves below are relative and a second pass would shift
    // everything twice.
    tmpl.require(templateStatementNames());
    const bool fourteen = templateStatementBlockCount(o.layout) == 14;

    report::TemplateBand &header = *tmpl.band(QStringLiteral("PageHeader1"));
    report::TemplateBand &footer = *tmpl.band(QStringLiteral("PageFooter1"));
    // A margin beyond the band's own height leaves it empty rather than negative.
    if (fourteen) {
        // 34.0158 units are 9 mm, so a millimetre is about 3.78 units. An upperTop of 5 gives 31 +
        // 18.9 = 49.9, while -10 would give -6.8 and is held at 0.
        header.height = std::max(0.0, 31 + o.upperTop * kUnitsPerMm);
        // The lower margin is subtracted: a lowerTop of 5 shortens the footer from 562 to about
        // 543.1.
        footer.height = std::max(0.0, 562 - o.lowerTop * kUnitsPerMm);
        footer.visible = true;
    } else {
        header.height = std::max(0.0, 41 + o.upperTop * kUnitsPerMm);
        // With 40 rows there is no receiver's copy in the footer. Its views must exist all the
        // same, since the formatting below still addresses them.
        footer.height = 0;
        footer.visible = false;
    }

    // Shifts every view sideways, before the boxes trade places and the stamps are set.
    const double shift = o.left * kUnitsPerMm;
    for (report::TemplateView *v : tmpl.allViews())
        v->moveBy(shift, 0);

    if (purchaseSide(dealKind)) {
        for (const QString &copy : {QStringLiteral("S"), QStringLiteral("R")}) {
            for (const QString &field : kBoxFields) {
                // Box 1 moves right by one box width and box 2 left by the same, so the two
                // exchange places and keep the left margin already applied.
                viewOf(tmpl, QStringLiteral("dMemo") + copy + field + QStringLiteral("1")).moveBy(kBoxSwap, 0);
                viewOf(tmpl, QStringLiteral("dMemo") + copy + field + QStringLiteral("2")).moveBy(-kBoxSwap, 0);
            }
        }
    }

    for (const char *name : {"pic1", "pic2"}) {
        report::TemplateView &pic = viewOf(tmpl, QLatin1String(name));
        pic.visible = o.stamp;
        // The fourth character of the name tells the two stamps apart; pic2 takes the receiver's
        // offset.
        pic.top = o.stampTop * kUnitsPerMm + (name[3] == '2' ? kLowerStampOffset : 0);
        // Assigned, not moved, so it overwrites the general shift made above. That is why o.left
        // is added again here.
        pic.left = (o.stampLeft + o.left) * kUnitsPerMm;
        pic.width = o.stampWidth * kUnitsPerMm;
        pic.height = o.stampHeight * kUnitsPerMm;
    }

    // An empty format leaves the view as the template has it.
    const auto format = [&tmpl](const QString &name, const QString &fmt) {
        if (!fmt.isEmpty())
            viewOf(tmpl, name).displayFormat = fmt;
    };
    const QString quantity = decimalsFormat(o.quantityDecimals);
    const QString price = decimalsFormat(o.priceDecimals);
    const QString money = QStringLiteral("#,##0");
    format(QStringLiteral("dMemosQuantity"), quantity);
    format(QStringLiteral("dMemoSQtyAmt"), quantity);
    format(QStringLiteral("dMemoRQtyAmt"), quantity);
    format(QStringLiteral("dMemoUntCost"), price);
    // The receiver's cells are separate views for each row, so each needs its format; the
    // supplier's line cells are one set used again for every row.
    for (int k = 1; k <= 14; ++k) {
        format(lowerCell(QStringLiteral("QTY"), k), quantity);
        format(lowerCell(QStringLiteral("Pri"), k), price);
        format(lowerCell(QStringLiteral("Supply"), k), money);
        format(lowerCell(QStringLiteral("Tax"), k), money);
    }
    for (const char *name : {"dMemosSupplyPr", "dMemosTax", "dMemoSSupplyAmt", "dMemoRSupplyAmt", "dMemoSTaxAmt",
                             "dMemoRTaxAmt", "dMemoSDeposit", "dMemoRDeposit", "dMemoSAmount", "dMemoRAmount",
                             "dMemoSBremain", "dMemoRBremain", "dMemoSCremain", "dMemoRCremain"})
        format(QLatin1String(name), money);
}

std::map<QString, QVariant> businessRecord(const app::Settings &s)
{
    std::map<QString, QVariant> r;
    // The record keeps the upper-case names while the settings are read in lower case: MY_SAUP
    // comes from my_saup.
    for (const char *column : {"MY_NAME", "MY_SAUP", "MY_UPTAE", "MY_JONGMOK", "MY_DAEPYO", "MY_ADD1", "MY_ADD2",
                               "MY_TEL", "MY_FAX"})
        r[QLatin1String(column)] = s.text(QString::fromLatin1(column).toLower());
    r[QStringLiteral("DO_MYUNG_STAMP")] = s.stamp(app::Stamp::Statement);
    return r;
}

namespace {

std::map<QString, QVariant> headRecord(const TSpecifi_Header &h)
{
    return {{QStringLiteral("WrDate"), h.WrDate},   {QStringLiteral("BussNum"), h.BussNum},
            {QStringLiteral("ComName"), h.ComName}, {QStringLiteral("Name"), h.Name},
            {QStringLiteral("Addr1"), h.Addr1},     {QStringLiteral("Addr2"), h.Addr2},
            {QStringLiteral("BCondi"), h.BCondi},   {QStringLiteral("BItem"), h.BItem},
            {QStringLiteral("TelNum"), h.TelNum},   {QStringLiteral("FaxNum"), h.FaxNum},
            {QStringLiteral("CaffName"), h.CaffName}};
}

std::map<QString, QVariant> tailRecord(const TSpecifi_Footer &t)
{
    return {{QStringLiteral("Deposit"), t.Deposit}, {QStringLiteral("Total"), t.Total},
            {QStringLiteral("Bremain"), t.Bremain}, {QStringLiteral("Cremain"), t.Cremain},
            {QStringLiteral("Memo1"), t.Memo1},     {QStringLiteral("Memo2"), t.Memo2},
            {QStringLiteral("Memo3"), t.Memo3}};
}

} // namespace

// The callbacks capture this, so the feed must stay at the same address and outlive the report run
// that uses them.
TemplateStatementFeed::TemplateStatementFeed(const StatementPrint &print, const TemplateStatementOptions &options,
                                     std::map<QString, QVariant> business)
    : print_(print), options_(options), blockCount_(templateStatementBlockCount(options.layout)),
      head_(headRecord(print.Info)), tail_(tailRecord(print.Tail)), business_(std::move(business))
{
    // blockCount_ is a divisor in the row arithmetic below, so a layout without a block size falls
    // back to 14 instead of dividing by zero.
    if (blockCount_ == 0)
        blockCount_ = 14;
    // The engine may walk the data more than once; each walk starts at row 1 with empty sums and
    // no line marked as counted.
    body_.onFirst = [this] {
        Detail_Row = 1;
        summedRow_ = 0;
        tmpQuantitySum = tmpSupplyPrSum = tmpTaxSum = 0;
        summedCells_.clear();
    };
    body_.onNext = [this] { ++Detail_Row; };
    // The dataset ends after the padding rows, not after the last line, so that the last block is
    // filled to the bottom.
    body_.onCheckEOF = [this] { return Detail_Row > paddedRows(); };
    body_.onGetValue = [this](const QString &field) { return bodyValue(field); };
}

int TemplateStatementFeed::paddedRows() const
{
    // Rounds up to whole blocks by integer division: with 14 rows, 14 lines stay 14 and 15 lines
    // give 28 / 14 * 14 = 28. No lines give 0, and the dataset is then at its end from the start.
    const int lines = int(print_.Print_Data.size());
    return (lines + blockCount_ - 1) / blockCount_ * blockCount_;
}

report::DatasetMap TemplateStatementFeed::datasets()
{
    // The map points at members of this feed, so it is valid no longer than the feed itself.
    return {{QStringLiteral("frxHeadDataSet1"), &head_},
            {QStringLiteral("frxBodyDataSet1"), &body_},
            {QStringLiteral("frxTailDataSet1"), &tail_},
            {QStringLiteral("frxSHeadDataset1"), &business_}};
}

report::TemplateEvents TemplateStatementFeed::events()
{
    report::TemplateEvents e;
    e.getValue = [this](const QString &name) { return variable(name); };
    e.beforePrint = [this](report::TemplateBand &band) { beforeBand(band); };
    // repaint() serves the receiver's numbered cells, which sit in the footer that the 40-row
    // layouts switch off.
    if (options_.layout == StatementLayout::New14Plain || options_.layout == StatementLayout::New14Form)
        e.afterValue = [this](report::TemplateView &memo, const QVariant &value) { repaint(memo, value); };
    return e;
}

// An invalid colour means no shading. k is the row within its block, counted from 1, and the third
// and fourth of every four rows are shaded, in step with rowLetter().
QColor TemplateStatementFeed::rowFill(int k) const
{
    if (!(k % 4 == 3 || k % 4 == 0))
        return {};
    if (options_.layout == StatementLayout::New14Plain)
        return kPlain14Shade;
    if (options_.layout == StatementLayout::New40Plain)
        return kPlain40Shade;
    return {};
}

void TemplateStatementFeed::paintOptions(report::ReportTemplate &tmpl) const
{
    // Hiding means white text: the engine still evaluates the memo. Where black is asked for, a
    // shown memo is set to black; otherwise it keeps the template's colour.
    const auto paint = [&tmpl](const QString &name, bool shown, bool black) {
        report::TemplateView &v = viewOf(tmpl, name);
        if (!shown)
            v.textColor = kWhite;
        else if (black)
            v.textColor = kBlack;
    };
    const bool supplyShown = options_.supply;
    // When the supply column carries the total, the tax sum is hidden along with the tax cells
    // that lineCells() blanks.
    const bool taxShown = options_.supply && !options_.totalInSupply;
    for (const QString &copy : {QStringLiteral("S"), QStringLiteral("R")}) {
        const QString d = QStringLiteral("dMemo") + copy;
        paint(d + QStringLiteral("Date"), options_.topDate, false);
        paint(d + QStringLiteral("Person"), options_.topPerson, false);
        paint(d + QStringLiteral("Deposit"), options_.deposit, false);
        paint(d + QStringLiteral("Amount"), options_.supply, false);
        paint(d + QStringLiteral("Bremain"), options_.previousBalance, false);
        paint(d + QStringLiteral("Cremain"), options_.presentBalance, false);
        paint(d + QStringLiteral("PrtDate"), options_.bottomDateTime, false);
        paint(d + QStringLiteral("Memo3"), options_.bottomMemo, false);
        paint(d + QStringLiteral("SupplyAmt"), supplyShown, true);
        paint(d + QStringLiteral("TaxAmt"), taxShown, true);
    }
}

// Turns one line into what both copies show, with the print options applied. A hidden number
// becomes kHiddenCellValue and raises a flag, so that the colouring can find it and the sums can
// leave it out.
TemplateStatementFeed::Cells TemplateStatementFeed::lineCells(const TSpecifi_Body &line) const
{
    Cells c;
    c.sNo = line.sNo;
    // Date and code go in front of the name and the type behind it: code A12, name Bolt and type
    // M8 give "A12 Bolt-M8". The date is joined without a space of its own.
    QString name;
    if (options_.lineDate)
        name += line.ItemDate;
    if (options_.code)
        name += line.ItemCode + QLatin1Char(' ');
    name += line.ItemName;
    if (!line.ItemType.isEmpty())
        name += QLatin1Char('-') + line.ItemType;
    c.ItemName = name;
    c.sunt = line.sunt;
    c.sQuantity = line.sQuantity;
    c.priceHidden = !options_.price;
    c.UntCost = c.priceHidden ? kHiddenCellValue : line.UntCost;
    if (!options_.supply) {
        c.supplyHidden = c.taxHidden = true;
        c.sSupplyPr = c.sTax = kHiddenCellValue;
    } else if (options_.totalInSupply) {
        // The supply column shows sTotal here, so the supply sum adds up sTotal as well.
        c.sSupplyPr = line.sTotal;
        c.taxHidden = true;
        c.sTax = kHiddenCellValue;
    } else {
        c.sSupplyPr = line.sSupplyPr;
        c.sTax = line.sTax;
    }
    return c;
}

QVariant TemplateStatementFeed::bodyValue(const QString &field)
{
    const int block = blockCount_;
    // Rows 1 to 14 are group 1, and row 15 gives 28 / 14 = 2. Answered before the blank test,
    // because padding rows belong to their group too.
    if (field.compare(u"GrNo", Qt::CaseInsensitive) == 0)
        return (Detail_Row + block - 1) / block;
    const bool blank = Detail_Row > int(print_.Print_Data.size()) || Detail_Row < 1;
    const auto is = [&field](const char *name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (blank) {
        // Padding rows serve empty text or 0 according to the column's type. beforeBand() then
        // hides the zeros.
        if (is("ItemName") || is("sunt"))
            return QString();
        if (is("sNo") || is("sQuantity") || is("UntCost") || is("sSupplyPr") || is("sTax"))
            return 0.0;
        return {};
    }
    try {
        const Cells c = lineCells(print_.Print_Data.at(size_t(Detail_Row - 1)));
        // The first of these three cells to be read adds all three amounts for the row. A quantity
        // of 5 that is read twice therefore adds 5 once.
        if (summedRow_ != Detail_Row && (is("sQuantity") || is("sSupplyPr") || is("sTax"))) {
            // Once per row, however often the engine reads a cell.
            summedRow_ = Detail_Row;
            tmpQuantitySum += c.sQuantity.toDouble();
            tmpSupplyPrSum += c.supplyHidden ? 0 : c.sSupplyPr.toDouble();
            tmpTaxSum += c.taxHidden ? 0 : c.sTax.toDouble();
        }
        if (is("sNo")) return c.sNo;
        if (is("ItemName")) return c.ItemName;
        if (is("sunt")) return c.sunt;
        if (is("sQuantity")) return c.sQuantity;
        if (is("UntCost")) return c.UntCost;
        if (is("sSupplyPr")) return c.sSupplyPr;
        if (is("sTax")) return c.sTax;
    } catch (const std::exception &) {
        // The error is reported and the cell left without a value, so one bad line does not stop
        // the whole report.
        if (onError)
            onError(kBodyDisplayError);
    }
    return {};
}

QVariant TemplateStatementFeed::variable(const QString &name)
{
    // Reading a sum empties it and forgets which cells were counted in that column, so the next
    // page starts from zero. A second read with no new cells between gives "0". Dataset fields and
    // numbered variables share these totals, so a sum has to be read after one set of cells and
    // before the other, or the same lines count twice.
    const auto sum = [this](double &value, int column) {
        const double served = value;
        value = 0;
        for (auto it = summedCells_.begin(); it != summedCells_.end();)
            it = it->first.second == column ? summedCells_.erase(it) : std::next(it);
        return QVariant(shortestText(served));
    };
    if (name.compare(u"sQuantitySum", Qt::CaseInsensitive) == 0)
        return sum(tmpQuantitySum, Quantity);
    if (name.compare(u"sSupplyPrSum", Qt::CaseInsensitive) == 0)
        return sum(tmpSupplyPrSum, Supply);
    if (name.compare(u"sTaxSum", Qt::CaseInsensitive) == 0)
        return sum(tmpTaxSum, Tax);

    // Splits the trailing digits from the name: "sQuantity12" becomes base sQuantity and row 12. A
    // name without digits, or made of digits alone, is not a row variable.
    int digits = 0;
    while (digits < name.size() && name.at(name.size() - 1 - digits).isDigit())
        ++digits;
    if (digits == 0 || digits == name.size())
        return {};
    const QString base = name.left(name.size() - digits);
    const int i = name.right(digits).toInt();
    const auto baseIs = [&base](const char *b) { return base.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; };
    bool known = false;
    for (const QString &b : kVariableBases)
        known = known || base.compare(b, Qt::CaseInsensitive) == 0;
    if (!known || i < 1 || i > blockCount_)
        return {};

    const int position = Detail_Row - blockCount_ - 1 + i;
    if (position < 1 || position > int(print_.Print_Data.size())) {
        if (baseIs("ItemName") || baseIs("sunt"))
            return QString();
        // A number cell beyond the last line gets the sentinel, which repaint() recognises and
        // hides.
        return kHiddenCellValue;
    }
    try {
        const Cells c = lineCells(print_.Print_Data.at(size_t(position - 1)));
        const auto add = [this, position](double &total, int column, double value) {
            // emplace succeeds the first time for a given line and column, so reading the same
            // variable again adds nothing.
            if (summedCells_.emplace(std::make_pair(position, column), true).second)
                total += value;
        };
        if (baseIs("GrNo")) return Detail_Row;
        if (baseIs("sNo")) return c.sNo;
        if (baseIs("ItemName")) return c.ItemName;
        if (baseIs("sunt")) return c.sunt;
        if (baseIs("UntCost")) return c.UntCost;
        if (baseIs("sQuantity")) {
            // The amount is added as the cell is served, so a sum covers the cells read since it
            // was last cleared. Hidden supply and tax cells add 0 in place of the sentinel.
            add(tmpQuantitySum, Quantity, c.sQuantity.toDouble());
            return c.sQuantity;
        }
        if (baseIs("sSupplyPr")) {
            add(tmpSupplyPrSum, Supply, c.supplyHidden ? 0 : c.sSupplyPr.toDouble());
            return c.sSupplyPr;
        }
        if (baseIs("sTax")) {
            add(tmpTaxSum, Tax, c.taxHidden ? 0 : c.sTax.toDouble());
            return c.sTax;
        }
    } catch (const std::exception &) {
        if (onError)
            onError(kVariableDisplayError);
    }
    return {};
}

void TemplateStatementFeed::beforeBand(report::TemplateBand &band)
{
    // Line cells are coloured row by row, and other bands have none.
    if (band.kind != report::BandKind::MasterData)
        return;
    const int block = blockCount_;
    const int grNo = (Detail_Row + block - 1) / block;
    // Back to the row within its block: with 14 rows, row 17 is in group 2 and gives 17 - 14 = 3,
    // a shaded row.
    const int k = Detail_Row - (grNo - 1) * block;
    const QColor fill = rowFill(k);
    // Hidden text takes the row's own shade, since white would show on a shaded row.
    const QColor hide = fill.isValid() ? fill : kWhite;
    const bool blank = Detail_Row > int(print_.Print_Data.size());
    Cells c;
    if (!blank)
        c = lineCells(print_.Print_Data.at(size_t(Detail_Row - 1)));
    // One entry for each of kUpperCells, in the same order; the two must change together.
    const bool hidden[] = {blank, blank, blank, blank, blank || c.priceHidden, blank || c.supplyHidden,
                           blank || c.taxHidden};
    for (report::TemplateView &v : band.views) {
        for (int column = 0; column < kUpperCells.size(); ++column) {
            if (v.name.compare(kUpperCells.at(column), Qt::CaseInsensitive) != 0)
                continue;
            // Both colours are set on every row, because the same views serve all rows and would
            // otherwise keep the colours of the row before.
            v.fill = fill;
            v.textColor = hidden[column] ? hide : kBlack;
        }
    }
}

void TemplateStatementFeed::repaint(report::TemplateView &memo, const QVariant &value) const
{
    if (memo.kind != report::ViewKind::Memo || !memo.name.contains(QLatin1Char('d')))
        return;
    // Matching is case-sensitive: "dMemoQTY7c" is a shaded cell and "dMemoQTY5f" a plain one,
    // while the names in kUpperCells hold neither small letter and are left alone.
    const bool shaded = memo.name.contains(QLatin1Char('c'));
    if (!shaded && !memo.name.contains(QLatin1Char('f')))
        return;
    // Left alignment is taken as the sign of a text cell, which is empty when its text is; other
    // cells count as numbers and are empty when they hold the sentinel. Changing an alignment in
    // the template therefore changes this test.
    const bool left = memo.alignment & Qt::AlignLeft;
    const bool empty = left ? value.toString().isEmpty() : isSentinel(value);
    if (!empty) {
        // Restores black for a cell that an earlier page may have hidden.
        memo.textColor = kBlack;
        return;
    }
    // Uses the receiver's shade on shaded rows of New14Plain and white elsewhere, so that the
    // sentinel blends into the paper.
    memo.textColor = shaded && options_.layout == StatementLayout::New14Plain ? kPlain40Shade : kWhite;
}

std::unique_ptr<report::PreparedReport> buildTemplateStatementReport(const QString &programFolder,
                                                                 const StatementPrint &print,
                                                                 const TemplateStatementOptions &options,
                                                                 const std::map<QString, QVariant> &business,
                                                                 const std::function<void(const QString &)> &onError)
{
    const QString relative = templateStatementPath(options.layout);
    // Loaded anew for each report, since laying out and colouring change the template itself.
    report::ReportTemplate tmpl = report::ReportTemplate::load(QDir(programFolder).filePath(relative));
    layOutTemplateStatement(tmpl, options, print.SpecDealKind);
    TemplateStatementFeed feed(print, options, business);
    feed.onError = onError;
    // Follows the layout step and precedes the run, so that the hidden fields are already white
    // when the engine reads the template.
    feed.paintOptions(tmpl);
    // feed and tmpl end with this function, so the callbacks must have finished by the time
    // prepareReport returns.
    return report::prepareReport(tmpl, feed.datasets(), feed.events());
}

} // namespace kovantu::statements
