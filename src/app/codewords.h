#pragma once

#include <QString>
#include <QStringList>

namespace kovantu::app {

// The stored letters of the tax type (customers, products, deals), in the order of their words.
inline const QStringList kTaxTypeLetters{QStringLiteral("I"), QStringLiteral("O"), QStringLiteral("N"),
                                         QStringLiteral("Z"), QStringLiteral("E")};
// TaxType as lists show it: "포함" I, "별도" O, "면세" N, "영세" Z, "없음" E.
inline const QStringList kTaxTypeListWords{QStringLiteral("포함"), QStringLiteral("별도"), QStringLiteral("면세"),
                                           QStringLiteral("영세"), QStringLiteral("없음")};
// TaxType as a choice box offers it, in the same order: the box names "Z" in full, "영세율".
inline const QStringList kTaxTypeChoiceWords{QStringLiteral("포함"), QStringLiteral("별도"), QStringLiteral("면세"),
                                             QStringLiteral("영세율"), QStringLiteral("없음")};
// PriceLevel A to F; their names are the settings ki_price_a to ki_price_f.
inline const QStringList kPriceLevelLetters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                            QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};

// The list word of a stored tax letter; empty for a letter outside the set.
QString taxTypeListWord(const QString &letter);
// "별도" O, "면세" N, "영세" (or "영세율") Z, "없음" E, anything else I.
QString taxTypeLetter(const QString &word);

} // namespace kovantu::app
