/*
 * Converts amounts between doubles and the decimal texts of the paper form, and splits a line
 * amount into supply and VAT. boxText and digitBoxes both start from shortestText, so a value that
 * is not finite reaches them as an empty text. The split itself is done by app::calcLineAmounts;
 * taxLine and bulkAmount choose the tax type and handle a missing result.
 */
#include "invoices/paper/invoiceamounts.h"

#include <charconv>
#include <cmath>

namespace kovantu::invoices {

QString shortestText(double v)
{
    if (!std::isfinite(v))
        return {};
    // Catches negative zero too, which to_chars would write as "-0".
    if (v == 0)
        return QStringLiteral("0");
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc{})
        return {};
    return QString::fromLatin1(buf, end - buf);
}

QString boxText(double v)
{
    const QString t = shortestText(v);
    const bool negative = t.startsWith(QLatin1Char('-'));
    const QString body = negative ? t.mid(1) : t;
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? body : body.left(dot);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in "1501" that
        // is at i = 1, giving "1,501".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += whole.at(i);
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + (dot < 0 ? QString() : body.mid(dot));
}

double boxNumber(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

double decimalSum(const std::vector<double> &values)
{
    // Millionths hold the zero-rated products of three-decimal boxes exactly.
    long double sum = 0;
    long long micro = 0;
    bool exact = true;
    for (double v : values) {
        sum += v;
        const double m = v * 1e6;
        // 9e15 lies just below 2^53, up to which a double holds whole numbers exactly; one larger
        // value makes the plain sum the result. Otherwise 0.1 and 0.2 become 100000 and 200000 and
        // give 0.3.
        if (std::fabs(m) > 9e15) {
            exact = false;
            continue;
        }
        micro += std::llround(m);
    }
    return exact ? double(micro) / 1e6 : double(sum);
}

DigitBoxes digitBoxes(double total, int boxes)
{
    DigitBoxes d;
    const QString s = shortestText(total);
    d.blankCount = boxes - int(s.size());
    for (int k = 0; k < boxes; ++k)
        d.chars << QString();
    if (s.size() > boxes || s.isEmpty()) {
        d.fits = false;
        return d;
    }
    // With 2500, box 1 gets the last "0" and box 4 the "2"; a minus sign or decimal point takes a
    // box as well.
    for (int k = 1; k <= s.size(); ++k)
        d.chars[k - 1] = s.at(s.size() - k);
    return d;
}

std::optional<TaxLineResult> taxLine(double quantity, double price, bool vatEnabled, int basis,
                                     const app::LineRule &rule)
{
    if (!vatEnabled) {
        const auto r = app::calcLineAmounts(quantity, price, app::TaxType::ZeroRated, rule);
        if (!r)
            return std::nullopt;
        return TaxLineResult{r->supply, std::nullopt};
    }
    if (basis != 0 && basis != 1)
        return std::nullopt;
    const auto r = app::calcLineAmounts(quantity, price, basis == 0 ? app::TaxType::Included : app::TaxType::Excluded,
                                        rule);
    if (!r)
        return std::nullopt;
    return TaxLineResult{r->supply, r->vat};
}

TaxLineResult bulkAmount(double amount, bool vatEnabled, int basis)
{
    if (!vatEnabled)
        return {amount, std::nullopt};
    const auto r = app::calcLineAmounts(1, amount, basis == 0 ? app::TaxType::Included : app::TaxType::Excluded,
                                        app::bulkItemRule());
    if (!r)
        return {0, 0.0};
    return {r->supply, r->vat};
}

} // namespace kovantu::invoices
