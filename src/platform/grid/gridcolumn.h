#pragma once

#include "platform/text/numberformat.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace kovantu::grid {

enum class ColumnKind {
    Text,    // shown as it is; filtered by pattern, sorted as text
    Number,  // double, shown with the column's NumberFormat, right-aligned
    Date,    // "yyyy-mm-dd" text: filtered, sorted and grouped as text
    Tick,    // boolean shown as a check box
    Image,   // a picture chosen by the value from the column's images; its word everywhere else
};

// One picture of an image column: cells holding `value` paint `icon`; exports, filters, the find
// panel and sorting use `word`. A value no image matches paints nothing and reads as empty.
struct CellImage {
    QVariant value;
    QString word;
    QIcon icon;
};

// Computed: a value made from the other summaries of the same footer or group (Summary::compute).
enum class SummaryKind { None, Sum, Count, Average, Min, Max, Computed };

// ---- computed summaries ----
// What a computed summary sees: the footer, or one group at any level, over its own records.
class SummaryValues {
public:
    virtual ~SummaryValues() = default;
    // The kind (Sum, Count, Average, Min, Max) over this footer's or group's records of a column
    // that has a summary item of its own in the same place (footer, or group); nullopt for any
    // other column, a Computed or None kind, or no value (the average of no numbers).
    virtual std::optional<double> value(const QString &field, SummaryKind kind) const = 0;
    std::optional<double> sum(const QString &field) const { return value(field, SummaryKind::Sum); }
    virtual int recordCount() const = 0;
    // -1 for the footer, else the group's level (0 outermost).
    virtual int level() const = 0;
};
// A computed summary's rule; nullopt leaves its place empty.
using SummaryCompute = std::function<std::optional<double>(const SummaryValues &)>;
// ---- end computed summaries ----

// One summary item. The format is a display format as the windows give it ("Count=#,##0",
// "#,##0", "#,##0.00", "#,##0 명"); empty means the column's NumberFormat ("#,##0" for a count).
struct Summary {
    // A constructor rather than an aggregate, so that {kind, format} needs no rule.
    Summary(SummaryKind kind = SummaryKind::None, QString format = {}, SummaryCompute compute = {})
        : kind(kind), format(std::move(format)), compute(std::move(compute)) {}
    SummaryKind kind = SummaryKind::None;
    QString format;
    SummaryCompute compute; // kind Computed: its value
    bool active() const { return kind != SummaryKind::None; }
};

// A row or cell look; an invalid colour keeps the grid's own.
struct CellStyle {
    QColor background;
    QColor foreground;
    bool bold = false;
    bool isEmpty() const { return !background.isValid() && !foreground.isValid() && !bold; }
    // Fills what `over` leaves open; `over` wins where it says something.
    CellStyle overlaid(const CellStyle &over) const
    {
        CellStyle s = *this;
        if (over.background.isValid())
            s.background = over.background;
        if (over.foreground.isValid())
            s.foreground = over.foreground;
        s.bold = s.bold || over.bold;
        return s;
    }
};

struct GridColumn {
    QString field;               // the column's name: the key of layout files and value look-ups
    QString caption;
    ColumnKind kind = ColumnKind::Text;
    text::NumberFormat numberFormat = text::NumberFormat::format_0;
    bool numberFormatSet = true; // false: a number shows in its plain form (no format chosen)
    int width = 80;              // pixels
    // As wide as the widest text it shows (values, footer, caption), up to 13 digits with their
    // separators and sign: a number is never cut and no room is spent on digits never shown.
    bool fitToValues = false;
    Qt::Alignment alignment = {}; // {}: right for numbers, centre for ticks, left otherwise
    bool visible = true;
    bool hiddenKey = false;      // never shown, never exported, not offered for customisation
    bool customizable = true;    // offered in the column chooser
    bool focusable = true;       // false: the cell cursor passes over the column
    // The user's means on this column, within the grid's own switches: false takes away its
    // filter-row box, its header sorting (clicks and menu), its grouping (menu and drag).
    bool filterable = true;
    bool sortable = true;
    bool groupable = true;
    int band = -1;               // index into the grid's bands; in a banded grid -1 is never shown
    Summary footer;              // the footer cell under the column
    Summary group;               // the group row / group footer cell under the column
    // Further items of the same footer or group cell, shown one under another below the first
    // (footer / group); a group row, which has one line, shows them side by side.
    std::vector<Summary> footerMore;
    std::vector<Summary> groupMore;
    bool groupLinked = true;     // grouping by this column shows the group summaries
    bool editable = false;       // tick columns: a clickable box; others: an editor
    QStringList items;           // an editable column with items edits through a fixed list
    // The value each item stores, by position; empty: the item's text is stored. Items may then
    // share a text (equal or empty names) and still store their own values.
    QVariantList itemValues;
    int maxLength = 0;           // editor length; 0 unlimited
    bool headerTick = false;     // tick column: a header click ticks or clears the filtered rows
    // With headerTick: each click flips a state the grid keeps across loads (it starts ticked,
    // so the first click clears) and sets every record to it, filtered-out ones too.
    bool headerTickToggle = false;
    bool negativeSummaryRed = false; // negative footer and group summaries drawn in red
    bool negativeGroupRed = true;    // false: with negativeSummaryRed, the footer alone turns red
    // Identifies a row in a print that runs to several pages side by side: repeated on each.
    // With no column of a grid marked, its leading text columns (at most two) are taken.
    bool printKey = false;
    // Optional text of a value (code words, ...); the default shows numbers by the format.
    std::function<QString(const QVariant &)> displayText;
    std::vector<CellImage> images; // image columns
    // ---- two-line records ----
    // The field of the column this one stands under, on the second line of a record, in that
    // column's place; empty: a place of its own. While that column is hidden this one takes
    // its place on the first line.
    QString under = {};
    // The lines the column spans while records are two lines high: 2 both, 1 the first only.
    int lineCount = 1;
    // ---- end of two-line records ----

    // The image of a value, or nullptr.
    const CellImage *imageOf(const QVariant &value) const
    {
        for (const CellImage &i : images)
            if (i.value == value)
                return &i;
        return nullptr;
    }

    Qt::Alignment effectiveAlignment() const
    {
        if (alignment)
            return alignment;
        switch (kind) {
        case ColumnKind::Number:
            return Qt::AlignRight | Qt::AlignVCenter;
        case ColumnKind::Tick:
        case ColumnKind::Image:
            return Qt::AlignCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
        }
    }
};

struct GridBand {
    GridBand(QString caption = {}, bool visible = true, QString name = {}, bool fixedLeft = false)
        : caption(std::move(caption)), visible(visible), name(std::move(name)), fixedLeft(fixedLeft) {}
    QString caption;
    bool visible = true;
    QString name;                // the key in layout files; empty: the caption
    // Stays at the left edge while the other bands scroll sideways. Fixed bands come first, in
    // their order; a column move or a layout file cannot take their columns elsewhere.
    bool fixedLeft = false;
    QString key() const { return name.isEmpty() ? caption : name; }
};

struct SortKey {
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortKey &) const = default;
};

} // namespace kovantu::grid
