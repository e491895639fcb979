/*
 * Writes chosen documents into HomeTax upload workbooks and has them marked as exported. The
 * records are checked as a whole, divided by FilePlan, and then each file goes through the same
 * steps: build the block, ask for a path, write, read back, mark. Marking comes last, so a
 * document never counts as exported without a confirmed file. A cancelled path skips one file,
 * while a failure ends the run with stopped set and earlier files left in place.
 */
#include "invoices/hometax/exportrun.h"

#include "app/libmain.h"
#include "app/smallwindows.h"
#include "invoices/hometax/uploadworkbook.h"
#include "platform/db/database.h"
#include "platform/errors.h"
#include "platform/text/xmlchars.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kovantu::invoices::hometax {

namespace {

// The specific types are tried first because their own texts are meant for display; what() is the
// fallback, read as UTF-8.
QString reasonOf(const std::exception &e)
{
    if (const auto *u = dynamic_cast<const UserError *>(&e))
        return u->message();
    if (const auto *d = dynamic_cast<const db::DbError *>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

// The first document with a character that belongs in no cell's text (a control character, a
// non-character, a lone surrogate), named by its serial and field so it is mended before any file
// is written.
QString unwritableText(const HomeTaxKind &kind, const std::vector<UploadRecord> &records)
{
    const QStringList headers = uploadHeaders(kind);
    for (const UploadRecord &r : records)
        for (int c = 0; c < r.fields.size(); ++c)
            if (const auto cp = text::firstNonXmlCharacter(r.fields[c])) {
                // A header may span several lines. Without a line break indexOf gives -1, and
                // left(-1) returns the whole text; a column beyond the headers gives an empty
                // name.
                QString field = headers.value(c);
                field = field.left(field.indexOf(QLatin1Char('\n'))); // its first line names it
                // A record without a serial is named by its writing date, field 1, so the user can
                // still find it.
                const QString which = r.serial.isEmpty()
                                          ? QStringLiteral("일련번호 없는 %1(작성일자 %2)")
                                                .arg(kind.invoice->word, r.fields.value(1))
                                          : QStringLiteral("일련번호 %1 %2").arg(r.serial, kind.invoice->word);
                return QStringLiteral("%1의 \"%2\" 항목에 엑셀 파일에 쓸 수 없는 문자(%3)가 들어 있어 "
                                      "홈택스 파일을 만들지 않습니다.")
                    .arg(which, field, text::codePointName(*cp));
            }
    return {};
}

} // namespace

// Tells the user that the file exists although its documents are unmarked. The single arg() call
// fills all places in one pass, so a path containing "%2" is not substituted again.
QString markFailedMessage(const HomeTaxKind &kind, const QString &path, const QString &reason)
{
    return QStringLiteral("%1 파일은 저장되었지만 그 %2들을 엑셀 발급으로 표시하지 못해 작업을 멈춥니다 (%3).")
        .arg(QDir::toNativeSeparators(path), kind.invoice->word, reason);
}

// request.kind must not be null. An empty selection only informs and leaves stopped false; saved
// lists the files confirmed before a stop, so the caller can tell a partial run from one that
// wrote nothing.
ExportOutcome runExport(const ExportRequest &request, const std::vector<UploadRecord> &records,
                        ExportPrompts &prompts, const std::function<void(const QStringList &)> &markExported)
{
    ExportOutcome outcome;
    const HomeTaxKind &kind = *request.kind;
    if (records.empty()) {
        prompts.inform(kNothingChosen);
        return outcome;
    }
    // Covers all records before the first file, so a bad character in the last document cannot
    // leave a half-finished series.
    if (const QString refused = unwritableText(kind, records); !refused.isEmpty()) {
        prompts.warn(refused);
        outcome.stopped = true;
        return outcome;
    }
    const FilePlan plan = FilePlan::of(int(records.size()));
    outcome.files = plan.files;
    prompts.inform(planMessage(int(records.size()), plan.files));

    for (int n = 1; n <= plan.files; ++n) {
        const int first = plan.firstOf(n), count = plan.countOf(n);
        // Several records can belong to one document, so keys are reduced to one each. The sort is
        // textual: 9, 10, 9 becomes "10", "9".
        QStringList taxList;
        for (int i = first; i < first + count; ++i)
            taxList << QString::number(records[std::size_t(i)].teno);
        taxList.sort();
        taxList.removeDuplicates();
        // Overwritten on each pass, so it holds the keys of the last block reached, not of the
        // whole run.
        outcome.taxList = taxList;

        // Tested again for each file, before asking for a path, since the template can disappear
        // while a dialog is open.
        if (request.way == ExportWay::Template && !QFileInfo(request.templatePath).isReadable()) {
            prompts.warn(QStringLiteral("홈택스 엑셀 양식 파일이 없어 파일을 만들 수 없습니다: %1")
                             .arg(QDir::toNativeSeparators(request.templatePath)));
            outcome.stopped = true;
            return outcome;
        }
        std::vector<QStringList> block;
        {
            // The inner scope ends the gauge before the save prompt appears. Its first 6 steps
            // show at once, and the remaining count steps when the block is built.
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
        // Only a file that reads back as written may mark its documents.
        if (!readsBackWhole(path, block, &error)) {
            // Removed so that no doubtful file is left to be uploaded while its documents remain
            // unmarked.
            QFile::remove(path);
            prompts.warn(QStringLiteral("%1 파일을 다시 읽어 확인하지 못해 지우고 작업을 멈춥니다 (%2).")
                             .arg(QDir::toNativeSeparators(path), error));
            outcome.stopped = true;
            return outcome;
        }
        // Noted before marking, because the file stays on disk even if marking fails.
        outcome.saved << path;
        app::NoteSavedFile(path);
        try {
            markExported(taxList);
        } catch (const std::exception &e) {
            // The run stops here so that no further files are written whose documents might not be
            // marked either.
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
