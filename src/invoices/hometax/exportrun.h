#pragma once

// One export run: the ticked documents into workbooks of at most 100, each saved where the user
// says and its documents then marked as exported. Only a written file marks its documents.

#include "invoices/hometax/uploadrecord.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace kovantu::invoices::hometax {

// [A]: the shipped template's copy; [B]: a workbook built whole.
enum class ExportWay { Template, Build };

// What a run asks of the user.
class ExportPrompts {
public:
    virtual ~ExportPrompts() = default;
    virtual void inform(const QString &message) = 0;
    virtual void warn(const QString &message) = 0;
    // The chosen .xls path for the proposed name; empty when the user cancelled.
    virtual QString savePath(const QString &proposedName) = 0;
    // After a run of exactly one file: the offer to open the file saved.
    virtual void offerOpen() = 0;
};

struct ExportRequest {
    ExportWay way = ExportWay::Template;
    const HomeTaxKind *kind = &taxHomeTax();
    QDate today;
    QString templatePath; // way [A]
    QWidget *gaugeOver = nullptr;
};

struct ExportOutcome {
    int files = 0;        // planned
    QStringList saved;    // paths written
    QStringList taxList;  // the keys of the last file taken up, sorted
    bool stopped = false; // a failure ended the run
};

// The sentence when the documents of a saved file could not be marked.
QString markFailedMessage(const HomeTaxKind &kind, const QString &path, const QString &reason);

// markExported gets the sorted keys of one written file and throws when it cannot mark them.
ExportOutcome runExport(const ExportRequest &request, const std::vector<UploadRecord> &records,
                        ExportPrompts &prompts, const std::function<void(const QStringList &taxList)> &markExported);

} // namespace kovantu::invoices::hometax
