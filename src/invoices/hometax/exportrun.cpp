#include "invoices/hometax/exportrun.h"

#include "app/libmain.h"
#include "app/smallwindows.h"
#include "invoices/hometax/uploadworkbook.h"
#include "platform/db/database.h"
#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kovantu::invoices::hometax {

namespace {

QString reasonOf(const std::exception &e)
{
    if (const auto *u = dynamic_cast<const UserError *>(&e))
        return u->message();
    if (const auto *d = dynamic_cast<const db::DbError *>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

} // namespace

QString markFailedMessage(const HomeTaxKind &kind, const QString &path, const QString &reason)
{
    return QStringLiteral("%1 파일은 저장되었지만 그 %2들을 엑셀 발급으로 표시하지 못해 작업을 멈춥니다 (%3).")
        .arg(QDir::toNativeSeparators(path), kind.invoice->word, reason);
}

ExportOutcome runExport(const ExportRequest &request, const std::vector<UploadRecord> &records,
                        ExportPrompts &prompts, const std::function<void(const QStringList &)> &markExported)
{
    ExportOutcome outcome;
    const HomeTaxKind &kind = *request.kind;
    if (records.empty()) {
        prompts.inform(kNothingChosen);
        return outcome;
    }
    const FilePlan plan = FilePlan::of(int(records.size()));
    outcome.files = plan.files;
    prompts.inform(planMessage(int(records.size()), plan.files));

    for (int n = 1; n <= plan.files; ++n) {
        const int first = plan.firstOf(n), count = plan.countOf(n);
        QStringList taxList;
        for (int i = first; i < first + count; ++i)
            taxList << QString::number(records[std::size_t(i)].teno);
        taxList.sort();
        taxList.removeDuplicates();
        outcome.taxList = taxList;

        if (request.way == ExportWay::Template && !QFileInfo(request.templatePath).isReadable()) {
            prompts.warn(QStringLiteral("홈택스 엑셀 양식 파일이 없어 파일을 만들 수 없습니다: %1")
                             .arg(QDir::toNativeSeparators(request.templatePath)));
            outcome.stopped = true;
            return outcome;
        }
        std::vector<QStringList> block;
        {
            app::GaugeScope gauge(6 + count, request.gaugeOver);
            gauge.setProgress(6);
            block = uploadBlock(kind, records, first, count);
            gauge.setProgress(6 + count);
        }

        const QString path = prompts.savePath(proposedFileName(kind, request.today, n));
        if (path.isEmpty())
            continue; // not written: its documents stay as they are
        QString error;
        const bool written = request.way == ExportWay::Template
                                 ? writeFromTemplate(request.templatePath, path, block, &error)
                                 : writeUploadWorkbook(path, kind, block, &error);
        if (!written) {
            prompts.warn(error);
            outcome.stopped = true;
            return outcome;
        }
        outcome.saved << path;
        app::NoteSavedFile(path);
        try {
            markExported(taxList);
        } catch (const std::exception &e) {
            prompts.warn(markFailedMessage(kind, path, reasonOf(e)));
            outcome.stopped = true;
            return outcome;
        }
    }
    if (plan.files == 1)
        prompts.offerOpen();
    return outcome;
}

} // namespace kovantu::invoices::hometax
