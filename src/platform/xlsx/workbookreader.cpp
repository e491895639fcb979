#include "platform/xlsx/workbook.h"
#include "platform/xlsx/xmlscanner.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <freexl.h>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace kovantu::xlsx {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// Producers differ in namespace prefixes ("x:c" from some libraries), so elements and
// attributes are matched by their local name.
const char *localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool is(const pugi::xml_node &n, const char *name)
{
    return n.type() == pugi::node_element && std::strcmp(localName(n.name()), name) == 0;
}

pugi::xml_node child(const pugi::xml_node &n, const char *name)
{
    for (pugi::xml_node c : n.children())
        if (is(c, name))
            return c;
    return {};
}

const char *attr(const pugi::xml_node &n, const char *name)
{
    for (pugi::xml_attribute a : n.attributes())
        if (std::strcmp(localName(a.name()), name) == 0)
            return a.value();
    return "";
}

// Excel writes characters XML cannot hold as "_xHHHH_" (a line feed as "_x000A_").
QString decodeEscapes(QString s)
{
    if (!s.contains(u"_x"))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            // Exactly four hex digits: Qt's number reading would also take "0x41", "+041", " 41 ".
            const QStringView digits = QStringView(s).mid(i + 2, 4);
            const bool ok = std::all_of(digits.begin(), digits.end(),
                                        [](QChar ch) { return ch.unicode() < 128 && std::isxdigit(ch.unicode()); });
            if (ok) {
                out += QChar(digits.toUShort(nullptr, 16));
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The text of a shared or inline string: plain <t>, or the runs <r><t> of rich text.
// Phonetic guides (<rPh>) are not part of the shown text.
QString stringItem(const pugi::xml_node &si)
{
    QString text;
    for (pugi::xml_node c : si.children()) {
        if (is(c, "t")) {
            text += decodeEscapes(QString::fromUtf8(c.text().get()));
        } else if (is(c, "r")) {
            for (pugi::xml_node t : c.children())
                if (is(t, "t"))
                    text += decodeEscapes(QString::fromUtf8(t.text().get()));
        }
    }
    return text;
}

QString numberText(double v)
{
    // Excel shows at most 15 significant digits; "0.30000000000000004" is "0.3" to the user.
    // std::to_chars rather than QString::number: the same "%.15g" text, several times faster
    // on a sheet of a million numbers.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return ec == std::errc() ? QString::fromLatin1(buf, end - buf) : QString::number(v, 'g', 15);
}

// A whole value of <v>, spaces around allowed; no allocation per cell.
template<typename T>
bool parseValue(std::string_view text, T *out)
{
    const char *b = text.data();
    const char *e = b + text.size();
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r'))
        --e;
    const auto [end, ec] = std::from_chars(b, e, *out);
    return b < e && ec == std::errc() && end == e;
}

template<typename T>
bool parseValue(const char *text, T *out)
{
    return parseValue(std::string_view(text), out);
}

// "AB12" -> column 27, row 11. The row part is optional for our use but must be sane if there.
bool parseReference(std::string_view ref, int *row, int *column)
{
    int c = 0;
    const char *p = ref.data();
    const char *const end = p + ref.size();
    while (p < end && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))) {
        c = c * 26 + ((*p & ~0x20) - 'A' + 1);
        if (c > kMaxColumns)
            return false;
        ++p;
    }
    if (p == ref.data())
        return false;
    long r = 0;
    const char *digits = p;
    while (p < end && *p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        if (r > kMaxRows)
            return false;
        ++p;
    }
    if (p != end || p == digits || r < 1)
        return false;
    *column = c - 1;
    *row = int(r - 1);
    return true;
}

class Archive {
public:
    Archive(qint64 limit, qsizetype chunk) : limit_(limit), chunk_(std::max<qsizetype>(1, chunk)) {}
    ~Archive()
    {
        if (zip_)
            zip_discard(zip_);
    }

    bool open(const QString &path, QString *error)
    {
        int code = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (zip_)
            return true;
        const QString shown = QDir::toNativeSeparators(path);
        if (code == ZIP_ER_NOENT)
            *error = QStringLiteral("파일이 없습니다: %1").arg(shown);
        else if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
            *error = QStringLiteral("엑셀 통합문서(.xlsx)가 아닙니다: %1").arg(shown);
        else {
            zip_error_t ze;
            zip_error_init_with_code(&ze, code);
            *error = QStringLiteral("파일을 열 수 없습니다: %1 (%2)")
                         .arg(shown, QString::fromUtf8(zip_error_strerror(&ze)));
            zip_error_fini(&ze);
        }
        return false;
    }

    // The entry's bytes, or nothing when the archive has no such entry. Part names in the
    // package compare without regard to case.
    std::optional<QByteArray> read(const QString &name, QString *error)
    {
        QByteArray data;
        const std::optional<bool> found = stream(name, error, [&](const char *bytes, qsizetype size) {
            data.append(bytes, size);
            return true;
        });
        if (!found || !*found)
            return std::nullopt;
        return data;
    }

    // Hands the entry's bytes to `sink` a chunk at a time, so that a large part never stands in
    // memory whole. Nothing when there is no such entry; false when it could not be read, is
    // too large or `sink` stopped (an error set by whoever stopped).
    std::optional<bool> stream(const QString &name, QString *error,
                               const std::function<bool(const char *, qsizetype)> &sink)
    {
        const QByteArray n = name.toUtf8();
        const zip_int64_t index = zip_name_locate(zip_, n.constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return std::nullopt;
        zip_stat_t st;
        zip_stat_init(&st);
        zip_file_t *f = nullptr;
        if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) == 0)
            f = zip_fopen_index(zip_, zip_uint64_t(index), 0);
        if (!f) {
            *error = QStringLiteral("통합문서의 %1을(를) 읽을 수 없습니다 (%2).")
                         .arg(name, QString::fromUtf8(zip_strerror(zip_)));
            return false;
        }
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> closer(f, zip_fclose);
        const QString tooLarge = QStringLiteral("통합문서의 %1은(는) 압축을 풀면 %2MB보다 커서 읽을 수 없습니다.")
                                     .arg(name)
                                     .arg(limit_ >> 20);
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit_)) {
            *error = tooLarge;
            return false;
        }
        std::vector<char> buf(static_cast<size_t>(chunk_));
        zip_int64_t got = 0;
        qint64 total = 0;
        while ((got = zip_fread(f, buf.data(), zip_uint64_t(buf.size()))) > 0) {
            // The archive's own word on the size may be a lie: what inflates is what counts.
            total += got;
            if (total > limit_) {
                *error = tooLarge;
                return false;
            }
            if (!sink(buf.data(), qsizetype(got)))
                return false;
        }
        if (got < 0) {
            *error = QStringLiteral("통합문서의 %1을(를) 읽을 수 없습니다 (%2).")
                         .arg(name, QString::fromUtf8(zip_file_strerror(f)));
            return false;
        }
        return true;
    }

private:
    qint64 limit_;
    qsizetype chunk_;
    zip_t *zip_ = nullptr;
};

bool parse(pugi::xml_document &doc, const QByteArray &data, const QString &name, QString *error)
{
    // ws_pcdata keeps a run that is a single space (" " between two rich-text runs).
    const pugi::xml_parse_result r =
        doc.load_buffer(data.constData(), size_t(data.size()), pugi::parse_default | pugi::parse_ws_pcdata);
    if (r)
        return true;
    *error = QStringLiteral("통합문서의 %1이(가) 손상되었습니다 (%2).")
                 .arg(name, QString::fromUtf8(r.description()));
    return false;
}

// The folder of a part ("xl/workbook.xml" -> "xl/") and the target of a relationship from it.
QString resolveTarget(const QString &partFolder, const QString &target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(partFolder + target);
}

QString relsOf(const QString &part)
{
    const int slash = int(part.lastIndexOf(u'/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
    QString id, type, target;
};

std::vector<Relationship> relationships(const pugi::xml_document &doc, const QString &partFolder)
{
    std::vector<Relationship> out;
    for (pugi::xml_node r : child(doc, "Relationships").children())
        if (is(r, "Relationship"))
            out.push_back({QString::fromUtf8(attr(r, "Id")), QString::fromUtf8(attr(r, "Type")),
                           resolveTarget(partFolder, QString::fromUtf8(attr(r, "Target")))});
    return out;
}

// An .xls workbook is an OLE2 compound file; an .xlsx one is a zip archive.
bool isCompoundFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(8) == QByteArray::fromHex("d0cf11e0a1b11ae1");
}

// Whether a number format shows a date: the built-in date and time formats, or a format code
// with a year, month or day letter outside its quoted texts, bracketed parts ("[Red]",
// "[$-412]") and escaped or padding characters.
bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    if (code.isEmpty())
        return false;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (quoted) {
            quoted = ch != u'"';
            continue;
        }
        if (ch == u'"') {
            quoted = true;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            if (end < 0)
                return false;
            i = end;
        } else {
            const QChar l = ch.toLower();
            if (l == u'y' || l == u'm' || l == u'd')
                return true;
        }
    }
    return false;
}

} // namespace

// "yyyy-mm-dd" of a date serial: the 1900 system counts from 1900-01-01 as 1 and holds the
// 1900-02-29 that never was (serial 60), as Excel does; the 1904 system counts from 1904-01-01
// as 0. Empty for a serial that is no day Excel shows.
QString serialDateText(double serial, bool date1904)
{
    if (!(serial >= 0) || serial >= 2958466) // 9999-12-31 is the last day
        return {};
    const qint64 days = qint64(serial);
    if (date1904)
        return QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    if (days < 1)
        return {};
    if (days == 60)
        return QStringLiteral("1900-02-29");
    const QDate base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return base.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
}

bool WorkbookReader::openXls(const QString &path, QString *errorOut)
{
    auto failed = [&](const QString &message) {
        if (errorOut)
            *errorOut = message;
        sheetNames_.clear();
        rows_.clear();
        return false;
    };
    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    // freexl wants closing even after a failed open.
    const std::unique_ptr<const void, int (*)(const void *)> closer(handle, freexl_close);
    const QString shown = QDir::toNativeSeparators(path);
    // freexl may give no handle for a workbook it cannot parse and still answer OK.
    if (opened != FREEXL_OK || !handle)
        return failed(QStringLiteral("엑셀 97-2003 통합문서(.xls)를 읽을 수 없습니다: %1 (freexl %2)").arg(shown).arg(opened));

    unsigned int sheets = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    for (unsigned short i = 0; i < sheets; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, i, &name) == FREEXL_OK && name)
            sheetNames_ << QString::fromUtf8(name);
    }
    if (sheetNames_.isEmpty() || freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        return failed(QStringLiteral("통합문서에 시트가 없습니다: %1").arg(shown));

    unsigned int dateMode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(handle, FREEXL_BIFF_DATEMODE, &dateMode);
    const bool date1904 = dateMode == FREEXL_BIFF_DATEMODE_1904;
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(handle, &rowCount, &columnCount) != FREEXL_OK)
        return failed(QStringLiteral("시트의 크기를 읽을 수 없습니다: %1").arg(shown));
    for (unsigned int r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                return failed(QStringLiteral("셀 %1을(를) 읽을 수 없습니다.").arg(cellName(int(r), c)));
            Cell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell.kind = Cell::Number;
                cell.number = v.value.int_value;
                cell.text = numberText(cell.number);
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = Cell::Number;
                cell.number = v.value.double_value;
                cell.text = numberText(cell.number);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
                // freexl gives the day as "YYYY-MM-DD" (a date-time with its time after it).
                cell.kind = Cell::Date;
                cell.text = QString::fromUtf8(v.value.text_value).left(10);
                const QDate day = QDate::fromString(cell.text, QStringLiteral("yyyy-MM-dd"));
                cell.number = double(QDate(date1904 ? 1904 : 1899, date1904 ? 1 : 12, date1904 ? 1 : 30).daysTo(day));
                break;
            }
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_TIME:
                cell.kind = Cell::Text;
                cell.text = QString::fromUtf8(v.value.text_value);
                break;
            default:
                continue;
            }
            if (cell.kind == Cell::Text && cell.text.isEmpty())
                continue;
            if (!put(int(r), c, std::move(cell)))
                return failed(tooManyCells());
        }
    }
    return true;
}

bool WorkbookReader::open(const QString &path, QString *errorOut)
{
    sheetNames_.clear();
    rows_.clear();
    cells_ = 0;
    QString error;
    auto failed = [&](const QString &message) {
        if (errorOut)
            *errorOut = message;
        sheetNames_.clear();
        rows_.clear();
        return false;
    };

    if (isCompoundFile(path))
        return openXls(path, errorOut);

    Archive zip(maxPartBytes_, chunkBytes_);
    if (!zip.open(path, &error))
        return failed(error);

    auto load = [&](const QString &part, pugi::xml_document &doc, bool required) {
        const std::optional<QByteArray> data = zip.read(part, &error);
        if (!data) {
            if (error.isEmpty() && required)
                error = QStringLiteral("엑셀 통합문서(.xlsx)가 아닙니다: %1에 %2이(가) 없습니다.")
                            .arg(QDir::toNativeSeparators(path), part);
            return false;
        }
        return parse(doc, *data, part, &error);
    };

    // The package names its main part; nearly always xl/workbook.xml.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    {
        pugi::xml_document rels;
        if (load(QStringLiteral("_rels/.rels"), rels, false)) {
            for (const Relationship &r : relationships(rels, QString()))
                if (r.type.endsWith(QLatin1String("/officeDocument")))
                    workbookPart = r.target;
        } else if (!error.isEmpty()) {
            return failed(error);
        }
    }
    const QString folder = workbookPart.left(workbookPart.lastIndexOf(u'/') + 1);

    pugi::xml_document workbook;
    if (!load(workbookPart, workbook, true))
        return failed(error);
    // The sheet Excel shows on opening: bookViews/workbookView@activeTab, the first without one.
    int activeTab = 0;
    if (const pugi::xml_node view = child(child(child(workbook, "workbook"), "bookViews"), "workbookView"))
        parseValue(attr(view, "activeTab"), &activeTab);
    QString firstSheetId;
    QStringList sheetIds;
    for (pugi::xml_node s : child(child(workbook, "workbook"), "sheets").children()) {
        if (!is(s, "sheet"))
            continue;
        sheetIds << QString::fromUtf8(attr(s, "id"));
        sheetNames_ << QString::fromUtf8(attr(s, "name"));
    }
    if (!sheetIds.isEmpty())
        firstSheetId = sheetIds.value(activeTab >= 0 && activeTab < sheetIds.size() ? activeTab : 0);
    if (sheetNames_.isEmpty())
        return failed(QStringLiteral("통합문서에 시트가 없습니다: %1").arg(QDir::toNativeSeparators(path)));
    const std::string_view date1904Value = attr(child(child(workbook, "workbook"), "workbookPr"), "date1904");
    const bool date1904 = date1904Value == "1" || date1904Value == "true";

    QString sheetPart = folder + QStringLiteral("worksheets/sheet1.xml");
    QString stringsPart = folder + QStringLiteral("sharedStrings.xml");
    QString stylesPart = folder + QStringLiteral("styles.xml");
    {
        pugi::xml_document rels;
        if (load(relsOf(workbookPart), rels, false)) {
            for (const Relationship &r : relationships(rels, folder)) {
                if (r.id == firstSheetId && !firstSheetId.isEmpty())
                    sheetPart = r.target;
                else if (r.type.endsWith(QLatin1String("/sharedStrings")))
                    stringsPart = r.target;
                else if (r.type.endsWith(QLatin1String("/styles")))
                    stylesPart = r.target;
            }
        } else if (!error.isEmpty()) {
            return failed(error);
        }
    }

    std::vector<QString> shared;
    {
        pugi::xml_document sst;
        if (load(stringsPart, sst, false)) {
            for (pugi::xml_node si : child(sst, "sst").children())
                if (is(si, "si"))
                    shared.push_back(stringItem(si));
        } else if (!error.isEmpty()) {
            return failed(error);
        }
    }

    // Per cell style (the "s" of a cell): whether its number format shows a date.
    std::vector<bool> dateStyles;
    {
        pugi::xml_document styles;
        if (load(stylesPart, styles, false)) {
            const pugi::xml_node sheetStyles = child(styles, "styleSheet");
            std::map<int, QString> codes;
            for (pugi::xml_node f : child(sheetStyles, "numFmts").children()) {
                int id = 0;
                if (is(f, "numFmt") && parseValue(attr(f, "numFmtId"), &id))
                    codes[id] = QString::fromUtf8(attr(f, "formatCode"));
            }
            for (pugi::xml_node xf : child(sheetStyles, "cellXfs").children()) {
                if (!is(xf, "xf"))
                    continue;
                int id = 0;
                parseValue(attr(xf, "numFmtId"), &id);
                const auto code = codes.find(id);
                dateStyles.push_back(isDateFormat(id, code == codes.end() ? QString() : code->second));
            }
        } else if (!error.isEmpty()) {
            return failed(error);
        }
    }

    // The sheet, the one part that may be large, is scanned as it inflates: only the cells with
    // a value are kept, never the XML. A row's cells are gathered apart and then kept in a vector
    // of their own number.
    struct SheetReading final : XmlScanner::Handler {
        enum class Type { Number, Shared, Inline, Boolean, Text, Error, Unknown };
        WorkbookReader &reader;
        const std::vector<QString> &shared;
        const std::vector<bool> &dateStyles;
        bool date1904 = false;
        QString failure; // why the scan stopped
        int nextRow = 0;
        int rowIndex = 0;
        int nextColumn = 0;
        bool inSheetData = false;
        bool inCell = false, inValue = false, inInline = false, inText = false;
        int phonetic = 0; // depth of <rPh>, whose text is not shown
        // The cell being read.
        int column = 0;
        Type type = Type::Number;
        std::string unknownType;
        size_t style = 0;
        bool styled = false, formula = false, hasValue = false;
        std::string value, inlineText; // UTF-8
        // The cells of the row being read.
        int row = 0;
        std::vector<StoredCell> cells;

        SheetReading(WorkbookReader &r, const std::vector<QString> &s, const std::vector<bool> &d, bool d1904)
            : reader(r), shared(s), dateStyles(d), date1904(d1904)
        {
        }
        bool wantsText() const override { return inValue || inText; }
        void text(std::string_view utf8) override { (inValue ? value : inlineText).append(utf8); }

        bool stop(const QString &why)
        {
            failure = why;
            return false;
        }
        // Keeps the row's cells; a row given twice has its cells joined by column.
        bool flush()
        {
            if (cells.empty())
                return true;
            if (size_t(row) >= reader.rows_.size())
                reader.rows_.resize(size_t(row) + 1);
            std::vector<StoredCell> &kept = reader.rows_[size_t(row)];
            if (kept.empty()) {
                kept.assign(std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end()));
            } else {
                for (StoredCell &s : cells) {
                    --reader.cells_; // counted when gathered; put() counts it again if it is new
                    if (!reader.put(row, s.column, std::move(s.cell)))
                        return stop(reader.tooManyCells());
                }
            }
            cells.clear();
            return true;
        }
        bool add(Cell cell)
        {
            if (!cells.empty() && row != rowIndex && !flush())
                return false;
            row = rowIndex;
            auto at = cells.end();
            if (!cells.empty() && cells.back().column >= column) {
                at = std::lower_bound(cells.begin(), cells.end(), column,
                                      [](const StoredCell &s, int c) { return s.column < c; });
                if (at->column == column) {
                    at->cell = std::move(cell);
                    return true;
                }
            }
            if (reader.cells_ >= reader.maxCells_)
                return stop(reader.tooManyCells());
            cells.insert(at, StoredCell{column, std::move(cell)});
            ++reader.cells_;
            return true;
        }
        bool finishCell()
        {
            Cell cell;
            if (type == Type::Inline) {
                cell.kind = Cell::Text;
                cell.text = decodeEscapes(QString::fromStdString(inlineText));
            } else if (!hasValue) {
                // A styled cell with no value is empty; a formula without a cached result is not.
                if (!formula)
                    return true;
                cell.kind = Cell::Formula;
            } else if (type == Type::Shared) {
                size_t i = 0;
                if (!parseValue(std::string_view(value), &i) || i >= shared.size())
                    return stop(QStringLiteral("셀 %1의 문자열 번호 \"%2\"이(가) 잘못되었습니다.")
                                    .arg(cellName(rowIndex, column), QString::fromStdString(value)));
                cell.kind = Cell::Text;
                cell.text = shared[i];
            } else if (type == Type::Boolean) {
                cell.kind = Cell::Boolean;
                int b = 0;
                cell.number = parseValue(std::string_view(value), &b) && b != 0 ? 1 : 0;
                cell.text = cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == Type::Text || type == Type::Error) {
                // A formula's text result, an error value ("#N/A") or an ISO date: shown as is.
                cell.kind = type == Type::Error ? Cell::Error : Cell::Text;
                cell.text = decodeEscapes(QString::fromStdString(value));
            } else if (type == Type::Number) {
                if (!parseValue(std::string_view(value), &cell.number))
                    return stop(QStringLiteral("셀 %1의 숫자 \"%2\"을(를) 읽을 수 없습니다.")
                                    .arg(cellName(rowIndex, column), QString::fromStdString(value)));
                // The number's text is made when the cell is asked for: a sheet of numbers keeps none.
                cell.kind = Cell::Number;
                if (styled && style < dateStyles.size() && dateStyles[style]) {
                    if (const QString day = serialDateText(cell.number, date1904); !day.isEmpty()) {
                        cell.kind = Cell::Date;
                        cell.text = day;
                    }
                }
            } else {
                return stop(QStringLiteral("셀 %1의 형식 \"%2\"을(를) 알 수 없습니다.")
                                .arg(cellName(rowIndex, column), QString::fromStdString(unknownType)));
            }
            if (cell.kind == Cell::Text && cell.text.isEmpty())
                return true;
            return add(std::move(cell));
        }
        bool start(std::string_view name, const XmlScanner &tag) override
        {
            if (name == "sheetData") {
                inSheetData = true;
            } else if (!inSheetData) {
            } else if (name == "row") {
                if (!flush())
                    return false;
                rowIndex = nextRow;
                if (const std::string_view r = tag.attribute("r"); !r.empty()) {
                    bool ok = false;
                    rowIndex = QByteArrayView(r.data(), qsizetype(r.size())).toInt(&ok) - 1;
                    if (!ok || rowIndex < 0 || rowIndex >= kMaxRows)
                        return stop(QStringLiteral("시트의 행 번호 \"%1\"이(가) 잘못되었습니다.")
                                        .arg(QString::fromUtf8(r.data(), qsizetype(r.size()))));
                }
                nextRow = rowIndex + 1;
                nextColumn = 0;
            } else if (name == "c") {
                inCell = true;
                column = nextColumn;
                if (const std::string_view ref = tag.attribute("r"); !ref.empty()) {
                    int refRow = 0;
                    if (!parseReference(ref, &refRow, &column))
                        return stop(QStringLiteral("셀 주소 \"%1\"이(가) 잘못되었습니다.")
                                        .arg(QString::fromUtf8(ref.data(), qsizetype(ref.size()))));
                }
                if (column >= kMaxColumns)
                    return stop(QStringLiteral("셀 %1이(가) 시트의 범위를 벗어났습니다.").arg(cellName(rowIndex, column)));
                nextColumn = column + 1;
                const std::string_view t = tag.attribute("t");
                if (t.empty() || t == "n")
                    type = Type::Number;
                else if (t == "s")
                    type = Type::Shared;
                else if (t == "inlineStr")
                    type = Type::Inline;
                else if (t == "b")
                    type = Type::Boolean;
                else if (t == "str" || t == "d")
                    type = Type::Text;
                else if (t == "e")
                    type = Type::Error;
                else {
                    type = Type::Unknown;
                    unknownType.assign(t);
                }
                styled = parseValue(tag.attribute("s"), &style);
                formula = hasValue = false;
                value.clear();
                inlineText.clear();
            } else if (!inCell) {
            } else if (name == "v" && !inInline) {
                inValue = true;
            } else if (name == "f") {
                formula = true;
            } else if (name == "is") {
                inInline = true;
            } else if (inInline && name == "rPh") {
                ++phonetic;
            } else if (inInline && name == "t" && phonetic == 0) {
                inText = true;
            }
            return true;
        }
        bool end(std::string_view name) override
        {
            if (name == "sheetData") {
                inSheetData = false;
                return flush();
            } else if (!inSheetData) {
            } else if (name == "row") {
                return flush();
            } else if (name == "c" && inCell) {
                inCell = inValue = inInline = inText = false;
                phonetic = 0;
                return finishCell();
            } else if (name == "v" && inValue) {
                inValue = false;
                hasValue = true;
            } else if (name == "t") {
                inText = false;
            } else if (name == "rPh" && phonetic > 0) {
                --phonetic;
            } else if (name == "is") {
                inInline = false;
            }
            return true;
        }
    };
    SheetReading sheet(*this, shared, dateStyles, date1904);
    XmlScanner scanner(sheet);
    bool scanning = true;
    // After a refusal the part still inflates to its end unread: a bomb of zeros is damaged XML
    // from its first byte, and is told as what it is.
    const std::optional<bool> streamed = zip.stream(sheetPart, &error, [&](const char *bytes, qsizetype size) {
        if (scanning)
            scanning = scanner.feed(bytes, size_t(size));
        return true;
    });
    if (!streamed)
        return failed(QStringLiteral("엑셀 통합문서(.xlsx)가 아닙니다: %1에 %2이(가) 없습니다.")
                          .arg(QDir::toNativeSeparators(path), sheetPart));
    if (!*streamed)
        return failed(error);
    if (scanning)
        scanning = scanner.finish() && sheet.flush();
    if (!scanning)
        return failed(!sheet.failure.isEmpty()
                          ? sheet.failure
                          : QStringLiteral("통합문서의 %1이(가) 손상되었습니다 (%2).").arg(sheetPart, scanner.error()));
    return true;
}

bool WorkbookReader::put(int row, int column, Cell cell)
{
    if (size_t(row) >= rows_.size())
        rows_.resize(size_t(row) + 1);
    std::vector<StoredCell> &cells = rows_[size_t(row)];
    auto at = cells.end();
    if (!cells.empty() && cells.back().column >= column) {
        at = std::lower_bound(cells.begin(), cells.end(), column,
                              [](const StoredCell &s, int c) { return s.column < c; });
        if (at->column == column) {
            at->cell = std::move(cell);
            return true;
        }
    }
    if (cells_ >= maxCells_)
        return false;
    cells.insert(at, StoredCell{column, std::move(cell)});
    ++cells_;
    return true;
}

QString WorkbookReader::tooManyCells() const
{
    return QStringLiteral("시트에 값이 있는 셀이 %1개보다 많아 읽을 수 없습니다.")
        .arg(QLocale(QLocale::Korean).toString(maxCells_));
}

int WorkbookReader::columnCount() const
{
    int n = 0;
    for (const std::vector<StoredCell> &row : rows_)
        if (!row.empty())
            n = std::max(n, row.back().column + 1);
    return n;
}

Cell WorkbookReader::cell(int row, int column) const
{
    if (row < 0 || column < 0 || size_t(row) >= rows_.size())
        return {};
    const std::vector<StoredCell> &cells = rows_[size_t(row)];
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const StoredCell &s, int c) { return s.column < c; });
    if (at == cells.end() || at->column != column)
        return {};
    Cell c = at->cell;
    if (c.kind == Cell::Number && c.text.isEmpty())
        c.text = numberText(c.number);
    return c;
}

} // namespace kovantu::xlsx
