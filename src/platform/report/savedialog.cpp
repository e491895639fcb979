/*
 * Works out a default save folder, bundles it with a file type and a proposed name as a target,
 * and runs a caller-supplied file dialog set up from that target, returning the chosen path.
 */
#include "platform/report/savedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace kovantu::report {

QString documentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The length test keeps a bare "/" intact, while "/home/u/Documents//" loses both slashes.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString saveFolder()
{
    const QString documents = documentsFolder();
    // The system may name a documents folder that does not exist on disk, hence the directory
    // check.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

SaveTarget SaveTarget::xlsx(const QString &proposedName)
{
    return {saveFolder(), QStringLiteral("xlsx"), kXlsxFilter, proposedName};
}

SaveTarget SaveTarget::xls(const QString &proposedName)
{
    return {saveFolder(), QStringLiteral("xls"), kXlsFilter, proposedName};
}

QString runSaveDialog(QFileDialog &dialog, const SaveTarget &target)
{
    // Each setting is written again on every run, so nothing carries over from the dialog's
    // previous export.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(target.folder.isEmpty() ? saveFolder() : target.folder);
    dialog.setDefaultSuffix(target.suffix);
    dialog.setNameFilter(target.filter);
    dialog.selectFile(target.proposedName);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // Linked for this run only: the main window's dialog is shared by every export.
    QObject run;
    QObject::connect(&dialog, &QFileDialog::filterSelected, &run, [&dialog](const QString &selected) {
        // From "(*.xlsx *.xls)" this takes "xlsx", the first pattern; "All Files (*)" has no "*."
        // and keeps the current suffix.
        const int star = selected.indexOf(QLatin1String("*."));
        if (star >= 0)
            dialog.setDefaultSuffix(selected.mid(star + 2).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')')));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace kovantu::report
