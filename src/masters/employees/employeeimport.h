#pragma once

#include "app/importwindow.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {

// The template workbook in exceldata.
inline const QString kEmployeeTemplate = QStringLiteral("사원등록Ver7.0이상.xlsx");
inline const QString kEmployeeListRead =
    QStringLiteral("사원 LIST 불러오기 완료.\n\n표 끝에 빈 행이 있으면 [- 삭제] 버튼으로 지운 뒤 "
                   "[3. 코반투로 넣기]를 진행하세요.");

// The import layout, columns A to E; the register's 가져오기용 writes it, the import reads it.
inline const QStringList kEmployeeImportHeaders{QStringLiteral("코드(아이디)"), QStringLiteral("사원명"),
                                                QStringLiteral("전화"), QStringLiteral("휴대폰"),
                                                QStringLiteral("이메일")};
enum EmployeeImportColumn { EmployeeCode, EmployeeName, EmployeeTel, EmployeeHand, EmployeeEmail };

// One row per list row of the register that passes its filter, in list order (code, name,
// telephone, mobile, e-mail); `step` runs after each row.
std::vector<QStringList> employeeImportRows(const grid::Grid &list, const std::function<void()> &step = {});
// Writes the header row and the rows, every cell a text cell (a code "000123" or a telephone
// "010-…" stays as written), into the first sheet. False with *error when it cannot be written.
bool writeEmployeeImportWorkbook(const QString &path, const std::vector<QStringList> &rows,
                                 QString *error = nullptr);

// The import as the shared window runs it; new employees receive `initialPassword`.
ImportDescription employeeImportDescription(const ProgramFolder &folder, const QString &initialPassword);
// Step 3: every row checked (code present and within 20 bytes, name present), then, in one
// transaction, each row updates the one employee of its exact code or inserts a new employee
// record; a code several rows hold is left out with a notice.
ImportWriteResult importEmployees(db::Database &db, const std::vector<ImportRow> &rows,
                                  const QString &initialPassword, const std::function<void()> &step = {});

// The installation's initial password every new employee receives (User.ini beside the program,
// or the environment).
QString installedInitialPassword(const ProgramFolder &folder);

// "사원 가져오기", opened modally by the register's 가져오기.
class TEmployeeImport_f : public ImportWindow {
    Q_OBJECT
public:
    TEmployeeImport_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
};

} // namespace kovantu::app
