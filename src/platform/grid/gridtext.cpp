/*
 * Formats numbers through display patterns and decides which cells a filter row entry keeps.
 * FilterPattern studies the typed text once, in its constructor, and settles on a mode with a
 * ready needle, number or tick; matches() then only switches on that mode for each cell. Entries
 * that neither a prefix nor a substring test can answer go to likeMatch(), which compares letters
 * exactly and so needs both sides folded by the caller.
 */
#include "platform/grid/gridtext.h"

#include <cmath>

namespace kovantu::grid {

// The pattern is the first run of "#", "0", "," and "." that starts with "#" or "0". In
// "Count=#,##0" it spans 6 to 11, leaving "Count=" as prefix and an empty suffix.
QString formatDisplay(const QString &format, double value)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('#') || c == QLatin1Char('0')) {
            start = i;
            break;
        }
    }
    if (start < 0)
        return format;
    qsizetype end = start;
    while (end < format.size()) {
        const QChar c = format.at(end);
        if (c != QLatin1Char('#') && c != QLatin1Char('0') && c != QLatin1Char(',')
            && c != QLatin1Char('.'))
            break;
        ++end;
    }
    const QString pattern = format.mid(start, end - start);
    const bool thousands = pattern.contains(QLatin1Char(','));
    int fixed = 0;
    int optional = 0;
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        for (qsizetype i = point + 1; i < pattern.size(); ++i) {
            if (pattern.at(i) == QLatin1Char('0'))
                ++fixed;
            else if (pattern.at(i) == QLatin1Char('#'))
                ++optional;
        }
    }
    // Grouping commas are taken out again when the pattern has none of its own.
    QString number = text::formatNumber(value, fixed, optional);
    if (!thousands)
        number.remove(QLatin1Char(','));
    return format.left(start) + number + format.mid(end);
}

bool likeMatch(const QString &text, const QString &pattern)
{
    // Greedy matching with one back-track point per "%": linear for the patterns people type.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    const qsizetype tn = text.size(), pn = pattern.size();
    while (t < tn) {
        if (p < pn && (pattern.at(p) == QLatin1Char('_') || pattern.at(p) == text.at(t))) {
            ++t;
            ++p;
        } else if (p < pn && pattern.at(p) == QLatin1Char('%')) {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            // Lets the last "%" swallow one more character and tries again. For "%b" on "abcb" the
            // b at 1 leaves "cb" over, so starT moves on until the b at 3 ends the text.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pn && pattern.at(p) == QLatin1Char('%'))
        ++p;
    return p == pn;
}

namespace {

bool parseNumber(QString text, double *out)
{
    text.remove(QLatin1Char(','));
    text = text.trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}

bool hasWildcard(const QString &s)
{
    return s.contains(QLatin1Char('%')) || s.contains(QLatin1Char('_'));
}

} // namespace

FilterPattern::FilterPattern(const QString &text, ColumnKind kind) : text_(text)
{
    if (text.isEmpty())
        return;
    if (kind == ColumnKind::Tick) {
        mode_ = Mode::Tick;
        tick_ = text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return;
    }
    if (kind == ColumnKind::Number && !hasWildcard(text) && parseNumber(text, &number_)) {
        mode_ = Mode::NumberEquals;
        return;
    }
    QString pattern = text;
    pattern.append(QLatin1Char('%')); // the filter row's implied trailing wildcard
    // The shapes people type most, without folding every row's text.
    const QString body = pattern.chopped(1);
    // "kim" becomes StartsWith, "%kim" Contains, and "%kim%lee" a Glob of "%kim%lee%", because its
    // inner part still holds a wildcard.
    const bool leading = body.startsWith(QLatin1Char('%'));
    const QString inner = leading ? body.mid(1) : body;
    if (!hasWildcard(inner)) {
        needle_ = inner;
        mode_ = leading ? Mode::Contains : Mode::StartsWith;
        if (inner.isEmpty())
            mode_ = Mode::None; // "%" alone keeps everything
        return;
    }
    needle_ = pattern.toCaseFolded();
    mode_ = Mode::Glob;
}

bool FilterPattern::matches(const QVariant &raw, const QString &shown) const
{
    switch (mode_) {
    case Mode::None:
        return true;
    case Mode::StartsWith:
        return shown.startsWith(needle_, Qt::CaseInsensitive);
    case Mode::Contains:
        return shown.contains(needle_, Qt::CaseInsensitive);
    case Mode::Glob:
        return likeMatch(shown.toCaseFolded(), needle_);
    case Mode::NumberEquals: {
        // Without this an empty cell would read as 0 and match a typed 0.
        if (raw.isNull())
            return false;
        const double v = raw.toDouble();
        // The tolerance is relative above 1 and absolute below: for 1200, a difference up to
        // 0.0000012 counts as equal.
        return std::fabs(v - number_) <= 1e-9 * std::max(1.0, std::fabs(number_));
    }
    case Mode::Tick:
        return raw.toBool() == tick_;
    }
    return true;
}

} // namespace kovantu::grid
