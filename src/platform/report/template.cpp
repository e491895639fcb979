/*
 * Turns an XML report template and a set of datasets into pages of positioned items, then paints
 * those pages. Reading builds a template of bands and views and throws a TemplateError on the
 * first thing it cannot accept. Preparing walks the datasets record by record, groups them, lays
 * bands down a page and lets hooks change bands, views and values as it goes, so the template it
 * is given is altered. The items of a page share one text string and point at shared styles, which
 * the finished report takes over with the pages. Page numbers are filled in last, once the page
 * count is known, and painting then works from the finished pages without touching datasets or
 * template.
 */
#include "platform/report/template.h"

#include "platform/text/numberformat.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace kovantu::report {

// The message is kept twice: as a narrow string for code that catches std::exception, and as the
// QString itself so that it can be shown without converting back.
TemplateError::TemplateError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

namespace {

// Names of bands, views and papers are compared without case, and so are the built-in expression
// names. Datasets and fields ignore case too, but through case-folded map keys, so a change to the
// matching rule has to cover both.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// ---------------------------------------------------------------------------------------------
// Reading the file

class XmlReader {
public:
    // The file name serves two ends: it is named in error messages, and pictures given by a
    // relative path are looked up beside it.
    XmlReader(const QByteArray &xml, const QString &fileName) : xml_(xml), fileName_(fileName) {}

    // Starts from the template passed in, so an attribute the file leaves out generally keeps the
    // value set there. Each child reader must consume its element through the closing tag, since
    // the loop here takes the next start element as a sibling and stops at the parent's end.
    ReportTemplate read(ReportTemplate tmpl)
    {
        if (!xml_.readNextStartElement()) {
            // An empty file ends prematurely without any element and is reported as not being a
            // template at all, whereas broken markup is reported as an XML error with its line.
            if (xml_.hasError() && xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                fail(xmlError());
            throw TemplateError(QStringLiteral("보고서 양식 파일이 아닙니다: %1").arg(shownPath(fileName_)));
        }
        if (xml_.name() != QLatin1String("report"))
            throw TemplateError(QStringLiteral("보고서 양식 파일이 아닙니다: %1").arg(shownPath(fileName_)));
        const auto root = xml_.attributes();
        tmpl.name = root.value(QLatin1String("name")).toString();
        tmpl.fontFamily = root.value(QLatin1String("font")).toString();
        tmpl.fontSize = number(root, "fontSize", tmpl.fontSize);
        if (tmpl.fontSize <= 0)
            fail(QStringLiteral("글자 크기가 0보다 커야 합니다"));
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("page"))
                readPage(tmpl);
            else if (xml_.name() == QLatin1String("band"))
                tmpl.bands.push_back(readBand());
            else
                fail(QStringLiteral("알 수 없는 요소 <%1>").arg(xml_.name().toString()));
        }
        // readNextStartElement returns false both at the closing tag and on a parse error, so the
        // end of the loop alone does not tell a complete report from a broken one.
        if (xml_.hasError())
            fail(xmlError());
        // Anything after the root element is still checked, so a truncated or doubled file fails.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                fail(QStringLiteral("보고서 요소 뒤에 다른 요소가 있습니다"));
        }
        if (xml_.hasError())
            fail(xmlError());
        return tmpl;
    }

private:
    QString xmlError() const
    {
        return xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError
            ? QStringLiteral("파일이 중간에 끝났습니다")
            : QStringLiteral("XML 형식이 잘못되었습니다");
    }

    // Throws, so callers use it as the end of a branch and need no return value after it. The line
    // number is where the parser stands at that moment, which for an attribute is the end of the
    // tag it belongs to.
    [[noreturn]] void fail(const QString &reason)
    {
        throw TemplateError(QStringLiteral("보고서 양식 파일이 올바르지 않습니다: %1 (%2번째 줄: %3)")
                                .arg(shownPath(fileName_)).arg(xml_.lineNumber()).arg(reason));
    }

    double number(const QXmlStreamAttributes &a, const char *name, double fallback)
    {
        const QStringView text = a.value(QLatin1String(name));
        if (text.isNull())
            return fallback;
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail(QStringLiteral("%1 값 \"%2\"이(가) 숫자가 아닙니다").arg(QLatin1String(name), text.toString()));
        return v;
    }

    bool flag(const QXmlStreamAttributes &a, const char *name, bool fallback)
    {
        const QStringView text = a.value(QLatin1String(name));
        if (text.isNull())
            return fallback;
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
            return false;
        fail(QStringLiteral("%1 값 \"%2\"은(는) true 또는 false여야 합니다").arg(QLatin1String(name), text.toString()));
    }

    // An invalid QColor is the way to say "no colour": "none" yields one on purpose, so a fill can
    // be switched off explicitly, while a word that is no colour fails instead of turning into the
    // same invalid value.
    QColor colour(const QXmlStreamAttributes &a, const char *name, QColor fallback)
    {
        const QStringView text = a.value(QLatin1String(name)).trimmed();
        if (text.isNull())
            return fallback;
        if (text.isEmpty() || text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            return {};
        QColor c = QColor::fromString(text);
        if (!c.isValid())
            fail(QStringLiteral("%1 값 \"%2\"은(는) 색이 아닙니다").arg(QLatin1String(name), text.toString()));
        return c;
    }

    // Paper and margins keep their earlier values when the attribute is missing, but a missing
    // orientation sets portrait. Content inside the page element is skipped, which also moves the
    // reader past its closing tag.
    void readPage(ReportTemplate &tmpl)
    {
        const auto a = xml_.attributes();
        if (a.hasAttribute(QLatin1String("name")))
            tmpl.pageName = a.value(QLatin1String("name")).toString();
        const QString paper = a.value(QLatin1String("paper")).toString().trimmed();
        if (!paper.isEmpty()) {
            static const std::pair<const char *, QPageSize::PageSizeId> kPapers[] = {
                {"A3", QPageSize::A3}, {"A4", QPageSize::A4}, {"A5", QPageSize::A5}, {"B4", QPageSize::B4},
                {"B5", QPageSize::B5}, {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal}};
            bool found = false;
            for (const auto &[label, id] : kPapers)
                if (sameName(paper, QLatin1String(label))) {
                    tmpl.paper = id;
                    found = true;
                }
            if (!found)
                fail(QStringLiteral("알 수 없는 용지 \"%1\"").arg(paper));
        }
        const QStringView orientation = a.value(QLatin1String("orientation"));
        if (orientation == QLatin1String("landscape"))
            tmpl.orientation = QPageLayout::Landscape;
        else if (orientation.isNull() || orientation == QLatin1String("portrait"))
            tmpl.orientation = QPageLayout::Portrait;
        else
            fail(QStringLiteral("알 수 없는 용지 방향 \"%1\"").arg(orientation.toString()));
        tmpl.marginLeft = number(a, "left", tmpl.marginLeft);
        tmpl.marginTop = number(a, "top", tmpl.marginTop);
        tmpl.marginRight = number(a, "right", tmpl.marginRight);
        tmpl.marginBottom = number(a, "bottom", tmpl.marginBottom);
        xml_.skipCurrentElement();
    }

    // Reads the band's attributes before its children, because advancing the reader replaces the
    // current element. Unlike paper names, the kind must match in case. Views are kept in file
    // order, which is also the order in which they are evaluated and painted.
    TemplateBand readBand()
    {
        const auto a = xml_.attributes();
        TemplateBand band;
        static const std::pair<const char *, BandKind> kKinds[] = {
            {"ReportTitle", BandKind::ReportTitle}, {"PageHeader", BandKind::PageHeader},
            {"GroupHeader", BandKind::GroupHeader}, {"MasterData", BandKind::MasterData},
            {"GroupFooter", BandKind::GroupFooter}, {"ReportSummary", BandKind::ReportSummary},
            {"PageFooter", BandKind::PageFooter}};
        const QStringView kind = a.value(QLatin1String("kind"));
        bool found = false;
        for (const auto &[label, k] : kKinds)
            if (kind == QLatin1String(label)) {
                band.kind = k;
                found = true;
            }
        if (!found)
            fail(QStringLiteral("알 수 없는 밴드 종류 \"%1\"").arg(kind.toString()));
        band.name = a.value(QLatin1String("name")).toString();
        band.height = number(a, "height", 0);
        if (band.height < 0)
            fail(QStringLiteral("밴드 %1의 높이가 음수입니다").arg(band.name));
        band.visible = flag(a, "visible", true);
        band.dataset = a.value(QLatin1String("dataset")).toString();
        band.condition = a.value(QLatin1String("condition")).toString();
        // The fraction is dropped and a negative length becomes 0, which keyOf takes as "use the
        // whole key".
        band.conditionLength = std::max(0, int(number(a, "length", 0)));
        band.startNewPage = flag(a, "newPage", false);
        band.header = a.value(QLatin1String("header")).toString();
        while (xml_.readNextStartElement()) {
            const QStringView element = xml_.name();
            if (element == QLatin1String("memo"))
                band.views.push_back(readView(ViewKind::Memo));
            else if (element == QLatin1String("line"))
                band.views.push_back(readView(ViewKind::Line));
            else if (element == QLatin1String("picture"))
                band.views.push_back(readView(ViewKind::Picture));
            else
                fail(QStringLiteral("알 수 없는 요소 <%1>").arg(element.toString()));
        }
        return band;
    }

    // Reads the attributes that the kind of view has a use for and leaves the others at their
    // defaults. It fails on values that cannot be used, so the later stages need not check them
    // again.
    TemplateView readView(ViewKind kind)
    {
        const auto a = xml_.attributes();
        TemplateView v;
        v.kind = kind;
        v.name = a.value(QLatin1String("name")).toString();
        v.left = number(a, "left", 0);
        v.top = number(a, "top", 0);
        v.width = number(a, "width", 0);
        v.height = number(a, "height", 0);
        v.visible = flag(a, "visible", true);
        v.frameWidth = number(a, "frameWidth", 1);
        // A line is drawn with the frame pen, so its "color" goes to the frame colour. For the
        // other kinds "color" is the text colour and the frame has an attribute of its own.
        if (kind == ViewKind::Line) {
            v.frameColor = colour(a, "color", Qt::black);
        } else {
            v.textColor = colour(a, "color", Qt::black);
            v.frameColor = colour(a, "frameColor", Qt::black);
        }
        if (kind == ViewKind::Memo) {
            v.text = a.value(QLatin1String("text")).toString();
            v.displayFormat = a.value(QLatin1String("format")).toString();
            v.alignment = alignment(a);
            v.wordWrap = flag(a, "wrap", false);
            v.fontFamily = a.value(QLatin1String("font")).toString();
            // A size of 0 means the report's own size, which is resolved when the view is laid
            // down. A size in pixels replaces one in points when both are given: 12 pixels become
            // 12 * 72 / 96 = 9 points.
            v.fontSize = number(a, "fontSize", 0);
            // Sizes of the designed forms are often screen pixels of 96 dpi.
            if (a.hasAttribute(QLatin1String("fontPixels")))
                v.fontSize = number(a, "fontPixels", 0) * 72.0 / 96.0;
            if (v.fontSize < 0)
                fail(QStringLiteral("메모 %1의 글자 크기가 음수입니다").arg(v.name));
            v.bold = flag(a, "bold", false);
            v.underline = flag(a, "underline", false);
            v.fill = colour(a, "fill", QColor());
        }
        if (kind != ViewKind::Line)
            v.frame = frame(a);
        if (kind == ViewKind::Picture) {
            v.field = a.value(QLatin1String("field")).toString();
            const QString file = a.value(QLatin1String("file")).toString();
            if (!file.isEmpty()) {
                // A relative picture path is taken from the template's directory, not the working
                // directory, so a template and its pictures can be moved together. The picture is
                // loaded here, so a missing one stops the reading and not the printing.
                const QString path = QFileInfo(file).isAbsolute()
                    ? file : QFileInfo(fileName_).absolutePath() + QLatin1Char('/') + file;
                if (!v.picture.load(path))
                    throw TemplateError(QStringLiteral("보고서 양식 %1의 그림 %2에 쓸 그림 파일을 읽을 수 없습니다: %3")
                                            .arg(shownPath(fileName_), v.name, shownPath(path)));
            }
        }
        // Consumes the view through its closing tag; without this the loop in readBand would take
        // a nested element for another view of the band.
        xml_.skipCurrentElement();
        return v;
    }

    // Horizontal and vertical parts are worked out separately and combined, so giving one leaves
    // the other at its default of left or centre.
    Qt::Alignment alignment(const QXmlStreamAttributes &a)
    {
        Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
        const QStringView align = a.value(QLatin1String("align"));
        if (align == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (align == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (align == QLatin1String("justify"))
            h = Qt::AlignJustify;
        else if (!align.isNull() && align != QLatin1String("left"))
            fail(QStringLiteral("알 수 없는 정렬 \"%1\"").arg(align.toString()));
        const QStringView valign = a.value(QLatin1String("valign"));
        if (valign == QLatin1String("top"))
            v = Qt::AlignTop;
        else if (valign == QLatin1String("bottom"))
            v = Qt::AlignBottom;
        else if (!valign.isNull() && valign != QLatin1String("center"))
            fail(QStringLiteral("알 수 없는 세로 정렬 \"%1\"").arg(valign.toString()));
        return h | v;
    }

    // Collects a comma-separated list of sides into bit flags, so order and repetition do not
    // matter. "none" adds nothing and does not clear what stands beside it: "left,none" still
    // gives the left side.
    unsigned frame(const QXmlStreamAttributes &a)
    {
        unsigned sides = FrameNone;
        const QString text = a.value(QLatin1String("frame")).toString();
        for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString side = part.trimmed();
            if (side == QLatin1String("left"))
                sides |= FrameLeft;
            else if (side == QLatin1String("top"))
                sides |= FrameTop;
            else if (side == QLatin1String("right"))
                sides |= FrameRight;
            else if (side == QLatin1String("bottom"))
                sides |= FrameBottom;
            else if (side == QLatin1String("all"))
                sides |= FrameAll;
            else if (side != QLatin1String("none"))
                fail(QStringLiteral("알 수 없는 테두리 \"%1\"").arg(side));
        }
        return sides;
    }

    QXmlStreamReader xml_;
    QString fileName_;
};

} // namespace

// The isFile test comes before opening, so a directory or a missing path is reported as not found,
// and a file that exists but cannot be opened gets a message of its own.
ReportTemplate ReportTemplate::load(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw TemplateError(QStringLiteral("보고서 양식 파일을 찾을 수 없습니다: %1").arg(shownPath(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("보고서 양식 파일을 읽을 수 없습니다: %1").arg(shownPath(path)));
    return fromXml(file.readAll(), path);
}

// The name need not belong to a file that was read, but it is what errors quote and what relative
// picture paths are resolved against.
ReportTemplate ReportTemplate::fromXml(const QByteArray &xml, const QString &fileName)
{
    ReportTemplate tmpl;
    tmpl.fileName_ = fileName;
    return XmlReader(xml, fileName).read(std::move(tmpl));
}

TemplateBand *ReportTemplate::band(const QString &name)
{
    for (TemplateBand &b : bands)
        if (sameName(b.name, name))
            return &b;
    return nullptr;
}

// The const overload borrows the search of the other one, which changes nothing, so the cast
// cannot alter a const template.
const TemplateBand *ReportTemplate::band(const QString &name) const
{
    return const_cast<ReportTemplate *>(this)->band(name);
}

// Searches band by band in file order and returns the first match, so when two bands hold views of
// one name, the one in the later band is reached through its band.
TemplateView *ReportTemplate::view(const QString &name)
{
    for (TemplateBand &b : bands)
        for (TemplateView &v : b.views)
            if (sameName(v.name, name))
                return &v;
    return nullptr;
}

const TemplateView *ReportTemplate::view(const QString &name) const
{
    return const_cast<ReportTemplate *>(this)->view(name);
}

// The pointers lead to the template's own views, so a change made through them shows in the next
// preparation. They must not be kept while views or bands are added or removed.
std::vector<TemplateView *> ReportTemplate::allViews()
{
    std::vector<TemplateView *> all;
    for (TemplateBand &b : bands)
        for (TemplateView &v : b.views)
            all.push_back(&v);
    return all;
}

// Lets a caller that fills a template by name check it up front: each name may be the page, a band
// or a view, and the first one that is none of these throws.
void ReportTemplate::require(const QStringList &names) const
{
    for (const QString &name : names) {
        if (sameName(name, pageName) || band(name) || view(name))
            continue;
        throw TemplateError(QStringLiteral("보고서 양식 파일에 %2 항목이 없습니다: %1").arg(shownPath(fileName_), name));
    }
}

// The page size is handed on upright together with the orientation. The transposed copy serves the
// margin check alone, where left and right must be measured against the width as printed.
QPageLayout ReportTemplate::pageLayout() const
{
    const QPageSize size(paper);
    QSizeF full = size.size(QPageSize::Millimeter);
    if (orientation == QPageLayout::Landscape)
        full.transpose();
    // Margins that leave no printable area are pulled back so the layout stays valid.
    auto clampPair = [](double a, double b, double total) {
        a = std::max(0.0, a);
        b = std::max(0.0, b);
        // Keeps at least 1 mm of printable area and the ratio of the two margins. On a width of
        // 210, margins of 150 and 100 add up to 250, more than 209, so both are scaled by 209 /
        // 250 = 0.836 to 125.4 and 83.6.
        if (a + b > total - 1) {
            const double scale = (total - 1) / (a + b);
            a *= scale;
            b *= scale;
        }
        return std::pair{a, b};
    };
    const auto [l, r] = clampPair(marginLeft, marginRight, full.width());
    const auto [t, b] = clampPair(marginTop, marginBottom, full.height());
    return QPageLayout(size, orientation, QMarginsF(l, t, r, b), QPageLayout::Millimeter);
}

// Keys are folded once here so that lookups ignore case. Of two names that differ in case alone,
// the one later in the map's order replaces the earlier.
RecordDataset::RecordDataset(std::map<QString, QVariant> fields)
{
    for (auto &[key, value] : fields)
        fields_[key.toCaseFolded()] = std::move(value);
}

// An unknown field gives an invalid QVariant and no error, and appendDisplay prints that as
// nothing.
QVariant RecordDataset::value(const QString &field)
{
    const auto it = fields_.find(field.toCaseFolded());
    return it == fields_.end() ? QVariant() : it->second;
}

// ---------------------------------------------------------------------------------------------
// Values and formats

namespace {

// What a display format comes down to. `fixed` decimals are printed in any case, `optional` ones
// as far as they are not trailing zeros. With `valid` false the other fields are not to be used,
// and numbers take their shortest form.
struct NumberPattern {
    bool valid = false;
    bool grouped = false;
    int fixed = 0;
    int optional = 0;
};

// "#,##0.00##" gives grouping, two fixed and two optional decimals. Every early return leaves
// `valid` false, so a format outside this small grammar falls back to plain numbers and raises no
// error.
NumberPattern parsePattern(const QString &format)
{
    NumberPattern p;
    if (format.isEmpty())
        return p;
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? format : format.left(point);
    const QString fraction = point < 0 ? QString() : format.mid(point + 1);
    // The last whole digit has to be '0' because the formatting prints at least one digit before
    // the point. The number of zeros has no further effect: "000" shows 5 as "5".
    if (whole.isEmpty() || !whole.endsWith(QLatin1Char('0')))
        return p;
    for (QChar c : whole)
        if (c != QLatin1Char('#') && c != QLatin1Char(',') && c != QLatin1Char('0'))
            return p;
    // Fixed decimals first, then optional ones: "0.00##".
    bool inOptional = false;
    // A '0' after a '#' is refused: in "0.0#0" the last place would be required while the one
    // before it could be dropped, which two counts cannot express.
    for (QChar c : fraction) {
        if (c == QLatin1Char('0') && !inOptional)
            ++p.fixed;
        else if (c == QLatin1Char('#')) {
            inOptional = true;
            ++p.optional;
        } else
            return p;
    }
    p.grouped = whole.contains(QLatin1Char(','));
    p.valid = true;
    return p;
}

// The form for numbers without a usable format: as few decimals as still identify the value, and
// no exponent even for large amounts. A value that is not finite prints as 0, as it does with a
// format.
QString shortestNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == 0)
        return QStringLiteral("0"); // not "-0"
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Boolean values are not counted as numbers, so they reach the default branch of appendDisplay and
// print as words, not through a number format.
bool isNumeric(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The exact path for what appendNumber does not settle itself. Commas are removed when the pattern
// has none; as the decimal mark is a point, this cannot touch the decimals.
QString formatSlowly(double value, const NumberPattern &p)
{
    QString text = text::formatNumber(value, p.fixed, p.optional);
    if (!p.grouped)
        text.remove(QLatin1Char(','));
    return text;
}

// The number as `p` shows it, appended to `out`, the digits written straight into it: the
// whole amounts and the amounts of a few decimals that a ledger is made of. Rounding is that of
// text::formatNumber (half away from zero on the value read at 15 significant digits): the
// result differs only for a value that lies within that reading's error of a half, and such a
// value goes to text::formatNumber itself.
void appendNumber(QString &out, double value, const NumberPattern &p)
{
    if (!p.valid) {
        out += shortestNumber(value);
        return;
    }
    if (!std::isfinite(value)) {
        out += QLatin1Char('0');
        return;
    }
    static constexpr quint64 kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    constexpr int kMostDecimals = 6;
    const double a = std::fabs(value);
    quint64 whole = 0, fraction = 0;
    int fractionDigits = 0;
    // A whole amount needs no rounding, so it skips the scaling below. Under 1e15 a double holds
    // whole numbers exactly and the conversion to quint64 cannot overflow. Optional decimals would
    // all be zeros and are left out, so the fixed ones alone are written.
    if (a < 1e15 && value == std::trunc(value) && p.fixed <= kMostDecimals) {
        whole = quint64(a);
        fractionDigits = p.fixed;
    } else {
        const int decimals = p.fixed + p.optional;
        // The decimals are moved in front of the point so that rounding works on a whole number.
        // More than six decimals lie beyond the power table; 1e300 then stands for "too large" and
        // sends the value down the slow path.
        const double scaled = decimals <= kMostDecimals ? a * double(kPowers[decimals]) : 1e300;
        if (scaled >= 1e13) {
            out += formatSlowly(value, p);
            return;
        }
        const double floor = std::floor(scaled);
        const double rest = scaled - floor;
        // The scaled product carries a small floating-point error, so a remainder this close to a
        // half could be rounded either way. The tolerance grows with the value, as the error does.
        // An example is 2.5 shown without decimals: its remainder is exactly 0.5, so the slow path
        // decides.
        if (std::fabs(rest - 0.5) <= 1e-13 * std::max(scaled, 1.0)) {
            out += formatSlowly(value, p);
            return;
        }
        const quint64 units = quint64(floor) + (rest > 0.5 ? 1 : 0);
        whole = units / kPowers[decimals];
        fraction = units % kPowers[decimals];
        fractionDigits = decimals;
        // Drops trailing zeros down to the fixed count. For 1234.5 in "#,##0.00##" the scaled
        // value is 12345000, the fraction 5000 with 4 digits; it becomes 500 and then 50 with 2
        // digits, giving "1,234.50".
        while (fractionDigits > p.fixed && fraction % 10 == 0) {
            fraction /= 10;
            --fractionDigits;
        }
    }
    // The sign is decided after rounding, so -0.4 shown without decimals prints "0" and not "-0".
    const bool negative = value < 0 && (whole != 0 || fraction != 0);
    // Filled from the back, since digits come out lowest first. 48 places are ample: the most this
    // path writes is 15 whole digits, 4 commas, a point, 6 decimals and a sign, 27 in all.
    char16_t buffer[48];
    char16_t *const end = buffer + std::size(buffer);
    char16_t *at = end;
    for (int i = 0; i < fractionDigits; ++i) {
        *--at = char16_t(u'0' + fraction % 10);
        fraction /= 10;
    }
    if (fractionDigits > 0)
        *--at = u'.';
    int digits = 0;
    // A do-while, so that a whole part of 0 still writes its digit: a half with one decimal prints
    // "0.5", not ".5". The comma is placed before the next digit is written, so none can lead the
    // number.
    do {
        if (p.grouped && digits > 0 && digits % 3 == 0)
            *--at = u',';
        *--at = char16_t(u'0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole != 0);
    if (negative)
        *--at = u'-';
    out.append(reinterpret_cast<const QChar *>(at), qsizetype(end - at));
}

QString formatWith(double value, const NumberPattern &p)
{
    QString out;
    appendNumber(out, value, p);
    return out;
}

// A value as a memo shows it in its display format (parsed as `pattern`), appended to `out`.
// Numeric text is formatted as a number when a format is set, as a served sum in text form must be.
void appendDisplay(QString &out, const QVariant &value, const QString &format, const NumberPattern &pattern)
{
    // A null field leaves no text, unlike a zero, which prints as "0" or in its format.
    if (!value.isValid() || value.isNull())
        return;
    if (isNumeric(value)) {
        appendNumber(out, value.toDouble(), pattern);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        // Reads the string inside the variant without making a copy. Text that does not parse as a
        // finite number is printed as it stands, so words and page marks pass through a numeric
        // format unchanged.
        const QString &text = *static_cast<const QString *>(value.constData());
        if (!format.isEmpty() && !text.isEmpty() && pattern.valid) {
            bool ok = false;
            const double v = text.trimmed().toDouble(&ok);
            if (ok && std::isfinite(v)) {
                appendNumber(out, v, pattern);
                return;
            }
        }
        out += text;
        return;
    }
    case QMetaType::QDate:
        out += value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return;
    case QMetaType::QDateTime:
        out += value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return;
    case QMetaType::QTime:
        out += value.toTime().toString(QStringLiteral("hh:mm:ss"));
        return;
    // Raw bytes have no readable form; picture views take them through pictureOf instead.
    case QMetaType::QByteArray:
        return;
    default:
        out += value.toString();
        return;
    }
}

// The form used inside mixed text and group keys, where no display format applies. Numbers take
// their shortest form, so equal amounts give equal keys whatever format a memo prints them in.
QString displayText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    QString out;
    appendDisplay(out, value, QString(), NumberPattern());
    return out;
}

} // namespace

QString formatDisplay(double value, const QString &format)
{
    return formatWith(value, parsePattern(format));
}

// ---------------------------------------------------------------------------------------------
// Preparing

namespace {

// Stand-ins for the page numbers until the page count is known.
constexpr QChar kPageMark(0xE000);
// Each mark is a single private-use character, so it is unlikely to meet one in real text and can
// be replaced wherever it stands in a memo. An afterValue hook sees the mark, not a number.
constexpr QChar kTotalPagesMark(0xE001);

enum class SegmentKind { Literal, Field, Variable, Page, TotalPages, Date, Time };

// One piece of a memo's text, resolved once when the text is compiled. Field lookups by index save
// a search by name on every record; with an index below 0 the name in `text` is used.
struct Segment {
    SegmentKind kind = SegmentKind::Literal;
    QString text;                   // the words, the field or the variable
    ReportDataset *dataset = nullptr;
    int index = -1;                 // the dataset's own field index, when it has one
};

// The compiled text of one view, kept between instances of its band. It holds as long as `source`
// equals the view's text, which is how a hook's change to the text is noticed.
struct Compiled {
    QString source;
    bool valid = false;
    std::vector<Segment> segments;
    bool single = false;            // exactly one expression: its value keeps its type
    // Marks the memo for a second pass when the page count is known.
    bool paged = false;
    // The view's display format as last parsed.
    QString format;
    // Belongs to `format`, which is compared and renewed separately from the text. The initial
    // pair fits together: an empty format also parses to an invalid pattern.
    NumberPattern pattern;
};

// A look a view was laid down in, with what it was made from.
struct Look {
    ItemStyle *style = nullptr;
    QString family; // as the view or the report names it
    double fontSize = 0;
    bool bold = false, underline = false;
    qint64 picture = 0; // the image's cache key
};

class Engine {
public:
    // Dataset names are folded for lookups without regard to case. Template, events and datasets
    // are used in place, not owned, so they have to last through run().
    Engine(ReportTemplate &tmpl, const DatasetMap &datasets, const TemplateEvents &events)
        : t_(tmpl), events_(events)
    {
        for (const auto &[name, dataset] : datasets)
            datasets_.insert(name.toCaseFolded(), dataset);
        // Date and time are taken once, so a report that is prepared across midnight shows the
        // same moment on each page.
        const QDateTime now = QDateTime::currentDateTime();
        date_ = now.date().toString(QStringLiteral("yyyy-MM-dd"));
        time_ = now.time().toString(QStringLiteral("hh:mm:ss"));
        layout_ = t_.pageLayout();
        areaHeight_ = layout_.paintRect(QPageLayout::Millimeter).height() * kUnitsPerMm;
        applicationFamily_ = QGuiApplication::font().family();
    }

    // The order matters: the bands are sorted out before the first page starts, since that page
    // lays its title and header at once. Even with no records there is one page, holding whatever
    // title, header, summary and footer the template has.
    std::unique_ptr<PreparedReport> run()
    {
        compiled_.resize(t_.bands.size());
        looks_.resize(t_.bands.size());
        findBands();
        // Header records are read from their first record wherever a memo shows them.
        for (ReportDataset *dataset : std::as_const(datasets_))
            dataset->first();
        startPage();
        for (Section &section : sections_)
            runSection(section);
        if (summary_ >= 0)
            layBand(summary_);
        endPage();
        // Has to wait until the last endPage, because the total is the number of pages, and must
        // come before the pages and their texts are moved into the report.
        resolvePageNumbers();
        return std::make_unique<PreparedReport>(layout_, std::move(pages_), std::move(styles_), std::move(pageTexts_));
    }

private:
    // A master band with the group bands around it. Headers, footers and keys are indexed by the
    // same level, 0 being the outermost, so the three lists have equal lengths.
    struct Section {
        int master = -1;
        ReportDataset *dataset = nullptr;
        std::vector<int> headers;                  // outermost first
        std::vector<std::vector<int>> footers;     // per header level
        std::vector<std::vector<Segment>> keys;    // per header level
    };

    // Gives null for an unknown name; in expression() that makes the whole text a variable, and in
    // findBands it is an error for a visible master band.
    ReportDataset *findDataset(const QString &name) const
    {
        return datasets_.value(name.trimmed().toCaseFolded(), nullptr);
    }

    // "[ds."FIELD"]", "ds.FIELD", "<ds."FIELD">", "Name", "Page#" … into one segment.
    Segment expression(QString inner) const
    {
        // Surrounding brackets are already gone here. The built-in names are tested first, so a
        // variable of the same name is not asked for.
        inner = inner.trimmed();
        if (inner.startsWith(QLatin1Char('<')) && inner.endsWith(QLatin1Char('>')) && inner.size() >= 2)
            inner = inner.mid(1, inner.size() - 2).trimmed();
        Segment s;
        if (sameName(inner, QLatin1String("Page#"))) {
            s.kind = SegmentKind::Page;
            return s;
        }
        if (sameName(inner, QLatin1String("TotalPages#"))) {
            s.kind = SegmentKind::TotalPages;
            return s;
        }
        if (sameName(inner, QLatin1String("Date"))) {
            s.kind = SegmentKind::Date;
            return s;
        }
        if (sameName(inner, QLatin1String("Time"))) {
            s.kind = SegmentKind::Time;
            return s;
        }
        const qsizetype dot = inner.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            // A dotted name counts as a field when the part before the first point is a known
            // dataset. Otherwise the whole text, point included, goes to getValue as a variable,
            // which lets variables have points in their names.
            if (ReportDataset *dataset = findDataset(inner.left(dot))) {
                QString field = inner.mid(dot + 1).trimmed();
                if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
                    field = field.mid(1, field.size() - 2);
                s.kind = SegmentKind::Field;
                s.dataset = dataset;
                s.text = field;
                s.index = dataset->fieldIndex(field);
                return s;
            }
        }
        s.kind = SegmentKind::Variable;
        s.text = inner;
        return s;
    }

    // Splits the text at its brackets. "Page [Page#]/[TotalPages#]" becomes the words "Page ", the
    // page mark, the word "/" and the total mark, with `paged` set. An expression ends at the
    // first closing bracket, so brackets do not nest.
    void compile(Compiled &c, const QString &text) const
    {
        c.source = text;
        c.valid = true;
        c.segments.clear();
        c.paged = false;
        qsizetype pos = 0;
        QString literal;
        while (pos < text.size()) {
            const qsizetype open = text.indexOf(QLatin1Char('['), pos);
            const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
            // A bracket that is never closed is ordinary text, so the rest of the memo is printed
            // as written.
            if (open < 0 || close < 0) {
                literal += QStringView(text).mid(pos);
                break;
            }
            literal += QStringView(text).mid(pos, open - pos);
            if (!literal.isEmpty()) {
                c.segments.push_back({SegmentKind::Literal, literal, nullptr, -1});
                literal.clear();
            }
            Segment s = expression(text.mid(open + 1, close - open - 1));
            if (s.kind == SegmentKind::Page || s.kind == SegmentKind::TotalPages)
                c.paged = true;
            c.segments.push_back(std::move(s));
            pos = close + 1;
        }
        if (!literal.isEmpty())
            c.segments.push_back({SegmentKind::Literal, literal, nullptr, -1});
        // A memo that is just one expression keeps its number or date as such, so the display
        // format can apply to the value. As soon as words stand beside it, the result is text.
        c.single = c.segments.size() == 1 && c.segments.front().kind != SegmentKind::Literal;
    }

    // Compiles on first use and again when the text differs from what was compiled. The list may
    // grow here, so a reference from an earlier call holds while the same view is asked for, but
    // not necessarily after another one is.
    Compiled &compiledFor(int bandIndex, size_t viewIndex, const QString &text)
    {
        std::vector<Compiled> &list = compiled_[size_t(bandIndex)];
        if (list.size() <= viewIndex)
            list.resize(viewIndex + 1);
        Compiled &c = list[viewIndex];
        if (!c.valid || c.source != text)
            compile(c, text);
        return c;
    }

    // Fields are read from whatever record their dataset stands on at the time of the call, so
    // when a band is evaluated decides what it shows.
    QVariant value(const Segment &s) const
    {
        switch (s.kind) {
        case SegmentKind::Literal:
            return s.text;
        case SegmentKind::Field:
            return s.index >= 0 ? s.dataset->value(s.index) : s.dataset->value(s.text);
        case SegmentKind::Variable:
            return events_.getValue ? events_.getValue(s.text) : QVariant();
        case SegmentKind::Page:
            return QString(kPageMark);
        case SegmentKind::TotalPages:
            return QString(kTotalPagesMark);
        case SegmentKind::Date:
            return date_;
        case SegmentKind::Time:
            return time_;
        }
        return {};
    }

    QVariant evaluate(const Compiled &c) const
    {
        if (c.single)
            return value(c.segments.front());
        QString text;
        for (const Segment &s : c.segments)
            text += s.kind == SegmentKind::Literal ? s.text : displayText(value(s));
        return text;
    }

    // Dates are written in ISO form so that a cut key stays meaningful: a length of 7 leaves year
    // and month, which groups records by month. Two records belong together when these strings are
    // equal.
    QString keyOf(const std::vector<Segment> &segments, int length) const
    {
        QString key;
        for (const Segment &s : segments) {
            const QVariant v = value(s);
            key += v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : displayText(v);
        }
        return length > 0 ? key.left(length) : key;
    }

    // Goes through the bands in template order. Of title, page header, page footer and summary the
    // first of its kind counts. Group headers wait for the next master band and become its levels,
    // and footers attach to the master band before them.
    void findBands()
    {
        Section *open = nullptr;
        std::vector<int> headers;
        for (int i = 0; i < int(t_.bands.size()); ++i) {
            TemplateBand &b = t_.bands[size_t(i)];
            switch (b.kind) {
            case BandKind::ReportTitle:
                if (title_ < 0)
                    title_ = i;
                break;
            case BandKind::PageHeader:
                if (pageHeader_ < 0)
                    pageHeader_ = i;
                break;
            case BandKind::PageFooter:
                if (pageFooter_ < 0)
                    pageFooter_ = i;
                break;
            case BandKind::ReportSummary:
                if (summary_ < 0)
                    summary_ = i;
                break;
            case BandKind::GroupHeader:
                headers.push_back(i);
                break;
            case BandKind::MasterData: {
                Section s;
                s.master = i;
                s.dataset = findDataset(b.dataset);
                // A hidden master band may lack its dataset. Its section is still added for now,
                // so that the footers following it attach to it and not to the section before.
                if (!s.dataset && b.visible)
                    throw TemplateError(QStringLiteral("보고서 양식 %1의 밴드 %2에 쓸 데이터 %3이(가) 없습니다.")
                                            .arg(shownPath(t_.fileName()), b.name, b.dataset));
                s.headers = std::move(headers);
                headers.clear();
                s.footers.resize(s.headers.size());
                for (int h : s.headers) {
                    QString condition = t_.bands[size_t(h)].condition.trimmed();
                    if (condition.startsWith(QLatin1Char('[')) && condition.endsWith(QLatin1Char(']')))
                        condition = condition.mid(1, condition.size() - 2);
                    s.keys.push_back({expression(condition)});
                }
                sections_.push_back(std::move(s));
                // Each new section resets this pointer, which matters because adding to the vector
                // can move the earlier sections.
                open = &sections_.back();
                break;
            }
            case BandKind::GroupFooter: {
                if (!open)
                    break;
                // By the header it names; unnamed footers close the innermost group still without one.
                int level = -1;
                // Compares with the headers of this section alone. A footer naming some other
                // header gets no level and is not printed, and the rule for unnamed footers is not
                // applied to it.
                for (size_t l = 0; l < open->headers.size(); ++l)
                    if (!b.header.isEmpty() && sameName(t_.bands[size_t(open->headers[l])].name, b.header))
                        level = int(l);
                if (level < 0 && b.header.isEmpty())
                    for (int l = int(open->headers.size()) - 1; l >= 0; --l)
                        if (open->footers[size_t(l)].empty()) {
                            level = l;
                            break;
                        }
                if (level >= 0)
                    open->footers[size_t(level)].push_back(i);
                break;
            }
            }
        }
        // Sections whose master has no dataset (hidden at the start) are left out.
        std::erase_if(sections_, [](const Section &s) { return s.dataset == nullptr; });
    }

    // The keys of each record are compared with those of the record before, so the dataset must
    // come sorted by its groups; a key that returns later opens a new group.
    void runSection(Section &s)
    {
        const size_t levels = s.headers.size();
        std::vector<QString> keys(levels);
        bool first = true;
        s.dataset->first();
        while (!s.dataset->eof()) {
            // The keys are read for all levels before any band is laid, so hooks that run while
            // the groups change cannot affect the comparison.
            std::vector<QString> now(levels);
            for (size_t l = 0; l < levels; ++l)
                now[l] = keyOf(s.keys[l], t_.bands[size_t(s.headers[l])].conditionLength);
            size_t changed = levels;
            if (first) {
                changed = 0;
            } else {
                // A change at one level also restarts the levels inside it, even if their own keys
                // are equal. From (A, 1) to (B, 1) level 0 has changed: footers print for 1 and
                // then 0, headers for 0 and then 1.
                for (size_t l = 0; l < levels; ++l)
                    if (now[l] != keys[l]) {
                        changed = l;
                        break;
                    }
            }
            if (!first && changed < levels) {
                // The dataset already stands on the first record of the new group here, so a field
                // in a group footer reads that record, not the last one of the group being closed.
                closeGroups(s, changed);
                bool newPage = false;
                for (size_t l = changed; l < levels; ++l)
                    newPage = newPage || t_.bands[size_t(s.headers[l])].startNewPage;
                // If nothing has been laid below the page header yet, the group already starts a
                // fresh page, and breaking again would leave an empty one.
                if (newPage && y_ > bodyTop_ + 1e-9) {
                    endPage();
                    startPage();
                }
            }
            for (size_t l = changed; l < levels; ++l)
                layBand(s.headers[l]);
            keys = std::move(now);
            first = false;
            layBand(s.master);
            s.dataset->next();
        }
        // A dataset without records has opened no group, so there is none to close and no footers
        // are printed.
        if (!first)
            closeGroups(s, 0);
    }

    // Runs from the innermost level outwards to `from`: with three levels and `from` 1 it lays the
    // footers of level 2, then of level 1. Several footers of one level follow in template order.
    void closeGroups(const Section &s, size_t from)
    {
        for (size_t l = s.headers.size(); l-- > from;)
            for (int footer : s.footers[l])
                layBand(footer);
    }

    // The lower limit for the body of a page. It is worked out on each call because hooks can hide
    // or resize the footer, and a hidden footer gives its room to the body.
    double footerTop() const
    {
        if (pageFooter_ < 0 || !t_.bands[size_t(pageFooter_)].visible)
            return areaHeight_;
        return areaHeight_ - t_.bands[size_t(pageFooter_)].height;
    }

    // Expects that the page before it, if any, has been ended, since the current items are
    // cleared. Group headers are not laid again here, so a group that runs on to a new page
    // continues under the page header alone.
    void startPage()
    {
        current_.clear();
        // Pages of one report hold about as many items each; growing the page copies them all.
        current_.reserve(std::max<size_t>(64, pages_.empty() ? 0 : pages_.back().size() + 16));
        const qsizetype lastTexts = pageTexts_.empty() ? 0 : pageTexts_.back().size();
        // The items of the page keep this pointer, which stays good while further pages are added
        // because a deque does not move its elements when it grows at the end.
        texts_ = &pageTexts_.emplace_back();
        texts_->reserve(std::max<qsizetype>(256, lastTexts + lastTexts / 8));
        y_ = 0;
        // No finished page yet means this is the first one, and the title goes above its page
        // header.
        if (pages_.empty() && title_ >= 0)
            layBand(title_);
        if (pageHeader_ >= 0)
            layBand(pageHeader_);
        // Where the body begins. Page breaks are tested against it, so a page with nothing in its
        // body yet is not broken again.
        bodyTop_ = y_;
    }

    // The footer is laid while the page is still current, so its items and any page marks are
    // recorded under the right page index, which is the count of pages finished so far.
    void endPage()
    {
        if (pageFooter_ >= 0)
            layBand(pageFooter_);
        pages_.push_back(std::move(current_));
        current_ = {};
    }

    // The shared look of a view as it is now: one of its latest looks when nothing changed since,
    // else a new one. A hook that recolours or reframes a view by row gives it a few looks, each
    // made once; only the latest are compared, so a view given a new look on every row (a picture
    // per record) costs no search through all of them.
    const ItemStyle *lookOf(int bandIndex, size_t viewIndex, const TemplateBand &band, const TemplateView &v,
                            const QImage &picture)
    {
        std::vector<std::vector<Look>> &views = looks_[size_t(bandIndex)];
        if (views.size() <= viewIndex)
            views.resize(viewIndex + 1);
        std::vector<Look> &seen = views[viewIndex];
        const bool memo = v.kind == ViewKind::Memo;
        // The family is compared as it was named, before a missing one is replaced, so finding a
        // known look needs no font lookup. An empty family or a size of 0 is first replaced by the
        // report's own.
        const QString &family = memo && v.fontFamily.isEmpty() ? t_.fontFamily : v.fontFamily;
        const double size = memo ? (v.fontSize > 0 ? v.fontSize : t_.fontSize) : 0;
        const qint64 pictureKey = picture.isNull() ? 0 : picture.cacheKey();
        constexpr size_t kLatest = 8;
        // Goes from the newest look backwards, at most eight of them: with ten looks it compares
        // indexes 9 down to 2.
        for (size_t k = seen.size(); k-- > 0 && seen.size() - k <= kLatest;) {
            const Look &l = seen[k];
            const ItemStyle &s = *l.style;
            if (s.kind != v.kind || s.frame != v.frame || s.frameWidth != v.frameWidth || s.frameColor != v.frameColor
                || l.picture != pictureKey || s.name != v.name || s.band != band.name)
                continue;
            if (v.kind != ViewKind::Line && s.fill != v.fill)
                continue;
            if (memo
                && (s.alignment != v.alignment || s.wordWrap != v.wordWrap || s.textColor != v.textColor
                    || l.fontSize != size || l.bold != v.bold || l.underline != v.underline || l.family != family))
                continue;
            return l.style;
        }
        // Items and looks keep pointers to the style, so styles live in a deque, which leaves them
        // in place as more are added. Any property added to a style here must also be compared
        // above, or a view that changed it would get an old look.
        ItemStyle &s = styles_.emplace_back();
        s.kind = v.kind;
        s.band = band.name;
        s.name = v.name;
        s.frame = v.frame;
        s.frameWidth = v.frameWidth;
        s.frameColor = v.frameColor;
        s.font = defaultFont_;
        if (v.kind != ViewKind::Line)
            s.fill = v.fill;
        if (memo) {
            s.alignment = v.alignment;
            s.wordWrap = v.wordWrap;
            s.textColor = v.textColor;
            QFont font(printedFamily(family));
            font.setPointSizeF(size > 0 ? size : 9);
            font.setBold(v.bold);
            font.setUnderline(v.underline);
            font.setHintingPreference(QFont::PreferNoHinting);
            s.font = font;
        }
        s.picture = picture;
        seen.push_back({&s, family, size, v.bold, v.underline, pictureKey});
        return &s;
    }

    // A family the system lacks (굴림 of the designed forms) prints in the application font.
    QString printedFamily(const QString &family)
    {
        if (family.isEmpty())
            return applicationFamily_;
        // The answer is remembered per family, so the font database is asked once for each name.
        auto it = families_.find(family);
        if (it == families_.end())
            it = families_.insert(family, QFontDatabase::hasFamily(family) ? family : applicationFamily_);
        return it.value();
    }

    // Images are kept by their bytes, so the same picture on many records is decoded once and
    // keeps its cache key, by which lookOf recognises it. Bytes that are no image are remembered
    // as a null image and not decoded again.
    QImage pictureOf(const QVariant &v)
    {
        if (v.typeId() == QMetaType::QImage)
            return v.value<QImage>();
        if (v.typeId() != QMetaType::QByteArray)
            return {};
        const QByteArray bytes = v.toByteArray();
        if (bytes.isEmpty())
            return {};
        auto it = pictures_.find(bytes);
        if (it == pictures_.end())
            it = pictures_.insert(bytes, QImage::fromData(bytes));
        return it.value();
    }

    // Lays one instance of a band, or nothing if it is hidden. The steps are fixed: hook, place,
    // values, items, hook. A page break calls this method again for footer and header, so it has
    // to happen before the shared value buffers are filled.
    void layBand(int bandIndex)
    {
        if (!t_.bands[size_t(bandIndex)].visible)
            return;
        // Runs before the height is read, so the hook may resize or hide this instance. Visibility
        // is therefore tested again afterwards. Nothing here restores the band, so the change
        // lasts until a hook undoes it, and a band hidden already gets no call.
        if (events_.beforePrint)
            events_.beforePrint(t_.bands[size_t(bandIndex)]);
        if (!t_.bands[size_t(bandIndex)].visible)
            return;

        // The place first: a band that moves to the next page is read after that page's
        // header, and the footer of the page it leaves has not seen its values.
        const BandKind kind = t_.bands[size_t(bandIndex)].kind;
        double height = t_.bands[size_t(bandIndex)].height;
        double top = y_;
        // The footer is placed from the bottom edge upwards and takes no part in the page break
        // test. Header and title do not either, since they are laid while a page is being started.
        if (kind == BandKind::PageFooter) {
            top = areaHeight_ - height;
        } else if (kind != BandKind::PageHeader && kind != BandKind::ReportTitle) {
            // Nothing loops on a band taller than a page: it goes on a page of its own.
            if (y_ + height > footerTop() + 1e-6 && y_ > bodyTop_ + 1e-9) {
                // Example in units: an area of 1000 with a footer of 40 ends the body at 960. From
                // 940 a band of 20 still fits, while one of 21 goes to the next page. The small
                // tolerances keep rounding errors from causing a break.
                endPage();
                startPage();
            }
            top = y_;
        }

        TemplateBand &band = t_.bands[size_t(bandIndex)];
        // Every memo's value first, so a later memo's hook may still change an earlier one.
        // Views a hook adds while the band is read wait for its next instance.
        const size_t count = band.views.size();
        // The buffers are members so that their memory is reused from band to band. The count is
        // fixed beforehand, and the loops also stop at the present number of views in case a hook
        // removed some.
        values_.assign(count, QVariant());
        evaluated_.assign(count, 0);
        for (size_t i = 0; i < std::min(count, band.views.size()); ++i) {
            TemplateView &v = band.views[i];
            if (!v.visible || v.kind != ViewKind::Memo)
                continue;
            Compiled &c = compiledFor(bandIndex, i, v.text);
            // A value is read after the page break, with its dataset still on the same record, and
            // then handed to the hook, which may replace it.
            values_[i] = evaluate(c);
            evaluated_[i] = 1;
            if (events_.afterValue) {
                events_.afterValue(v, values_[i]);
                // A hook that rewrote the text shows its own words.
                if (v.text != c.source)
                    values_[i] = evaluate(compiledFor(bandIndex, i, v.text));
            }
        }

        const double topMm = top / kUnitsPerMm;
        for (size_t i = 0; i < std::min(count, band.views.size()); ++i) {
            const TemplateView &v = band.views[i];
            if (!v.visible)
                continue;
            const QRectF rect(v.left / kUnitsPerMm, topMm + v.top / kUnitsPerMm, v.width / kUnitsPerMm,
                              v.height / kUnitsPerMm);
            // Items note an offset and a length, not a pointer to the characters, because the
            // page's string can move as it grows.
            const qsizetype from = texts_->size();
            QImage picture;
            if (v.kind == ViewKind::Memo) {
                Compiled &c = compiledFor(bandIndex, i, v.text);
                // A memo that was hidden in the first pass and shown by a later memo's hook has no
                // value yet. It is evaluated now, without a call of afterValue.
                if (!evaluated_[i])
                    values_[i] = evaluate(c);
                if (c.format != v.displayFormat) {
                    c.format = v.displayFormat;
                    c.pattern = parsePattern(c.format);
                }
                appendDisplay(*texts_, values_[i], c.format, c.pattern);
                // Must come before the item is added: the present number of items is the index
                // this one will get.
                if (c.paged)
                    paged_.emplace_back(int(pages_.size()), int(current_.size()));
            } else if (v.kind == ViewKind::Picture) {
                picture = v.picture;
                // A picture fixed in the template takes precedence over the field. The field name
                // is wrapped in brackets so that it goes through the same compiling and caching as
                // a memo's text.
                if (picture.isNull() && !v.field.isEmpty()) {
                    Compiled &pc = compiledFor(bandIndex, i, QLatin1Char('[') + v.field + QLatin1Char(']'));
                    picture = pictureOf(evaluate(pc));
                }
            }
            current_.push_back({lookOf(bandIndex, i, band, v, picture), texts_, rect, quint32(from),
                                quint32(texts_->size() - from)});
        }
        // The height is read again, so a hook that stretched the band while its values were read
        // moves the following band down. The footer leaves the position alone, as it stands
        // outside the flow.
        height = band.height;
        if (kind != BandKind::PageFooter)
            y_ = top + height;
        if (events_.afterPrint)
            events_.afterPrint(t_.bands[size_t(bandIndex)]);
    }

    // Visits just the items that were noted as holding a mark. On the third of 12 pages, page
    // index 2, a text made of the two marks with a slash between them becomes "3/12".
    void resolvePageNumbers()
    {
        const QString total = QString::number(pages_.size());
        for (const auto &[page, item] : paged_) {
            PreparedItem &it = pages_[size_t(page)][size_t(item)];
            QString text = it.text();
            text.replace(kPageMark, QString::number(page + 1));
            text.replace(kTotalPagesMark, total);
            QString &texts = pageTexts_[size_t(page)];
            // The finished text is usually of another length than the marked one, so it is added
            // at the end of the page's string and the item is pointed there. Changing it in place
            // would shift the offsets of the items behind it.
            it.textFrom = quint32(texts.size());
            it.textSize = quint32(text.size());
            texts += text;
        }
    }

    ReportTemplate &t_;
    const TemplateEvents &events_;
    QHash<QString, ReportDataset *> datasets_;
    QString date_, time_;
    QPageLayout layout_;
    double areaHeight_ = 0; // units
    QString applicationFamily_;
    QHash<QString, QString> families_;
    QHash<QByteArray, QImage> pictures_;

    int title_ = -1, pageHeader_ = -1, pageFooter_ = -1, summary_ = -1;
    std::vector<Section> sections_;
    std::vector<std::vector<Compiled>> compiled_;

    std::vector<std::vector<PreparedItem>> pages_;
    std::vector<PreparedItem> current_;
    // Page index and item index of each memo with a page number, for resolvePageNumbers.
    std::vector<std::pair<int, int>> paged_;
    double y_ = 0, bodyTop_ = 0;
    // A deque because items point at their styles. Handing it to the report by a move keeps the
    // elements where they are, so those pointers stay good.
    std::deque<ItemStyle> styles_;
    std::deque<QString> pageTexts_; // the items' texts, one string per page
    QString *texts_ = nullptr;      // the current page's
    std::vector<std::vector<std::vector<Look>>> looks_; // per band, per view
    QFont defaultFont_;                                  // made once: a default QFont looks the application font up
    // Values of the band being laid, by view index, with a flag beside each for whether it has
    // been evaluated. They hold for one band instance at a time.
    std::vector<QVariant> values_;
    std::vector<char> evaluated_;
};

} // namespace

// The engine lives for this call alone. What the pages point at has been moved into the report by
// then, so the result does not depend on the engine.
std::unique_ptr<PreparedReport> prepareReport(ReportTemplate &tmpl, const DatasetMap &datasets,
                                              const TemplateEvents &events)
{
    return Engine(tmpl, datasets, events).run();
}

// ---------------------------------------------------------------------------------------------
// Prepared pages

PreparedReport::PreparedReport(QPageLayout layout, std::vector<std::vector<PreparedItem>> pages,
                               std::deque<ItemStyle> styles, std::deque<QString> texts)
    : layout_(std::move(layout)), styles_(std::move(styles)), texts_(std::move(texts)), pages_(std::move(pages))
{
}

// Gathers the text of each item of that name in laying order, one per instance of its band on the
// page. A page out of range gives an empty list.
QStringList PreparedReport::texts(int page, const QString &viewName) const
{
    QStringList out;
    if (page < 0 || page >= pageCount())
        return out;
    for (const PreparedItem &item : pages_[size_t(page)])
        if (sameName(item.name(), viewName))
            out << item.text();
    return out;
}

// Returns the first instance on the page, or null for an unknown name or a page out of range. The
// pointer leads into the report and lasts no longer than it does.
const PreparedItem *PreparedReport::find(int page, const QString &viewName) const
{
    if (page < 0 || page >= pageCount())
        return nullptr;
    for (const PreparedItem &item : pages_[size_t(page)])
        if (sameName(item.name(), viewName))
            return &item;
    return nullptr;
}

namespace {

// Text is set in hundredths of a millimetre so whole-pixel font sizes stay fine enough.
constexpr double kTextUnit = 100;
// The gap between a memo's frame and its text, in report units.
constexpr double kTextGap = 2;

// The width is given in millimetres and is not cosmetic, so it scales with the page on any device.
// The flat cap ends a line exactly at its end point, without running past the corner of a frame.
QPen viewPen(const QColor &colour, double widthUnits)
{
    QPen pen(colour.isValid() ? colour : QColor(Qt::black));
    pen.setWidthF(std::max(0.0, widthUnits) / kUnitsPerMm);
    pen.setCapStyle(Qt::FlatCap);
    pen.setCosmetic(false);
    return pen;
}

// Each side is centred on the edge of the rectangle, so half of its width lies outside.
// Neighbouring cells that share an edge draw over the same place.
void paintFrame(QPainter &painter, const PreparedItem &item)
{
    if (item.frame() == FrameNone || item.frameWidth() <= 0)
        return;
    painter.setPen(viewPen(item.frameColor(), item.frameWidth()));
    const QRectF &r = item.rect;
    if (item.frame() & FrameLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frame() & FrameTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (item.frame() & FrameRight)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (item.frame() & FrameBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

// A memo whose text is painted in the colour it stands on (its fill, or the white paper) holds
// a blank cell's stand-in value: it shows nothing and is not drawn, so that it is not in a PDF's
// text either.
bool paintedInItsBackground(const PreparedItem &item)
{
    // The fill counts as the ground when it is fully opaque; otherwise white paper is assumed.
    // rgb() leaves out the alpha value, which is why transparent ink is tested separately.
    const QColor ink = item.textColor().isValid() ? item.textColor() : QColor(Qt::black);
    const QColor ground = item.fill().isValid() && item.fill().alpha() == 255 ? item.fill() : QColor(Qt::white);
    return ink.alpha() == 0 || ink.rgb() == ground.rgb();
}

// Expects a painter that works in millimetres and scales it down for the text alone, with save and
// restore around it so that neither the scale nor the clip reaches the next item.
void paintText(QPainter &painter, const PreparedItem &item)
{
    if (item.textSize == 0 || item.rect.width() <= 0 || item.rect.height() <= 0 || paintedInItsBackground(item))
        return;
    const double gap = kTextGap / kUnitsPerMm;
    const QRectF clip(item.rect.x() * kTextUnit, item.rect.y() * kTextUnit, item.rect.width() * kTextUnit,
                      item.rect.height() * kTextUnit);
    QRectF box = clip.adjusted(gap * kTextUnit, 0, -gap * kTextUnit, 0);
    // A memo too narrow for the gap on both sides uses its full width, as a box without width
    // would leave no room for its text.
    if (box.width() <= 0)
        box = clip;
    QFont font = item.font();
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    // Pixel sizes are whole numbers, so a 10 point font, 3.53 mm high, would become 4 if set in
    // millimetres. In hundredths it becomes 353, very nearly its true size.
    font.setPixelSize(std::max(1, qRound(points * 25.4 / 72 * kTextUnit)));
    QString text = item.text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    painter.save();
    painter.scale(1 / kTextUnit, 1 / kTextUnit);
    // Text too long for its memo is cut at the memo's edge and does not run into its neighbours.
    // Intersecting keeps a clip that the caller has already set.
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(item.textColor().isValid() ? item.textColor() : QColor(Qt::black));
    drawText(painter, box, int(item.alignment()) | (item.wordWrap() ? Qt::TextWordWrap : 0), text);
    painter.restore();
}

} // namespace

// Items are painted in the order in which they were laid, so a later one covers an earlier one
// where they overlap. An index out of range paints nothing.
void PreparedReport::paintPage(int index, QPainter &painter) const
{
    if (index < 0 || index >= pageCount())
        return;
    painter.save();
    for (const PreparedItem &item : pages_[size_t(index)]) {
        switch (item.kind()) {
        // Fill, text, frame, in this order: the fill would hide the text, and the frame is drawn
        // last so that it stays whole where they touch it.
        case ViewKind::Memo:
            if (item.fill().isValid())
                painter.fillRect(item.rect, item.fill());
            paintText(painter, item);
            paintFrame(painter, item);
            break;
        case ViewKind::Line: {
            // The line runs from the top left of its rectangle across its width and height, so a
            // height of 0 makes it horizontal, a width of 0 vertical, and both together a
            // diagonal.
            painter.setPen(viewPen(item.frameColor(), item.frameWidth()));
            const QPointF from = item.rect.topLeft();
            painter.drawLine(from, from + QPointF(item.rect.width(), item.rect.height()));
            break;
        }
        case ViewKind::Picture:
            if (item.fill().isValid())
                painter.fillRect(item.rect, item.fill());
            // The picture is stretched to the rectangle without keeping its proportions. One that
            // could not be found or decoded is null and leaves just the fill and the frame.
            if (!item.picture().isNull() && item.rect.width() > 0 && item.rect.height() > 0)
                painter.drawImage(item.rect, item.picture());
            paintFrame(painter, item);
            break;
        }
    }
    painter.restore();
}

} // namespace kovantu::report
