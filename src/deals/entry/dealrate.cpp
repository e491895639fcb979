#include "deals/entry/dealrate.h"

#include "deals/entry/dealloaders.h"
#include "deals/entry/lineamount.h"
#include "platform/db/database.h"

#include <cmath>
#include <utility>

namespace kovantu::app {

const QString kDiscountRateInvalid = QStringLiteral("할인률을 숫자로 입력하세요.");
const QString kDiscountRateTooLarge =
    QStringLiteral("할인률을 적용하면 금액이 너무 커져서 적용하지 않았습니다. 할인률을 확인하세요.");
const QString kDiscountRateNotSaved = QStringLiteral("설정을 저장하지 못했습니다.");

namespace {

__extension__ typedef __int128 Wide;

Wide powerOfTen(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The tax box position of a TaxType letter; nullopt for another letter, which leaves the box.
std::optional<int> taxBoxOfLetter(const QString &letter)
{
    static const QString letters = QStringLiteral("IONZE");
    if (letter.size() != 1)
        return std::nullopt;
    const qsizetype at = letters.indexOf(letter);
    return at < 0 ? std::nullopt : std::optional<int>(int(at));
}

// The line editor's walk over one line: its tax box, quantity and lowered price, then its
// amounts. False, and the state unchanged, when the amounts are too large to compute.
bool lowerLine(DealEntryState &s, GoodsLine &line, double rate, const Settings &settings)
{
    int tax = s.cmb_tax;
    if (const auto box = taxBoxOfLetter(line.prvat))
        tax = *box;
    const double price = loweredPrice(line.dan, rate, settings.priceDecimals());
    const auto amounts = calcLineAmounts(line.su, price, TaxType(tax), settings);
    if (!amounts)
        return false;
    s.cmb_tax = tax;
    s.ced_salesu = line.su;
    s.ced_saledan = price;
    s.ced_salegum = amounts->supply;
    s.ced_salevat = amounts->vat;
    s.ced_salesum = amounts->total;
    line.dan = price;
    line.gum = amounts->supply;
    line.vat = amounts->vat;
    line.sum = amounts->total;
    return true;
}

} // namespace

std::optional<double> discountRate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double rate = t.toDouble(&ok);
    if (!ok || !std::isfinite(rate))
        return std::nullopt;
    return rate;
}

double loweredPrice(double price, double rate, std::optional<int> decimals)
{
    // Price in thousandths (the box's precision), rate in ten-thousandths of a percent, so that
    // p × 10^n is one exact fraction N / D and Trunc(N / D + 0.5) = (2N + D) div 2D.
    const int n = decimals.value_or(3);
    const Wide priceThousandths = Wide(std::llround(price * 1000));
    const Wide rateUnits = Wide(std::llround(rate * 10000));
    const Wide numerator = priceThousandths * (Wide(1000000) - rateUnits) * powerOfTen(n);
    const Wide denominator = Wide(1000000000);
    const Wide truncated = (2 * numerator + denominator) / (2 * denominator);
    return double(truncated) / double(powerOfTen(n));
}

RateOutcome applyDiscountRate(db::Database &db, DealEntryState &s, const Settings &settings,
                              std::optional<int> focusedRow)
{
    RateOutcome out;
    if (focusedRow && (*focusedRow < 0 || size_t(*focusedRow) >= s.maGrid1TV1.size()))
        return out;
    const std::optional<double> rate = discountRate(s.edt_discount);
    if (!rate) {
        out.message = kDiscountRateInvalid;
        return out;
    }

    // Every line is lowered on a copy first: a rate that makes one line too large changes none.
    DealEntryState lowered = s;
    if (focusedRow) {
        lowered.MaDelLine = *focusedRow;
        if (!lowerLine(lowered, lowered.maGrid1TV1[size_t(*focusedRow)], *rate, settings)) {
            out.message = kDiscountRateTooLarge;
            return out;
        }
    } else {
        for (GoodsLine &line : lowered.maGrid1TV1)
            if (!lowerLine(lowered, line, *rate, settings)) {
                out.message = kDiscountRateTooLarge;
                return out;
            }
    }

    try {
        updateSettings(db, {{QStringLiteral("ki_discount"), s.edt_discount.trimmed()}});
    } catch (const std::exception &e) {
        // The prices are lowered all the same; the user learns that the rate is not remembered.
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        out.details = dbError ? dbError->text() : QString::fromUtf8(e.what());
        out.message = kDiscountRateNotSaved + QStringLiteral("\n\n") + out.details;
    }

    s = std::move(lowered);
    SumGoodsLines(s);
    ClearLineEditor(s);
    if (s.InputState == QLatin1String("edt"))
        s.MaEditCheck = QStringLiteral("yes");
    out.applied = true;
    return out;
}

double remainingAmount(const DealEntryState &s)
{
    const double rest = s.ced_mae_sum - s.ced_su_sum - s.ced_hal_sum;
    // Typed amounts carry at most three decimals; no binary residue in the proposal.
    return std::round(rest * 1000) / 1000;
}

bool proposeRemainingAmount(DealEntryState &s, DealPage page)
{
    if (page == DealPage::Money && s.suGrid1TV1.empty()) {
        s.ced_won = remainingAmount(s);
        return true;
    }
    if (page == DealPage::Discount && s.haGrid1TV1.empty()) {
        s.ced_hal_won = remainingAmount(s);
        return true;
    }
    return false;
}

} // namespace kovantu::app
