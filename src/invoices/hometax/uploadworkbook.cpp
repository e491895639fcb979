#include "invoices/hometax/uploadworkbook.h"

#include "platform/xlsx/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace kovantu::invoices::hometax {

namespace {

using xlsx::CellFormat;

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kGreen(172, 242, 185);
const QColor kOrange(254, 208, 171);
const QString kFont = QStringLiteral("굴림");

CellFormat textFormat()
{
    CellFormat f;
    f.text = true;
    f.fontName = kFont;
    return f;
}

void writeUploadSheet(xlsx::WorkbookWriter &w, const HomeTaxKind &kind, const std::vector<QStringList> &block,
                      int formatThrough)
{
    const int columns = kind.fieldCount();
    const int rows = std::max(int(block.size()), formatThrough);
    const std::vector<bool> required = uploadRequired(kind);
    const std::vector<double> widths = uploadColumnWidths(kind);
    w.addSheet(QStringLiteral("엑셀업로드양식"));
    w.activateSheet();

    const CellFormat plain = textFormat();
    CellFormat title = plain;
    title.fontSize = 20;
    title.bold = true;
    title.foreground = kBlack;
    CellFormat note = plain;
    note.fontSize = 12;
    note.foreground = kRed;
    note.wrap = true;
    note.alignment = Qt::AlignTop | Qt::AlignLeft;
    CellFormat header = plain;
    header.fontSize = 9;
    header.border = true;
    header.borderColor = kBlack;
    header.wrap = true;
    header.alignment = Qt::AlignCenter;
    CellFormat data = plain;
    data.fontSize = 9;
    data.border = true;
    data.borderLine = CellFormat::Line::Dashed;
    data.borderColor = kGrey;

    const auto cell = [&](int r, int c) { return r < int(block.size()) ? block[std::size_t(r)].value(c) : QString(); };
    w.merge(0, 0, 0, 6, cell(0, 0), title);
    for (int r = 1; r <= 3; ++r)
        w.merge(r, 0, r, 11, cell(r, 0), note);
    for (int c = 7; c < columns; ++c)
        w.writeText(0, c, cell(0, c), plain);
    for (int r = 1; r <= 3; ++r)
        for (int c = 12; c < columns; ++c)
            w.writeText(r, c, cell(r, c), plain);
    for (int c = 0; c < columns; ++c)
        w.writeText(4, c, cell(4, c), plain);
    for (int c = 0; c < columns; ++c) {
        CellFormat h = header;
        h.background = required[std::size_t(c)] ? kOrange : kGreen;
        w.writeText(5, c, cell(5, c), h);
    }
    for (int r = 6; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            CellFormat d = data;
            if (required[std::size_t(c)])
                d.background = kOrange;
            w.writeText(r, c, cell(r, c), d);
        }

    const double heights[] = {30, 30, 30, 60, 14.25, 40.25};
    for (int r = 0; r < 6; ++r)
        w.setRowHeight(r, heights[r]);
    for (int r = 6; r < rows; ++r)
        w.setRowHeight(r, 20);
    for (int c = 0; c < columns; ++c)
        w.setColumnWidth(c, widths[std::size_t(c)]);
}

void writeDescriptionSheet(xlsx::WorkbookWriter &w, const HomeTaxKind &kind)
{
    const std::vector<DescriptionRow> rows = descriptionRows(kind);
    w.addSheet(QStringLiteral("항목설명"));
    CellFormat base;
    base.fontName = kFont;
    base.fontSize = 9;
    base.border = true;
    base.borderColor = kBlack;
    base.wrap = true;
    base.alignment = Qt::AlignVCenter;
    CellFormat heading = base;
    heading.bold = true;
    w.merge(0, 0, 0, 2, rows[0].field, heading);
    for (int r = 1; r < int(rows.size()); ++r) {
        const DescriptionRow &d = rows[std::size_t(r)];
        CellFormat a = base;
        if (d.fill == 1)
            a.background = kOrange;
        else if (d.fill == 2)
            a.background = kGreen;
        w.writeText(r, 0, d.field, a);
        // Without the text format the lengths are the numbers a spreadsheet makes of them.
        bool isNumber = false;
        const double length = d.length.toDouble(&isNumber);
        if (isNumber)
            w.writeNumber(r, 1, length, base);
        else
            w.writeText(r, 1, d.length, base);
        w.writeText(r, 2, d.remark, base);
    }
    for (int r = 0; r < int(rows.size()); ++r)
        w.setRowHeight(r, rows[std::size_t(r)].height);
    w.setColumnWidth(0, 16.11);
    w.setColumnWidth(1, 10.00);
    w.setColumnWidth(2, 78.00);
}

QString columnLetters(int column)
{
    return xlsx::cellName(0, column).chopped(1);
}

// One part of an archive, or empty with the reason.
QByteArray readPart(zip_t *zip, const char *name, QString *error)
{
    zip_file_t *f = zip_fopen(zip, name, 0);
    if (!f) {
        *error = QString::fromUtf8(zip_strerror(zip));
        return {};
    }
    QByteArray out;
    char buf[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(f, buf, sizeof buf)) > 0)
        out.append(buf, qsizetype(got));
    if (got < 0)
        *error = QString::fromUtf8(zip_file_strerror(f));
    zip_fclose(f);
    return out;
}

const char *localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// The archive path of the workbook's first sheet.
QByteArray firstSheetPart(zip_t *zip, QString *error)
{
    pugi::xml_document wb, rels;
    const QByteArray wbXml = readPart(zip, "xl/workbook.xml", error);
    const QByteArray relsXml = readPart(zip, "xl/_rels/workbook.xml.rels", error);
    if (!error->isEmpty() || !wb.load_buffer(wbXml.constData(), std::size_t(wbXml.size()))
        || !rels.load_buffer(relsXml.constData(), std::size_t(relsXml.size()))) {
        if (error->isEmpty())
            *error = QStringLiteral("통합문서의 구성을 읽을 수 없습니다.");
        return {};
    }
    QByteArray id;
    for (pugi::xml_node n : wb.document_element().children()) {
        if (std::strcmp(localName(n.name()), "sheets") != 0)
            continue;
        for (pugi::xml_node s : n.children()) {
            for (pugi::xml_attribute a : s.attributes())
                if (std::strcmp(localName(a.name()), "id") == 0 && std::strncmp(a.name(), "r:", 2) == 0)
                    id = a.value();
            if (!id.isEmpty())
                break;
        }
    }
    for (pugi::xml_node r : rels.document_element().children()) {
        if (id.isEmpty() || id != r.attribute("Id").value())
            continue;
        QByteArray target = r.attribute("Target").value();
        if (target.startsWith('/'))
            return target.mid(1);
        return "xl/" + target;
    }
    *error = QStringLiteral("통합문서에 첫 시트가 없습니다.");
    return {};
}

// The block's cells written into the sheet as inline texts, each cell keeping its style.
void fillSheet(pugi::xml_document &sheet, const std::vector<QStringList> &block)
{
    pugi::xml_node ws = sheet.document_element();
    pugi::xml_node data;
    for (pugi::xml_node n : ws.children())
        if (std::strcmp(localName(n.name()), "sheetData") == 0)
            data = n;
    if (!data)
        data = ws.append_child("sheetData");
    std::map<int, pugi::xml_node> rowNodes;
    for (pugi::xml_node r : data.children())
        if (std::strcmp(localName(r.name()), "row") == 0)
            rowNodes[r.attribute("r").as_int()] = r;

    for (int ri = 0; ri < int(block.size()); ++ri) {
        const int rowNumber = ri + 1;
        pugi::xml_node row;
        if (auto it = rowNodes.find(rowNumber); it != rowNodes.end()) {
            row = it->second;
        } else {
            auto next = rowNodes.upper_bound(rowNumber);
            row = next == rowNodes.end() ? data.append_child("row") : data.insert_child_before("row", next->second);
            row.append_attribute("r") = rowNumber;
            rowNodes[rowNumber] = row;
        }
        std::map<QByteArray, pugi::xml_node> cells;
        for (pugi::xml_node c : row.children())
            if (std::strcmp(localName(c.name()), "c") == 0)
                cells[c.attribute("r").value()] = c;
        // Cells follow in column order; remember the one after which a new cell goes.
        pugi::xml_node previous;
        const QStringList &values = block[std::size_t(ri)];
        for (int ci = 0; ci < values.size(); ++ci) {
            const QByteArray ref = (columnLetters(ci) + QString::number(rowNumber)).toLatin1();
            pugi::xml_node c;
            if (auto it = cells.find(ref); it != cells.end()) {
                c = it->second;
            } else {
                c = previous ? row.insert_child_after("c", previous) : row.prepend_child("c");
                c.append_attribute("r") = ref.constData();
            }
            previous = c;
            while (pugi::xml_node child = c.first_child())
                c.remove_child(child);
            c.remove_attribute("t");
            if (values[ci].isEmpty())
                continue;
            c.append_attribute("t") = "inlineStr";
            pugi::xml_node t = c.append_child("is").append_child("t");
            t.append_attribute("xml:space") = "preserve";
            t.text().set(values[ci].toUtf8().constData());
        }
    }
}

} // namespace

bool writeUploadWorkbook(const QString &path, const HomeTaxKind &kind, const std::vector<QStringList> &block,
                         QString *error, int formatThrough)
{
    xlsx::WorkbookWriter w(path);
    writeUploadSheet(w, kind, block, formatThrough);
    writeDescriptionSheet(w, kind);
    return w.close(error);
}

bool writeFromTemplate(const QString &templatePath, const QString &path, const std::vector<QStringList> &block,
                       QString *error)
{
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("홈택스 엑셀 양식 파일을 열 수 없습니다: %1").arg(QDir::toNativeSeparators(templatePath)));
    const QByteArray bytes = source.readAll();
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate) || target.write(bytes) != bytes.size()) {
        const QString reason = target.errorString();
        target.close();
        return fail(QStringLiteral("파일을 저장할 수 없습니다: %1 (%2)").arg(QDir::toNativeSeparators(path), reason));
    }
    target.close();
    const auto discard = [&](const QString &reason) {
        QFile::remove(path);
        return fail(QStringLiteral("홈택스 엑셀 양식 파일에 자료를 쓸 수 없습니다: %1 (%2)")
                        .arg(QDir::toNativeSeparators(templatePath), reason));
    };

    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), 0, &code);
    if (!zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return discard(reason);
    }
    QString reason;
    const QByteArray part = firstSheetPart(zip, &reason);
    const QByteArray xml = part.isEmpty() ? QByteArray() : readPart(zip, part.constData(), &reason);
    pugi::xml_document sheet;
    if (reason.isEmpty() && !sheet.load_buffer(xml.constData(), std::size_t(xml.size()), pugi::parse_default,
                                               pugi::encoding_utf8))
        reason = QStringLiteral("첫 시트를 읽을 수 없습니다.");
    if (!reason.isEmpty()) {
        zip_discard(zip);
        return discard(reason);
    }
    fillSheet(sheet, block);
    std::ostringstream out;
    sheet.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string written = out.str();
    // libzip reads the buffer when the archive is closed; it frees its own copy.
    void *copy = std::malloc(written.size());
    std::memcpy(copy, written.data(), written.size());
    zip_source_t *src = zip_source_buffer(zip, copy, written.size(), 1);
    if (!src || zip_file_add(zip, part.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        if (src)
            zip_source_free(src);
        else
            std::free(copy);
        reason = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        return discard(reason);
    }
    if (zip_close(zip) != 0) {
        reason = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        return discard(reason);
    }
    return true;
}

bool readsBackWhole(const QString &path, const std::vector<QStringList> &block, QString *error)
{
    xlsx::WorkbookReader reader;
    QString reason;
    if (!reader.open(path, &reason)) {
        *error = reason;
        return false;
    }
    // An XML reader turns every line end into a line feed; the cell still holds its lines.
    const auto lines = [](QString text) {
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    };
    for (int r = 0; r < int(block.size()); ++r) {
        const QStringList &row = block[std::size_t(r)];
        for (int c = 0; c < row.size(); ++c) {
            if (lines(reader.cell(r, c).text) != lines(row[c])) {
                *error = QStringLiteral("%1 셀이 쓴 대로 읽히지 않습니다.").arg(xlsx::cellName(r, c));
                return false;
            }
        }
    }
    return true;
}

} // namespace kovantu::invoices::hometax
