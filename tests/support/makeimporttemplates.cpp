// Writes the import templates under resources/exceldata: row 1 holds the layout's headers.
// Run from the repository root: build/tests/kovantu_make_import_templates resources/exceldata
#include "deals/entry/collectionimport.h"
#include "deals/entry/saleimport.h"
#include "masters/customers/customerimport.h"
#include "masters/products/productimport.h"
#include "platform/xlsx/workbook.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

// Exits with 2 on wrong arguments and 1 when a workbook cannot be written, so a calling script can
// stop.
int main(int argc, char **argv)
{
    using namespace kovantu;
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kovantu_make_import_templates FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The headers come from the import modules themselves, so running this again after a layout
    // change brings the templates back in step.
    const std::pair<QString, QStringList> templates[] = {
        {app::kCustomerTemplate, app::customerImportTemplateHeaders()},
        {app::kProductTemplate, app::productImportTemplateHeaders()},
        {app::kProductGroupTemplate, app::productGroupImportTemplateHeaders()},
        {app::kSaleTemplate, app::saleImportHeaders()},
        {app::kCollectionTemplate, app::collectionImportHeaders()},
    };
    for (const auto &[name, headers] : templates) {
        xlsx::WorkbookWriter book(folder.filePath(name));
        book.addSheet(QStringLiteral("Sheet1"));
        xlsx::CellFormat heading;
        heading.bold = true;
        heading.background = QColor(0xDD, 0xEB, 0xF7);
        heading.border = true;
        for (int c = 0; c < headers.size(); ++c) {
            // Two units per character plus two, but at least 10: a header of 4 characters gets 10,
            // one of 8 gets 18.
            book.setColumnWidth(c, std::max<qsizetype>(10, headers[c].size() * 2 + 2));
            book.writeText(0, c, headers[c], heading);
        }
        QString error;
        // The first failure ends the run; templates finished before it stay in the folder.
        if (!book.close(&error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error));
            return 1;
        }
        // Printed only after a successful close, so the output lists the files really written.
        std::printf("%s\n", qPrintable(folder.filePath(name)));
    }
    return 0;
}
