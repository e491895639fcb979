/*
 * Supplies the wording of the four batch-issue windows and picks the right set for a document kind
 * and medium. batchWindowKind keeps one constant description per pair and hands out references to
 * it, and the message methods build their sentences from the words of the shared document
 * descriptor. Tax invoices and bills therefore go through the same sentences and differ by the
 * words put in.
 */
#include "invoices/batch/batchkind.h"

#include <QLocale>

namespace kovantu::invoices::batch {

namespace {

const QString kPaperNotice =
    QStringLiteral("금액 등이 맞는지 필히 확인 후 발급하세요. 여러 품목을 발급할 경우 \"~외\"로만 발급됩니다.");
const QString kElectronicNotice = QStringLiteral("여러 품목을 발급할 경우 \"~외\"로만 발급됩니다.");
// Starts with its own line break, so it is appended directly to a finished sentence.
const QString kHomeTaxTail =
    QStringLiteral("\r저장된 내역은 홈택스 일괄 발급 양식(Excel)으로 출력하여 홈택스에서 일괄 발급할 수 있습니다.");

// The C locale leaves out group separators by default. Resetting the number options brings them
// back, so 1234 reads "1,234" whatever the computer's regional settings are.
QString grouped(int n)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(n);
}

} // namespace

// The electronic test comes first, so preview has no effect on an electronic window; it chooses
// between the two paper texts.
QString BatchWindowKind::confirmation(int count, bool preview) const
{
    const QString n = grouped(count);
    if (electronic())
        return n + QStringLiteral("건의 ") + kind.electronicWord + QStringLiteral("를 발급하도록 선택하였습니다.\r\r")
               + QStringLiteral("지금 발급하시겠습니까?");
    if (preview)
        return n + QStringLiteral("건의 ") + kind.word + QStringLiteral("를 미리보기 후 인쇄(발급) 하도록 선택하였습니다.\r\r")
               + QStringLiteral("지금 미리보기 후 인쇄를 시작 하시겠습니까?");
    return n + QStringLiteral("건의 ") + kind.word + QStringLiteral("를 바로 인쇄(발급) 하도록 선택하였습니다.\r\r")
           + QStringLiteral("지금 인쇄를 시작 하시겠습니까?");
}

// The batch run shows this general text for an emptied amount cell, and in a service run for
// exceptions that are not a UserError.
QString BatchWindowKind::writerError() const
{
    return kind.electronicWord + QStringLiteral(" 전송에 문제가 발생하였습니다.");
}

QString BatchWindowKind::saveOnlyMessage() const
{
    return kind.word + QStringLiteral(" 발급 내역을 저장하였습니다.") + kHomeTaxTail;
}

// The first sentence is fixed and does not take the kind's word, so bill windows show it
// unchanged.
QString BatchWindowKind::noServiceMessage() const
{
    return QStringLiteral("전자 세금계산서 연계사업자가 선택되지 않아 발급 내역을 저장하였습니다.") + kHomeTaxTail;
}

// The four descriptions are built on the first call and live until the program ends, so callers
// may keep the returned reference.
const BatchWindowKind &batchWindowKind(DocumentKind kind, BatchMedium medium)
{
    static const BatchWindowKind tax{taxInvoiceKind(),
                                     BatchMedium::Electronic,
                                     QStringLiteral("TBatchTax_f"),
                                     QStringLiteral("전자세금계산서 일괄 발급"),
                                     kElectronicNotice,
                                     QStringLiteral("전자세금계산서를 발급할 대상이 없습니다. 확인 후 다시 시도하세요."),
                                     {}};
    static const BatchWindowKind taxPaper{taxInvoiceKind(),
                                          BatchMedium::Paper,
                                          QStringLiteral("TBatchTaxPaper_f"),
                                          QStringLiteral("종이세금계산서 일괄 발급"),
                                          kPaperNotice,
                                          QStringLiteral("세금계산서를 발급할 대상이 없습니다. 확인 후 다시 시도하세요."),
                                          QStringLiteral("BatchTaxPaper")};
    static const BatchWindowKind bill{billKind(),
                                      BatchMedium::Electronic,
                                      QStringLiteral("TBatchTaxE_f"),
                                      QStringLiteral("전자계산서 일괄 발급"),
                                      kPaperNotice,
                                      QStringLiteral("전자계산서를 발급할 대상이 없습니다. 확인 후 다시 시도하세요."),
                                      {}};
    // The paper bill window's own words, as it has always shown them.
    static const BatchWindowKind billPaper{billKind(),
                                           BatchMedium::Paper,
                                           QStringLiteral("TBatchTaxEPaper_f"),
                                           QStringLiteral("종이계산서 일괄 발급"),
                                           kPaperNotice,
                                           QStringLiteral("세금서를 발급할 대상이 없습니다. 확인 후 다시 시도하세요."),
                                           QStringLiteral("BatchTaxEPaper")};
    // Bill is the one kind tested for; another kind gets a tax invoice window.
    if (kind == DocumentKind::Bill)
        return medium == BatchMedium::Electronic ? bill : billPaper;
    return medium == BatchMedium::Electronic ? tax : taxPaper;
}

} // namespace kovantu::invoices::batch
