/*
 * Turns names relative to one root folder into full paths and sets that folder up. The root is
 * fixed at construction, from the environment, the home folder or the caller, and both the set-up
 * and the mapping of old Windows paths go through it. ensure() makes the subfolders first, then
 * copies in the resources that have no file yet.
 */
#include "app/programfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kovantu::app {
namespace {

const char *const kSubfolders[] = {"data", "backup", "TableConf", "exceldata", "report", "image"};

QString defaultRoot()
{
    const QString env = qEnvironmentVariable("KOVANTU_HOME");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return QDir::home().filePath(QStringLiteral("Kovantu"));
}

} // namespace

ProgramFolder::ProgramFolder() : root_(defaultRoot()) {}

ProgramFolder::ProgramFolder(QString root) : root_(QDir::cleanPath(root)) {}

QString ProgramFolder::filePath(const QString &relative) const
{
    return QDir(root_).filePath(relative);
}

bool ProgramFolder::ensure(QString *error) const
{
    QDir dir;
    for (const char *sub : kSubfolders) {
        if (!dir.mkpath(filePath(QString::fromLatin1(sub)))) {
            if (error)
                *error = filePath(QString::fromLatin1(sub));
            return false;
        }
    }
    // Shipped files travel in the program as resources under :/shipped.
    QDirIterator it(QStringLiteral(":/shipped"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(QStringLiteral(":/shipped/").size());
        const QString target = filePath(relative);
        // An existing target is skipped, so ensure() can run at every start and also completes a
        // set-up that stopped halfway.
        if (QFileInfo::exists(target))
            continue;
        dir.mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target)) {
            if (error)
                *error = target;
            return false;
        }
        // Files copied out of Qt resources arrive read-only; the owner needs write permission to
        // edit them.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                          | QFile::ReadOther);
    }
    return true;
}

QString ProgramFolder::mapWindowsPath(const QString &path) const
{
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QString prefix = QStringLiteral("c:/kovantu");
    if (p.compare(prefix, Qt::CaseInsensitive) == 0)
        return root_;
    // The added slash keeps a sibling such as "c:/kovantu2/x" from matching.
    // "C:\Kovantu\data\x.idb" matches, and mid(11) leaves "data/x.idb".
    if (p.startsWith(prefix + QLatin1Char('/'), Qt::CaseInsensitive))
        return filePath(p.mid(prefix.size() + 1));
    return p;
}

} // namespace kovantu::app
