/*
 * Translates discount codes to words and back through one small table, builds the one-line summary
 * of each grid, and compares the header boxes with their Old copies.
 */
#include "deals/entry/dealstate.h"

namespace kovantu::app {

const std::vector<DiscountKind> &discountKinds()
{
    static const std::vector<DiscountKind> kinds{{QStringLiteral("1"), QStringLiteral("에누리")},
                                                 {QStringLiteral("2"), QStringLiteral("장려금")},
                                                 {QStringLiteral("3"), QStringLiteral("지원금")}};
    return kinds;
}

QString discountKindWord(const QString &code)
{
    for (const DiscountKind &k : discountKinds())
        if (k.code == code)
            return k.word;
    return {};
}

QString discountKindCode(const QString &word)
{
    for (const DiscountKind &k : discountKinds())
        if (k.word == word)
            return k.code;
    return {};
}

namespace {
QString summary(const QString &first, std::size_t count)
{
    // The count includes the first row: three rows starting with A give "A 외 2", a single row just
    // "A".
    if (count <= 1)
        return first;
    return first + QStringLiteral(" 외 ") + QString::number(count - 1);
}
} // namespace

QString goodsSummary(const std::vector<GoodsLine> &lines)
{
    return lines.empty() ? QString() : summary(lines.front().pummyung, lines.size());
}

QString moneySummary(const std::vector<MoneyRow> &rows)
{
    return rows.empty() ? QString() : summary(rows.front().books, rows.size());
}

QString discountSummary(const std::vector<DiscountRow> &rows)
{
    // The word is looked up from the hidden code, not taken from `jong`; two rows whose first code
    // is outside the table give " 외 1" with no name before it.
    return rows.empty() ? QString() : summary(discountKindWord(rows.front().gbcodefirst), rows.size());
}

bool DealEntryState::headerUnchanged() const
{
    return dte_date == OldDate && edt_cucode == OldCucode && edt_customer == OldCunick
        && edt_dacode == OldDacode && edt_damdang == OldDaname;
}

} // namespace kovantu::app
