/*
 * Supplies the SQL scripts that build and upgrade the business database, read from the program's
 * resources, and works out from their text which objects they leave behind. A new database gets
 * the base scripts, then the record script, then the upgrade steps in rising number, each followed
 * by an update that stores its number in schema_step. The object list follows the same order of
 * base and steps, because a later script may drop what an earlier one made. Nothing is cached
 * between calls, and nothing here connects to a database.
 */
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/db/sqlscript.h"

#include <algorithm>

namespace kovantu::schema {
namespace {

// Lies in a subfolder, so listing :/schema, which does not descend, leaves it out; callers add it
// by name.
const QString kRecordFile = QStringLiteral(":/schema/record/schema_step.sql");

// Sorted by name, and for the base scripts this is the order they run in. A folder that does not
// exist gives an empty list.
QStringList names(const QString &folder)
{
    QStringList files = QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString &f : files)
        f = folder + QLatin1Char('/') + f;
    return files;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
QString text(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList texts(const QStringList &files)
{
    QStringList out;
    for (const QString &name : files)
        out << text(name);
    return out;
}

// A step's script as a new database runs it: its statements, then its record. The leading ';'
// ends a last statement left without one.
QString withRecord(const UpgradeStep &step)
{
    // The line break before the ';' matters too: if the script ends in a "--" comment, a ';' on
    // that line would be part of the comment.
    return step.script + QStringLiteral("\n;\n") + stepRecordUpdate(step.number);
}

// Adds what a script creates to `out` and takes away what it drops. A statement run through
// EXECUTE STATEMENT is found as well: the pattern is looked for anywhere in a statement.
void collectObjects(const QString &script, std::vector<SchemaObject> &out)
{
    // Group 1 is set only for DROP, group 2 is the kind and group 3 the name. "CREATE UNIQUE
    // DESCENDING INDEX ix_a" leaves group 1 empty and gives INDEX and ix_a.
    static const QRegularExpression made(
        QStringLiteral("\\b(?:(?:RE)?CREATE(?:\\s+OR\\s+ALTER)?|(DROP))\\s+(?:GLOBAL\\s+TEMPORARY\\s+)?(?:UNIQUE\\s+)?"
                       "(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?(TABLE|INDEX|TRIGGER|SEQUENCE|GENERATOR)\\s+"
                       "(\"[^\"]+\"|[A-Za-z][\\w$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // A named key or unique constraint gets an index of its name.
    static const QRegularExpression keyed(
        QStringLiteral("\\bCONSTRAINT\\s+([A-Za-z][\\w$]*)\\s+(?:PRIMARY\\s+KEY|UNIQUE|FOREIGN\\s+KEY)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Keeps one entry per kind and name, so RECREATE or CREATE OR ALTER of a known object adds no
    // second one.
    const auto add = [&](SchemaObject::Kind k, const QString &name) {
        if (std::none_of(out.begin(), out.end(), [&](const SchemaObject &o) { return o.kind == k && o.name == name; }))
            out.push_back({k, name});
    };
    for (const QString &statement : db::splitSqlScript(script)) {
        for (auto it = keyed.globalMatch(statement); it.hasNext();)
            add(SchemaObject::Kind::Index, it.next().captured(1).toUpper());
        for (auto it = made.globalMatch(statement); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString kind = m.captured(2).toUpper();
            // SEQUENCE and GENERATOR are two words for the same thing in Firebird, so both end up
            // as Generator.
            const SchemaObject::Kind k = kind == QLatin1String("TABLE")     ? SchemaObject::Kind::Table
                                         : kind == QLatin1String("INDEX")   ? SchemaObject::Kind::Index
                                         : kind == QLatin1String("TRIGGER") ? SchemaObject::Kind::Trigger
                                                                            : SchemaObject::Kind::Generator;
            QString name = m.captured(3);
            // Follows the SQL rule for names: tex becomes TEX, while a quoted "Ab" loses its
            // quotes and keeps its case.
            name = name.startsWith(QLatin1Char('"')) ? name.mid(1, name.size() - 2) : name.toUpper();
            if (m.captured(1).isEmpty())
                add(k, name);
            else
                std::erase_if(out, [&](const SchemaObject &o) { return o.kind == k && o.name == name; });
        }
    }
}

} // namespace

std::vector<UpgradeStep> upgradeSteps()
{
    // Four digits, an underscore and word characters: "0012_add_memo" is step 12.
    static const QRegularExpression numbered(QStringLiteral("^(\\d{4})_\\w+$"));
    std::vector<UpgradeStep> steps;
    for (const QString &file : names(QStringLiteral(":/schema/upgrade"))) {
        const QString name = QFileInfo(file).completeBaseName();
        const QRegularExpressionMatch m = numbered.match(name);
        // A file not named NNNN_name is no step; the schema tests refuse it.
        steps.push_back({m.hasMatch() ? m.captured(1).toInt() : 0, name, text(file)});
    }
    std::stable_sort(steps.begin(), steps.end(),
                     [](const UpgradeStep &a, const UpgradeStep &b) { return a.number < b.number; });
    return steps;
}

// Gives 0 when there are no steps.
int lastStep(const std::vector<UpgradeStep> &steps)
{
    int last = 0;
    for (const UpgradeStep &s : steps)
        last = std::max(last, s.number);
    return last;
}

int programStep()
{
    return lastStep(upgradeSteps());
}

std::vector<SchemaObject> schemaObjects(const std::vector<UpgradeStep> &steps, int step)
{
    std::vector<SchemaObject> out;
    for (const QString &script : baseScripts())
        collectObjects(script, out);
    // Pointers into steps avoid copying the scripts. They are sorted here, so the caller may pass
    // the steps in any order.
    std::vector<const UpgradeStep *> upTo;
    for (const UpgradeStep &s : steps)
        if (s.number <= step)
            upTo.push_back(&s);
    std::stable_sort(upTo.begin(), upTo.end(),
                     [](const UpgradeStep *a, const UpgradeStep *b) { return a->number < b->number; });
    for (const UpgradeStep *s : upTo)
        collectObjects(s->script, out);
    return out;
}

QString stepRecordScript()
{
    return text(kRecordFile);
}

QString stepRecordUpdate(int step)
{
    // There is no WHERE, so the number is set in whatever rows schema_step has; a table without a
    // row would stay empty.
    return QStringLiteral("UPDATE schema_step SET ss_step = %1;\n").arg(step);
}

QStringList baseScripts()
{
    return texts(names(QStringLiteral(":/schema")));
}

// Lists the files in the order in which businessScripts runs their contents, with every upgrade
// step included.
QStringList businessScriptNames()
{
    QStringList out = names(QStringLiteral(":/schema"));
    out << kRecordFile;
    for (const UpgradeStep &s : upgradeSteps())
        out << QStringLiteral(":/schema/upgrade/") + s.name + QStringLiteral(".sql");
    return out;
}

QStringList businessScripts(int step)
{
    QStringList out = baseScripts();
    // Must come before the steps, since each step's record updates schema_step. With step 3, the
    // scripts end with steps 1 to 3 and the record stands at 3.
    out << stepRecordScript();
    for (const UpgradeStep &s : upgradeSteps())
        if (s.number <= step)
            out << withRecord(s);
    return out;
}

QStringList businessScripts()
{
    return businessScripts(programStep());
}

// Taken from a folder of their own; businessScripts does not include them.
QStringList updateScripts()
{
    return texts(names(QStringLiteral(":/schema/update")));
}

} // namespace kovantu::schema
