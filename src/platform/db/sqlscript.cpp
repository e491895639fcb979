/*
 * Cuts an SQL script into statements in one pass over its characters and runs them in order. Text
 * gathers in a buffer until the current terminator appears outside quotes and comments; the
 * finished piece is then kept, dropped as a COMMIT, or taken as a change of terminator.
 */
#include "platform/db/sqlscript.h"

#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QRegularExpression>

namespace kovantu::db {

QStringList splitSqlScript(const QString &script)
{
    static const QRegularExpression setTerm(
        QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression commit(
        QStringLiteral("^\\s*COMMIT(\\s+WORK)?\\s*$"), QRegularExpression::CaseInsensitiveOption);

    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    auto finish = [&] {
        const QString stmt = current.trimmed();
        current.clear();
        if (stmt.isEmpty())
            return;
        const auto m = setTerm.match(stmt);
        if (m.hasMatch()) {
            // "SET TERM ^ ;" arrives here as "SET TERM ^", so "^" ends the statements from the
            // next character on.
            term = m.captured(1);
            return;
        }
        if (!commit.match(stmt).hasMatch())
            out << stmt;
    };
    while (i < n) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i++;
            while (i < n) {
                if (script.at(i) == c) {
                    // A doubled quote stands for one quote inside the literal, so 'it''s; ok'
                    // stays whole and its semicolon ends nothing.
                    if (i + 1 < n && script.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            current += script.mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            // The line break itself is left for the main loop, which keeps the words on both sides
            // apart.
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment swallows the rest of the script.
            i = end < 0 ? n : end + 2;
            current += QLatin1Char(' ');
            continue;
        }
        if (script.mid(i, term.size()) == term) {
            i += term.size();
            finish();
            continue;
        }
        current += c;
        ++i;
    }
    // The last statement may lack its terminator.
    finish();
    return out;
}

void runSqlScript(Database &db, const QString &script)
{
    for (const QString &stmt : splitSqlScript(script))
        execDirect(db, stmt);
}

} // namespace kovantu::db
