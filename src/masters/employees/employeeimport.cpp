/*
 * Carries employees between the register's list, an Excel sheet and the damdang table. A sheet row
 * becomes an ImportRow of five texts, which the user may still edit; the import then checks each
 * row again, hashes a password for codes new to the table, and updates or inserts the employee of
 * that code. The functions here mostly supply callbacks: importEmployees fills the steps that
 * runImport carries out, and the description hands the reader and writer to the shared window.
 * Codes pass through importCode wherever they are compared, and the order of EmployeeImportColumn
 * is shared by the headers, column arrays, reader and export, so a new column touches them all.
 */
#include "masters/employees/employeeimport.h"

#include "access/passwords.h"
#include "app/dbsettings.h"
#include "masters/employees/employee.h"
#include "masters/employees/employeerecord.h"
#include "platform/grid/grid.h"
#include "platform/ini/inifile.h"
#include "platform/text/cp949.h"
#include "platform/xlsx/workbook.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace kovantu::app {

namespace {

const QString kCodeCondition = QStringLiteral("입력 조건 : [필수입력], [영문, 숫자 20자 이내].");
const QString kNameCondition = QStringLiteral("입력 조건 : [필수입력], [한글15자].");

// Paired by index with kEmployeeImportHeaders when the window's columns are built, so it needs one
// entry per header in the same order.
const char *const kColumnFields[] = {"eiGrid1TV1code", "eiGrid1TV1name", "eiGrid1TV1tel", "eiGrid1TV1hand",
                                     "eiGrid1TV1email"};
// Indexed by EmployeeImportColumn to find the table column whose width limits a sheet text. The
// entry for the code keeps the positions right, though the cutting loop starts at the name.
const char *const kColumnsOfTable[] = {"da_code", "da_name", "da_tel", "da_hand", "da_email"};

// A cell as the sheet's text: leading blanks go, and so does the apostrophe Excel users type
// before a code or a number to keep it as text.
QString sheetText(const xlsx::WorkbookReader &sheet, int row, int column)
{
    QString t = sheet.cell(row, column).text;
    qsizetype i = 0;
    while (i < t.size() && t.at(i).isSpace())
        ++i;
    t = t.mid(i);
    // Only one apostrophe goes, and only after the leading blanks: "  '00123" gives "00123", while
    // "''A" gives "'A". Trailing blanks stay, and importCode deals with them for codes.
    if (t.startsWith(QLatin1Char('\'')))
        t.remove(0, 1);
    return t;
}

QString cellRefused(const char *what, int row, int column, const QString &condition)
{
    // Both values go in with one arg call, and the condition is added afterwards, so a percent
    // sign in it is not taken for a placeholder.
    return QStringLiteral("%1 가져오기 중 오류가 발생했습니다.\r오류 위치 : %2\r")
               .arg(QString::fromUtf8(what), xlsx::cellName(row, column)) +
           condition + QStringLiteral("\r사원은 하나도 등록되지 않았습니다.");
}

QString readFailure(int sheetRow)
{
    return QStringLiteral("[오류 위치]\r엑셀 문서 %1 행\r\r예기치 않은 오류가 발생하여 엑셀 문서의 사원 LIST 가져오기를 "
                          "완료하지 못했습니다.\r엑셀 문서 %1 행의 데이터를 확인하고 수정한 뒤 다시 작업을 진행하세요.")
        .arg(sheetRow);
}

QString duplicateCode(const QString &code)
{
    return QStringLiteral("[오류]\r코드 = %1인 사원이 2명 이상 등록되어 있습니다.\r사원 코드가 %1 인 데이터는 작업을 "
                          "건너 뛰겠습니다.")
        .arg(code);
}

QString writeFailure(const QString &code, const QString &name)
{
    return QStringLiteral("[오류 위치]\r코드 = %1\r사원명 = %2\r\r예기치 않은 오류가 발생하여 사원 등록을 완료하지 "
                          "못했습니다.\r사원 코드가 %1 인 데이터를 확인하고 수정한 뒤 다시 작업을 진행하세요.")
        .arg(code, name);
}

QString rowRefused(int index, const QString &code, const QString &what)
{
    // The index counts from 0 and the user counts from 1, so index 0 is shown as row 1. The code
    // is filled in last and the reason appended after it, so typed text cannot disturb the
    // placeholders.
    return QStringLiteral("[오류 위치]\n가져올 목록 %1행, 사원 코드 = %2\n\n").arg(index + 1).arg(code) + what +
           QStringLiteral("\n사원은 하나도 등록되지 않았습니다. 이 행을 수정하거나 삭제한 뒤 다시 작업을 진행하세요.");
}

QString text(const ImportRow &row, EmployeeImportColumn c)
{
    // The row must hold an entry for the column asked for; readEmployeeRow sizes its rows to five
    // before filling them.
    return row.at(size_t(c)).toString();
}

// Trailing blanks are no part of a code, as the database compares it.
bool codeTooLong(const QString &code)
{
    // Width is counted in CP949 bytes, where a Hangul syllable takes two: ten syllables fill the
    // 20 bytes of a code and an eleventh is refused. A code of exactly the column's width passes.
    return text::cp949Width(importCode(code)) > employeeColumnWidth(QStringLiteral("da_code"));
}

// Every code the table holds, as the database compares them: one statement.
QSet<QString> storedEmployeeCodes(db::Database &db)
{
    QSet<QString> codes;
    QSqlQuery q = db::exec(db, QStringLiteral("select da_code from damdang"));
    // The set folds codes that several employees share into one entry. Such a code counts as
    // stored, so no password is made for it, and writeRow later leaves its row out.
    while (q.next())
        codes.insert(importCode(db::asText(q.value(0))));
    return codes;
}

ImportRowReading readEmployeeRow(const xlsx::WorkbookReader &sheet, int r)
{
    ImportRowReading read;
    const QString code = sheetText(sheet, r, EmployeeCode);
    // A row without a code ends here with an empty row and the default outcome, whatever its other
    // cells hold; it is not reported as an error.
    if (code.trimmed().isEmpty())
        return read;
    read.row.resize(5);
    // The code is kept as the sheet has it, trailing blanks included, so messages show what was
    // typed. importCode is applied when it is compared or written.
    read.row[EmployeeCode] = code;
    // A cut code would be another employee's, or a login ID nobody typed: refused, not cut.
    if (codeTooLong(code)) {
        read.outcome = ImportRowReading::Stop;
        read.message = cellRefused("사원 코드(아이디)", r, EmployeeCode, kCodeCondition);
        return read;
    }
    const QString name = sheetText(sheet, r, EmployeeName);
    // sheetText has already dropped leading blanks, so a name cell holding only blanks is empty
    // here and is refused too.
    if (name.isEmpty()) {
        read.outcome = ImportRowReading::Stop;
        read.message = cellRefused("사원명", r, EmployeeName, kNameCondition);
        return read;
    }
    // Unlike the code, these texts identify nobody, so one that is too long is cut to its table
    // column instead of stopping the import.
    for (int c = EmployeeName; c <= EmployeeEmail; ++c)
        read.row[size_t(c)] =
            cutEmployeeText(QLatin1String(kColumnsOfTable[c]), sheetText(sheet, r, c));
    read.outcome = ImportRowReading::Row;
    return read;
}

} // namespace

std::vector<QStringList> employeeImportRows(const grid::Grid &list, const std::function<void()> &step)
{
    std::vector<QStringList> rows;
    for (int r : list.filteredRecords()) {
        // The fields follow the order of EmployeeImportColumn, because the import reads the
        // workbook by column position and not by heading.
        QStringList row;
        for (const QString &field :
             {kEmployeeFieldCode, kEmployeeFieldName, kEmployeeFieldTel, kEmployeeFieldHand, kEmployeeFieldEmail})
            row << list.value(r, field).toString();
        rows.push_back(row);
        if (step)
            step();
    }
    return rows;
}

bool writeEmployeeImportWorkbook(const QString &path, const std::vector<QStringList> &rows, QString *error)
{
    xlsx::WorkbookWriter book(path);
    book.addSheet(QStringLiteral("Sheet1"));
    xlsx::CellFormat heading;
    heading.bold = true;
    const double widths[] = {16, 20, 16, 16, 30};
    for (int c = 0; c < kEmployeeImportHeaders.size(); ++c) {
        book.setColumnWidth(c, widths[c]);
        book.writeText(0, c, kEmployeeImportHeaders[c], heading);
    }
    // Sheet row 0 holds the headings, so rows[0] lands in sheet row 1. Empty texts get no cell at
    // all.
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
            if (const QString &t = rows[size_t(r)][c]; !t.isEmpty())
                book.writeText(r + 1, c, t);
    return book.close(error);
}

ImportWriteResult importEmployees(db::Database &db, const std::vector<ImportRow> &rows,
                                  const QString &initialPassword, const std::function<void()> &step)
{
    // The stored initial password of each code new to the table. Hashing one takes about a tenth
    // of a second, so they are made before the transaction, on worker threads, not while it holds
    // the rows (a thousand new employees took minutes on the screen thread).
    QHash<QString, QString> passwords;
    // The callbacks capture this function's locals by reference, the password table among them, so
    // they are good only until runImport returns.
    ImportSteps steps;
    steps.prepare = [&] {
        const QSet<QString> stored = storedEmployeeCodes(db);
        QStringList fresh;
        QSet<QString> seen;
        for (const ImportRow &row : rows) {
            const QString code = importCode(text(row, EmployeeCode));
            // A code that stands twice in the list is hashed once. With A1 on two rows, the first
            // inserts the employee, and the second finds that record and updates it, so the later
            // row's values remain.
            if (!stored.contains(code) && !seen.contains(code)) {
                seen.insert(code);
                fresh << code;
            }
        }
        // One salt per new code, in the order of fresh: salts[i] and hashed[i] both belong to
        // fresh[i].
        std::vector<QByteArray> salts;
        for (qsizetype i = 0; i < fresh.size(); ++i)
            salts.push_back(newPasswordSalt());
        // The gauge counts one step per row for this half. With 100 rows and 30 new codes, the
        // hashing accounts for 30 steps and the loop at the end for the other 70.
        const QStringList hashed = hashPasswords(initialPassword, salts, step);
        for (qsizetype i = 0; i < fresh.size(); ++i)
            passwords.insert(fresh[i], hashed[i]);
        // The rows that need no password take their step of this half of the gauge at once.
        for (qsizetype i = fresh.size(); i < qsizetype(rows.size()); ++i)
            if (step)
                step();
    };
    // The rows can be edited or added in the window after they were read, so the reader's rules
    // for code and name are applied again. An empty text means the row passes.
    steps.check = [](const ImportRow &row, int index) {
        const QString code = text(row, EmployeeCode);
        if (code.trimmed().isEmpty())
            return rowRefused(index, code, QStringLiteral("코드가 없는 행은 사원으로 등록할 수 없습니다."));
        if (codeTooLong(code))
            return rowRefused(index, code, QStringLiteral("코드(아이디)가 너무 깁니다.\n") + kCodeCondition);
        if (text(row, EmployeeName).isEmpty())
            return rowRefused(index, code, QStringLiteral("사원명이 입력되지 않았습니다.\n") + kNameCondition);
        return QString();
    };
    steps.writeRow = [&](db::Database &db, const ImportRow &row) {
        const EmployeeValues values{importCode(text(row, EmployeeCode)), text(row, EmployeeName),
                                    text(row, EmployeeTel), text(row, EmployeeHand), text(row, EmployeeEmail)};
        // The table is asked again for each row instead of relying on the codes read by prepare,
        // since it may have changed and earlier rows of this list may have inserted the code.
        const std::vector<int> found = employeesWithCode(db, values.code);
        // Which of several employees is meant cannot be told, so the notice is returned and
        // nothing is written for this row.
        if (found.size() > 1)
            return duplicateCode(values.code);
        if (found.size() == 1) {
            // No password is passed on, as the initial password is meant for new employees only.
            updateEmployee(db, found.front(), values);
        } else if (const auto hashed = passwords.constFind(values.code); hashed != passwords.cend()) {
            insertEmployeeHashed(db, values, *hashed);
        } else {
            // Another computer deleted the employee of this code since the codes were read.
            insertEmployee(db, values, initialPassword);
        }
        return QString();
    };
    steps.writeFailure = [](const ImportRow &row) {
        return writeFailure(text(row, EmployeeCode), text(row, EmployeeName));
    };
    steps.commitFailure = QStringLiteral("사원 등록을 완료하지 못하여 모든 변경 내용을 취소하였습니다.");
    return runImport(db, rows, steps, step);
}

ImportDescription employeeImportDescription(const ProgramFolder &folder, const QString &initialPassword)
{
    ImportDescription d;
    d.className = QStringLiteral("TEmployeeImport_f");
    d.caption = QStringLiteral("사원 가져오기");
    d.title = d.caption;
    d.templateName = kEmployeeTemplate;
    d.templateLabel = QStringLiteral("- 편집할 문서 -> ") +
                      QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata/") + kEmployeeTemplate));
    d.guidance = {
        QStringLiteral("****** [ Excel 문서 작성시 유의 사항 ]******"),
        d.templateLabel,
        QStringLiteral("- 사원 코드(아이디)를 기준으로 동일 코드의 존재 여부에 따라 신규 등록 및 기존 데이터의 수정이 "
                       "이루어집니다."),
        QStringLiteral(" Excel Data의 내용중 사원 코드가 코반투에 이미 등록된 코드라면 Excel Data의 내용으로 등록된 "
                       "사원이 수정되고, 등록되지 않은 코드라면 실적 관리용 사원으로 신규 등록됩니다."),
        QStringLiteral("- 코드(아이디)와 사원명은 꼭 입력해야 합니다. 코드는 20자(한글 10자)를 넘을 수 없습니다."),
        QStringLiteral("- 쎌 앞의 ' 표시(텍스트로 입력하기 위한 표시)는 빼고 가져옵니다."),
        QString(),
        QStringLiteral("*************** [ 사용방법 ]***************"),
        QStringLiteral("1. 편집할  Excel 문서 열기."),
        QStringLiteral("  - 버튼을 클릭하면 자동으로 편집 가능한 Excel 문서가 열립니다."),
        QStringLiteral("  - Excel 문서 작성이 완료되면 저장후 문서를 닫습니다. "),
        QString(),
        QStringLiteral("2.  Excel Data  불러오기."),
        QStringLiteral("  - Excel문서에서 불러온 데이터중 오타가 났거나 수정할 내용은 직접 쎌을 선택하여 수정할 수 있습니다."),
        QStringLiteral("  - 왼쪽 하단의 Navigator를 이용하여 추가 또는 삭제등이 가능합니다. 표 끝의 빈 행은 - 버튼으로 "
                       "지운 뒤 3번을 진행하세요."),
        QString(),
        QStringLiteral("3. 코반투로 넣기."),
        QStringLiteral("순으로 진행하시면 코반투에 사원이 등록및 수정됩니다."),
        QString(),
        QStringLiteral(" ***********[ Excel 문서의 위치 ]***********"),
        QStringLiteral("%1 에 Excel 문서가 있으므로 편집하거나 불러오기 할 때 사용하십시오.")
            .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata")))),
    };
    d.gridName = QStringLiteral("eiGrid1TV1");
    const int widths[] = {110, 130, 120, 120, 220};
    for (int c = 0; c < kEmployeeImportHeaders.size(); ++c)
        d.columns.push_back({QLatin1String(kColumnFields[c]), kEmployeeImportHeaders[c], widths[c]});
    d.readRow = readEmployeeRow;
    d.readFailure = readFailure;
    d.gaugeStepsPerRow = 2; // the passwords of the new employees, then the write
    // The password is captured by value because the description outlives this function's
    // parameters.
    d.write = [initialPassword](db::Database &db, const std::vector<ImportRow> &rows,
                                const std::function<void()> &step) {
        return importEmployees(db, rows, initialPassword, step);
    };
    d.completed = QStringLiteral("사원 등록을 완료 하였습니다.");
    d.readCompleted = kEmployeeListRead;
    return d;
}

QString installedInitialPassword(const ProgramFolder &folder)
{
    // Read once, while the import window is being constructed; a setting changed afterwards
    // reaches only the next window.
    ini::IniFile userIni(folder.userIniPath());
    userIni.load();
    return installationSettings(userIni).initialPassword;
}

TEmployeeImport_f::TEmployeeImport_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : ImportWindow(dm, folder, employeeImportDescription(folder, installedInitialPassword(folder)), parent)
{
}

} // namespace kovantu::app
