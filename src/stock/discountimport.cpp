/*
 * Imports discounts from a spreadsheet. readDiscountRow turns each sheet row into a preview row;
 * importDiscounts then splits the preview into runs with the same group text, checks every run and
 * writes them in one transaction, each as one header with a discount row per preview row.
 * discountImportDescription hands these functions, the columns and the texts to ImportWindow, and
 * TDiscountImport_f adds the colours. Cells are addressed by column number throughout, so sheet,
 * preview and writer share one column order.
 */
#include "stock/discountimport.h"

#include "app/dealrowlocks.h"
#include "app/styles.h"
#include "deals/entry/dealstate.h"
#include "deals/entry/lineamount.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"

#include <QDate>
#include <QDir>

#include <cmath>

namespace kovantu::app {

namespace {

const QString kCollection = QStringLiteral("수할");
const QString kPayment = QStringLiteral("지할");
const QString kSideField = QStringLiteral("ctv1_gbcodefirst");

// Wide enough for any cell; the writers cut each text to its column.
constexpr int kAnyText = 1000;

// sheetRow counts from 1, as the spreadsheet shows it. The one arg call fills both places of %1.
QString readFailure(int sheetRow)
{
    return QStringLiteral("[오류 위치]\n엑셀 문서 %1 열\n\n예기치 않은 오류가 발생하여 엑셀 문서의 할인LIST 가져오기를 "
                          "완료하지 못했습니다.\n엑셀 문서 %1 열의 데이터를 확인하여 수정한 뒤 다시 작업을 진행하세요.")
        .arg(sheetRow);
}

// why is joined on after arg has run, so a "%1" inside a quoted cell text is not taken for a
// placeholder.
QString groupFailure(const QString &group, const QString &why)
{
    return QStringLiteral("[오류 위치]\n그룹 = %1\n\n").arg(group) + why +
           QStringLiteral("\n그룹이 %1 인 데이터를 확인하여 수정한 뒤 다시 작업을 진행하세요.").arg(group);
}

const QString kUnexpected =
    QStringLiteral("예기치 않은 오류가 발생하여 할인 등록을 완료하지 못했습니다. 할인은 하나도 등록되지 않았습니다.");

QString text(const ImportRow &row, DiscountImportColumn c)
{
    return row.at(size_t(c)).toString();
}

// A row with a blank group returns at once with no cells filled. Otherwise the texts are read
// first and the amount last, because the amount alone can stop the reading.
ImportRowReading readDiscountRow(const xlsx::WorkbookReader &sheet, int r)
{
    ImportRowReading read;
    if (importCellText(sheet, r, DiscountGroup, kAnyText).trimmed().isEmpty())
        return read;
    // One cell for each of the ten columns. The amount cell stays null until a number has been
    // read, and checkGroup refuses a null amount.
    read.row.resize(10);
    for (int c = DiscountGroup; c <= DiscountMemo; ++c)
        if (c != DiscountAmount)
            read.row[size_t(c)] = importCellText(sheet, r, c, kAnyText);
    // An empty amount stays empty for the write to refuse; words are no amount at all.
    const xlsx::Cell amount = sheet.cell(r, DiscountAmount);
    // A formula with blank text does not count as empty: it goes on to the number test below,
    // fails there and stops the reading.
    if (amount.kind != xlsx::Cell::Number && amount.kind != xlsx::Cell::Formula && amount.text.trimmed().isEmpty()) {
        read.outcome = ImportRowReading::Row;
        return read;
    }
    QString typed = amount.text.trimmed();
    // Thousands separators are dropped before the test, so "1,200" is tried as "1200" and passes,
    // while "1,200원" does not.
    typed.remove(QLatin1Char(','));
    bool isNumber = amount.kind == xlsx::Cell::Number;
    if (!isNumber)
        typed.toDouble(&isNumber);
    const std::optional<double> value = importCellNumber(sheet, r, DiscountAmount);
    if (!isNumber || !value) {
        // Keeps the cells before the amount, so the partly read row can still be told apart. The
        // sheet row r counts from 0, hence r + 1 in the message.
        read.row.resize(DiscountAmount);
        read.outcome = ImportRowReading::Stop;
        read.message = readFailure(r + 1);
        return read;
    }
    read.row[DiscountAmount] = *value;
    read.outcome = ImportRowReading::Row;
    return read;
}

// The length test insists on leading zeros: a one-digit month makes nine characters and fails. A
// thirtieth of February has ten characters but is no valid date.
bool isStoredDate(const QString &t)
{
    return t.size() == 10 && QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid();
}

// One run of rows with the same group text, as it is written.
struct Group {
    int first = 0; // preview row
    int count = 0;
    QString text;
    // checkGroup fills in both keys. An employee of 0 at writing time means none.
    int customer = 0;
    int employee = 0;
};

// Joins neighbouring rows only and does not sort. The texts 1, 1, 2, 1 give three groups: rows 0
// to 1, row 2 and row 3. The comparison is exact, so "1" and "1 " are two groups.
std::vector<Group> groupsOf(const std::vector<ImportRow> &rows)
{
    std::vector<Group> groups;
    for (int i = 0; i < int(rows.size()); ++i) {
        const QString g = text(rows[size_t(i)], DiscountGroup);
        if (groups.empty() || groups.back().text != g)
            groups.push_back({i, 0, g});
        ++groups.back().count;
    }
    return groups;
}

// Why the group may not be written; empty when it may. Fills in its customer and employee keys.
QString checkGroup(db::Database &db, const std::vector<ImportRow> &rows, Group &g)
{
    // Side, kind, customer and employee are taken from the group's first row. Dates and amounts
    // are checked on each row further down.
    const ImportRow &first = rows[size_t(g.first)];
    if (g.text.trimmed().isEmpty())
        return QStringLiteral("그룹이 비어 있는 행이 있습니다.");
    const QString side = text(first, DiscountSide);
    if (side != kCollection && side != kPayment)
        return QStringLiteral("구분 \"%1\"은(는) 수할 또는 지할이 아닙니다.").arg(side);
    const QString type = text(first, DiscountType);
    if (discountKindCode(type).isEmpty())
        return QStringLiteral("할인종류 \"%1\"은(는) 에누리, 장려금, 지원금 중 하나가 아닙니다.").arg(type);
    const QString code = importCode(text(first, DiscountCustomerCode));
    if (code.isEmpty())
        return QStringLiteral("거래처코드가 없습니다.");
    const std::vector<int> customers =
        importKeysWithCode(db, QStringLiteral("customer"), QStringLiteral("cu_no"), QStringLiteral("cu_code"), code);
    if (customers.empty())
        return QStringLiteral("거래처코드 \"%1\"인 거래처가 없습니다.").arg(code);
    g.customer = customers.front();
    const QString employee = importCode(text(first, DiscountEmployeeCode));
    if (!employee.isEmpty()) {
        // An unknown employee is no error: the row keeps the texts and no employee.
        const std::vector<int> found = importKeysWithCode(db, QStringLiteral("damdang"), QStringLiteral("da_no"),
                                                          QStringLiteral("da_code"), employee);
        g.employee = found.empty() ? 0 : found.front();
    }
    double total = 0;
    for (int i = g.first; i < g.first + g.count; ++i) {
        const ImportRow &row = rows[size_t(i)];
        if (!isStoredDate(text(row, DiscountDate)))
            return QStringLiteral("날짜 \"%1\"은(는) yyyy-mm-dd 형식의 날짜가 아닙니다.").arg(text(row, DiscountDate));
        // The preview can be edited by hand, so the amount may arrive as text; the conversion has
        // to succeed, and the value must also be one that can be stored.
        const QVariant amount = row.at(DiscountAmount);
        bool ok = false;
        const double v = amount.toDouble(&ok);
        if (amount.isNull() || !ok || !storableAmount(v))
            return QStringLiteral("할인액 \"%1\"은(는) 금액이 아닙니다.").arg(amount.toString());
        total += v;
    }
    // The header stores the sum, so amounts that fit one by one must also fit together.
    if (!storableAmount(total))
        return QStringLiteral("할인액의 합계가 너무 큽니다.");
    return {};
}

// Relies on checkGroup having accepted the group and filled in its keys. The header is inserted
// first, because each discount row needs its key dno.
void writeGroup(db::Database &db, const std::vector<ImportRow> &rows, const Group &g, const DealStamp &stamp,
                const std::function<void()> &step)
{
    const ImportRow &first = rows[size_t(g.first)];
    const QString word = text(first, DiscountType);
    DealHeader h;
    h.date = text(first, DiscountDate);
    h.cu_no = g.customer;
    h.da_no = g.employee;
    // A single row shows just its kind. Three rows of 에누리 give "에누리 외 2", the first plus two
    // others.
    h.detail = g.count == 1 ? word : word + QStringLiteral(" 외 ") + QString::number(g.count - 1);
    for (int i = g.first; i < g.first + g.count; ++i)
        h.salesum += rows[size_t(i)].at(DiscountAmount).toDouble();
    // checkGroup let only 수할 and 지할 through, so whatever is not 수할 here is 지할 and becomes "H".
    h.kind = text(first, DiscountSide) == kCollection ? QStringLiteral("G") : QStringLiteral("H");
    h.memo = text(first, DiscountMemo);
    h.maech = QStringLiteral(""); // a one-part deal: an empty key, not none
    // Goes through importCode as the lookup did, so the stored code is the one the customer was
    // found by.
    h.cucode = importCode(text(first, DiscountCustomerCode));
    h.cunick = text(first, DiscountCustomerName);
    h.dacode = importCode(text(first, DiscountEmployeeCode));
    h.daname = text(first, DiscountEmployeeName);
    h.insdate = stamp.date;
    h.insid = stamp.id;
    const int dno = InsertDiscountHeader(db, h);
    const QString code = discountKindCode(word);
    for (int i = g.first; i < g.first + g.count; ++i) {
        const ImportRow &row = rows[size_t(i)];
        // The copy lets each discount row carry its own date, while the header keeps that of the
        // first row.
        DealHeader own = h;
        own.date = text(row, DiscountDate);
        InsertDiscountRows(db, own, dno, {DiscountRow{word, row.at(DiscountAmount).toDouble(), 0, code}});
        // An empty std::function throws when called, so a caller without progress display may pass
        // none.
        if (step)
            step();
    }
}

} // namespace

// Checks all groups before the transaction opens, so a mistake in the last group is reported
// before anything is written. failedRow is the preview row where the group in question starts.
ImportWriteResult importDiscounts(db::Database &db, const std::vector<ImportRow> &rows,
                                  const std::function<void()> &step, const DealStamp &stamp)
{
    ImportWriteResult result;
    if (rows.empty()) {
        result.failure = kImportNothingToWrite;
        return result;
    }
    std::vector<Group> groups = groupsOf(rows);
    DealMasterKeys masters;
    try {
        for (Group &g : groups) {
            if (const QString why = checkGroup(db, rows, g); !why.isEmpty()) {
                result.failedRow = g.first;
                result.failure = groupFailure(g.text, why);
                return result;
            }
            masters.customers.push_back(g.customer);
        }
    } catch (const db::DbError &e) {
        // No failedRow is set here, since a failed lookup says nothing about the data of a row.
        result.failure = kUnexpected + QStringLiteral("\n\n") + e.text();
        return result;
    }
    // Remembers which group is being written, so that the handler below can name it. The pointer
    // stays valid because groups no longer changes.
    const Group *current = nullptr;
    try {
        db::withTransaction(db, [&] {
            current = nullptr;
            lockDealMasters(db, masters);
            for (const Group &g : groups) {
                current = &g;
                writeGroup(db, rows, g, stamp, step);
            }
            // Cleared after the last group, so an error raised while the transaction is completed
            // is not blamed on that group.
            current = nullptr;
        });
        // Reached once the transaction call has returned without an error.
        result.written = true;
    } catch (const db::DbError &e) {
        if (current) {
            result.failedRow = current->first;
            result.failure = groupFailure(current->text, kUnexpected) + QStringLiteral("\n\n") + e.text();
        } else {
            result.failure = kUnexpected + QStringLiteral("\n\n") + e.text();
        }
    }
    return result;
}

ImportDescription discountImportDescription(const ProgramFolder &folder)
{
    ImportDescription d;
    d.className = QStringLiteral("TDiscountImport_f");
    d.caption = QStringLiteral("엑셀 할인 가져오기");
    d.title = d.caption;
    d.templateName = kDiscountTemplate;
    d.templateLabel = QStringLiteral("- 편집할 문서 -> ") +
                      QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata/") + kDiscountTemplate));
    d.guidance = {
        QStringLiteral("- 엑셀로 정리된 할인(수금할인, 지불할인)의 입력 기능만 수행합니다. "),
        d.templateLabel,
        QString(),
        QStringLiteral("****** [ Excel 문서 작성시 유의 사항 ]******"),
        QStringLiteral("- 입력 기능만 수행하므로 같은 문서를 두 번 가져오면 할인이 두 번 등록됩니다."),
        QStringLiteral("- 거래그룹이 같은 행이 이어져 있으면 하나의 할인 거래로 등록됩니다. 거래처, 구분, 할인종류, "
                       "메모는 그룹의 첫 행을 따르고, 날짜와 할인액은 행마다 등록됩니다."),
        QStringLiteral("- 구분은 수할, 지할 중 하나, 할인종류는 에누리, 장려금, 지원금 중 하나를 정확히 입력해야 합니다."),
        QStringLiteral("- 날짜는 yyyy-mm-dd 형식으로, 거래처코드는 코반투에 등록된 코드로 입력해야 합니다."),
        QStringLiteral("- Excel 문서의 열 순서는 바꾸지 마십시오."),
        QString(),
        QStringLiteral("*************** [ 사용방법 ]***************"),
        QStringLiteral("1. 편집할 Excel 문서 열기 : 문서에 할인 Data를 작성하고 저장한 뒤 닫습니다."),
        QStringLiteral("2. Excel Data 불러오기 : 불러온 데이터는 쎌을 선택하여 직접 수정할 수 있습니다."),
        QStringLiteral("3. 코반투로 넣기 : 모든 그룹이 하나의 작업으로 등록됩니다. 오류가 있으면 하나도 등록되지 않습니다."),
        QString(),
        QStringLiteral(" ***********[ Excel 문서의 위치 ]***********"),
        QStringLiteral("%1 에 Excel 문서가 있으므로 편집하거나 불러오기 할 때 사용하십시오.")
            .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata")))),
    };
    d.gridName = QStringLiteral("CGrid1TableView1");
    // The order has to match DiscountImportColumn, because the reader and the writer address cells
    // by number, not by field name.
    d.columns = {
        {QStringLiteral("ctv1_group"), QStringLiteral("그룹"), 50},
        {QStringLiteral("ctv1_date"), QStringLiteral("날짜"), 84},
        {kSideField, QStringLiteral("구분"), 50},
        {QStringLiteral("ctv1_cucode"), QStringLiteral("거래처코드"), 80},
        {QStringLiteral("ctv1_cuname"), QStringLiteral("거래처명"), 140},
        {QStringLiteral("ctv1_dacode"), QStringLiteral("사원코드"), 70},
        {QStringLiteral("ctv1_daname"), QStringLiteral("사원명"), 80},
        {QStringLiteral("ctv1_type"), QStringLiteral("할인종류"), 70},
        {QStringLiteral("ctv1_sum"), QStringLiteral("할인액"), 90, true},
        {QStringLiteral("ctv1_memo"), QStringLiteral("메모"), 250},
    };
    d.readRow = readDiscountRow;
    d.readFailure = readFailure;
    // Passes no stamp, so importDiscounts falls back on its default one.
    d.write = [](db::Database &db, const std::vector<ImportRow> &rows, const std::function<void()> &step) {
        return importDiscounts(db, rows, step);
    };
    d.completed = kDiscountImportDone;
    d.readCompleted = kDiscountListRead;
    return d;
}

TDiscountImport_f::TDiscountImport_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : ImportWindow(dm, folder, discountImportDescription(folder), parent)
{
    const GridStyles styles;
    auto look = [](const GridStyle &s) { return grid::CellStyle{s.background, s.text, s.bold}; };
    // Neighbouring groups alternate their shade; the side cell tells collection from payment.
    grid->model().setRowStyle([even = look(styles.GridStyle_I), odd = look(styles.GridStyle_O)](
                                  const grid::GridModel &m, int row) {
        bool ok = false;
        const long long n = m.value(row, QStringLiteral("ctv1_group")).toString().trimmed().toLongLong(&ok);
        // Only a group text that reads as a whole even number gets the even shade: "4" does, while
        // "5" and "A1" get the odd one.
        return ok && n % 2 == 0 ? even : odd;
    });
    const int side = grid->model().columnIndex(kSideField);
    grid->model().setCellStyle([side, red = look(styles.RedGrid), blue = look(styles.BlueGrid)](
                                   const grid::GridModel &m, int row, int column) {
        if (column != side)
            return grid::CellStyle{};
        const QString v = m.value(row, column).toString();
        // A side that is neither of the two words stays uncoloured; checkGroup would refuse it if
        // it began a group.
        return v == kCollection ? red : v == kPayment ? blue : grid::CellStyle{};
    });
}

} // namespace kovantu::app
