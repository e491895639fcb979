#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace kovantu::schema {
namespace {

const QString kRecordFile = QStringLiteral(":/schema/record/schema_step.sql");

QStringList names(const QString &folder)
{
    QStringList files = QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString &f : files)
        f = folder + QLatin1Char('/') + f;
    return files;
}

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
    return step.script + QStringLiteral("\n;\n") + stepRecordUpdate(step.number);
}

} // namespace

std::vector<UpgradeStep> upgradeSteps()
{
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

QString stepRecordScript()
{
    return text(kRecordFile);
}

QString stepRecordUpdate(int step)
{
    return QStringLiteral("UPDATE schema_step SET ss_step = %1;\n").arg(step);
}

QStringList baseScripts()
{
    return texts(names(QStringLiteral(":/schema")));
}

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

QStringList updateScripts()
{
    return texts(names(QStringLiteral(":/schema/update")));
}

} // namespace kovantu::schema
