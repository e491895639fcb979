#include "deals/entry/lineamount.h"

#include "app/codewords.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace kovantu::app {

const QString kLineAmountRefused =
    QStringLiteral("금액이 너무 커서 공급가액, 세액, 합계를 계산하지 않았습니다. 수량과 단가를 확인하세요.");

namespace {

// Quantity × price in millionths needs up to 126 bits.
__extension__ typedef __int128 Wide;

constexpr std::int64_t Thousand = 1000;
constexpr Wide Million = 1000000;
// Beyond this a box value in thousandths no longer fits 64 bits; such doubles carry no decimals.
constexpr double DecimalLimit = 9.2e15;

// A box value in thousandths, read from its shortest decimal form: binary noise such as
// 0.3 = 0.29999999999999998890 must not reach the truncations.
std::optional<std::int64_t> thousandths(double v)
{
    if (!std::isfinite(v) || std::fabs(v) >= DecimalLimit)
        return std::nullopt;
    char buf[400]; // room for the fixed form of any double below the limit, subnormals included
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc{})
        return std::nullopt;
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::int64_t r = 0;
    for (; p != end && *p != '.'; ++p)
        r = r * 10 + (*p - '0');
    if (p != end)
        ++p;
    for (int i = 0; i < 3; ++i)
        r = r * 10 + (p != end ? *p++ - '0' : 0);
    if (p != end && *p >= '5')
        ++r;
    return negative ? -r : r;
}

double toDouble(Wide v) { return static_cast<double>(v); }

Rounding vatRoundingOf(Rounding r) { return r == Rounding::Down ? Rounding::Down : Rounding::HalfUp; }

// Toward zero, then halves to the even neighbour by the remainder.
Wide halfEven(Wide a)
{
    Wide q = a / Million;
    const Wide r = a % Million;
    const Wide twice = 2 * (r < 0 ? -r : r);
    if (twice > Million || (twice == Million && q % 2 != 0))
        q += a < 0 ? -1 : 1;
    return q;
}

LineAmounts split(TaxType tax, Wide rounded, Wide vat)
{
    switch (tax) {
    case TaxType::Included:
        return {toDouble(rounded - vat), toDouble(vat), toDouble(rounded)};
    case TaxType::Excluded:
        return {toDouble(rounded), toDouble(vat), toDouble(rounded + vat)};
    default:
        return {toDouble(rounded), 0, toDouble(rounded)};
    }
}

// Exact decimal path: quantity and price in thousandths, the amount in millionths.
LineAmounts exactAmounts(Wide a, TaxType tax, LineRounding amount, Rounding vatRounding)
{
    const int side = a > 0 ? 1 : -1;
    // Division truncates toward zero, which is the rule's trunc.
    Wide rounded = 0;
    switch (amount) {
    case LineRounding::Down:
        rounded = a / Million;
        break;
    case LineRounding::DealUp:
        rounded = (a + side * Wide(999000)) / Million;
        break;
    case LineRounding::Ceil:
        rounded = (a + side * (Million - 1)) / Million;
        break;
    case LineRounding::HalfEven:
        rounded = halfEven(a);
        break;
    case LineRounding::HalfUp:
        rounded = (a + side * Wide(500000)) / Million;
        break;
    }
    // The VAT is rounded / den: T − T / 1.1 = T / 11 for 포함, S × 0.1 = S / 10 for 별도.
    const Wide den = tax == TaxType::Included ? 11 : 10;
    Wide vat = 0;
    if (tax == TaxType::Included || tax == TaxType::Excluded)
        vat = vatRounding == Rounding::Down ? rounded / den : (2 * rounded + side * den) / (2 * den);
    return split(tax, rounded, vat);
}

// Amounts too large for thousandths: extended precision as the boxes' doubles allow.
LineAmounts extendedAmounts(long double a, TaxType tax, LineRounding amount, Rounding vatRounding)
{
    const long double side = a > 0 ? 1.0L : -1.0L;
    long double rounded = 0;
    switch (amount) {
    case LineRounding::Down: rounded = std::trunc(a); break;
    case LineRounding::DealUp: rounded = std::trunc(a + side * 0.999L); break;
    case LineRounding::Ceil: rounded = a > 0 ? std::ceil(a) : std::floor(a); break;
    case LineRounding::HalfEven: rounded = std::nearbyint(a); break;
    case LineRounding::HalfUp: rounded = std::trunc(a + side * 0.5L); break;
    }
    const auto roundVat = [&](long double y) {
        return vatRounding == Rounding::Down ? std::trunc(y) : std::trunc(y + side * 0.5L);
    };
    switch (tax) {
    case TaxType::Included: {
        const long double vat = roundVat(rounded - static_cast<double>(rounded / 1.1L));
        return {double(rounded - vat), double(vat), double(rounded)};
    }
    case TaxType::Excluded: {
        const long double vat = roundVat(rounded * 0.1L);
        return {double(rounded), double(vat), double(rounded + vat)};
    }
    default:
        return {double(rounded), 0, double(rounded)};
    }
}

} // namespace

TaxType taxTypeOfLetter(const QString &letter)
{
    const int i = kTaxTypeLetters.indexOf(letter);
    return i > 0 ? TaxType(i) : TaxType::Included;
}

LineRule dealEntryRule(Rounding amount, Rounding vat)
{
    // A word outside the settings window's list used to zero the line silently; the word a new
    // database starts with is the safe reading.
    const LineRounding a = amount == Rounding::Down ? LineRounding::Down
                           : amount == Rounding::Up ? LineRounding::DealUp
                                                    : LineRounding::HalfUp;
    return {a, vatRoundingOf(vat), false};
}

LineRule paperInvoiceRule(Rounding amount, Rounding vat)
{
    LineRule r = dealEntryRule(amount, vat);
    if (r.amount == LineRounding::DealUp)
        r.amount = LineRounding::Ceil;
    r.zeroRatedExact = true;
    return r;
}

LineRule paperInvoiceRule(const Settings &settings)
{
    return paperInvoiceRule(settings.amountRounding(), settings.vatRounding());
}

LineRule paperBillRule()
{
    return {LineRounding::HalfEven, Rounding::HalfUp, false};
}

LineRule bulkItemRule()
{
    return {LineRounding::HalfUp, Rounding::HalfUp, false};
}

std::optional<LineAmounts> calcLineAmounts(double quantity, double unitPrice, std::optional<TaxType> taxType,
                                           Rounding amount, Rounding vat)
{
    return calcLineAmounts(quantity, unitPrice, taxType, dealEntryRule(amount, vat));
}

std::optional<LineAmounts> calcLineAmounts(double quantity, double unitPrice, std::optional<TaxType> taxType,
                                           const LineRule &rule)
{
    if (!std::isfinite(quantity) || !std::isfinite(unitPrice))
        return std::nullopt;
    const auto q = thousandths(quantity);
    const auto p = thousandths(unitPrice);
    const bool exact = q && p;
    const Wide a = exact ? Wide(*q) * Wide(*p) : 0;
    const long double wide = exact ? 0.0L : static_cast<long double>(quantity) * unitPrice;
    if (exact ? a == 0 : wide == 0)
        return LineAmounts{};
    if (!taxType)
        return std::nullopt;
    const Rounding vatRule = vatRoundingOf(rule.vat);
    LineAmounts r;
    if (rule.zeroRatedExact && *taxType == TaxType::ZeroRated) {
        // The exact product, read once into the nearest double: 1.1 × 100 is 110, not 110.00000000000001.
        const double v = exact ? double(a) / double(Million) : double(wide);
        r = {v, 0, v};
    } else {
        r = exact ? exactAmounts(a, *taxType, rule.amount, vatRule)
                  : extendedAmounts(wide, *taxType, rule.amount, vatRule);
    }
    if (!storableAmount(r.supply) || !storableAmount(r.vat) || !storableAmount(r.total))
        return std::nullopt;
    return r;
}

std::optional<LineAmounts> calcLineAmounts(double quantity, double unitPrice, std::optional<TaxType> taxType,
                                           const Settings &settings)
{
    return calcLineAmounts(quantity, unitPrice, taxType, settings.amountRounding(), settings.vatRounding());
}

double correctedTotal(double supply, double vat)
{
    const auto s = thousandths(supply);
    const auto v = thousandths(vat);
    if (!s || !v)
        return supply + vat;
    return double(Wide(*s) + *v) / Thousand;
}

} // namespace kovantu::app
