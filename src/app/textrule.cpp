/*
 * Finds a character that stored text may not hold and builds the Korean messages that name it.
 */
#include "app/textrule.h"

#include "platform/text/xmlchars.h"

namespace kovantu::app {

std::optional<char32_t> firstControlCharacter(const QString &text, bool multiLine)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // XML allows DEL, tab, LF and CR, so the check below would pass them and they are tested
        // here.
        if (u == 0x7F || (!multiLine && (u == u'\t' || u == u'\n' || u == u'\r')))
            return char32_t(u);
    }
    return text::firstNonXmlCharacter(text);
}

namespace {

QString refusalAt(const QString &where, char32_t cp)
{
    return QStringLiteral("%1에 입력할 수 없는 제어 문자(%2)가 있으므로 저장하지 않았습니다.")
        .arg(where, text::codePointName(cp));
}

} // namespace

QString controlCharacterRefusal(const QString &box, char32_t cp)
{
    return refusalAt(QStringLiteral("'%1'").arg(box), cp);
}

QString controlCharacterLineRefusal(const QString &column, int line, char32_t cp, const QString &part)
{
    const QString where = QStringLiteral("%1행의 '%2'").arg(QString::number(line), column);
    return refusalAt(part.isEmpty() ? where : part + QLatin1Char(' ') + where, cp);
}

QString controlCharacterCondition(char32_t cp)
{
    return QStringLiteral("입력 조건 : [제어 문자(%1) 입력 불가].").arg(text::codePointName(cp));
}

} // namespace kovantu::app
