#pragma once

// What tells the four batch-issue windows apart: the document pair (tax invoice or bill, from
// the shared descriptor) and the medium (electronic or paper), with the texts each one shows.

#include "invoices/paper/invoicekind.h"

#include <QString>

namespace kovantu::invoices::batch {

enum class BatchMedium { Electronic, Paper };

struct BatchWindowKind {
    const InvoiceKind &kind;
    BatchMedium medium;
    QString className; // "TBatchTax_f", "TBatchTaxPaper_f", "TBatchTaxE_f", "TBatchTaxEPaper_f"
    QString title;
    QString notice;    // lab_notice1
    QString nothingToIssue;
    // The print caller tag stem of a paper window ("BatchTaxPaper"); empty for electronic.
    QString printTag;

    bool electronic() const { return medium == BatchMedium::Electronic; }
    bool bill() const { return !kind.hasVat; }
    // The 과세/영세 choice exists on the tax invoice windows only.
    bool hasTaxChoice() const { return kind.hasVat; }
    // The confirmation before an issue run; preview: the paper window's 미리보기 choice.
    QString confirmation(int count, bool preview) const;
    // "전자세금계산서 전송에 문제가 발생하였습니다." / "전자계산서 …"
    QString writerError() const;
    // The box after a save-only run and after a run without a linked service.
    QString saveOnlyMessage() const;
    QString noServiceMessage() const;
};

const BatchWindowKind &batchWindowKind(DocumentKind kind, BatchMedium medium);

} // namespace kovantu::invoices::batch
