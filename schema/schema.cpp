#include "schema.h"

#include <QDir>
#include <QFile>

namespace kovantu::schema {
namespace {

QStringList names(const QString &folder)
{
    QStringList files = QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString &f : files)
        f = folder + QLatin1Char('/') + f;
    return files;
}

QStringList texts(const QStringList &files)
{
    QStringList out;
    for (const QString &name : files) {
        QFile f(name);
        if (f.open(QIODevice::ReadOnly))
            out << QString::fromUtf8(f.readAll());
    }
    return out;
}

} // namespace

QStringList businessScriptNames()
{
    // A new database is the base files followed by every upgrade step, so it ends at the
    // state an older database reaches by upgrading.
    return names(QStringLiteral(":/schema")) + names(QStringLiteral(":/schema/upgrade"));
}

QStringList businessScripts()
{
    return texts(businessScriptNames());
}

QStringList updateScripts()
{
    return texts(names(QStringLiteral(":/schema/update")));
}

} // namespace kovantu::schema
