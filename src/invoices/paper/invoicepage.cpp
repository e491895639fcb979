/*
 * Lays out and paints one A4 sheet that carries two copies of a tax invoice or bill, the upper in
 * red and the lower in navy. Positions are millimetres on the upper copy, and the lower copy
 * mostly reuses them moved down by kLowerCopy. paintPage draws the form, the circles and the seal,
 * then the data that texts() has fitted into its cells. Both look at printerPass_, so the same
 * page shows the whole form in a preview and follows the chosen paper mode on a printer.
 * pageSetupOf reads margins, paper mode and seal from the settings beforehand.
 */
#include "invoices/paper/invoicepage.h"

#include "app/settings.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPageSize>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <vector>

namespace kovantu::invoices {

namespace {

constexpr double kLowerCopy = 143.9;       // the receiver's copy stands this much lower
constexpr double kCutLineY = 137.3;
constexpr double kMmPerPoint = 25.4 / 72;
constexpr double kDesignPixel = 25.4 / 96; // QuickReport's pen unit
// About 0.79 mm. Rule coordinates name the left or top edge, so the ink reaches this far to the
// right or down; insideRules depends on that.
constexpr double kRulePen = 3 * kDesignPixel;
// The painter draws text in hundredths of a millimetre, so that integer pixel font sizes stay
// exact to a hundredth of a point.
constexpr double kUnit = 100;

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kNavy(0x00, 0x00, 0x80);

const QString kGulim = QStringLiteral("NanumGothic");           // 굴림
const QString kGulimChe = QStringLiteral("NanumGothicCoding");  // 굴림체

struct HRule {
    double y, x1, x2;
};
struct VRule {
    double x, y1, y2;
};

// The rules of the upper copy (left or top edge). VAT-only rules are marked.
struct RuleSet {
    std::vector<HRule> h;
    std::vector<VRule> v;
};

// Builds the rules for one copy. A bill has no VAT boxes or VAT column, so it leaves out their
// vertical rules and ends the rule at y = 65.9 at 88.6 instead of 132.3.
RuleSet rulesOf(bool bill)
{
    RuleSet r;
    r.h = {{10.1, 9.8, 160.3}, {19.1, 118.3, 160.4}, {25.7, 9.8, 160.3}, {25.9, 14.8, 84.4}, {25.9, 89.7, 160.3},
           {56.9, 9.8, 160.3}, {61.4, 9.8, 160.1},   {65.9, 9.8, bill ? 88.6 : 132.3},        {75.7, 9.8, 160.3},
           {110.1, 10.1, 160.1}, {114.6, 10.1, 124.9}, {120.1, 9.8, 161.1}};
    // Each of these is two pieces, leaving a gap from 84.4 to 89.7 where the vertical title of the
    // receiver's block stands.
    for (double y : {33.6, 41.5, 49.5}) {
        r.h.push_back({y, 14.8, 84.4});
        r.h.push_back({y, 89.7, 160.3});
    }
    // With the rule at 110.1 these bound the four item rows.
    for (double y : {80.7, 88.1, 95.5, 102.7})
        r.h.push_back({y, 10.1, 160.6});

    r.v = {{9.8, 10.1, 120.2},  {160.3, 10.1, 120.2}, {118.0, 10.1, 33.6}, {136.3, 10.1, 19.1}, {136.3, 19.3, 25.6},
           {14.8, 25.9, 56.8},  {84.4, 25.9, 56.8},   {29.4, 25.9, 75.9},  {89.4, 25.9, 56.9},  {104.0, 25.9, 56.9},
           {56.6, 33.9, 41.6},  {61.4, 33.9, 41.6},   {132.3, 33.9, 41.8}, {137.1, 33.9, 41.8}, {51.9, 49.7, 56.8},
           {56.6, 49.7, 56.8},  {127.5, 49.7, 56.8},  {132.3, 49.7, 56.8}, {88.4, 56.9, 75.7},  {14.6, 80.7, 110.1}};
    for (double x : {124.1, 130.2, 142.3, 148.4, 154.5})
        r.v.push_back({x, 19.3, 25.6});
    for (double x : {108.7, 113.5, 122.8, 127.5, 132.3, 137.1, 141.8, 146.6, 151.1, 155.8})
        r.v.push_back({x, 25.9, 33.8});
    // The first two divide the date. The ten from 38.6 on, closed by the rule at 88.4, make the
    // ten supply digit boxes.
    for (double x : {16.4, 23.0, 38.6, 43.4, 48.4, 53.2, 58.2, 63.2, 68.0, 73.3, 78.1, 83.1})
        r.v.push_back({x, 61.6, 75.9});
    for (double x : {19.3, 54.8, 68.0, 80.4, 99.2, 128.6})
        r.v.push_back({x, 75.7, 110.1});
    for (double x : {41.5, 62.4, 83.1, 104.0, 124.6})
        r.v.push_back({x, 110.3, 120.4});
    if (!bill) {
        r.v.push_back({132.3, 57.1, 75.9});
        // Between 88.4 and 132.3 these eight rules make the nine VAT digit boxes.
        for (double x : {92.9, 97.9, 102.9, 107.7, 112.7, 117.5, 122.5, 127.3})
            r.v.push_back({x, 61.6, 75.9});
        r.v.push_back({149.2, 75.7, 110.1});
    }
    return r;
}

// A text of the form itself. x and y are its top left corner, but they are ignored once centredIn
// is set.
struct FixedText {
    QString text;
    double x, y;
    double points = 9;
    bool bold = true;
    bool mono = false;
    QRectF centredIn = {}; // a word a circle goes round stands in its middle
};

// Shared by the words in fixedTextsOf and the rings in paintPage, so moving a circle moves its
// word along with it.
constexpr double kCircleX = 141.8, kCircleW = 9.3, kCircleH = 4.2;
constexpr double kReceiptCircleY = 110.9, kClaimCircleY = 115.4;

// The fixed texts of one copy; `lower` changes the few that differ there.
std::vector<FixedText> fixedTextsOf(bool bill, bool lower)
{
    std::vector<FixedText> t;
    const auto add = [&](const char *s, double x, double y, double pt = 9, bool bold = true, bool mono = false) {
        t.push_back({QString::fromUtf8(s), x, y, pt, bold, mono, {}});
    };
    add("(별지 제11호 서식)", 10.6, 6.6, 7, bill, bill && lower);
    if (bill)
        add("계산서", 30.2, 14.8, 22);
    else
        add("세금계산서", 27.0, 15.1, 22);
    if (lower)
        add("(공급받는자 보관용)", 65.9, bill ? 19.6 : 19.8);
    else
        add("(공급자 보관용)", bill ? 65.9 : 67.5, bill ? 19.6 : 19.8);
    add("책 번 호", 103.2, 13.0);
    add("권", 131.8, 13.0);
    add("호", 156.1, 13.0);
    add("일련번호", 103.2, 20.4);
    add("-", 132.0, 20.1);
    add("등록번호", 15.9, 27.8);
    add("등록번호", 90.2, 28.6);
    add("-", 119.1, 27.8);
    add("-", 133.9, 27.5);
    add("공", 10.8, 32.5);
    add("급", 10.8, 40.2);
    add("자", 10.8, 48.4);
    // The line breaks make this a vertical title; drawLabel spreads its five lines over a fixed
    // height.
    add("공\n급\n받\n는\n자", 85.5, 33.9);
    add("상    호", 15.9, 34.7);
    add("(법인명)", 15.9, 38.4);
    add("상    호", 90.8, 34.7);
    add("(법인명)", 90.2, 38.4);
    // On the lower copy of a tax invoice these two words are in regular weight; on the other
    // copies they are bold.
    const bool supplierBold = !lower || bill;
    add("성", 57.7, 34.7, 9, supplierBold);
    add("명", 57.7, 38.1, 9, supplierBold);
    add("성", 133.1, 34.7);
    add("명", 133.1, 38.1);
    add("사 업 장", 15.9, 42.6);
    add("주    소", 15.9, 46.3);
    add("사 업 장", 90.2, 42.6);
    add("주    소", 90.2, 46.0);
    add("업    태", 15.6, 51.6);
    add("업    태", 90.2, 51.9);
    add("종", 52.9, 50.3);
    add("목", 52.9, 53.2);
    add("종", 128.6, 50.3);
    add("목", 128.6, 53.2);
    add("작  성", 15.3, 57.9);
    add("공  급  가  액", 45.5, 57.9);
    if (!bill)
        add("세    액", 104.2, 57.9);
    add("비    고", bill ? 118.3 : 140.8, 57.9);
    add("년", 11.4, 62.4);
    add("월", 18.0, 62.4);
    add("일", 24.3, 62.4);
    if (bill)
        add("공란수", 30.2, 62.7, 7, !lower, !lower);
    else
        add("공란수", 30.2, 62.7, 7);
    // Place names from the highest box down to the units. The supply uses all ten, while VAT has
    // nine boxes and so starts at units[1].
    const char *units[] = {"십", "억", "천", "백", "십", "만", "천", "백", "십", "일"};
    const double supplyX[] = {39.4, 44.5, 49.5, 54.2, 59.3, 64.0, 69.3, 74.1, 79.1, 84.1};
    for (int i = 0; i < 10; ++i)
        add(units[i], supplyX[i], 62.4);
    if (!bill) {
        const double vatX[] = {89.2, 93.9, 99.0, 103.7, 108.7, 113.5, 118.5, 123.6, 128.3};
        for (int i = 0; i < 9; ++i)
            add(units[i + 1], vatX[i], 62.4);
    }
    add("월", 10.3, 76.7);
    add("일", 15.3, 76.7);
    add("품      목", 29.1, 76.7);
    add("규 격", 57.7, 76.7);
    add("수 량", 70.4, 76.7);
    add("단  가", 84.7, 76.7);
    add("공  급  가  액", 102.7, 76.7);
    if (!bill)
        add("세  액", 134.4, 76.7);
    add("비 고", bill ? 140.8 : 151.3, 76.7);
    add("합  계  금  액", 14.8, 111.1);
    add("현    금", 45.5, 111.1);
    add("수    표", 65.9, 111.1);
    add("어    음", 87.0, 111.1);
    add("외상미수금", 106.6, 111.1);
    add("이 금액을", 126.5, 113.8);
    add("영수", 143.1, 111.4);
    // Changes the text added last, so it has to follow its own add() directly.
    t.back().centredIn = QRectF(kCircleX, kReceiptCircleY, kCircleW, kCircleH);
    add("청구", 143.1, 115.9);
    t.back().centredIn = QRectF(kCircleX, kClaimCircleY, kCircleW, kCircleH);
    add("함.", 151.6, 113.8);
    add("22226-28132 일 96.2.27개정", 10.6, 121.2, 6, bill);
    return t;
}

// Makes a font whose pixel size counts hundredths of a millimetre: 10 points give 10 × 25.4 / 72 ×
// 100, rounded to 353. It has its true size only on a painter scaled by 1 / kUnit.
QFont fontOf(double points, bool bold, bool mono = false)
{
    QFont f(mono ? kGulimChe : kGulim);
    f.setPixelSize(std::max(1, int(std::lround(points * kMmPerPoint * kUnit))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// A fixed text at its corner, one line per line of the text.
void drawLabel(QPainter &painter, const FixedText &t, const QColor &colour, double dy)
{
    const QFont f = fontOf(t.points, t.bold, t.mono);
    const QFontMetricsF m(f);
    painter.save();
    painter.scale(1 / kUnit, 1 / kUnit);
    painter.setFont(f);
    painter.setPen(colour);
    if (!t.centredIn.isNull()) {
        // Centres the visible ink, not the advance box, so the word sits in the middle of its
        // ring. The ink rectangle is relative to the baseline origin, hence the rectangle below
        // starts one ascent above the base.
        const QRectF ink = m.tightBoundingRect(t.text);
        const QPointF centre = t.centredIn.translated(0, dy).center() * kUnit;
        const QPointF base = centre - ink.center();
        report::drawText(painter, QRectF(base.x(), base.y() - m.ascent(), m.horizontalAdvance(t.text) + 1,
                                         m.ascent() + m.descent()),
                         int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine, t.text);
        painter.restore();
        return;
    }
    const QStringList lines = t.text.split(QLatin1Char('\n'));
    // Five lines share 16.1 mm, so each stands 3.22 mm below the one before, whatever the line
    // spacing of the font.
    const double step = lines.size() > 1 ? 16.1 / lines.size() * kUnit : 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF box(t.x * kUnit, (t.y + dy) * kUnit + double(i) * step, m.horizontalAdvance(lines.at(i)) + 1,
                         m.ascent() + m.descent());
        report::drawText(painter, box, int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine, lines.at(i));
    }
    painter.restore();
}

// A data cell: its box in mm on the upper copy, its design font and alignment. Every cell holds
// one line but the remark box, which holds as many as its height takes.
struct Cell {
    double x, y, w, h;
    double points = 9;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    // Set for the remark box alone: its text wraps and starts at the top, while other cells keep
    // one line centred in their height.
    bool lines = false;
    bool mono = false;
};

Cell cell(double x, double y, double w, double h, double pt = 9, bool bold = false, Qt::Alignment a = Qt::AlignLeft)
{
    return {x, y, w, h, pt, bold, a, false, false};
}

// A text no smaller than this; what does not fit at it is cut. A figure is never cut: it
// shrinks as far as its cell asks.
constexpr double kSmallestPoints = 6;

// True for a text made only of digits, signs, commas and points, such as "1,501.5"; "3 EA" is not
// one. fitText lets such a text shrink below the smallest size, because a figure with digits cut
// off would read as another amount.
bool isFigure(const QString &text)
{
    static const QRegularExpression figure(QStringLiteral("^[-+0-9,.]+$"));
    return figure.match(text).hasMatch();
}

QString oneLine(QString s)
{
    // The pair goes first, so that a Windows line break becomes one blank and not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The longest start of text, cut at a whole character, that is no wider than width.
QString cutToWidth(const QString &text, const QFontMetricsF &m, double width)
{
    qsizetype n = text.size();
    while (n > 0 && m.horizontalAdvance(text.left(n)) > width) {
        --n;
        // The new end would split a surrogate pair, so its first half goes too. The result is
        // empty when not even the first character fits.
        if (n > 0 && text.at(n).isLowSurrogate() && text.at(n - 1).isHighSurrogate())
            --n;
    }
    return text.left(n);
}

// The lines of text at a font: the cell's one line, or the remark box's lines broken only at
// blanks and line breaks. `fits` tells whether every line is as narrow as the box.
QStringList linesAt(const QString &text, const QFont &font, const Cell &c, bool *fits)
{
    const QFontMetricsF m(font);
    const double width = c.w * kUnit;
    *fits = true;
    QStringList out;
    if (!c.lines) {
        const QString line = oneLine(text);
        *fits = m.horizontalAdvance(line) <= width;
        // Returned whole even when too wide; fitText decides whether to shrink or cut it.
        return {line};
    }
    QString laid = text;
    laid.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // QTextLayout breaks a line at this separator but not at a plain newline character.
    laid.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    QTextLayout layout(laid, font);
    QTextOption option;
    // A word wider than the box is left whole and overflows its line; the width check below then
    // reports that it does not fit, which makes fitText try a smaller size.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString shown = laid.mid(line.textStart(), line.textLength());
        // The separator and trailing blanks belong to the laid line but show nothing, so they must
        // not count towards its width.
        shown.remove(QChar(QChar::LineSeparator));
        while (!shown.isEmpty() && shown.back().isSpace())
            shown.chop(1);
        if (m.horizontalAdvance(shown) > width)
            *fits = false;
        out << shown;
    }
    layout.endLayout();
    return out;
}

// The part of a cell that no rule of the form crosses: a cell box of the design may reach over
// the rule beside it, and a text must not.
Cell insideRules(Cell c, const RuleSet &rules)
{
    constexpr double gap = 0.15;
    for (const VRule &r : rules.v) {
        // No overlap with the inked strip of this rule; merely touching it does not count as
        // crossing.
        if (r.y1 >= c.y + c.h || r.y2 <= c.y || r.x >= c.x + c.w || r.x + kRulePen <= c.x)
            continue;
        // A rule left of the cell's middle pushes the left edge, any other pulls in the right
        // edge. The month cell starts at 10.3 while the frame's ink ends at 10.59, so its left
        // edge moves to 10.74 and its right edge stays at 14.3.
        if (r.x + kRulePen / 2 < c.x + c.w / 2) {
            const double left = r.x + kRulePen + gap;
            c.w -= left - c.x;
            c.x = left;
        } else {
            c.w = r.x - gap - c.x;
        }
    }
    for (const HRule &r : rules.h) {
        if (r.x1 >= c.x + c.w || r.x2 <= c.x || r.y >= c.y + c.h || r.y + kRulePen <= c.y)
            continue;
        // The same for top and bottom. The bill's remark box starts at 61.9, but the rule at 61.4
        // inks down to 62.19, so the top moves to 62.34 and the height drops from 13.2 to 12.76.
        if (r.y + kRulePen / 2 < c.y + c.h / 2) {
            const double top = r.y + kRulePen + gap;
            c.h -= top - c.y;
            c.y = top;
        } else {
            c.h = r.y - gap - c.y;
        }
    }
    return c;
}

// The text as it stands in its cell: on one line (the remark box on the lines it takes) at the
// design size, or shrunk as far as the smallest size, and what still does not fit cut at a whole
// character; never broken inside a word, never running out of the cell.
PageText fitText(const Cell &c, const QString &text, double dy)
{
    // Works in hundredths of a millimetre, like the fonts, and stores positions in millimetres
    // again. An empty text gives a PageText with its cell but no lines.
    PageText t;
    t.cell = QRectF(c.x, c.y + dy, c.w, c.h);
    t.text = text;
    if (text.isEmpty())
        return t;
    const double top = (c.y + dy) * kUnit, bottom = (c.y + dy + c.h) * kUnit;
    // Where each line's baseline stands at a font, and whether the ink of every line is inside
    // the box from top to bottom. One line stands in the middle of its box; several from its top.
    const auto place = [&](const QFont &font, const QStringList &lines, std::vector<double> *baselines) {
        const QFontMetricsF m(font);
        const double step = m.lineSpacing();
        double first = c.lines ? top + m.ascent() : top + (c.h * kUnit - m.ascent() - m.descent()) / 2 + m.ascent();
        baselines->clear();
        bool inside = true;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const double base = first + double(i) * step;
            baselines->push_back(base);
            // Tests the ink and not the full line height, so a font whose ascent and descent
            // exceed a low cell can still pass if its glyphs stay inside.
            const QRectF ink = m.tightBoundingRect(lines.at(i)).translated(0, base);
            if (!lines.at(i).trimmed().isEmpty() && (ink.top() < top || ink.bottom() > bottom))
                inside = false;
        }
        return inside;
    };
    const int design = std::max(1, int(std::lround(c.points * kMmPerPoint * kUnit)));
    // 6 points are 212 units. A figure may go down to a single unit, so it practically reaches a
    // size that fits before any cutting starts.
    const int smallest =
        isFigure(text) ? 1 : std::max(1, int(std::lround(kSmallestPoints * kMmPerPoint * kUnit)));
    QFont font = fontOf(c.points, c.bold, c.mono);
    QStringList lines;
    std::vector<double> baselines;
    bool done = false;
    // The lower bound is the smaller of both sizes, so a cell designed below the smallest size is
    // still tried once at its own size.
    for (int px = design; px >= std::min(design, smallest) && !done; --px) {
        font.setPixelSize(px);
        bool wide = true;
        lines = linesAt(text, font, c, &wide);
        if (wide && place(font, lines, &baselines))
            done = true;
        else if (px > smallest && !c.lines) {
            // Straight to the size the width asks for; the loop then steps down from there.
            const double advance = QFontMetricsF(font).horizontalAdvance(lines.value(0));
            // Width grows nearly in step with size, so most steps can be skipped. At 353 units, a
            // text 400 wide in a cell 340 wide gives 300 + 1, and the loop's decrement then tries
            // 300. The inner min keeps px from rising, and smallest + 1 keeps the next try from
            // falling below the limit. A wrapped box steps one by one, since its breaks change
            // with the size.
            if (advance > c.w * kUnit)
                px = std::max(smallest + 1, std::min(px, int(px * c.w * kUnit / advance) + 1));
        }
    }
    if (!done) {
        // At the smallest size: the lines the box takes, each cut at a whole character.
        const QFontMetricsF m(font);
        QStringList kept;
        // Takes lines until the next one would leave the box. The first is kept in any case, so a
        // non-empty text keeps at least one entry.
        for (const QString &line : lines) {
            QStringList trial = kept;
            trial << cutToWidth(line, m, c.w * kUnit);
            if (!kept.isEmpty() && !place(font, trial, &baselines))
                break;
            kept = trial;
        }
        lines = kept;
        // The last trial may have been one that was dropped, so the baselines are worked out again
        // for the kept lines; the loop below needs one per line.
        place(font, lines, &baselines);
    }
    t.font = font;
    const QFontMetricsF m(font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double advance = m.horizontalAdvance(lines.at(i));
        // Alignment is turned into a start position here for each line, so paintPage can draw them
        // all left aligned.
        double x = c.x * kUnit;
        if (c.align & Qt::AlignRight)
            x += c.w * kUnit - advance;
        else if (c.align & Qt::AlignHCenter)
            x += (c.w * kUnit - advance) / 2;
        t.lines << lines.at(i);
        t.baselines.push_back(QPointF(x / kUnit, baselines.at(size_t(i)) / kUnit));
    }
    return t;
}

// Tops of the four item rows on the upper copy. This table serves the 6.3 mm cells for item, size
// and remark; the next two serve the lower date and number cells.
constexpr double kTwoLineY[4] = {81.5, 88.9, 96.3, 103.7};
constexpr double kDateRowY[4] = {82.5, 90.0, 97.4, 104.8};
constexpr double kNumberRowY[4] = {82.5, 90.2, 97.6, 104.5};
// Where the closing mark goes, indexed by lastRow - 1. The last entry is not reached, because
// belowEmptyY returns before it when four rows are in use.
constexpr double kBelowUpper[4] = {89.7, 97.4, 104.5, 0};
// These are positions on the whole page, not offsets from the upper table, so no copy shift may be
// added to them.
constexpr double kBelowLower[4] = {234.9, 242.4, 250.0, 0};

} // namespace

PageSetup pageSetupOf(const app::Settings &s)
{
    PageSetup p;
    const std::optional<int> top = s.wholeNumber(QStringLiteral("se_top2"));
    const std::optional<int> left = s.wholeNumber(QStringLiteral("se_left2"));
    // Either margin unreadable: the design margins, never a half-filled page.
    if (top && left && *top >= 0 && *left >= 0) {
        p.topMm = *top;
        p.leftMm = *left;
    }
    switch (s.invoicePaper()) {
    case app::InvoicePaper::Form: p.paper = PaperMode::Form; break;
    case app::InvoicePaper::ReceiverForm: p.paper = PaperMode::ReceiverForm; break;
    default: p.paper = PaperMode::Plain; break;
    }
    if (s.uses(app::UseOption::InvoiceSeal)) {
        QByteArray bytes = s.stamp(app::Stamp::TaxInvoice);
        if (!bytes.isEmpty()) {
            // The buffer reads from bytes without copying them, so bytes has to live until the
            // image is read.
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer, "jpeg");
            // Only the JPEG reader is tried, whatever the bytes look like. If it fails the seal
            // stays null and paintPage draws none.
            reader.setDecideFormatFromContent(false);
            QImage image;
            if (reader.read(&image))
                p.seal = image;
        }
        // A width or height that is unreadable, zero or negative stays unset, and paintPage then
        // uses the design size for that side alone.
        const auto size = [&](const char *column) -> std::optional<double> {
            bool ok = false;
            const double v = s.text(QString::fromLatin1(column)).trimmed().toDouble(&ok);
            return ok && v > 0 ? std::optional<double>(v) : std::nullopt;
        };
        p.sealWidth = size("do_tax_width");
        p.sealHeight = size("do_tax_height");
    }
    return p;
}

PaperInvoicePage::PaperInvoicePage(PaperInvoicePrintData data, PageSetup setup)
    : data_(std::move(data)), setup_(std::move(setup))
{
}

QPageLayout PaperInvoicePage::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(setup_.leftMm, setup_.topMm, 15, 10), QPageLayout::Millimeter);
}

QString PaperInvoicePage::reportTitle() const
{
    return data_.bill ? QStringLiteral("계산서 발행  미리보기") : QString();
}

QPrinter::PaperSource PaperInvoicePage::paperSource() const
{
    return data_.bill ? QPrinter::Auto : QPrinter::Upper;
}

// Top of the "- 이하여백 -" mark on the page, or nothing when the fourth row is used. With lastRow 2
// it is 97.4 on the upper copy and 242.4 on the lower; with no rows it stands at the height of the
// fourth row.
std::optional<double> PaperInvoicePage::belowEmptyY(int copy) const
{
    if (data_.lastRow >= 4)
        return std::nullopt;
    if (data_.lastRow == 0)
        return copy == 0 ? 104.5 : 248.7;
    return copy == 0 ? kBelowUpper[data_.lastRow - 1] : kBelowLower[data_.lastRow - 1];
}

// Builds the data texts of both copies in one list, already fitted and placed in page millimetres.
// paintPage only has to draw them.
std::vector<PageText> PaperInvoicePage::texts() const
{
    const bool bill = data_.bill;
    // The paper mode counts only during a printer pass; at other times the page is laid out as on
    // plain paper, supplier included.
    const PaperMode mode = printerPass_ ? setup_.paper : PaperMode::Plain;
    const bool supplierShown = mode != PaperMode::ReceiverForm;
    const PaperInvoicePrintData &d = data_;
    std::vector<PageText> out;
    const RuleSet rules = rulesOf(bill);

    for (int copy = 0; copy < 2; ++copy) {
        const double dy = copy == 0 ? 0 : kLowerCopy;
        // "- 이하여백 -" runs across the columns and their rules by design; every other text keeps
        // inside the rules of its cell.
        const auto put = [&](const Cell &c, const QString &text, double shift = -1) {
            if (!text.isEmpty())
                out.push_back(shift < 0 ? fitText(insideRules(c, rules), text, dy) : fitText(c, text, shift));
        };
        const double serialX[6] = {120.4, 126.7, 138.6, 145.0, 150.8, 157.2};
        for (int i = 0; i < 6; ++i)
            put(cell(serialX[i], 20.9, 1.9, 3.4), d.serial[size_t(i)]);
        if (supplierShown) {
            Cell no = cell(30.7, 27.3, 52.1, 5.6, 14, true, Qt::AlignHCenter);
            no.mono = true;
            put(no, d.supplierNo);
            put(cell(30.2, 34.4, 25.9, 6.6), d.supplierName);
            put(cell(63.0, 36.2, 20.4, 3.4), d.supplierBoss);
            put(cell(30.2, 42.3, 53.2, 3.4), d.supplierAddr1);
            put(cell(30.2, 45.8, 53.2, 3.4), d.supplierAddr2);
            put(cell(30.2, 50.3, 20.9, 6.3), d.supplierBiz);
            put(cell(57.7, 50.3, 25.9, 6.3), d.supplierItem);
        }
        const double noX[10] = {105.8, 110.3, 115.1, 124.6, 129.4, 138.6, 143.4, 148.2, 152.9, 157.2};
        // The receiver's number stands 0.6 mm lower in the lower copy, on top of the general
        // shift.
        for (int i = 0; i < 10; ++i)
            put(cell(noX[i], 28.0 + (copy == 1 ? 0.6 : 0), 1.9, 3.4), d.receiverNo[size_t(i)]);
        put(cell(105.0, 34.4, 26.5, 6.6), d.receiverName);
        put(cell(138.4, 36.2, 20.4, 3.4), d.receiverBoss);
        put(cell(105.0, 42.3, 54.5, 3.4), d.receiverAddr1);
        put(cell(105.0, 45.8, 54.5, 3.4), d.receiverAddr2);
        put(cell(105.0, 50.3, 20.9, 6.3), d.receiverBiz);
        put(cell(133.3, 50.3, 25.9, 6.3), d.receiverItem);

        put(cell(10.8, 68.8, 4.5, 3.7, 10, true, Qt::AlignHCenter), d.year);
        put(cell(17.5, 68.8, 5.6, 3.7, 10, true, Qt::AlignHCenter), d.month);
        put(cell(23.8, 68.8, 5.6, 3.7, 10, true, Qt::AlignHCenter), d.day);
        put(cell(31.5, 68.8, 5.3, 3.7, 10, true, Qt::AlignHCenter), d.blankCount);
        // Index 0 is the leftmost box, the highest place. This is the reverse of DigitBoxes, whose
        // chars start with the units.
        const double priceX[10] = {39.4, 44.2, 49.5, 54.2, 59.0, 64.0, 69.3, 74.1, 79.1, 84.1};
        for (int i = 0; i < 10; ++i)
            put(cell(priceX[i], 68.8, 3.4, 3.7, 10, true, Qt::AlignHCenter), d.price[size_t(i)]);
        if (!bill) {
            const double taxX[9] = {89.2, 93.9, 99.0, 103.7, 108.7, 113.5, 118.5, 123.3, 128.3};
            for (int i = 0; i < 9; ++i)
                put(cell(taxX[i], 68.8, 3.4, 3.7, 10, true, Qt::AlignHCenter), d.tax[size_t(i)]);
        }
        // Without VAT boxes the bill's remark box can be 70.1 mm wide instead of 25.7.
        Cell memo = bill ? cell(89.4, 61.9, 70.1, 13.2) : cell(133.3, 62.2, 25.7, 13.0);
        memo.lines = true;
        put(memo, d.memo);

        const Qt::Alignment right = Qt::AlignRight;
        for (int r = 0; r < 4; ++r) {
            const PrintRow &row = d.rows[size_t(r)];
            put(cell(10.3, kDateRowY[r], 4.0, 3.4, 9, false, Qt::AlignHCenter), row.month);
            put(cell(15.1, kDateRowY[r], 4.0, 3.4, 9, false, Qt::AlignHCenter), row.day);
            put(cell(20.4, kTwoLineY[r], 34.1, 6.3), row.item);
            put(cell(56.1, kTwoLineY[r], 11.4, 6.3), row.size);
            put(cell(69.1, kNumberRowY[r], 10.6, 4.0, 9, false, right), row.quantity);
            // The bill has no VAT column, so its remark column takes 30.2 mm where the tax invoice
            // leaves 9.3.
            if (bill) {
                put(cell(80.7, kNumberRowY[r], 18.3, 4.0, 9, false, right), row.price);
                put(cell(102.4, kNumberRowY[r], 24.9, 4.0, 9, false, right), row.amount);
                put(cell(129.4, kTwoLineY[r], 30.2, 6.3), row.memo);
            } else {
                put(cell(81.8, kNumberRowY[r], 16.9, 4.0, 9, false, right), row.price);
                put(cell(100.5, kNumberRowY[r], 27.5, 4.0, 9, false, right), row.amount);
                put(cell(129.9, kNumberRowY[r], 18.8, 4.0, 9, false, right), row.vat);
                put(cell(150.5, kTwoLineY[r], 9.3, 6.3), row.memo);
            }
        }
        // The position already includes the copy, so shift 0 keeps dy from being added a second
        // time.
        if (const std::optional<double> y = belowEmptyY(copy))
            put(cell(71.7, *y, 22.0, 4.8, 10, true), QStringLiteral("- 이하여백 -"), 0);
        put(cell(11.4, 115.9, 29.1, 3.4, 9, false, right), d.total);
        put(cell(42.9, 115.9, 18.8, 3.4, 9, false, right), d.money);
        put(cell(63.8, 115.9, 18.8, 3.4, 9, false, right), d.moneycheck);
        put(cell(84.7, 115.9, 18.8, 3.4, 9, false, right), d.billPart);
        put(cell(105.3, 115.9, 18.8, 3.4, 9, false, right), d.uncollect);
    }
    return out;
}

// Paints from back to front: form, circles and seal for each copy, then the data of both copies on
// top. Apart from the data the painter works in plain millimetres.
void PaperInvoicePage::paintPage(int, QPainter &painter) const
{
    const bool bill = data_.bill;
    const PaperMode mode = printerPass_ ? setup_.paper : PaperMode::Plain;
    // Rules, labels and the cut line are drawn for plain paper only; the circles, the seal and the
    // data are drawn in each mode.
    const bool formLines = mode == PaperMode::Plain;
    const PaperInvoicePrintData &d = data_;

    for (int copy = 0; copy < 2; ++copy) {
        const double dy = copy == 0 ? 0 : kLowerCopy;
        const QColor colour = copy == 0 ? kRed : kNavy;
        if (formLines) {
            const RuleSet rules = rulesOf(bill);
            // Filled rectangles put the ink exactly from the stated edge, where a pen would centre
            // it on the coordinate and upset the trimming in insideRules.
            for (const HRule &r : rules.h)
                painter.fillRect(QRectF(r.x1, r.y + dy, r.x2 - r.x1, kRulePen), colour);
            for (const VRule &r : rules.v)
                painter.fillRect(QRectF(r.x, r.y1 + dy, kRulePen, r.y2 - r.y1), colour);
            for (const FixedText &t : fixedTextsOf(bill, copy == 1))
                drawLabel(painter, t, colour, dy);
        }

        // 영수 and 청구 circles: only the chosen word's; both when neither is chosen. The pen runs
        // along the circle's box, half of it outside, so the ring goes round the word it holds.
        QPen pen(Qt::black, kRulePen);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double circleY[2] = {kReceiptCircleY + dy, kClaimCircleY + dy};
        for (int i = 0; i < 2; ++i) {
            // Receipt draws only the first ring, since both comparisons are true for i = 0; a mark
            // other than Receipt and Neither draws only the second.
            const bool drawn = d.mark == CircleMark::Neither || (i == 0) == (d.mark == CircleMark::Receipt);
            if (drawn)
                painter.drawEllipse(QRectF(kCircleX, circleY[i], kCircleW, kCircleH));
        }

        if (!setup_.seal.isNull()) {
            // The side in millimetres when the settings give none: 27.8 on a bill, 15.1 on a tax
            // invoice. The top left corner stays put, so a larger seal grows right and down.
            const double design = bill ? 27.8 : 15.1;
            const QRectF box(71.4, 30.4 + dy, setup_.sealWidth.value_or(design), setup_.sealHeight.value_or(design));
            painter.drawImage(box, setup_.seal);
        }
    }

    // Data cells, black in both copies.
    painter.save();
    // From here to restore() one unit is a hundredth of a millimetre, matching the pixel sizes of
    // the fonts; the baselines are therefore multiplied by kUnit.
    painter.scale(1 / kUnit, 1 / kUnit);
    painter.setPen(Qt::black);
    for (const PageText &t : texts()) {
        painter.setFont(t.font);
        const QFontMetricsF m(t.font);
        for (qsizetype i = 0; i < t.lines.size(); ++i) {
            const QPointF base = t.baselines.at(size_t(i)) * kUnit;
            // The text is aligned to the top of this box, so starting one ascent above the
            // baseline puts it on the height fitText chose.
            const QRectF line(base.x(), base.y() - m.ascent(), m.horizontalAdvance(t.lines.at(i)) + 1,
                              m.ascent() + m.descent());
            report::drawText(painter, line, int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine, t.lines.at(i));
        }
    }
    painter.restore();

    if (formLines) {
        // Drawn once between the copies and after restore(), as its coordinates are millimetres
        // again.
        QPen cut(Qt::black, kDesignPixel, Qt::DotLine);
        painter.setPen(cut);
        painter.drawLine(QPointF(0, kCutLineY), QPointF(169.9, kCutLineY));
    }
}

} // namespace kovantu::invoices
