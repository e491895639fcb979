/*
 * Lists the product groups in a picker and hands the chosen one to the product window. Both
 * searches go through fill, which hands the rows it reads to the base dialog, and a choice writes
 * back only while the shared caller tag is "product". runProductGroupFind sets that tag before the
 * dialog runs, and the installed hooks are how the product register reaches it.
 */
#include "masters/products/productgroupfind.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "masters/products/productgroup.h"
#include "masters/products/producthooks.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"

#include <QLineEdit>
#include <QSqlQuery>

namespace kovantu::app {

namespace {

const QString F_NO = QStringLiteral("pfGrid1TV1no");
const QString F_CODE = QStringLiteral("pfGrid1TV1code");
const QString F_NAME = QStringLiteral("pfGrid1TV1name");

// The order of key, code and name here is the order in which fill builds each record.
std::vector<grid::GridColumn> groupColumns()
{
    return {PickerDialog::keyColumn(F_NO), PickerDialog::listColumn(F_CODE, QStringLiteral("코드"), 90),
            PickerDialog::listColumn(F_NAME, QStringLiteral("이름"), 180)};
}

} // namespace

TProductGroupFind_f::TProductGroupFind_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : PickerDialog(dm, folder,
                   {QStringLiteral("ProductGroupFind_f"), QStringLiteral("제품 대분류 찾기"), QStringLiteral("pfGrid1"),
                    QStringLiteral("ProductGroupFind.ini"), 160, QSize(440, 480)},
                   groupColumns(), parent),
      pfGrid1(list())
{
}

void TProductGroupFind_f::acFindAllExecute()
{
    fill(QString(), {});
}

void TProductGroupFind_f::acFiindPartExecute()
{
    // The condition is appended straight to the table name, so it needs its leading blank. The
    // typed text is bound as a parameter, so quotes in it need no escaping.
    fill(QStringLiteral(" where pb_name containing :text"), {{QStringLiteral("text"), edt_find->text()}});
}

void TProductGroupFind_f::fill(const QString &condition, const db::Params &params)
{
    fillList([&] {
        std::vector<grid::Record> rows;
        const db::RowSet q = db::readRows(dm_.FDConnection1,
                                          QStringLiteral("select pb_no, pb_code, pb_name from pr_bunryu") + condition
                                              + productGroupListOrder(Settings(dm_.InfoData1)),
                                          params);
        for (int i = 0; i < q.rowCount(); ++i)
            rows.push_back({int(q.integer(i, 0)), q.string(i, 1), q.string(i, 2)});
        return rows;
    });
}

void TProductGroupFind_f::choose(int record)
{
    pg_SelLine = record;
    // Under another tag the row is only remembered in pg_SelLine and no window is written to.
    if (callerTags.ProductGroupFindCaller != QLatin1String("product"))
        return;
    QWidget *product = pickWindow(QStringLiteral("TProduct_f"));
    if (!product)
        return;
    const PickWriter w(product);
    w.formValue(QStringLiteral("PbNo"), pfGrid1->value(record, F_NO).toInt());
    w.text(QStringLiteral("edt_bunryu"), pfGrid1->value(record, F_NAME).toString());
    w.focus(QStringLiteral("ced_inprice"));
}

void runProductGroupFind(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent, const QString &typed)
{
    callerTags.ProductGroupFindCaller = QStringLiteral("product");
    TProductGroupFind_f picker(dm, folder, parent);
    picker.edt_find->setText(typed);
    picker.exec();
}

void installProductGroupHooks(Tdbmdl_f &dm, const ProgramFolder &folder)
{
    ProductWindowHooks &hooks = productWindowHooks();
    // The data module is captured by reference and must outlive the hooks; the folder is copied
    // into each of them.
    hooks.groupRegister = [&dm, folder](QWidget *parent) {
        TProductGroup_f window(dm, folder, parent);
        window.exec();
    };
    hooks.groupFind = [&dm, folder](QWidget *parent, const QString &typed) {
        runProductGroupFind(dm, folder, parent, typed);
    };
}

} // namespace kovantu::app
