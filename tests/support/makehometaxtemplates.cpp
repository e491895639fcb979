// Writes the HomeTax upload templates under resources/ExcelTaxInvoice/Source: the upload sheet
// with its title, notes and headers and 100 empty text-formatted data rows, and the
// description sheet. Run from the repository root:
// build/tests/kovantu_make_hometax_templates resources/ExcelTaxInvoice/Source
#include "invoices/hometax/uploadrecord.h"
#include "invoices/hometax/uploadworkbook.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    using namespace kovantu::invoices::hometax;
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kovantu_make_hometax_templates FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const HomeTaxKind *kind : {&taxHomeTax(), &billHomeTax()}) {
        QString error;
        if (!writeUploadWorkbook(folder.filePath(kind->templateFile), *kind, uploadBlock(*kind, {}, 0, 0), &error,
                                 6 + kDocumentsPerFile)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
