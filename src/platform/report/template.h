#pragma once

// Template reports: a page description read from an XML file of ours under report/, named
// bands holding named memos, lines and pictures, filled from named datasets and report
// variables, with per-band and per-memo hooks for what a report's own code changes while it
// prints. Callers load the template, move, resize, hide, recolour and reformat its views by
// name, then prepare it into pages, which print, preview and export as any PageSource.
//
// The file:
//   <report name="…" font="굴림" fontSize="9">
//     <page name="Page1" paper="A4" orientation="portrait|landscape"
//           left="10" top="10" right="10" bottom="10"/>            margins in millimetres
//     <band kind="ReportTitle|PageHeader|GroupHeader|MasterData|GroupFooter|ReportSummary|PageFooter"
//           name="…" height="…" visible="true"
//           dataset="…"                          MasterData: the dataset it runs over
//           condition="dataset.FIELD" length="7" GroupHeader: the group key, its first characters
//           newPage="true"                       GroupHeader: every group after the first on a new page
//           header="GroupHeader1">               GroupFooter: the header it closes
//       <memo name="…" left="…" top="…" width="…" height="…" text="[dataset.&quot;FIELD&quot;] or words"
//             format="#,##0" align="left|center|right" valign="top|center|bottom" wrap="false"
//             font="…" fontSize="9" fontPixels="21" bold="false" underline="false"
//             color="#000000" fill="#EFEFEF" frame="left,top,right,bottom|all" frameWidth="1"/>
//       <line name="…" left="…" top="…" width="…" height="0" frameWidth="1" color="#000000"/>
//       <picture name="…" left="…" top="…" width="…" height="…" field="dataset.FIELD" file="…"/>
//     </band>
//   </report>
// Positions and sizes are report units, 96 per inch, within the band. Group headers nest in
// file order, the first the outermost. Names are matched without regard to case.
// Every view also takes visible="false"; memos and pictures frameColor="#…", pictures fill.
// A picture's file is read at load, relative to the template's folder. A group footer without
// header="…" closes the innermost group of its master band that has no footer yet. A group
// condition naming no dataset is a report variable. A font family the system lacks (굴림 of
// the designed forms) prints in the application font.
//
// Memo text: words with expressions in brackets: [dataset."FIELD"] or [dataset.FIELD] (a field
// of a named dataset's current record), [Name] (a report variable, through the events),
// [Page#], [TotalPages#], [Date] (yyyy-MM-dd), [Time] (hh:mm:ss). A memo's display format applies to
// numeric values: "#,##0", "#,##0.0", "#,##0.00", "#,##0.000" (thousands grouped, that many
// decimals, half away from zero); empty: the number's shortest form. Text that reads as a
// number is formatted like one when the memo has a format (a sum served as text). Dates show
// as yyyy-MM-dd, date-times as yyyy-MM-dd hh:mm:ss, byte arrays as nothing.

#include "platform/report/pages.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kovantu::report {

// Report units per millimetre (96 per inch).
inline constexpr double kUnitsPerMm = 3.77953;

// A template that cannot be used: a Korean sentence naming the file and, where one is missing,
// the band, memo or picture.
class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString &message);
    QString message() const { return message_; }

private:
    QString message_;
};

enum class ViewKind { Memo, Line, Picture };

enum FrameSide : unsigned { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

// A memo, line or picture of a band. Coordinates are report units within the band.
struct TemplateView {
    ViewKind kind = ViewKind::Memo;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;

    // Memo.
    QString text;          // words and [expressions]
    QString displayFormat; // for numeric values; empty: shortest form
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    QString fontFamily;    // empty: the report's
    double fontSize = 0;   // points; 0: the report's
    bool bold = false;
    bool underline = false;
    QColor textColor = Qt::black;
    QColor fill;           // invalid: none
    unsigned frame = FrameNone;

    // Frames and lines. A line runs from (left, top) to (left + width, top + height).
    double frameWidth = 1; // units
    QColor frameColor = Qt::black;

    // Picture: its image, or image bytes from a dataset field ("dataset.FIELD").
    QImage picture;
    QString field;

    void moveBy(double dx, double dy) { left += dx; top += dy; }
};

enum class BandKind { ReportTitle, PageHeader, GroupHeader, MasterData, GroupFooter, ReportSummary, PageFooter };

struct TemplateBand {
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 0; // units
    bool visible = true;
    QString dataset;       // MasterData
    QString condition;     // GroupHeader: "dataset.FIELD"
    int conditionLength = 0; // GroupHeader: the key's first characters; 0: all of it
    bool startNewPage = false; // GroupHeader
    QString header;        // GroupFooter: the name of its GroupHeader
    std::vector<TemplateView> views;
};

// A loaded template. Load it afresh for every build: the hooks and callers change it.
class ReportTemplate {
public:
    // Throws TemplateError for a missing or unreadable file, or one that is not a template.
    static ReportTemplate load(const QString &path);
    static ReportTemplate fromXml(const QByteArray &xml, const QString &fileName);

    const QString &fileName() const { return fileName_; }
    QString name;
    QString pageName = QStringLiteral("Page1");
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10; // mm
    QString fontFamily;
    double fontSize = 9; // points

    std::vector<TemplateBand> bands; // in file order

    // By name, without regard to case; null when there is none.
    TemplateBand *band(const QString &name);
    const TemplateBand *band(const QString &name) const;
    TemplateView *view(const QString &name);
    const TemplateView *view(const QString &name) const;
    // Every view of every band, in file order (a caller's loop over "every memo and line").
    std::vector<TemplateView *> allViews();

    // Throws TemplateError naming the file and the first of the names that is neither a band,
    // a view nor the page.
    void require(const QStringList &names) const;

    QPageLayout pageLayout() const;

private:
    QString fileName_;
};

// A dataset the report reads by name. The engine calls first(), then value() for the current
// record and next() until eof().
class ReportDataset {
public:
    virtual ~ReportDataset() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The current record's field, compared without regard to case; invalid for no such field.
    virtual QVariant value(const QString &field) = 0;
    // Optional fast path: an index for the field resolved once per prepare, -1 when unknown;
    // value(int) is then called with it.
    virtual int fieldIndex(const QString &field) const { Q_UNUSED(field); return -1; }
    virtual QVariant value(int index) { Q_UNUSED(index); return {}; }
};

// A dataset of callbacks, as a window serves records of its own.
class UserDataset : public ReportDataset {
public:
    std::function<void()> onFirst, onNext;
    std::function<bool()> onCheckEOF;
    std::function<QVariant(const QString &field)> onGetValue;

    void first() override { if (onFirst) onFirst(); }
    void next() override { if (onNext) onNext(); }
    bool eof() const override { return onCheckEOF ? onCheckEOF() : true; }
    QVariant value(const QString &field) override { return onGetValue ? onGetValue(field) : QVariant(); }
};

// A dataset of one record of named values (a header record).
class RecordDataset : public ReportDataset {
public:
    explicit RecordDataset(std::map<QString, QVariant> fields); // keys compared without case
    void first() override { position_ = 0; }
    void next() override { ++position_; }
    bool eof() const override { return position_ > 0; }
    QVariant value(const QString &field) override;

private:
    std::map<QString, QVariant> fields_;
    int position_ = 0;
};

// What a report's own code does while it prints. Each may be empty.
// A band is laid down as: beforePrint; when it does not fit, the page ends (its footer) and the
// next begins (its header); each visible memo's value in view order, each followed by
// afterValue; the views as they then are; afterPrint. A band that beforePrint hides is left out
// and gets no afterPrint; a memo that afterValue hides is left out, and one whose text it
// rewrites shows the new text.
struct TemplateEvents {
    // A report variable by name: its value, or an invalid QVariant when it is none.
    std::function<QVariant(const QString &name)> getValue;
    // Before a visible band prints (its views may be changed and stay changed) and after it.
    std::function<void(TemplateBand &band)> beforePrint;
    std::function<void(TemplateBand &band)> afterPrint;
    // After a memo got its value and before the band is laid down; the memo may be changed.
    std::function<void(TemplateView &memo, const QVariant &value)> afterValue;
};

// What the laid-down instances of a view have in common: made once per distinct look of the
// view while a report is prepared, owned by the prepared report.
struct ItemStyle {
    ViewKind kind = ViewKind::Memo;
    QString band;
    QString name;
    Qt::Alignment alignment;
    bool wordWrap = false;
    QFont font; // point size; painting scales it to the page
    QColor textColor, fill;
    unsigned frame = FrameNone;
    double frameWidth = 1; // units
    QColor frameColor;
    QImage picture;
};

// One laid-down view of a prepared page: where, what it says, and its shared look. A ledger
// lays down hundreds of thousands of them, so each holds no more than that: its text lies in
// the texts of its page, all of them back to back.
struct PreparedItem {
    const ItemStyle *style = nullptr;
    const QString *pageTexts = nullptr;
    QRectF rect; // millimetres, (0,0) the top-left corner inside the margins
    quint32 textFrom = 0, textSize = 0;

    QStringView textView() const
    {
        return pageTexts ? QStringView(*pageTexts).mid(textFrom, textSize) : QStringView();
    }
    QString text() const { return textView().toString(); }

    ViewKind kind() const { return style->kind; }
    const QString &band() const { return style->band; }
    const QString &name() const { return style->name; }
    Qt::Alignment alignment() const { return style->alignment; }
    bool wordWrap() const { return style->wordWrap; }
    const QFont &font() const { return style->font; }
    const QColor &textColor() const { return style->textColor; }
    const QColor &fill() const { return style->fill; }
    unsigned frame() const { return style->frame; }
    double frameWidth() const { return style->frameWidth; }
    const QColor &frameColor() const { return style->frameColor; }
    const QImage &picture() const { return style->picture; }
};

// The pages a template gave.
class PreparedReport : public PageSource {
public:
    PreparedReport(QPageLayout layout, std::vector<std::vector<PreparedItem>> pages, std::deque<ItemStyle> styles,
                   std::deque<QString> texts);
    PreparedReport(const PreparedReport &) = delete;
    PreparedReport &operator=(const PreparedReport &) = delete;
    QPageLayout pageLayout() const override { return layout_; }
    int pageCount() const override { return int(pages_.size()); }
    void paintPage(int index, QPainter &painter) const override;

    const std::vector<PreparedItem> &items(int page) const { return pages_.at(size_t(page)); }
    // The texts of every instance of a view on a page, top to bottom as laid down.
    QStringList texts(int page, const QString &viewName) const;
    // The first instance of a view on a page; null when there is none.
    const PreparedItem *find(int page, const QString &viewName) const;

private:
    QPageLayout layout_;
    std::deque<ItemStyle> styles_; // the items point into both
    std::deque<QString> texts_;    // one per page
    std::vector<std::vector<PreparedItem>> pages_;
};

// Datasets by name (compared without case); not owned.
using DatasetMap = std::map<QString, ReportDataset *>;

// Lays the template out into pages: on the first page the report title, on every page the
// page header at the top and the page footer at the bottom of the printable area; then the
// master band once per record of its dataset, with group headers where a key changes and group
// footers where a group ends (read while the dataset is already on the next record, or past the
// end), the summary after the last record. A band that does not fit above the page footer starts
// a new page; the page footer is laid down when its page ends. Invisible bands take no room and
// run no hooks; a new-page group header starts its page even when hidden. Every dataset's
// first() is called at the start, a master's again before its records. Throws TemplateError
// for a visible master band without its dataset (a hidden one is left out).
std::unique_ptr<PreparedReport> prepareReport(ReportTemplate &tmpl, const DatasetMap &datasets,
                                              const TemplateEvents &events = {});

// A number in a display format as the memos show it; the shortest form for an empty or
// unknown format.
QString formatDisplay(double value, const QString &format);

} // namespace kovantu::report
