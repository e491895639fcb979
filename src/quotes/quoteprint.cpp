/*
 * Turns the entry form's values into print records and lays those records out on a report
 * template. FillPrintRecords runs first and makes the QuotePrint that buildQuoteReport reads
 * together with the panel's options and the business record. buildQuoteReport loads the template,
 * adjusts its views, then feeds the report engine through callbacks that share one record cursor
 * and one current block number. Lines are numbered from 1 and grouped in blocks of kBlockLines,
 * and both the filler rows and the sums depend on that numbering.
 */
#include "quotes/quoteprint.h"

#include "app/settings.h"
#include "platform/db/query.h"
#include "platform/text/cp949.h"
#include "platform/text/numberformat.h"

#include <QDir>

#include <cmath>

namespace kovantu::quotes {
namespace {

// The dataset name under which the document's lines are handed to the template.
const QString kBody = QStringLiteral("frxBodyDataSet1");

// Units of a length in centimetres.
constexpr double cm(double v)
{
    return v * 37.7953;
}
// In centimetres: the left edge from which the split size column's position is measured.
constexpr double kNameLeft = 1.39;
// Where an object goes that a layout does not show: 10 cm left of the band.
constexpr double kOutside = -cm(10);

// Maps a setting of one digit from 0 to 3 to a display format, so "2" gives "#,##0.00". Empty
// text, "4" or "02" gives an empty string, which the caller takes as leaving the template's own
// format in place.
QString decimalsDisplay(const QString &setting)
{
    static const QStringList formats{QStringLiteral("#,##0"), QStringLiteral("#,##0.0"), QStringLiteral("#,##0.00"),
                                     QStringLiteral("#,##0.000")};
    bool ok = false;
    const int d = setting.trimmed().toInt(&ok);
    return ok && setting.trimmed().size() == 1 && d >= 0 && d <= 3 ? formats.at(d) : QString();
}

// The 1-based block of a 1-based record, by rounding up: record 30 gives 59 / 30 = 1 and record 31
// gives 60 / 30 = 2.
int blockOf(int record)
{
    return (record + kBlockLines - 1) / kBlockLines;
}

} // namespace

QString writtenDate(const QDate &date)
{
    // An invalid date formats to an empty string, so the length test returns empty text instead of
    // bare year, month and day words.
    const QString t = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (t.size() != 10)
        return {};
    return t.mid(0, 4) + QStringLiteral("년 ") + t.mid(5, 2) + QStringLiteral("월 ") + t.mid(8, 2) + QStringLiteral("일");
}

// Every "서" in the kind is removed, not just the last one: "견적서" becomes "견적" and the result reads
// "아래와 같이 견적합니다."
QString subtitleOf(const QString &kind)
{
    QString k = kind;
    k.remove(QStringLiteral("서"));
    return QStringLiteral("아래와 같이 ") + k + QStringLiteral("합니다.");
}

QuotePrint FillPrintRecords(db::Database &db, QuoteList list, const QuoteForm &form)
{
    QString mail1, mail2;
    // Key 0 means no customer is chosen, so no query runs and both addresses stay empty, as they
    // do when the key finds no row.
    if (form.cu_no != 0) {
        QSqlQuery q = db::exec(db, QStringLiteral("select cu_email, cu_email2 from customer where cu_no = :no"),
                               {{QStringLiteral("no"), form.cu_no}});
        if (q.next()) {
            mail1 = db::asText(q.value(0));
            mail2 = db::asText(q.value(1));
        }
    }
    QuotePrint p;
    TEstimate_Header &h = p.Info;
    const bool order = list == QuoteList::Order;
    h.Title = order ? QStringLiteral("발주서") : form.kind;
    h.TitleSub = order ? QStringLiteral("아래와 같이 발주합니다.") : subtitleOf(form.kind);
    h.WrDate = writtenDate(form.date);
    h.ReComp = form.recipient;
    h.RePeople = form.reference;
    h.TelNum = form.tel;
    h.FaxNum = form.fax;
    // The total appears twice in one text, first in words as the form supplies them, then in
    // digits with thousands separators inside the brackets.
    h.BigAmt = form.TextAmt + QStringLiteral("원정(\\") + report::formatDisplay(form.total, QStringLiteral("#,##0"))
               + QStringLiteral(")");
    h.cu_no = form.cu_no;
    h.cu_code = form.cucode;
    h.cu_nick = form.recipient;
    h.MailAdd = mail1;
    h.MailAdd2 = mail2;
    h.Body_Count = int(form.lines.size());
    p.Print_Data.reserve(form.lines.size());
    int n = 0;
    for (const QuoteFormLine &l : form.lines) {
        TEstimate_Body b;
        // Numbering starts at 1, so line n sits at Print_Data[n - 1]; buildQuoteReport relies on
        // the same offset.
        b.Idx = b.sNo = ++n;
        // The staging widths of the lines on their way to the records.
        b.ItemCode = text::cutCp949(l.code, 20);
        // The limits count CP949 bytes, and a Hangul syllable takes two, so 70 bytes hold at most
        // 35 syllables.
        b.ItemName = text::cutCp949(l.name, 70);
        b.ItemType = text::cutCp949(l.gukuk, 30);
        b.sunt = text::cutCp949(l.unit, 30);
        b.sQuantity = l.qty;
        b.UntCost = l.price;
        b.sSupplyPr = l.supply;
        b.sTax = l.tax;
        b.sAmt = l.amount;
        b.ItemNote = text::cutCp949(l.note, 700);
        p.Print_Data.push_back(std::move(b));
    }
    p.Tail.CaffName = form.employee;
    p.Tail.CaffCell = form.mobile;
    p.Tail.CaffeMail = form.email;
    p.Tail.Memo1 = form.memo[0];
    p.Tail.Memo2 = form.memo[1];
    p.Tail.Memo3 = form.memo[2];
    p.Tail.Memo4 = form.memo[3];
    return p;
}

QString quoteTemplatePath(const QString &programFolder, QuoteList list, int format)
{
    // Rejects a format outside 0 to 2 with an empty path, which buildQuoteReport turns into a
    // TemplateError.
    if (format < 0 || format > 2)
        return {};
    // The word names both the folder and the file. Formats 0 and 1 share template 01 and differ
    // only in what buildQuoteReport changes; format 2 has template 03. Estimate format 0 gives
    // "report/견적서/견적서 서식 01.fr3".
    const QString word = list == QuoteList::Estimate ? QStringLiteral("견적서") : QStringLiteral("발주서");
    return QDir(programFolder).filePath(QStringLiteral("report/%1/%1 서식 %2.fr3")
                                            .arg(word, format == 2 ? QStringLiteral("03") : QStringLiteral("01")));
}

std::map<QString, QVariant> quoteBusinessRecord(const app::Settings &s)
{
    std::map<QString, QVariant> r;
    // The record keeps the upper-case column names, while the settings are looked up by the same
    // names in lower case.
    for (const char *column : {"MY_NAME", "MY_SAUP", "MY_UPTAE", "MY_JONGMOK", "MY_DAEPYO", "MY_ADD1", "MY_ADD2",
                               "MY_TEL", "MY_FAX"})
        r[QLatin1String(column)] = s.text(QString::fromLatin1(column).toLower());
    r[QStringLiteral("DO_EST_STAMP")] = s.stamp(app::Stamp::Estimate);
    return r;
}

// Joins code, name and size as the options ask: code "A10", name "볼트" and size "M8" give "A10
// 볼트-M8". An empty code or size drops its separator too. With split on, the size is left out
// because it has its own column.
QString itemNameText(const TEstimate_Body &l, bool split, bool code)
{
    QString name = code && !l.ItemCode.isEmpty() ? l.ItemCode + QLatin1Char(' ') + l.ItemName : l.ItemName;
    if (!split && !l.ItemType.isEmpty())
        name += QLatin1Char('-') + l.ItemType;
    return name;
}

std::unique_ptr<report::PreparedReport> buildQuoteReport(const QString &programFolder, QuoteList list,
                                                         const QuotePrint &print, const QuotePrintOptions &o,
                                                         const std::map<QString, QVariant> &business)
{
    const QString path = quoteTemplatePath(programFolder, list, o.format);
    if (path.isEmpty())
        throw report::TemplateError(QStringLiteral("서식이 선택되지 않았습니다. [1. 서식]에서 서식을 선택하세요."));
    // Loaded anew for each build because the steps below change the views in place; a reused
    // template would carry over moved columns and widths from the previous options.
    report::ReportTemplate t = report::ReportTemplate::load(path);
    // Lookup yields null for a name the template lacks, and each use tests for that, so one body
    // of code serves templates with different views.
    const auto view = [&t](const char *name) { return t.view(QLatin1String(name)); };
    const auto show = [&view](const char *name, bool visible) {
        if (report::TemplateView *v = view(name))
            v->visible = visible;
    };
    if (report::TemplateBand *b = t.band(QStringLiteral("PageHeader1")))
        b->height = 70;

    // The stamp.
    if (report::TemplateView *pic = view("Pic1")) {
        // Position and size are set even when the stamp is hidden. The options are whole
        // millimetres and are scaled to report units here.
        pic->visible = o.stamp;
        pic->top = o.stampTop * report::kUnitsPerMm;
        pic->left = o.stampLeft * report::kUnitsPerMm;
        pic->height = o.stampHeight * report::kUnitsPerMm;
        pic->width = o.stampWidth * report::kUnitsPerMm;
    }

    // Number formats.
    const QString qty = decimalsDisplay(o.quantityDecimals), price = decimalsDisplay(o.priceDecimals);
    // The quantity column and its block sum share one format, so both show the same number of
    // decimals.
    for (const char *name : {"dMemosQuantity", "dMemoSQtyAmt"})
        if (report::TemplateView *v = view(name); v && !qty.isEmpty())
            v->displayFormat = qty;
    if (report::TemplateView *v = view("dMemoUntCost"); v && !price.isEmpty())
        v->displayFormat = price;
    for (const char *name : {"dMemosSupplyPr", "dMemoSSupplyAmt", "dMemosTax", "dMemoSTaxAmt", "dMemoSAmt", "dMemoSAmtAmt"})
        if (report::TemplateView *v = view(name))
            v->displayFormat = QStringLiteral("#,##0");

    // The last column by format, and what format 2 leaves out.
    const auto moveOut = [&view](const char *name) {
        if (report::TemplateView *v = view(name))
            v->left = kOutside;
    };
    report::TemplateView *lastTitle = view("dMemoSAmtTitle");
    if (o.format == 0) {
        if (lastTitle)
            lastTitle->text = QStringLiteral("비고");
        // The last column is the note's: the amount has no column, so neither has its sum.
        moveOut("dMemoSAmt");
        moveOut("dMemoSAmtAmt");
    } else if (o.format == 1) {
        if (lastTitle)
            lastTitle->text = QStringLiteral("합계");
        moveOut("dMemoSItemNote");
    } else {
        // Format 2 keeps both the total and the note, and makes room by dropping supply price and
        // tax together with their sums.
        for (const char *name : {"dMemosSupplyPr", "dMemosTax", "dMemoSSupplyAmt", "dMemoSTaxAmt"})
            moveOut(name);
    }

    // Name and size.
    const double w = cm(o.format == 2 ? 7.87 : 7.1);
    if (report::TemplateView *title = view("dMemoItemNameTitle"))
        title->text = o.split ? QStringLiteral("품명") : QStringLiteral("품명 - 규격");
    for (const char *name : {"dMemoItemNameTitle", "dMemoItemName"})
        if (report::TemplateView *v = view(name))
            v->width = o.split ? 0.6 * w : w;
    if (o.split) {
        if (report::TemplateView *v = view("dMemosTypeTitle"))
            v->text = QStringLiteral("규격");
        for (const char *name : {"dMemosTypeTitle", "dMemosType", "LinesTypeTitle", "LineSType"})
            if (report::TemplateView *v = view(name)) {
                v->left = 0.6 * w + cm(kNameLeft);
                // Line views only move to the new column edge; giving them the column's width
                // would change the line itself.
                if (v->kind != report::ViewKind::Line)
                    v->width = 0.4 * w;
            }
    }
    // Without the split, the size column and its lines are hidden, and the name column takes the
    // full width set above.
    for (const char *name : {"dMemosTypeTitle", "dMemosType", "LinesTypeTitle", "LineSType"})
        show(name, o.split);
    show("dMemoSDate", o.date);

    // The records: blocks of 30, the last filled up with blank ones; no lines, no block.
    const int lines = int(print.Print_Data.size());
    // Rounds the line count up to whole blocks: 0 lines give 0 records, 1 gives 30 and 31 gives
    // 60.
    const int records = kBlockLines * ((lines + kBlockLines - 1) / kBlockLines);
    // The callbacks below capture cursor, block and sums by reference, so they are valid only
    // while this function runs.
    int cursor = 1;
    int block = 0;
    // A zero or negative setting falls back to 5, which also keeps the remainder taken in
    // beforePrint from dividing by zero.
    const int every = o.separatorEvery > 0 ? o.separatorEvery : 5;

    // Each block's sums, from the lines themselves.
    struct Sums {
        double qty = 0, supply = 0, tax = 0, amount = 0;
    };
    // One element more than there are blocks, because blocks count from 1. Element 0 stays zero
    // and answers for the time before any block has begun.
    std::vector<Sums> sums(size_t(records / kBlockLines) + 1);
    for (int r = 1; r <= lines; ++r) {
        const TEstimate_Body &l = print.Print_Data[size_t(r - 1)];
        Sums &s = sums[size_t(blockOf(r))];
        s.qty += l.sQuantity;
        s.supply += l.sSupplyPr;
        s.tax += l.sTax;
        s.amount += l.sAmt;
    }

    report::UserDataset body;
    body.onFirst = [&cursor] { cursor = 1; };
    body.onNext = [&cursor] { ++cursor; };
    // The end is tested against records rather than lines, so the filler rows are visited too.
    // With no lines, 1 > 0 ends the data at once.
    body.onCheckEOF = [&cursor, records] { return cursor > records; };
    body.onGetValue = [&](const QString &field) -> QVariant {
        const int r = cursor;
        // Answered before the range test, so filler rows still report their block. With 31 lines,
        // records 32 to 60 all give group 2.
        if (field.compare(QLatin1String("GrNo"), Qt::CaseInsensitive) == 0)
            return blockOf(r);
        // A filler row returns an invalid QVariant for its other fields and never reaches the
        // index below, which would run past the end.
        if (r < 1 || r > lines)
            return {};
        const TEstimate_Body &l = print.Print_Data[size_t(r - 1)];
        const auto is = [&field](const char *name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        if (is("sNo"))
            return l.sNo;
        if (is("ItemName"))
            return itemNameText(l, o.split, o.code);
        if (is("sType"))
            return o.split ? QVariant(l.ItemType) : QVariant();
        if (is("sunt"))
            return l.sunt;
        if (is("sQuantity"))
            return l.sQuantity;
        if (is("UntCost"))
            return l.UntCost;
        if (is("sSupplyPr"))
            return l.sSupplyPr;
        if (is("sTax"))
            return l.sTax;
        if (is("sAmt"))
            return l.sAmt;
        if (is("ItemNote"))
            return l.ItemNote;
        return {};
    };
    report::RecordDataset head({{QStringLiteral("Title"), print.Info.Title},
                                {QStringLiteral("TitleSub"), print.Info.TitleSub},
                                {QStringLiteral("WrDate"), print.Info.WrDate},
                                {QStringLiteral("ReComp"), print.Info.ReComp},
                                {QStringLiteral("RePeople"), print.Info.RePeople},
                                {QStringLiteral("TelNum"), print.Info.TelNum},
                                {QStringLiteral("FaxNum"), print.Info.FaxNum},
                                {QStringLiteral("BigAmt"), print.Info.BigAmt}});
    report::RecordDataset tail({{QStringLiteral("Memo1"), print.Tail.Memo1},
                                {QStringLiteral("Memo2"), print.Tail.Memo2},
                                {QStringLiteral("Memo3"), print.Tail.Memo3},
                                {QStringLiteral("Memo4"), print.Tail.Memo4},
                                {QStringLiteral("CaffName"), print.Tail.CaffName},
                                {QStringLiteral("CaffCell"), print.Tail.CaffCell},
                                {QStringLiteral("CaffeMail"), print.Tail.CaffeMail}});
    report::RecordDataset settings(business);

    report::TemplateEvents events;
    // Runs for each band but acts only on MasterData1, where it fixes the current block for the
    // sums and decides whether the row gets its separator.
    events.beforePrint = [&](report::TemplateBand &band) {
        if (band.name.compare(QLatin1String("MasterData1"), Qt::CaseInsensitive) != 0)
            return;
        block = blockOf(cursor);
        // The position within the block, from 1 to 30, so the separators start over in each block.
        // Record 35 is in block 2 at place 35 - 30 = 5, which gets a separator when every is 5.
        const int place = cursor - kBlockLines * (block - 1);
        for (report::TemplateView &v : band.views)
            if (v.name.compare(QLatin1String("Line_Paint5"), Qt::CaseInsensitive) == 0)
                v.visible = place % every == 0;
    };
    events.getValue = [&](const QString &name) -> QVariant {
        // Uses the block stored by the last MasterData1 band, not the cursor, so the sums stay
        // with the rows just printed even if the cursor has moved on to the next block.
        const Sums s = block >= 0 && block < int(sums.size()) ? sums[size_t(block)] : Sums{};
        // Fixed notation with six decimals, since QString::number's default would turn 1234567
        // into "1.23457e+06" and lose digits.
        const auto text = [](double v) { return QString::number(v, 'f', 6); };
        if (name.compare(QLatin1String("sQuantitySum"), Qt::CaseInsensitive) == 0)
            return text(s.qty);
        if (name.compare(QLatin1String("sSupplyPrSum"), Qt::CaseInsensitive) == 0)
            return text(s.supply);
        if (name.compare(QLatin1String("sTaxSum"), Qt::CaseInsensitive) == 0)
            return text(s.tax);
        if (name.compare(QLatin1String("sAmtSum"), Qt::CaseInsensitive) == 0)
            return text(s.amount);
        return {};
    };
    // Maps the template's dataset names to the addresses of local objects, so all four must
    // outlive the prepareReport call.
    const report::DatasetMap datasets{{QStringLiteral("frxHeadDataSet1"), &head},
                                      {kBody, &body},
                                      {QStringLiteral("frxTailDataSet1"), &tail},
                                      {QStringLiteral("frxSHeadDataset1"), &settings}};
    return report::prepareReport(t, datasets, events);
}

} // namespace kovantu::quotes
