#pragma once

#include <QString>

class QFileDialog;

namespace kovantu::report {

// The user's documents folder without a trailing separator; empty when the system cannot tell.
QString documentsFolder();

// The folder every save dialog of the program offers first: the documents folder, or the home
// folder while there is no such folder.
QString saveFolder();

// The file types of the program's dialogs: one caption and its patterns each.
inline const QString kXlsxFilter = QStringLiteral("Excel 통합문서 (*.xlsx)");
inline const QString kXlsFilter = QStringLiteral("Excel 97-2003 통합문서 (*.xls)");
inline const QString kWorkbookOpenFilter = QStringLiteral("Excel 통합문서 (*.xlsx *.xls);;All Files (*)");
inline const QString kPdfFilter = QStringLiteral("PDF 문서 (*.pdf)");

// What a save dialog proposes: folder (empty: saveFolder()), default suffix, filter, file name.
struct SaveTarget {
    QString folder;
    QString suffix;
    QString filter;
    QString proposedName;
    // An .xlsx workbook, or an Excel 97-2003 one, in the save folder.
    static SaveTarget xlsx(const QString &proposedName);
    static SaveTarget xls(const QString &proposedName);
};

// The one save dialog of every file the program writes: prepared from the target, it asks
// before overwriting, and a typed name takes the suffix of the file type chosen in the list.
// The chosen path, or empty when the user cancels.
QString runSaveDialog(QFileDialog &dialog, const SaveTarget &target);

} // namespace kovantu::report
