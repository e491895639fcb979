/*
 * Turns a statement record into positioned drawing items in millimetres and paints them with Qt.
 * makeBandStatement picks the layout class, and report code then asks it for the page layout, the
 * page count and the painting of each page. paintPage builds the page's list afresh through
 * pageItems, which calls addCopy once for a single copy or twice for an upper and a lower one.
 * addCopy sends everything through an Items collector that drops lines and captions on preprinted
 * paper but keeps the values. The list order is the painting order, so later items cover earlier
 * ones. All coordinates start at the corner of the printable area, so margins appear only in
 * pageLayout.
 */
#include "documents/statements/myungse.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPen>

#include <array>

namespace kovantu::statements {

namespace {

// Text is set in hundredths of a millimetre, as font pixel sizes are whole numbers.
constexpr double kUnit = 100;
// A4's 210 mm less the fixed right margin of 10 mm and a left margin of 10 mm.
constexpr double kWidth = 190;         // the band width
// A4's 297 mm less those 20 mm; the lower copy is placed by measuring up from this height.
constexpr double kPageMm = 277;        // between the margins, which always add up to 20 mm
constexpr double kFooterLineMm = 5.5;  // each of the four footer lines
constexpr double kPad = 0.6;           // a text's inset from its cell's side
// The receiver's box starts this far right of the supplier's: what the purchase side moves
// the business's particulars and the stamp by (356 pixels of the 96-dpi design grid).
constexpr double kBoxShift = 94.19;
// The left box ends at 0.5 + 93.2 = 93.7 and the right one starts at 0.5 + 94.19 = 94.69, which
// leaves a gap of about 1 mm.
constexpr double kBoxWidth = 93.2;
constexpr double kTableLeft = 0.5, kTableRight = 189.4;

// One column of the item table: the caption of its head, and the place in mm and alignment of its
// texts. The ruled lines are kept apart in kRules.
struct Column {
    const char *head;
    double left, width;
    Qt::Alignment alignment;
};
// The order is shared by index with kRules, kLowerPrefixes, kUpperNames and cellOf, so a column
// moved here must move in all of them. kRules has one entry more, as column c lies between
// kRules[c] and kRules[c + 1]. For example, the first column ends at 1.3 + 4.8 = 6.1 and the
// second starts at 7.7, so their rule stands at 6.9.
constexpr std::array<Column, 6> kColumns{{
    {"No", 1.3, 4.8, Qt::AlignRight},
    {"품명 - 규격 - 단위", 7.7, 79.4, Qt::AlignLeft},
    {"수량", 88.6, 20.1, Qt::AlignRight},
    {"단가", 110.3, 23.8, Qt::AlignRight},
    {"공급가액", 135.7, 27.8, Qt::AlignRight},
    {"세액", 165.1, 23.5, Qt::AlignRight},
}};
// The column rules, halfway between neighbouring columns.
constexpr std::array<double, 7> kRules{kTableLeft, 6.9, 87.85, 109.5, 134.9, 164.3, kTableRight};

// Lower-copy cells add the 1-based row number to the prefix, so the amount of the third row is
// "y3". Upper-copy cells repeat one name on every row and are told apart by DrawItem::row.
const char *const kLowerPrefixes[6] = {"o", "n", "s", "d", "y", "k"};
const char *const kUpperNames[6] = {"QRL_no", "QRL_pummyung", "QRL_salesu", "QRL_saledan", "QRL_salesum",
                                    "QRL_salevat"};

// The size is converted from points to hundredths of a millimetre: 10 pt gives 10 * 25.4 / 72 *
// 100 = 352.8, rounded to 353 pixels. It fits only a painter scaled down by kUnit, as paintPage
// does for text.
QFont statementFont(double pointSize, bool bold)
{
    // 굴림 of the designed form is the program's Korean typeface.
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(std::max(1, qRound(pointSize * 25.4 / 72 * kUnit)));
    font.setBold(bold);
    // Hinting would fit glyphs to the pixel grid of one device; without it the widths stay in
    // proportion at every scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Maps a column index of kColumns to the row's text; an index outside 0 to 4 gives the tax. The
// reference points into the row, so it must not outlive it.
const QString &cellOf(const BandRow &row, int column)
{
    switch (column) {
    case 0: return row.no;
    case 1: return row.text;
    case 2: return row.quantity;
    case 3: return row.price;
    case 4: return row.amount;
    default: return row.vat;
    }
}

// Collects the items of one page; captions and rules only where the form is drawn.
class Items {
public:
    Items(std::vector<DrawItem> &out, bool form, int copy, QColor colour)
        : out_(out), form_(form), copy_(copy), colour_(colour)
    {
    }

    // Adds a value that is wanted on every kind of paper, even when the text is empty. The
    // returned reference lets the caller set further members such as row, but the next item added
    // may move the vector's storage, so use it at once.
    DrawItem &text(const QString &name, const QRectF &r, const QString &t, double pt = 9, bool bold = false,
                   Qt::Alignment a = Qt::AlignLeft, QColor c = Qt::black)
    {
        DrawItem i;
        i.name = name;
        i.copy = copy_;
        i.rect = r;
        i.text = t;
        i.pointSize = pt;
        i.bold = bold;
        // Callers pass only the horizontal alignment; vertical centring is added here for all
        // texts.
        i.alignment = a | Qt::AlignVCenter;
        i.colour = c;
        out_.push_back(i);
        return out_.back();
    }
    // A caption of the form, in the copy's colour.
    void caption(const QString &name, const QRectF &r, const QString &t, double pt = 9, bool bold = false,
                 Qt::Alignment a = Qt::AlignCenter)
    {
        if (form_)
            text(name, r, t, pt, bold, a, colour_);
    }
    // A line belongs to the form, so nothing is added on preprinted paper. Callers can draw lines
    // without asking about the paper.
    void rule(double x1, double y1, double x2, double y2, double width = 0.2, bool dashed = false)
    {
        if (!form_)
            return;
        DrawItem i;
        i.kind = DrawItem::Kind::Line;
        i.copy = copy_;
        i.line = QLineF(x1, y1, x2, y2);
        i.colour = colour_;
        i.lineWidth = width;
        i.dashed = dashed;
        out_.push_back(i);
    }
    // Built from four calls to rule, so it disappears with the other lines on preprinted paper.
    void frame(const QRectF &r, double width = 0.3)
    {
        rule(r.left(), r.top(), r.right(), r.top(), width);
        rule(r.left(), r.bottom(), r.right(), r.bottom(), width);
        rule(r.left(), r.top(), r.left(), r.bottom(), width);
        rule(r.right(), r.top(), r.right(), r.bottom(), width);
    }
    // Not tied to the form: an image is added on preprinted paper as well.
    void image(const QString &name, const QRectF &r, const QImage &img)
    {
        DrawItem i;
        i.kind = DrawItem::Kind::Image;
        i.name = name;
        i.copy = copy_;
        i.rect = r;
        i.image = img;
        out_.push_back(i);
    }

private:
    std::vector<DrawItem> &out_;
    bool form_;
    int copy_;
    QColor colour_;
};

// The box rows' tops and heights, from the box's top and height.
struct BoxRows {
    double top[4];
    double height[4];
};
// Splits the box height by fixed shares that add up to 1, so the last row ends on the box's bottom
// edge. The third row is taller because it holds two address lines. A height of 22.6 gives rows of
// 5.31, 5.31, 6.67 and 5.31 mm.
BoxRows boxRows(double top, double height)
{
    const double share[4] = {0.235, 0.235, 0.295, 0.235};
    BoxRows b{};
    double y = top;
    for (int i = 0; i < 4; ++i) {
        b.top[i] = y;
        b.height[i] = height * share[i];
        y += b.height[i];
    }
    return b;
}

} // namespace

// A statement without pages gets one blank page, so pageCount() is at least 1 and the form, the
// parties and the balances still come out.
BandStatementLayout::BandStatementLayout(BandStatement statement) : st_(std::move(statement))
{
    if (st_.pages.empty())
        st_.pages.emplace_back();
}

// The page size's own minimum margins are given as zero, so they don't limit the chosen margins. A
// negative value is raised to 0.
QPageLayout BandStatementLayout::pageLayout() const
{
    const double top = std::max(0.0, st_.topMm);
    const double bottom = std::max(0.0, st_.bottomMm());
    const double left = std::max(0.0, st_.leftMm);
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(left, top, 10, bottom),
                       QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
}

// Any paper value other than "1" and "2", an empty one included, prints the whole form. Both of
// those values drop the lines and captions; "2" also turns the business's particulars white in
// addCopy.
bool BandStatementLayout::drawsForm() const
{
    return st_.paper != u"1" && st_.paper != u"2";
}

// Everything is placed relative to top, so both copies share this code. page must be a valid index
// into st_.pages, which pageItems checks first. receiversCopy only chooses the caption in the
// heading, while copy chooses the cell names.
void BandStatementLayout::addCopy(std::vector<DrawItem> &out, int page, int copy, double top, double headerMm,
                                  double footerMm, bool receiversCopy, const QColor &colour) const
{
    Items it(out, drawsForm(), copy, colour);
    const BandPage &rows = st_.pages[size_t(page)];
    const int R = st_.rows;
    // Both layout classes declare the same 4.23 mm, so one constant serves both; a height changed
    // only in Tmyungse2_f would have no effect here.
    const double rowMm = Tmyungse5_f::kRowMm;

    // Heading.
    it.caption(QStringLiteral("lab_title"), QRectF(0, top + 0.5, kWidth, 8.5), QStringLiteral("거 래 명 세 서"), 20, true);
    it.caption(QStringLiteral("lab_copy_open"), QRectF(127, top + 0.5, 6, 8.5), QStringLiteral("("), 20);
    it.caption(QStringLiteral("lab_copy"), QRectF(133, top + 1.0, 20, 3.8),
               receiversCopy ? QStringLiteral("공급받는자") : QStringLiteral("공급자"), 8.5, true);
    it.caption(QStringLiteral("lab_copy2"), QRectF(133, top + 4.8, 20, 3.8), QStringLiteral("보관용"), 8.5, true);
    it.caption(QStringLiteral("lab_copy_close"), QRectF(153, top + 0.5, 6, 8.5), QStringLiteral(")"), 20);
    it.caption(QStringLiteral("lab_date"), QRectF(1.3, top + 9.5, 13, 4.5), QStringLiteral("작성일 :"), 9, false,
               Qt::AlignLeft);
    it.text(QStringLiteral("myungse_date"), QRectF(14.5, top + 9.5, 40, 4.5), st_.myungse_date);
    it.caption(QStringLiteral("lab_employee"), QRectF(148, top + 9.5, 13, 4.5), QStringLiteral("담당자 :"), 9, false,
               Qt::AlignLeft);
    it.text(QStringLiteral("da_name"), QRectF(161.5, top + 9.5, 27.5, 4.5), st_.employee);

    // The two boxes; their frames and captions stay, the particulars trade places on the
    // purchase side.
    const double boxTop = top + 14.5;
    // The column heads take the last 5 mm of the header, and the boxes fill what is left above
    // them less a gap of 0.5 mm. A header of 42.6 mm gives boxes of 37.6 - 14.5 - 0.5 = 22.6 mm,
    // one of 52.4 mm gives 32.4 mm.
    const double headsTop = top + headerMm - 5;
    const double boxHeight = headsTop - boxTop - 0.5;
    const BoxRows br = boxRows(boxTop, boxHeight);
    for (int box = 0; box < 2; ++box) {
        const double x0 = kTableLeft + box * kBoxShift;
        // The right box runs on to the table's edge at 189.4, so that the boxes and the table end
        // on one line.
        const double x1 = box == 0 ? x0 + kBoxWidth : kTableRight;
        it.frame(QRectF(QPointF(x0, boxTop), QPointF(x1, boxTop + boxHeight)), 0.35);
        it.rule(x0 + 5.5, boxTop, x0 + 5.5, boxTop + boxHeight);
        it.rule(x0 + 18.5, boxTop, x0 + 18.5, boxTop + boxHeight);
        for (int r = 1; r < 4; ++r)
            it.rule(x0 + 5.5, br.top[r], x1, br.top[r]);
        // Only the name row and the last row hold two values; their second caption sits between 55
        // and 63 mm from the box's left side.
        for (int r : {1, 3}) {
            it.rule(x0 + 55, br.top[r], x0 + 55, br.top[r] + br.height[r]);
            it.rule(x0 + 63, br.top[r], x0 + 63, br.top[r] + br.height[r]);
        }
        const QStringList vertical = box == 0 ? QStringList{QStringLiteral("공"), QStringLiteral("급"), QStringLiteral("자")}
                                              : QStringList{QStringLiteral("공"), QStringLiteral("급"), QStringLiteral("받"),
                                                            QStringLiteral("는"), QStringLiteral("자")};
        // The vertical title is spread over the full height: three characters on the left take
        // 7.53 mm each in a 22.6 mm box, five on the right 4.52 mm.
        const double step = boxHeight / vertical.size();
        for (int i = 0; i < vertical.size(); ++i)
            it.caption(QStringLiteral("lab_box%1_%2").arg(box).arg(i), QRectF(x0, boxTop + i * step, 5.5, step),
                       vertical[i], 9, true);
        const QString prefix = QStringLiteral("lab_box%1_").arg(box);
        it.caption(prefix + QStringLiteral("saup"), QRectF(x0 + 5.5, br.top[0], 13, br.height[0]), QStringLiteral("등록번호"));
        it.caption(prefix + QStringLiteral("name"), QRectF(x0 + 5.5, br.top[1], 13, br.height[1]), QStringLiteral("상    호"));
        it.caption(prefix + QStringLiteral("daepyo"), QRectF(x0 + 55, br.top[1], 8, br.height[1]), QStringLiteral("성명"));
        it.caption(prefix + QStringLiteral("add"), QRectF(x0 + 5.5, br.top[2], 13, br.height[2]), QStringLiteral("주    소"));
        it.caption(prefix + QStringLiteral("uptae"), QRectF(x0 + 5.5, br.top[3], 13, br.height[3]), QStringLiteral("업    태"));
        it.caption(prefix + QStringLiteral("jongmok"), QRectF(x0 + 55, br.top[3], 8, br.height[3]), QStringLiteral("종목"));
    }
    // Writes one party's seven values into the given box. names must follow the order registration
    // number, name, representative, two address lines, business type, business item, because each
    // index is tied to a cell.
    const auto fields = [&](int box, const Party &p, const char *names[7], bool isCustomer, QColor c) {
        const double x0 = kTableLeft + box * kBoxShift;
        const double valueRight = x0 + kBoxWidth;
        it.text(QLatin1String(names[0]), QRectF(x0 + 18.5 + kPad, br.top[0], valueRight - x0 - 18.5 - 2 * kPad, br.height[0]),
                p.saupcode, 12, true, Qt::AlignCenter, c);
        // The small customer name is set at 7 pt without bold. Its cell's top moves down 0.79 mm
        // and its bottom 0.26 mm, which makes it 0.53 mm lower in height.
        QRectF nameCell(x0 + 18.5 + kPad, br.top[1], 55 - 18.5 - 2 * kPad, br.height[1]);
        const bool small = isCustomer && st_.receiverNameSmall;
        if (small)
            nameCell.adjust(0, 0.79, 0, 0.79 - 0.53);
        it.text(QLatin1String(names[1]), nameCell, p.name, small ? 7 : 10, !small, Qt::AlignLeft, c);
        it.text(QLatin1String(names[2]), QRectF(x0 + 63 + kPad, br.top[1], valueRight - x0 - 63 - 2 * kPad, br.height[1]),
                p.daepyo, 9, false, Qt::AlignLeft, c);
        const double half = br.height[2] / 2;
        it.text(QLatin1String(names[3]), QRectF(x0 + 18.5 + kPad, br.top[2], valueRight - x0 - 18.5 - 2 * kPad, half),
                p.add1, 9, false, Qt::AlignLeft, c);
        it.text(QLatin1String(names[4]), QRectF(x0 + 18.5 + kPad, br.top[2] + half, valueRight - x0 - 18.5 - 2 * kPad, half),
                p.add2, 9, false, Qt::AlignLeft, c);
        it.text(QLatin1String(names[5]), QRectF(x0 + 18.5 + kPad, br.top[3], 55 - 18.5 - 2 * kPad, br.height[3]),
                p.uptae, 9, false, Qt::AlignLeft, c);
        it.text(QLatin1String(names[6]), QRectF(x0 + 63 + kPad, br.top[3], valueRight - x0 - 63 - 2 * kPad, br.height[3]),
                p.jongmok, 9, false, Qt::AlignLeft, c);
    };
    static const char *businessNames[7] = {"my_saup", "my_name", "my_daepyo", "my_add1", "my_add2", "my_uptae", "my_jongmok"};
    static const char *customerNames[7] = {"cu_saupcode", "cu_name", "cu_daepyo", "cu_cadd1", "cu_cadd2", "cu_uptae",
                                           "cu_jongmok"};
    // On the purchase side the business is the receiver and goes into the right box, and the
    // customer takes the left one. The item names follow the party, not the box, so "my_name" is
    // the business on either side.
    const int businessBox = st_.purchase ? 1 : 0;
    // A form that already carries the business's particulars gets them in white.
    const QColor businessColour = st_.paper == u"2" ? QColor(Qt::white) : QColor(Qt::black);
    fields(businessBox, st_.business, businessNames, false, businessColour);
    fields(1 - businessBox, st_.receiver, customerNames, true, Qt::black);
    // Added after the texts so that it is painted over them. Its right edge lies 1 mm inside the
    // value area, it is centred on the name row, and it is stretched to stampMm whatever the
    // picture's own proportions.
    if (!st_.stamp.isNull()) {
        // Over the representative's name, moving with the business's particulars.
        const double x0 = kTableLeft + businessBox * kBoxShift;
        const QSizeF size = st_.stampMm;
        const double cy = br.top[1] + br.height[1] / 2;
        it.image(QStringLiteral("stamp"), QRectF(x0 + kBoxWidth - 1 - size.width(), cy - size.height() / 2,
                                                 size.width(), size.height()), st_.stamp);
    }

    // Column heads.
    it.frame(QRectF(QPointF(kTableLeft, headsTop), QPointF(kTableRight, top + headerMm)), 0.35);
    for (size_t c = 0; c < kColumns.size(); ++c) {
        if (c > 0)
            it.rule(kRules[c], headsTop, kRules[c], top + headerMm);
        it.caption(QStringLiteral("lab_head%1").arg(c), QRectF(kRules[c], headsTop, kRules[c + 1] - kRules[c], 5),
                   QString::fromUtf8(kColumns[c].head), 9, true);
    }

    // The rows of the page. The selective statement narrows the number cell and sets a
    // month/day cell before the product text, or gives the product text that room.
    std::array<Column, 6> columns = kColumns;
    // Only the text cells change, on a local copy of the columns; the rules stay where they are,
    // so no line parts the month/day from the product. With it printed, the product text runs from
    // 17.46 to 87.05 and month/day from 7.67 to 16.4.
    if (st_.monthDayColumn) {
        columns[0].left = 1.32;
        columns[0].width = 4.76;
        columns[1].left = st_.monthDayPrinted ? 17.46 : 7.14;
        columns[1].width = st_.monthDayPrinted ? 69.59 : 78.32;
    }
    const double rowsTop = top + headerMm;
    // Runs over the fixed number of rows rather than the page's data, so a short page still gets
    // its empty ruled lines. Data rows beyond st_.rows would not appear.
    for (int r = 0; r < R; ++r) {
        const double y = rowsTop + r * rowMm;
        it.rule(kTableLeft, y + rowMm, kTableRight, y + rowMm, r == R - 1 ? 0.35 : 0.1);
        if (r >= int(rows.rows.size()))
            continue;
        const BandRow &row = rows.rows[size_t(r)];
        if (st_.monthDayColumn && st_.monthDayPrinted) {
            const QString name = copy == 1 ? QStringLiteral("w%1").arg(r + 1) : QStringLiteral("qrl_wolil");
            it.text(name, QRectF(7.67, y, 8.73, rowMm), row.monthDay, 9, false, Qt::AlignRight).row = r;
        }
        for (size_t c = 0; c < columns.size(); ++c) {
            const QString name = copy == 1 ? QString::fromLatin1(kLowerPrefixes[c]) + QString::number(r + 1)
                                           : QString::fromLatin1(kUpperNames[c]);
            DrawItem &cell = it.text(name, QRectF(columns[c].left, y, columns[c].width, rowMm), cellOf(row, int(c)),
                                     9, false, columns[c].alignment);
            cell.row = r;
        }
    }
    for (size_t c = 0; c < kRules.size(); ++c)
        it.rule(kRules[c], rowsTop, kRules[c], rowsTop + R * rowMm, c == 0 || c + 1 == kRules.size() ? 0.35 : 0.15);

    // Footer lines.
    const double footTop = rowsTop + R * rowMm;
    // The footer height is shared by four lines, each at most 5.5 mm; pageItems passes 22 mm,
    // which gives exactly 5.5.
    const double lineMm = std::min(kFooterLineMm, footerMm / 4);
    for (int l = 0; l < 4; ++l) {
        const double y = footTop + l * lineMm;
        it.rule(kRules[2], y + lineMm, kTableRight, y + lineMm, l == 3 ? 0.35 : 0.15);
    }
    it.rule(kRules[2], footTop, kRules[2], footTop + 4 * lineMm, 0.35);
    it.rule(kTableRight, footTop, kTableRight, footTop + 4 * lineMm, 0.35);
    // The first three lines are divided at the columns' rules so the sums stand under the amount
    // and tax columns. The last line is divided only before the page number, which leaves its wide
    // part for the signature.
    for (int l = 0; l < 3; ++l)
        for (int c : {3, 4, 5})
            it.rule(kRules[size_t(c)], footTop + l * lineMm, kRules[size_t(c)], footTop + (l + 1) * lineMm, 0.15);
    it.rule(kRules[5], footTop + 3 * lineMm, kRules[5], footTop + 4 * lineMm, 0.15);
    const auto leftPart = [&](int l) { return QRectF(1.3, footTop + l * lineMm, kRules[2] - 1.3 - kPad, lineMm); };
    // The inner area of footer line l under table column c, inset on both sides. For c = 5 the
    // right edge comes from the last entry of kRules, the table's edge.
    const auto cell = [&](int l, int c) {
        return QRectF(kRules[size_t(c)] + kPad, footTop + l * lineMm, kRules[size_t(c) + 1] - kRules[size_t(c)] - 2 * kPad,
                      lineMm);
    };
    it.text(QStringLiteral("message1"), leftPart(0), st_.message1);
    it.text(QStringLiteral("message2"), leftPart(1), st_.message2);
    it.text(QStringLiteral("message3"), leftPart(2), st_.message3);
    it.text(QStringLiteral("tel"), leftPart(3), st_.receiverTel);
    // These two sums belong to the page being drawn; the deposit, total and balances below come
    // from the statement and repeat on every page.
    it.text(QStringLiteral("sum_amount"), cell(0, 4), rows.amountTotal, 9, false, Qt::AlignRight);
    it.text(QStringLiteral("sum_vat"), cell(0, 5), rows.vatTotal, 9, false, Qt::AlignRight);
    it.caption(QStringLiteral("lab_deposit"), cell(1, 2), QStringLiteral("입금액"));
    it.text(QStringLiteral("deposit"), cell(1, 3), st_.deposit, 9, false, Qt::AlignRight);
    it.caption(QStringLiteral("lab_total"), cell(1, 4), QStringLiteral("합계액"));
    it.text(QStringLiteral("total"), cell(1, 5), st_.total, 9, false, Qt::AlignRight);
    it.caption(QStringLiteral("lab_receivable"), cell(2, 2), QStringLiteral("미수금"));
    it.text(QStringLiteral("receivable"), cell(2, 3), st_.receivable, 9, false, Qt::AlignRight);
    it.caption(QStringLiteral("lab_present"), cell(2, 4), QStringLiteral("현잔액"));
    it.text(QStringLiteral("present"), cell(2, 5), st_.present, 9, false, Qt::AlignRight);
    it.caption(QStringLiteral("lab_receiver"),
               QRectF(kRules[2] + kPad, footTop + 3 * lineMm, kRules[5] - kRules[2] - 2 * kPad, lineMm),
               QStringLiteral("인수자                    (인)"));
    // The total shown is the pageCount value held in the statement, not the number of entries in
    // st_.pages.
    it.text(QStringLiteral("page"), cell(3, 5), QStringLiteral("%1 / %2").arg(page + 1).arg(st_.pageCount), 9, false,
            Qt::AlignCenter);
}

// The choice between one and two copies follows st_.layout, not the class of the object, so the
// two must agree, as makeBandStatement arranges. An index out of range gives an empty list, and
// paintPage then draws nothing.
std::vector<DrawItem> BandStatementLayout::pageItems(int index) const
{
    std::vector<DrawItem> items;
    if (index < 0 || index >= pageCount())
        return items;
    const double footer = 4 * kFooterLineMm;
    if (st_.layout == BandLayout::Myungse5) {
        // With 15 rows a copy is 42.6 + 63.45 + 22 = 128.05 mm high. The upper one starts at 0 and
        // the lower one at 277 - 128.05 = 148.95, so the cut at 138.5 runs midway between them.
        const double copyMm = Tmyungse5_f::kHeaderMm + st_.rows * Tmyungse5_f::kRowMm + footer;
        addCopy(items, index, 0, 0, Tmyungse5_f::kHeaderMm, footer, false, kSupplierCopyColour);
        // The cut between the two copies.
        Items(items, drawsForm(), 0, QColor(0x80, 0x80, 0x80)).rule(0, kPageMm / 2, kWidth, kPageMm / 2, 0.15, true);
        addCopy(items, index, 1, kPageMm - copyMm, Tmyungse5_f::kHeaderMm, footer, true, kReceiverCopyColour);
    } else {
        addCopy(items, index, 0, 0, Tmyungse2_f::kHeaderMm, footer, true, kReceiverCopyColour);
    }
    return items;
}

// Expects a painter whose unit is one millimetre with its origin at the printable area's corner,
// since line widths and rectangles are passed on unscaled.
void BandStatementLayout::paintPage(int index, QPainter &painter) const
{
    for (const DrawItem &item : pageItems(index)) {
        switch (item.kind) {
        case DrawItem::Kind::Line: {
            QPen pen(item.colour, item.lineWidth);
            // Qt's default square cap would lengthen each line by half its width at both ends and
            // push it past the corners and crossings.
            pen.setCapStyle(Qt::FlatCap);
            if (item.dashed)
                pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(item.line);
            break;
        }
        case DrawItem::Kind::Image:
            painter.drawImage(item.rect, item.image);
            break;
        case DrawItem::Kind::Text: {
            // Blank cells stay in the item list for readers of pageItems, but there is nothing to
            // paint for them.
            if (item.text.isEmpty() || item.rect.isEmpty())
                break;
            const QFont font = statementFont(item.pointSize, item.bold);
            const QRectF box(item.rect.x() * kUnit, item.rect.y() * kUnit, item.rect.width() * kUnit,
                             item.rect.height() * kUnit);
            // The scale and the clip apply to this one text; without the restore, the next item
            // would be drawn at a hundredth of its size and cut to this cell.
            painter.save();
            painter.scale(1 / kUnit, 1 / kUnit);
            // A text too long for its cell is cut at the cell's edge instead of running into its
            // neighbour. Intersecting keeps a clip the painter already had.
            painter.setClipRect(box, Qt::IntersectClip);
            painter.setFont(font);
            painter.setPen(item.colour);
            report::drawText(painter, box, int(item.alignment) | Qt::TextSingleLine, item.text);
            painter.restore();
            break;
        }
        }
    }
}

// The layout is read before the statement is moved into the new object. Any value other than
// Myungse2 gives the two-copy class.
std::unique_ptr<BandStatementLayout> makeBandStatement(BandStatement statement)
{
    if (statement.layout == BandLayout::Myungse2)
        return std::make_unique<Tmyungse2_f>(std::move(statement));
    return std::make_unique<Tmyungse5_f>(std::move(statement));
}

} // namespace kovantu::statements
