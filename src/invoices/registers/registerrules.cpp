/*
 * Holds the window-free decisions and SQL of the registers. The word functions turn stored letters
 * into list words, addToSummary sorts amounts by those words, and editRoute and deleteQuestion
 * choose a path from the raw method letter instead. The statements take table and column names
 * from an InvoiceKind, so one set of functions serves both invoices and bills.
 */
#include "invoices/registers/registerrules.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kovantu::invoices {

QString sendWord(const QString &method)
{
    if (method == QLatin1String("N"))
        return QStringLiteral("X");
    if (method == QLatin1String("P"))
        return QStringLiteral("종이");
    if (method == QLatin1String("E"))
        return QStringLiteral("엑셀");
    if (method == QLatin1String("H"))
        return QStringLiteral("Hiworks");
    if (method == QLatin1String("S"))
        return QStringLiteral("SmileEDI");
    return {};
}

QString docKindWord(const QString &doctype)
{
    if (doctype == QLatin1String("01"))
        return QStringLiteral("일반");
    if (doctype == QLatin1String("02"))
        return QStringLiteral("영세");
    return {};
}

QString receiptWord(const QString &yc)
{
    if (yc == QLatin1String("y"))
        return QStringLiteral("영수");
    if (yc == QLatin1String("c"))
        return QStringLiteral("청구");
    return {};
}

QString paperOrElectronicWord(const QString &method)
{
    if (method == QLatin1String("P"))
        return QStringLiteral("종이");
    if (method == QLatin1String("S") || method == QLatin1String("H"))
        return QStringLiteral("전자");
    return {};
}

void addToSummary(RegisterSummary &s, const QString &gubun, const QString &send, double gum, double vat, double sum)
{
    // Each sale is added twice, once to pending or issued and once to sales, so the sales line
    // equals the sum of the other two. Only "X" means pending; an empty word from an unknown
    // method counts as issued.
    if (gubun == QStringLiteral("매출")) {
        (send == QLatin1String("X") ? s.pending : s.issued).add(gum, vat, sum);
        s.sales.add(gum, vat, sum);
    } else if (gubun == QStringLiteral("매입")) {
        s.purchases.add(gum, vat, sum);
    }
}

EditRoute editRoute(const QString &method)
{
    if (method == QLatin1String("P"))
        return EditRoute::Paper;
    if (method == QLatin1String("N"))
        return EditRoute::Electronic;
    if (method == QLatin1String("E") || method == QLatin1String("H") || method == QLatin1String("S"))
        return EditRoute::ElectronicAfterWarning;
    return EditRoute::None;
}

DeleteQuestion deleteQuestion(const QString &method)
{
    if (method == QLatin1String("N") || method == QLatin1String("P"))
        return DeleteQuestion::Plain;
    if (method == QLatin1String("E") || method == QLatin1String("H") || method == QLatin1String("S"))
        return DeleteQuestion::IssuedWarning;
    return DeleteQuestion::None;
}

db::RowSet readRegisterDocuments(db::Database &db, const InvoiceKind &kind, const QString &start, const QString &end)
{
    // Table and column names come from the fixed descriptor, never from typed text.
    const QString sql = QStringLiteral("select * from %1 where (%2 between :startdate and :enddate) order by %2, %3")
                            .arg(kind.headerTable, kind.column(QStringLiteral("date")), kind.headerKey);
    // The dates are bound as parameters, and "between" includes both end days.
    return db::readRows(db, sql, {{QStringLiteral("startdate"), start}, {QStringLiteral("enddate"), end}});
}

// Ordering by the line key keeps the items in a repeatable sequence.
db::RowSet readRegisterItems(db::Database &db, const InvoiceKind &kind, int documentKey)
{
    const QString sql = QStringLiteral("select * from %1 where %2 = :dno order by %3")
                            .arg(kind.lineTable, kind.lineParent, kind.lineKey);
    return db::readRows(db, sql, {{QStringLiteral("dno"), documentKey}});
}

bool deleteRegisterDocument(db::Database &db, const InvoiceKind &kind, int documentKey)
{
    int deleted = 0;
    db::withTransaction(db, [&] {
        // The row count is carried out of the transaction block so the caller can tell a real
        // deletion from a key that was already gone. Errors pass through as exceptions and do not
        // become false.
        deleted = db::execWrite(db, QStringLiteral("delete from %1 where %2 = :no").arg(kind.headerTable, kind.headerKey),
                                {{QStringLiteral("no"), documentKey}});
    });
    return deleted > 0;
}

} // namespace kovantu::invoices
