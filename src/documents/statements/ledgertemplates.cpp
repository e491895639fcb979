/*
 * Turns a ledger's print rows into a prepared report through the template of its print kind. A
 * table of Script entries describes how the templates differ; buildLedgerReport picks one, loads
 * the template, checks its names, applies the user's options and starts the engine. The engine
 * moves PrintRows from row to row and calls LedgerScript around the bands: before a band prints,
 * cells are recoloured and reframed, and afterwards the sums and the line counter move on. Both
 * sides share the PrintRows cursor, so the script sees the row being printed.
 */
#include "documents/statements/ledgertemplates.h"

#include <QDir>

#include <array>
#include <cmath>
#include <vector>

namespace kovantu::statements {

namespace {

using ledgers::LedgerPrintKind;
using ledgers::LedgerPrintRow;
using report::TemplateBand;
using report::TemplateView;
using K = LedgerPrintKind;

// The print table's fields, in the order of ledgers::ledgerPrintFields().
enum Field {
    // These values are also list positions: PrintRows::fieldIndex returns an index into
    // ledgerPrintFields() and fieldValue switches on it as a Field. Both lists must change
    // together; No is 0, ChTotalAmt 23 and FieldCount 24.
    No, GbcodeFirst, TypeDeal, Date, Date2, CuNick, PeName, Note, Memo, SupplyAmt, TaxAmt, TotalAmt, DealAmt, PayAmt,
    Balance, PrCode, PrItemName, PrItemType, PrItemUnit, ChQty, ChPrice, ChSupplyAmt, ChTaxAmt, ChTotalAmt, FieldCount
};

// Covers the amount fields only; a text field gives 0, so it belongs in neither the blank lists
// nor the amounts of a Script.
double number(const LedgerPrintRow &r, Field f)
{
    switch (f) {
    case SupplyAmt: return r.pm_supplyamt;
    case TaxAmt: return r.pm_taxamt;
    case TotalAmt: return r.pm_totalamt;
    case DealAmt: return r.pm_dealamt;
    case PayAmt: return r.pm_payamt;
    case Balance: return r.pm_balance;
    case ChQty: return r.pm_ch_qty;
    case ChPrice: return r.pm_ch_price;
    case ChSupplyAmt: return r.pm_ch_supplyamt;
    case ChTaxAmt: return r.pm_ch_taxamt;
    case ChTotalAmt: return r.pm_ch_totalamt;
    default: return 0;
    }
}

// Text and date fields are answered here, the remaining valid indexes by number(). The -1 that
// fieldIndex returns for an unknown name ends as an invalid QVariant.
QVariant fieldValue(const LedgerPrintRow &r, int f)
{
    switch (f) {
    case No: return r.pm_no;
    case GbcodeFirst: return r.pm_gbcode_first;
    case TypeDeal: return r.pm_typedeal;
    case Date: return r.pm_date;
    case Date2: return r.pm_date2;
    case CuNick: return r.pm_cu_nick;
    case PeName: return r.pm_pe_name;
    case Note: return r.pm_note;
    case Memo: return r.pm_memo;
    case PrCode: return r.pm_pr_code;
    case PrItemName: return r.pm_pr_itemname;
    case PrItemType: return r.pm_pr_itemtype;
    case PrItemUnit: return r.pm_pr_itemunit;
    default: return f >= 0 && f < FieldCount ? QVariant(number(r, Field(f))) : QVariant();
    }
}

// The templates name a data cell after its dataset and field, so a field listed as pm_ch_qty is
// looked up as frxDBDataset1PM_CH_QTY.
QString memoOf(Field f)
{
    return QStringLiteral("frxDBDataset1") + ledgers::ledgerPrintFields().at(f).toUpper();
}

// Compares with a tolerance because the marker is a double. A true zero is not blank: with a
// marker of 0.00001 it is 1e-5 away, far more than 1e-9, and prints in black.
bool isBlank(double v)
{
    return std::abs(v - ledgers::kPrintBlank) < 1e-9;
}

// What one template does while it prints, and the names it must hold.
struct Script {
    K kind;
    const char *file; // under report/
    bool byCustomer;
    bool dealGroups;   // deals grouped: the line counter, the rule every fifth line
    bool decimals;     // quantities and unit prices follow the decimals settings
    const char *periodHeader, *periodFooter; // the month (by customer) or day (by period) group
    Field goodsAmount, moneyAmount;          // added per kind: A–D, E–H
    bool supplyAndTax;                       // month supply value and VAT of A–D
    int headerMemos;                         // by period: HeaderMemo1…N move down with the top margin
    std::vector<Field> lineBlanks;           // painted white at 0.00001 on the line row
    std::vector<Field> dealGrey, dealWhite;  // … on the deal header row, grey or white
};

// The order matters: rule() gives the first cell found the left edge of the block and the last one
// the right edge.
const std::vector<Field> kItemCells{PrItemName, PrItemType, PrItemUnit, ChQty, ChPrice, ChSupplyAmt, ChTaxAmt, ChTotalAmt};
const std::vector<Field> kLineAmounts{ChQty, ChPrice, ChSupplyAmt, ChTaxAmt};

const std::vector<Script> &scripts()
{
    // The entries are positional, so a new Script member needs a value in each of them. Where
    // deals are grouped, GroupHeader1 is the deal header and the period group is number 2;
    // elsewhere the period group is number 1. The table is static, so references from scriptOf
    // stay valid.
    static const std::vector<Script> all{
        {K::General, "거래처별 거래장/거래처별 거래장 일반 상세.fr3", true, true, true, "GroupHeader2", "GroupFooter2",
         ChTotalAmt, ChTotalAmt, true, 0, {ChQty, ChPrice, ChSupplyAmt, ChTaxAmt, DealAmt, PayAmt, Balance}, {}, {}},
        {K::Sumup, "거래처별 거래장/거래처별 거래장 적요.fr3", true, false, false, "GroupHeader1", "GroupFooter1", DealAmt,
         PayAmt, false, 0, {DealAmt, PayAmt, Balance}, {}, {}},
        {K::Product, "거래처별 거래장/거래처별 거래장 거래.fr3", true, false, true, "GroupHeader1", "GroupFooter1",
         ChTotalAmt, PayAmt, true, 0, {ChQty, ChPrice, ChSupplyAmt, ChTaxAmt, ChTotalAmt, PayAmt}, {}, {}},
        {K::AllDeal, "거래처별 거래장/거래처별 거래장 거래액 상세.fr3", true, true, true, "GroupHeader2", "GroupFooter2",
         ChTotalAmt, ChTotalAmt, true, 0, kLineAmounts, {SupplyAmt, TaxAmt, TotalAmt}, {DealAmt, PayAmt}},
        {K::AllMemo, "거래처별 거래장/거래처별 거래장 메모 상세.fr3", true, true, true, "GroupHeader2", "GroupFooter2",
         ChTotalAmt, ChTotalAmt, true, 0, kLineAmounts, {}, {DealAmt, PayAmt}},
        {K::ProductShort, "거래처별 거래장/거래처별 거래장 거래 간단.fr3", true, false, true, "GroupHeader1",
         "GroupFooter1", DealAmt, PayAmt, false, 0, {ChQty, ChPrice, DealAmt, PayAmt, Balance}, {}, {}},
        {K::PeriodAllDeal, "기간별 거래장/기간별 거래장 거래액 상세.fr3", false, true, true, "GroupHeader2",
         "GroupFooter2", ChTotalAmt, ChTotalAmt, true, 21, kLineAmounts, {SupplyAmt, TaxAmt}, {DealAmt, PayAmt}},
        {K::PeriodSumup, "기간별 거래장/기간별 거래장 적요.fr3", false, false, false, "GroupHeader1", "GroupFooter1",
         DealAmt, PayAmt, false, 9, {DealAmt, PayAmt}, {}, {}},
        {K::PeriodAllMemo, "기간별 거래장/기간별 거래장 메모 상세.fr3", false, true, true, "GroupHeader2",
         "GroupFooter2", ChTotalAmt, ChTotalAmt, true, 18, kLineAmounts, {}, {DealAmt, PayAmt}},
    };
    return all;
}

const Script &scriptOf(K kind)
{
    for (const Script &s : scripts())
        if (s.kind == kind)
            return s;
    // A kind without an entry falls back to the first one, General.
    return scripts().front();
}

// Collects the names that applyOptions dereferences without a null test, and those LedgerScript
// looks up to repaint or reframe. A name used by a new option or script step should be added here
// too.
QStringList requiredNames(const Script &s)
{
    QStringList names{QStringLiteral("Page1"), QStringLiteral("ReportTitle1"), QStringLiteral("PageHeader1"),
                      QStringLiteral("MasterData1"), QStringLiteral("ReportSummary1"),
                      QString::fromLatin1(s.periodHeader), QString::fromLatin1(s.periodFooter)};
    if (s.byCustomer) {
        for (int i = 1; i <= 12; ++i)
            names << QStringLiteral("CustMemo%1").arg(i);
    } else {
        for (int i = 1; i <= s.headerMemos; ++i)
            names << QStringLiteral("HeaderMemo%1").arg(i);
        names << QStringLiteral("HeaderLine1") << QStringLiteral("HeaderLine2");
    }
    if (s.decimals)
        names << memoOf(ChQty) << memoOf(ChPrice);
    if (s.dealGroups) {
        names << QStringLiteral("GroupHeader1") << QStringLiteral("GroupFooter1");
        for (Field f : kItemCells)
            names << memoOf(f);
    }
    for (const auto *fields : {&s.lineBlanks, &s.dealGrey, &s.dealWhite})
        for (Field f : *fields)
            names << memoOf(f);
    // The lists overlap: ChQty, for one, can come from the decimals, the item cells and the line
    // blanks.
    names.removeDuplicates();
    return names;
}

// Accepts exactly one digit from 0 to 3: "2" gives #,##0.00. Empty text, "4" or "02" gives a null
// string, on which applyOptions leaves the template's own format in place.
QString decimalsFormat(const QString &digits)
{
    static const QStringList formats{QStringLiteral("#,##0"), QStringLiteral("#,##0.0"), QStringLiteral("#,##0.00"),
                                     QStringLiteral("#,##0.000")};
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok && digits.size() == 1 && n >= 0 && n <= 3 ? formats.at(n) : QString();
}

void applyOptions(report::ReportTemplate &t, const Script &s, const LedgerTemplateOptions &o)
{
    const double units = report::kUnitsPerMm;
    if (s.byCustomer) {
        // Replaces the template's margins instead of adding to them: an offset of 0 gives 10, and
        // each step of the offset adds a tenth of kUnitsPerMm. A negative offset makes the margin
        // smaller.
        t.marginTop = (100 + o.top * units) / 10;
        t.marginLeft = (100 + o.left * units) / 10;
        // The title band shrinks together with hiding the twelve customer memos, so that no empty
        // space is left where they stood.
        t.band(QStringLiteral("ReportTitle1"))->height = o.customerInfo ? 117.16543 : 52.91342;
        for (int i = 1; i <= 12; ++i)
            t.view(QStringLiteral("CustMemo%1").arg(i))->visible = o.customerInfo;
        // Totals are only ever switched off here; a band the template itself hides stays hidden
        // when the option is on. The sums are still gathered either way.
        if (!o.monthTotals)
            t.band(QString::fromLatin1(s.periodFooter))->visible = false;
        if (!o.grandTotals)
            t.band(QStringLiteral("ReportSummary1"))->visible = false;
    } else {
        // By period the page margins stay as they are and the contents move instead. The page
        // header grows by the same distance as its memos and lines move down, so the rows below
        // start lower by that much.
        const double down = o.top * units, right = o.left * units;
        t.band(QStringLiteral("PageHeader1"))->height += down;
        for (int i = 1; i <= s.headerMemos; ++i)
            t.view(QStringLiteral("HeaderMemo%1").arg(i))->moveBy(0, down);
        t.view(QStringLiteral("HeaderLine1"))->moveBy(0, down);
        t.view(QStringLiteral("HeaderLine2"))->moveBy(0, down);
        // The sideways shift covers the views of the whole template, including the header memos
        // and lines already moved down; pictures keep their place.
        for (TemplateView *v : t.allViews())
            if (v->kind != report::ViewKind::Picture)
                v->moveBy(right, 0);
    }
    if (s.decimals) {
        if (const QString f = decimalsFormat(o.quantityDecimals); !f.isEmpty())
            t.view(memoOf(ChQty))->displayFormat = f;
        if (const QString f = decimalsFormat(o.priceDecimals); !f.isEmpty())
            t.view(memoOf(ChPrice))->displayFormat = f;
    }
}

// frxDBDataset1: the print rows, fields by index once the engine resolved them.
class PrintRows : public report::ReportDataset {
public:
    // Keeps a reference, not a copy: the vector must outlive this dataset and stay unchanged while
    // the engine runs.
    explicit PrintRows(const std::vector<LedgerPrintRow> &rows) : rows_(rows) {}
    void first() override { at_ = 0; }
    void next() override { ++at_; }
    bool eof() const override { return at_ >= rows_.size(); }
    QVariant value(const QString &field) override { return value(fieldIndex(field)); }
    int fieldIndex(const QString &field) const override
    {
        const QStringList &fields = ledgers::ledgerPrintFields();
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant value(int index) override { return eof() ? QVariant() : fieldValue(rows_[at_], index); }
    // Null past the last row and for an empty ledger, so callers must test it before reading.
    const LedgerPrintRow *current() const { return eof() ? nullptr : &rows_[at_]; }

private:
    const std::vector<LedgerPrintRow> &rows_;
    size_t at_ = 0;
};

std::map<QString, QVariant> headerRecord(const ledgers::LedgerPrint &print, bool byCustomer)
{
    // The record's fields depend on the ledger: by period just the inquiry date and the own name,
    // by customer the customer's details as well.
    if (!byCustomer)
        return {{QStringLiteral("InquiryDate"), print.periodInfo.InquiryDate},
                {QStringLiteral("MyName"), print.periodInfo.MyName}};
    const ledgers::TReportInfo4 &i = print.customerInfo;
    return {{QStringLiteral("CustomerName"), i.CustomerName}, {QStringLiteral("InquiryDate"), i.InquiryDate},
            {QStringLiteral("MyName"), i.MyName},             {QStringLiteral("CusName"), i.CusName},
            {QStringLiteral("CusTel"), i.CusTel},             {QStringLiteral("CusFax"), i.CusFax},
            {QStringLiteral("CusMail"), i.MailAdd},           {QStringLiteral("CusAdd"), i.CusAdd},
            {QStringLiteral("CusMemo"), i.CusMemo}};
}

// The report variables the total rows and the No cell show.
enum Variable {
    // Same order as kVariables, because variable(name) casts the array position to this type.
    // DealA to PayH must also stay last and in the order A to H, since their distance from DealA
    // is the index into grand_: PayF is 14, DealA 9, which gives 5, the slot of F.
    LineNo, MonthSaleDeal, MonthSalePay, MonthSaleSupply, MonthSaleTax, MonthBuyDeal, MonthBuyPay, MonthBuySupply,
    MonthBuyTax, DealA, DealB, DealC, DealD, PayE, PayF, PayG, PayH
};
const std::array<const char *, 17> kVariables{"LineNo",       "MonthSaleDeal",   "MonthSalePay", "MonthSaleSupply",
                                              "MonthSaleTax", "MonthBuyDeal",    "MonthBuyPay",  "MonthBuySupply",
                                              "MonthBuyTax",  "DealA", "DealB", "DealC", "DealD",
                                              "PayE", "PayF", "PayG", "PayH"};

// The templates' own code: the sums and the cells it repaints or reframes.
class LedgerScript {
public:
    LedgerScript(const Script &s, PrintRows &rows) : s_(s), rows_(rows) {}

    // The callbacks capture this, so the script must stay alive and in place as long as the engine
    // may call them.
    report::TemplateEvents events()
    {
        report::TemplateEvents e;
        e.getValue = [this](const QString &name) { return variable(name); };
        e.beforePrint = [this](TemplateBand &band) { before(band); };
        e.afterPrint = [this](TemplateBand &band) { after(band); };
        return e;
    }

private:
    enum class Role { Other, Line, Deal, Period };
    // A band as the engine hands it, with its views resolved once.
    struct Cell {
        TemplateView *view;
        Field field;
    };
    // Saves searching the views by name for each printed row. The pointers lead into the band's
    // own view storage, so an entry holds for that storage only, which is why both addresses form
    // the key.
    struct Seen {
        const TemplateBand *band;
        const TemplateView *views; // the band's views as resolved: a band copied anew is resolved anew
        Role role;
        std::vector<Cell> blanks, greys, whites, items;
        TemplateView *no = nullptr;
    };

    // The result follows the order of `fields`, not that of the template, which rule() depends on.
    // A field with no view in this band is simply left out.
    static std::vector<Cell> viewsOf(TemplateBand &band, const std::vector<Field> &fields)
    {
        std::vector<Cell> out;
        for (Field f : fields) {
            const QString name = memoOf(f);
            for (TemplateView &v : band.views)
                if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                    out.push_back({&v, f});
        }
        return out;
    }

    // Returns a reference into seen_, which a later call may invalidate by growing the vector;
    // before and after use it within a single event.
    Seen &seen(TemplateBand &band)
    {
        for (Seen &s : seen_)
            if (s.band == &band && s.views == band.views.data())
                return s;
        Seen s{&band, band.views.data(), Role::Other, {}, {}, {}, {}, nullptr};
        const auto is = [&band](const QString &name) { return band.name.compare(name, Qt::CaseInsensitive) == 0; };
        if (is(QStringLiteral("MasterData1"))) {
            s.role = Role::Line;
            s.blanks = viewsOf(band, s_.lineBlanks);
            if (s_.dealGroups) {
                s.items = viewsOf(band, kItemCells);
                for (TemplateView &v : band.views)
                    if (v.name.compare(QStringLiteral("LineNo"), Qt::CaseInsensitive) == 0)
                        s.no = &v;
            }
        } else if (s_.dealGroups && is(QStringLiteral("GroupHeader1"))) {
            // The dealGroups test above is needed because without deal groups GroupHeader1 is the
            // period header and must reach the next branch.
            s.role = Role::Deal;
            s.greys = viewsOf(band, s_.dealGrey);
            s.whites = viewsOf(band, s_.dealWhite);
        } else if (is(QString::fromLatin1(s_.periodHeader))) {
            s.role = Role::Period;
        }
        seen_.push_back(std::move(s));
        return seen_.back();
    }

    static void paint(const std::vector<Cell> &cells, const LedgerPrintRow &row, const QColor &blank)
    {
        // Black is set again for normal values because the same view serves many rows; otherwise
        // one blank amount would leave the following ones invisible too. The blank colour is the
        // one the caller expects behind the cell.
        for (const Cell &c : cells)
            c.view->textColor = isBlank(number(row, c.field)) ? blank : QColor(Qt::black);
    }

    void before(TemplateBand &band)
    {
        Seen &s = seen(band);
        const LedgerPrintRow *row = rows_.current();
        if (!row)
            return;
        if (s.role == Role::Deal) {
            paint(s.greys, *row, QColor(0xEF, 0xEF, 0xEF));
            paint(s.whites, *row, Qt::white);
        } else if (s.role == Role::Line) {
            paint(s.blanks, *row, Qt::white);
            if (!s.items.empty())
                rule(s);
        }
    }

    // A bottom rule on the item cells of every fifth line of a deal; between them only the
    // outer edges of the item block.
    void rule(Seen &s) const
    {
        const bool fifth = lineNo_ % 5 == 0;
        for (size_t i = 0; i < s.items.size(); ++i) {
            unsigned frame = report::FrameNone;
            if (fifth)
                frame = report::FrameLeft | report::FrameRight | report::FrameBottom;
            else if (i == 0)
                frame = report::FrameLeft;
            else if (i + 1 == s.items.size())
                frame = report::FrameRight;
            s.items[i].view->frame = frame;
        }
        if (s.no)
            s.no->frame = report::FrameLeft | report::FrameRight | (fifth ? report::FrameBottom : report::FrameNone);
    }

    void after(TemplateBand &band)
    {
        Seen &s = seen(band);
        switch (s.role) {
        case Role::Deal:
            lineNo_ = 1;
            break;
        case Role::Period:
            // The period sums are cleared once the next period's header has printed, not at the
            // footer, which still has to show them. grand_ is left alone and runs on to the end of
            // the report.
            month_ = {};
            supply_ = {};
            tax_ = {};
            break;
        case Role::Line:
            if (const LedgerPrintRow *row = rows_.current())
                add(*row);
            // Raised after the row has printed, so the first line under a deal header shows 1.
            ++lineNo_;
            break;
        case Role::Other:
            break;
        }
    }

    void add(const LedgerPrintRow &row)
    {
        const QString &kind = row.pm_gbcode_first;
        // A row counts only if its code is a single letter from A to H, mapped to 0 to 7; others
        // print without entering a sum. "C" gives 2 and adds goodsAmount, "F" gives 5 and adds
        // moneyAmount.
        if (kind.size() != 1)
            return;
        const int k = kind.at(0).unicode() - u'A';
        if (k < 0 || k > 7)
            return;
        const double amount = number(row, k < 4 ? s_.goodsAmount : s_.moneyAmount);
        grand_[size_t(k)] += amount;
        month_[size_t(k)] += amount;
        // supply_ and tax_ have four slots, so the k < 4 test also guards the index. For kinds
        // without supplyAndTax these sums stay 0.
        if (k < 4 && s_.supplyAndTax) {
            supply_[size_t(k)] += row.pm_ch_supplyamt;
            tax_[size_t(k)] += row.pm_ch_taxamt;
        }
    }

    QVariant variable(const QString &name) const
    {
        // Names match regardless of case; one that is not in the list gives an invalid QVariant.
        for (size_t i = 0; i < kVariables.size(); ++i)
            if (name.compare(QLatin1String(kVariables[i]), Qt::CaseInsensitive) == 0)
                return variable(Variable(i));
        return {};
    }
    QVariant variable(Variable v) const
    {
        enum { A, B, C, D, E, F, G, H };
        switch (v) {
        case LineNo: return lineNo_;
        // Sales combine A and D with payments E and G, purchases B and C with payments F and H.
        // Month sums of 300 under A and 50 under D give a MonthSaleDeal of 350.
        case MonthSaleDeal: return month_[A] + month_[D];
        case MonthSalePay: return month_[E] + month_[G];
        case MonthSaleSupply: return supply_[A] + supply_[D];
        case MonthSaleTax: return tax_[A] + tax_[D];
        case MonthBuyDeal: return month_[B] + month_[C];
        case MonthBuyPay: return month_[F] + month_[H];
        case MonthBuySupply: return supply_[B] + supply_[C];
        case MonthBuyTax: return tax_[B] + tax_[C];
        default: return grand_[size_t(v - DealA)];
        }
    }

    const Script &s_;
    PrintRows &rows_;
    std::vector<Seen> seen_;
    std::array<double, 8> grand_{}, month_{};
    std::array<double, 4> supply_{}, tax_{};
    // Without deal groups no band has the Deal role, so the counter is never reset and runs
    // through the whole report.
    int lineNo_ = 1;
};

} // namespace

QString ledgerTemplatePath(LedgerPrintKind kind)
{
    // The path is relative to the program folder. The file names hold Korean letters, hence
    // fromUtf8.
    return QStringLiteral("report/") + QString::fromUtf8(scriptOf(kind).file);
}

std::unique_ptr<report::PreparedReport> buildLedgerReport(const QString &programFolder,
                                                          const ledgers::LedgerPrint &print,
                                                          const LedgerTemplateOptions &options)
{
    const Script &s = scriptOf(print.kind);
    report::ReportTemplate t = report::ReportTemplate::load(QDir(programFolder).filePath(ledgerTemplatePath(print.kind)));
    // Must come before applyOptions, which uses the named bands and views without checking that
    // they were found.
    t.require(requiredNames(s));
    applyOptions(t, s, options);

    // rows, header and script are locals that the dataset map and the callbacks point to, so they
    // are declared before prepareReport and live until it returns.
    PrintRows rows(print.rows);
    report::RecordDataset header(headerRecord(print, s.byCustomer));
    LedgerScript script(s, rows);
    const report::DatasetMap datasets{{QStringLiteral("frxDBDataset1"), &rows},
                                      {QStringLiteral("frxUserDataSet1"), &header}};
    return report::prepareReport(t, datasets, script.events());
}

} // namespace kovantu::statements
