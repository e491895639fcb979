#pragma once

#include "platform/grid/gridcolumn.h"

#include <QString>
#include <QVariant>

namespace kovantu::grid {

// A value in a display format of the windows: a literal prefix and suffix around one number
// pattern, "," grouping thousands, "0" a fixed and "#" an optional decimal after ".":
// ("Count=#,##0", 12345) -> "Count=12,345"; ("#,##0.00", 1.5) -> "1.50"; ("#,##0 명", 3) -> "3 명".
// A format without a number pattern is returned as it is.
QString formatDisplay(const QString &format, double value);

// The filter row's text patterns. A text (or date text) column matches like SQL LIKE with an
// implied "%" at the end and without regard to letter case: "%" stands for any run of
// characters, "_" for one. So "kim" keeps the values that start with kim, "%kim" those that
// contain it, "%kim%lee" those holding kim and later lee. A number column keeps the values
// equal to a typed number ("1,200" and "1200" alike); a pattern with a wildcard there, or a
// text that is no number, matches the shown text instead. A tick column takes "1" (ticked)
// or "0" (not ticked). An empty text keeps every row.
class FilterPattern {
public:
    FilterPattern() = default;
    FilterPattern(const QString &text, ColumnKind kind);

    bool isEmpty() const { return mode_ == Mode::None; }
    const QString &text() const { return text_; }
    // raw: the stored value; shown: the text the cell shows (used for text patterns).
    bool matches(const QVariant &raw, const QString &shown) const;

private:
    enum class Mode { None, StartsWith, Contains, Glob, NumberEquals, Tick };
    Mode mode_ = Mode::None;
    QString text_;
    QString needle_;  // StartsWith/Contains: the plain part; Glob: the folded pattern
    double number_ = 0;
    bool tick_ = false;
};

// SQL LIKE on already case-folded texts, "%" and "_" as wildcards, matching the whole text.
bool likeMatch(const QString &text, const QString &pattern);

} // namespace kovantu::grid
