/*
 * Proposes the code for a new record by treating the ending digits of an existing code as a
 * counter. NextFreeCode picks a starting code, splits it into prefix and tail, loads the codes
 * that share the prefix and counts the tail up with incrementTail until no loaded code matches. An
 * empty string passes back through these steps as the sign that a tail cannot be counted further.
 * Nothing is reserved here, so two callers can get the same proposal.
 */
#include "app/codeproposal.h"

#include "platform/db/query.h"

#include <QSet>
#include <QStringList>

#include <limits>
#include <utility>

namespace kovantu::app {
namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The longest ending run of ASCII digits.
qsizetype tailStart(const QString &code)
{
    qsizetype i = code.size();
    while (i > 0 && isDigit(code[i - 1]))
        --i;
    return i;
}

std::optional<qint32> number(const QString &tail)
{
    if (tail.isEmpty())
        return std::nullopt;
    for (QChar c : tail)
        if (!isDigit(c))
            return std::nullopt;
    // Leading zeros do not count: 00000000001 is the number 1.
    qsizetype first = 0;
    while (first < tail.size() - 1 && tail[first] == QLatin1Char('0'))
        ++first;
    // Ten digits are the most a qint32 needs, so toLongLong cannot overflow below and the range
    // test decides: 2147483647 passes, 2147483648 does not.
    if (tail.size() - first > 10)
        return std::nullopt;
    const qint64 v = tail.mid(first).toLongLong();
    if (v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(v);
}

} // namespace

QString incrementTail(const QString &tail)
{
    const std::optional<qint32> v = number(tail);
    if (!v || *v == std::numeric_limits<qint32>::max())
        return {};
    const QString next = QString::number(*v + 1);
    if (next.size() >= tail.size())
        return next;
    return next.rightJustified(qMin(tail.size(), next.size() + 13), QLatin1Char('0'));
}

QString NextFreeCode(db::Database &db, const CodeTable &reg, const std::optional<QString> &focusedCode, bool fill)
{
    const QString table = QString::fromLatin1(reg.table);
    const QString code = QString::fromLatin1(reg.codeColumn);

    QString start;
    if (focusedCode) {
        start = *focusedCode;
    } else {
        start = db::scalarText(db, QStringLiteral("select first 1 %1 from %2 order by %1 desc").arg(code, table));
        // An empty text alone does not prove an empty table, as a row may hold a blank code, so
        // the rows are counted too.
        if (start.isEmpty() && db::scalarInt(db, QStringLiteral("select count(*) from %1").arg(table)) == 0) {
            const int key = db::scalarInt(db, QStringLiteral("select max(%1) from %2").arg(QString::fromLatin1(reg.keyColumn), table));
            return QString::number(key + 1).rightJustified(reg.firstWidth, QLatin1Char('0'));
        }
    }

    const qsizetype cut = tailStart(start);
    // Without ending digits there is nothing to count, so a 1 is added: AB gives AB1.
    if (cut == start.size())
        return start + QLatin1Char('1');
    const QString prefix = start.left(cut);

    // STARTING WITH compares literally: "%" and "_" in a prefix are plain characters.
    const QString prefixMatch = reg.ignoreCase
        ? QStringLiteral("select %1 from %2 where upper(%1) starting with upper(cast(:prefix as varchar(80))) "
                         "order by %1")
        : QStringLiteral("select %1 from %2 where %1 starting with :prefix order by %1");
    // An empty prefix would match every code, so this query keeps to codes that begin with a
    // digit.
    QSqlQuery q = prefix.isEmpty()
        ? db::exec(db, QStringLiteral("select %1 from %2 where substring(%1 from 1 for 1) between '0' and '9' "
                                      "order by %1").arg(code, table))
        : db::exec(db, prefixMatch.arg(code, table), {{"prefix", prefix}});
    QStringList candidates;
    while (q.next())
        candidates << q.value(0).toString();
    const auto key = [&reg](const QString &c) { return reg.ignoreCase ? c.toUpper() : c; };
    QSet<QString> takenKeys;
    for (const QString &c : std::as_const(candidates))
        takenKeys.insert(key(c));
    const auto taken = [&](const QString &c) { return takenKeys.contains(key(c)); };
    const auto tailOf = [&](const QString &c) { return c.mid(prefix.size()); };

    QString proposal;
    if (fill) {
        proposal = start;
        // Each step uses up one taken code, so as many steps as candidates are enough: from 0003,
        // with 0003 and 0004 taken, it reaches 0005.
        for (qsizetype i = 0; i < candidates.size() && taken(proposal); ++i) {
            const QString next = incrementTail(tailOf(proposal));
            if (next.isEmpty())
                return {};
            proposal = prefix + next;
        }
        return taken(proposal) ? QString() : proposal;
    }
    // Codes whose rest is not a number are passed over: of A12 and A1B, A1B is skipped and A12
    // gives A13.
    for (qsizetype i = candidates.size() - 1; i >= 0 && proposal.isEmpty(); --i)
        if (const QString next = incrementTail(tailOf(candidates[i])); !next.isEmpty())
            proposal = prefix + next;
    if (proposal.isEmpty())
        proposal = prefix + incrementTail(tailOf(start));
    // Text order is not number order: with 10 and 9 stored, 9 sorts last, 10 is proposed but
    // taken, and 11 follows.
    while (!proposal.isEmpty() && taken(proposal)) {
        const QString next = incrementTail(tailOf(proposal));
        proposal = next.isEmpty() ? QString() : prefix + next;
    }
    // A bare prefix means the increment of the start failed above.
    return proposal == prefix ? QString() : proposal;
}

} // namespace kovantu::app
