/*
 * Lists in-service employees in a picker and copies the chosen one into the window that asked for
 * it. Both search actions run fill, which differs between them just in the name filter. A choice
 * goes through choose, which rebuilds the employee from the grid cells with pickOf and passes it
 * to writeEmployeePick. That function turns the caller tag into a window class, finds the window
 * and sets its values by name. The tag sits in the shared callerTags and is read when the choice
 * is made, so it must still name the opener at that moment.
 */
#include "access/employeefind.h"

#include "app/picking.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"

#include <QHash>
#include <QLineEdit>
#include <QSqlQuery>

namespace kovantu::app {

QString employeeRoleWord(const QString &belong, const QString &type)
{
    // Origin is tested before type: "P" with "U" gives an empty word, while "H" with an empty type
    // still counts as "최고 관리자".
    if (belong != QLatin1String("H"))
        return {};
    return type == QLatin1String("U") ? QStringLiteral("권한 사용자") : QStringLiteral("최고 관리자");
}

namespace {

// Tags match exactly, including case: "customer" is found, "Customer" is not. An unknown tag
// yields an empty string, which the caller takes as no window. The merge and report windows appear
// twice because one window has two places to fill.
QString employeeTargetClass(const QString &tag)
{
    static const QHash<QString, QString> classes{
        {QStringLiteral("customer"), QStringLiteral("Tcustomer_f")},
        {QStringLiteral("Estimate"), QStringLiteral("TEstimate_f")},
        {QStringLiteral("Order"), QStringLiteral("TOrder_f")},
        {QStringLiteral("DealManagement"), QStringLiteral("TDealManagement_f")},
        {QStringLiteral("Deal"), QStringLiteral("TDeal_f")},
        {QStringLiteral("EmployeeMergeD"), QStringLiteral("TEmployeeMerge_f")},
        {QStringLiteral("EmployeeMergeR"), QStringLiteral("TEmployeeMerge_f")},
        {QStringLiteral("ReportEmployee8Start"), QStringLiteral("TReportEmployee8_f")},
        {QStringLiteral("ReportEmployee8End"), QStringLiteral("TReportEmployee8_f")},
    };
    return classes.value(tag);
}

} // namespace

bool writeEmployeePick(const Tdbmdl_f &dm, const QString &tag, const EmployeePick &p)
{
    const QString cls = employeeTargetClass(tag);
    QWidget *window = cls.isEmpty() ? nullptr : pickWindow(cls);
    if (!window)
        return false;
    const PickWriter w(window);
    if (tag == QLatin1String("customer")) {
        w.formValue(QStringLiteral("DaNo"), p.da_no);
        w.text(QStringLiteral("edt_damdang"), p.da_name);
        w.focus(QStringLiteral("edt_books"));
    } else if (tag == QLatin1String("Estimate") || tag == QLatin1String("Order")) {
        w.tick(QStringLiteral("cb_damdang"), false);
        w.formValue(QStringLiteral("da_no"), p.da_no);
        w.formValue(QStringLiteral("dacode"), p.da_code);
        w.text(QStringLiteral("edt_damdang"), p.da_name);
        w.text(QStringLiteral("edt_handphon"), p.da_hand);
        w.text(QStringLiteral("edt_mail"), p.da_email);
        w.focus(QStringLiteral("edt_handphon"));
    } else if (tag == QLatin1String("DealManagement")) {
        w.formValue(QStringLiteral("da_no"), p.da_no);
        w.text(QStringLiteral("edt_damdang"), p.da_name);
        w.focus(QStringLiteral("cmb_tax"));
    } else if (tag == QLatin1String("Deal")) {
        w.formValue(QStringLiteral("da_no"), p.da_no);
        w.text(QStringLiteral("edt_dacode"), p.da_code);
        w.text(QStringLiteral("edt_damdang"), p.da_name);
        w.text(QStringLiteral("edt_da_hand"), p.da_hand);
        // The field to focus depends on the page in use, so this branch asks focusDealByPage
        // instead of naming a widget. It is the one use of dm in this function.
        focusDealByPage(w, dm);
    } else if (tag == QLatin1String("EmployeeMergeD")) {
        // Both merge tags reach the same window; the tag alone decides whether the employee lands
        // in NoDelete or in NoRemain.
        w.formValue(QStringLiteral("NoDelete"), p.da_no);
        w.text(QStringLiteral("edt_dcode"), p.da_code);
        w.text(QStringLiteral("edt_dname"), p.da_name);
    } else if (tag == QLatin1String("EmployeeMergeR")) {
        w.formValue(QStringLiteral("NoRemain"), p.da_no);
        w.text(QStringLiteral("edt_rcode"), p.da_code);
        w.text(QStringLiteral("edt_rname"), p.da_name);
    } else if (tag == QLatin1String("ReportEmployee8Start")) {
        // A start pick sets both ends, so the range is one employee until an end is picked.
        // Picking 003 gives 003 to 003, then 010 as the end gives 003 to 010; picking 005 as the
        // start again gives 005 to 005.
        w.formValue(QStringLiteral("StartCode"), p.da_code);
        w.formValue(QStringLiteral("EndCode"), p.da_code);
        w.text(QStringLiteral("startemployee"), p.da_name);
        w.text(QStringLiteral("endemployee"), p.da_name);
        w.emptyList(QStringLiteral("cxGrid1TV1"));
    } else { // ReportEmployee8End
        // Reached by elimination. A tag added to employeeTargetClass without its own branch above
        // would be written as a report end.
        w.formValue(QStringLiteral("EndCode"), p.da_code);
        w.text(QStringLiteral("endemployee"), p.da_name);
        w.emptyList(QStringLiteral("cxGrid1TV1"));
    }
    return true;
}

// ---------------------------------------------------------------- the window

namespace {

grid::GridColumn column(const char *field, const char *caption, int width)
{
    return PickerDialog::listColumn(QLatin1String(field), QString::fromUtf8(caption), width);
}

// The order here must match the values pushed for a row in fill, with the key first. pickOf reads
// the cells by these names, so a renamed column must be renamed there too. The role column is for
// display and is not part of a pick.
std::vector<grid::GridColumn> pickerColumns()
{
    return {PickerDialog::keyColumn(QStringLiteral("pfGrid1TV1no")),
            column("pfGrid1TV1code", "아이디", 90),
            column("pfGrid1TV1name", "사원명", 110),
            column("pfGrid1TV1hand", "휴대폰", 110),
            column("pfGrid1TV1email", "e-mail", 170),
            column("pfGrid1TV1type", "프로그램권한", 100)};
}

} // namespace

TEmployeeFind_f::TEmployeeFind_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : PickerDialog(dm, folder,
                   {QStringLiteral("EmployeeFind_f"), QStringLiteral("담당 사원 찾기"), QStringLiteral("pfGrid1"),
                    QStringLiteral("EmployeeFind.ini"), 160, QSize(640, 420)},
                   pickerColumns(), parent),
      pfGrid1(list())
{
}

// Ignores whatever stands in edt_find.
void TEmployeeFind_f::acFindAllExecute()
{
    fill(false);
}

void TEmployeeFind_f::acFiindPartExecute()
{
    fill(true);
}

void TEmployeeFind_f::fill(bool byName)
{
    // The row loop below reads these columns by position: 0 to 4 go straight into cells, 5 and 6
    // are merged into one role word. A column inserted in the middle shifts them all.
    QString sql = QStringLiteral("select da_no, da_code, da_name, da_hand, da_email, da_belong, da_type "
                                 "from damdang where da_inout = 'I'");
    db::Params params;
    // The search text is bound as a parameter, so quotes in a name cannot break the statement. In
    // Firebird, containing matches anywhere in the name without regard to case.
    if (byName) {
        sql += QStringLiteral(" and da_name containing :text");
        params.emplace_back(QStringLiteral("text"), edt_find->text());
    }
    // "제품순" sorts by employee name here. With any other value the statement has no order by, and
    // the server is free to choose the order.
    const QString order = dm_.setting(QStringLiteral("ki_orderby"));
    if (order == QStringLiteral("코드순"))
        sql += QStringLiteral(" order by da_code");
    else if (order == QStringLiteral("제품순"))
        sql += QStringLiteral(" order by da_name");
    // The lambda holds sql and params by reference, and both are locals of fill, so it has to run
    // before fill returns.
    fillList([&] {
        std::vector<grid::Record> rows;
        const db::RowSet q = db::readRows(dm_.FDConnection1, sql, params);
        for (int i = 0; i < q.rowCount(); ++i)
            rows.push_back({int(q.integer(i, 0)), q.string(i, 1), q.string(i, 2), q.string(i, 3), q.string(i, 4),
                            employeeRoleWord(q.string(i, 5), q.string(i, 6))});
        return rows;
    });
}

// Reads back what the list was loaded with and does not query again, so a change made to the
// employee since then is not in the pick.
EmployeePick TEmployeeFind_f::pickOf(int record) const
{
    EmployeePick p;
    p.da_no = pfGrid1->value(record, QStringLiteral("pfGrid1TV1no")).toInt();
    p.da_code = pfGrid1->value(record, QStringLiteral("pfGrid1TV1code")).toString();
    p.da_name = pfGrid1->value(record, QStringLiteral("pfGrid1TV1name")).toString();
    p.da_hand = pfGrid1->value(record, QStringLiteral("pfGrid1TV1hand")).toString();
    p.da_email = pfGrid1->value(record, QStringLiteral("pfGrid1TV1email")).toString();
    return p;
}

void TEmployeeFind_f::choose(int record)
{
    // Recorded before the write, so it holds the chosen record even when the tag's window is gone
    // and nothing is written.
    ps_SelLine = record;
    writeEmployeePick(dm_, callerTags.EmployeeFindCaller, pickOf(record));
}

} // namespace kovantu::app
