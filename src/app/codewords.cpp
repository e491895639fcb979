/*
 * Turns stored tax letters into Korean words by shared list position, and words back into letters
 * by comparison.
 */
#include "app/codewords.h"

namespace kovantu::app {

QString taxTypeListWord(const QString &letter)
{
    const int i = kTaxTypeLetters.indexOf(letter);
    return i < 0 ? QString() : kTaxTypeListWords.at(i);
}

QString taxTypeLetter(const QString &word)
{
    if (word == QStringLiteral("별도"))
        return QStringLiteral("O");
    if (word == QStringLiteral("면세"))
        return QStringLiteral("N");
    if (word == QStringLiteral("영세") || word == QStringLiteral("영세율"))
        return QStringLiteral("Z");
    if (word == QStringLiteral("없음"))
        return QStringLiteral("E");
    // An unlisted letter gives an empty word, which lands here, so it comes back as I.
    return QStringLiteral("I");
}

} // namespace kovantu::app
