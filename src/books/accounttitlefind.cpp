/*
 * Offers the income and expense titles in a picker and copies the chosen one into the cash-book
 * entry window. Both the full list and the search end in fill, which reads acount without the
 * built-in titles and builds the grid records. Choosing a record takes its values from the grid
 * and writes them into TExpense_f by field name, so those names have to match the ones in that
 * window.
 */
#include "books/accounttitlefind.h"

#include "app/dbmdl.h"
#include "app/settings.h"
#include "books/titlerecord.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSqlQuery>

#include <cmath>

namespace kovantu::app {

namespace {

const QString F_NO = QStringLiteral("afGrid1TV1no");
const QString F_CODE = QStringLiteral("afGrid1TV1code");
const QString F_GWAMOK = QStringLiteral("afGrid1TV1gwamok");
const QString F_WON = QStringLiteral("afGrid1TV1WON");

const QString kByTitle = QStringLiteral("항목으로");
const QString kByCode = QStringLiteral("코드로");

// The column order must match the values pushed in fill: key, code, title, amount.
std::vector<grid::GridColumn> titleColumns()
{
    grid::GridColumn won = PickerDialog::listColumn(F_WON, QStringLiteral("기초금액"), 100);
    won.kind = grid::ColumnKind::Number;
    won.numberFormat = text::NumberFormat::format_0;
    return {PickerDialog::keyColumn(F_NO, QStringLiteral("순서")),
            PickerDialog::listColumn(F_CODE, QStringLiteral("코드"), 80),
            PickerDialog::listColumn(F_GWAMOK, QStringLiteral("항목"), 180), won};
}

} // namespace

TAccountTitleFind_f::TAccountTitleFind_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : PickerDialog(dm, folder,
                   {QStringLiteral("AccountTitleFind_f"), QStringLiteral("금전출납 항목 찾기"), QStringLiteral("afGrid1"),
                    QStringLiteral("AccountTitleFind.ini"), 160, QSize(520, 440)},
                   titleColumns(), parent),
      afGrid1(list())
{
    cmb_find = new QComboBox(this);
    cmb_find->setObjectName(QStringLiteral("cmb_find"));
    cmb_find->addItems({kByTitle, kByCode});
    // Places the choice directly after the search text. It was created after the other controls,
    // and Qt's tab order follows creation, so the next line moves it there for the keyboard too.
    searchBar()->insertWidget(searchBar()->indexOf(edt_find) + 1, cmb_find);
    setTabOrder(edt_find, cmb_find);
}

void TAccountTitleFind_f::prepareShow()
{
    cmb_find->setCurrentIndex(0);
}

void TAccountTitleFind_f::acFindAllExecute()
{
    fill(QString(), {});
}

void TAccountTitleFind_f::acFiindPartExecute()
{
    // Any choice other than the code searches the title. The condition starts with "and" because
    // the query in fill already has a where clause.
    const QString column = cmb_find->currentText() == kByCode ? QStringLiteral("ac_code") : QStringLiteral("ac_gwamok");
    fill(QStringLiteral(" and ") + column + QStringLiteral(" containing :text"),
         {{QStringLiteral("text"), edt_find->text()}});
}

void TAccountTitleFind_f::fill(const QString &condition, const db::Params &params)
{
    fillList([&] {
        std::vector<grid::Record> rows;
        // Titles 1 to 4 are the deal rows' own and cannot be typed into the cash book.
        const db::RowSet q = db::readRows(dm_.FDConnection1,
                                          QStringLiteral("select ac_no, ac_code, ac_gwamok, ac_won from acount "
                                                         "where ac_no not in (1, 2, 3, 4)")
                                              + condition + accountTitleListOrder(Settings(dm_.InfoData1)),
                                          params);
        // Amounts are rounded to whole numbers, halves away from zero: 1500.5 is listed as 1501.
        for (int i = 0; i < q.rowCount(); ++i)
            rows.push_back({int(q.integer(i, 0)), q.string(i, 1), q.string(i, 2), double(std::llround(q.real(i, 3)))});
        return rows;
    });
}

void TAccountTitleFind_f::choose(int record)
{
    ac_SelLine = record;
    // Without an entry window to write to, nothing but ac_SelLine has changed.
    QWidget *entry = pickWindow(QStringLiteral("TExpense_f"));
    if (!entry)
        return;
    const PickWriter w(entry);
    // Both link fields are reset first, so the entry doesn't keep an earlier link beside the newly
    // picked title.
    w.formValue(QStringLiteral("LinkedBookNO"), 0);
    w.formValue(QStringLiteral("LinkedBookType"), QString());
    w.formValue(QStringLiteral("AccountNo"), afGrid1->value(record, F_NO).toInt());
    w.text(QStringLiteral("edt_account"), afGrid1->value(record, F_GWAMOK).toString());
    // Going through an integer gives plain digits: 1500000 stays "1500000", where formatting the
    // double by default would give "1.5e+06".
    w.text(QStringLiteral("ced_won"), QString::number(std::llround(afGrid1->value(record, F_WON).toDouble())));
    w.focus(QStringLiteral("ced_won"));
}

void runAccountTitleFind(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent, const QString &typed)
{
    TAccountTitleFind_f picker(dm, folder, parent);
    // The text survives the showing because prepareShow resets only the choice box.
    picker.edt_find->setText(typed);
    picker.exec();
}

} // namespace kovantu::app
