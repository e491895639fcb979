/*
 * Lists all products in a grid with a tick per row and deletes the ticked ones that the filter
 * still shows, in a single transaction. Pressing save asks question(), hands chosenProducts() to
 * deleteProducts and, on success, reads the list again and signals productsDeleted. The choice is
 * kept nowhere but in the grid's ticks, so the count in the question and the products deleted come
 * from the same place.
 */
#include "masters/products/productbulkdelete.h"

#include "app/bulklist.h"
#include "app/codewords.h"
#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "app/styles.h"
#include "masters/products/productdelete.h"
#include "masters/products/productrecord.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace kovantu::app {

void deleteProducts(db::Database &db, const std::vector<int> &products)
{
    db::withTransaction(db, [&] {
        // Every product first, by key, as the writers of deal rows take them.
        db::lockRows(db, QStringLiteral("product"), QStringLiteral("pr_no"), products);
        // The loop runs inside the transaction, so if the third product fails, the deletes of the
        // first two are undone with it.
        for (int pr : products)
            DeleteProductKeepLines(db, pr);
    });
}

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// The values are the positions of the bands in gridBands(): 0 product, 1 group, 2 price.
// Reordering one without the other puts columns under the wrong heading.
enum Band { ProductBand, GroupBand, PriceBand };

// A decimals setting is cast straight to the enumerator of the same value, so a setting of 2 gives
// the NumberFormat with value 2; without a setting the column keeps the designed format.
GridColumn number(const char *field, const QString &caption, int band, std::optional<int> decimals,
                  text::NumberFormat designed)
{
    GridColumn c = bulkDeleteColumn(field, caption, band);
    c.kind = ColumnKind::Number;
    c.numberFormat = decimals ? static_cast<text::NumberFormat>(*decimals) : designed;
    return c;
}

// Database columns of the list query, in the order of the grid's columns after the tick.
const char *const kListColumns[] = {
    "pr_no",         "pr_code",       "pr_pummyung",   "pr_gukuk",      "pr_danwi",      "pr_safesu",
    "pr_tex",        "pb_no",         "pb_code",       "pb_name",       "pr_inprice",    "pr_outprice",
    "pr_outprice_b", "pr_outprice_c", "pr_outprice_d", "pr_outprice_e", "pr_outprice_f", "pr_memo",
};

// Builds 19 columns: the tick and one for each of the 18 names in kListColumns, hidden ones
// included. A column added, moved or removed here needs the same change there, or values land in
// the wrong columns.
std::vector<GridColumn> gridColumns(const Settings &settings)
{
    GridColumn tick = bulkDeleteColumn("CHOICE", QString(), ProductBand, 28);
    tick.kind = ColumnKind::Tick;
    tick.editable = true;
    tick.focusable = true;
    GridColumn tax = bulkDeleteColumn("TAX", QStringLiteral("과세구분"), ProductBand, 70);
    tax.displayText = [](const QVariant &v) { return taxTypeListWord(v.toString()); };
    const std::optional<int> qty = settings.quantityDecimals();
    const std::optional<int> price = settings.priceDecimals();
    std::vector<GridColumn> cols{
        tick,
        bulkDeleteHiddenColumn("NO", ProductBand),
        bulkDeleteColumn("CODE", QStringLiteral("코드"), ProductBand, 80),
        bulkDeleteColumn("PUMMYUNG", QStringLiteral("품명"), ProductBand, 160),
        bulkDeleteColumn("GUKUK", QStringLiteral("규격"), ProductBand, 100),
        bulkDeleteColumn("DANWI", QStringLiteral("단위"), ProductBand, 60),
        number("SAFESU", QStringLiteral("적정재고"), ProductBand, qty, text::NumberFormat::format_s3),
        tax,
        bulkDeleteHiddenColumn("PBNO", GroupBand, QStringLiteral("번호")),
        bulkDeleteColumn("PBCODE", QStringLiteral("코드"), GroupBand, 70),
        bulkDeleteColumn("PBNAME", QStringLiteral("분류"), GroupBand, 100),
        number("INPRICE", QStringLiteral("입고가"), PriceBand, price, text::NumberFormat::format_0),
    };
    const char *const prices[] = {"OUTPRICEA", "OUTPRICEB", "OUTPRICEC", "OUTPRICED", "OUTPRICEE", "OUTPRICEF"};
    // Field and level letter go by the same index: i = 0 is OUTPRICEA with the first letter, i = 5
    // is OUTPRICEF with the sixth. kListColumns has pr_outprice to pr_outprice_f in the same
    // order.
    for (int i = 0; i < 6; ++i)
        cols.push_back(number(prices[i], settings.priceLevelName(kPriceLevelLetters.at(i)), PriceBand, price,
                              text::NumberFormat::format_0));
    cols.push_back(bulkDeleteColumn("MEMO", QStringLiteral("메모"), PriceBand, 160));
    return cols;
}

std::vector<grid::GridBand> gridBands()
{
    return {grid::GridBand(QStringLiteral("품목")), grid::GridBand(QStringLiteral("품목분류")),
            grid::GridBand(QStringLiteral("단가"))};
}

} // namespace

// Builds the window without reading products; that waits for FormShow. Decimals and price captions
// are taken from InfoData1 here, once, so the settings must be in place before the window is made.
TProductBlockDelete_f::TProductBlockDelete_f(Tdbmdl_f &dm, QWidget *parent, QString layoutPath)
    : FirstShowDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("ProductBlockDelete_f"));
    setWindowTitle(QStringLiteral("일괄 품목 삭제"));
    resize(1100, 620);

    lab_title = boldTitle(this, QStringLiteral("lab_title"), QStringLiteral("일괄 품목 삭제"), 18);

    const BulkActions actions = bulkActions(this);
    ac_sav = actions.save;
    ac_ext = actions.close;
    connect(ac_sav, &QAction::triggered, this, &TProductBlockDelete_f::ac_savExecute);
    connect(ac_ext, &QAction::triggered, this, &TProductBlockDelete_f::ac_extExecute);
    const BulkButtons buttons = bulkButtons(this, actions);
    btn_sav = buttons.save;
    btn_ext = buttons.close;

    auto *titleBar = new QHBoxLayout;
    titleBar->addWidget(lab_title);
    titleBar->addStretch(1);
    titleBar->addWidget(btn_sav);
    titleBar->addWidget(btn_ext);

    prdGrid1TV1 = new grid::Grid(gridColumns(Settings(dm_.InfoData1)), gridBands(), this);
    prdGrid1TV1->setObjectName(QStringLiteral("prdGrid1TV1"));
    markTickedRows(*prdGrid1TV1);

    if (layoutPath.isEmpty())
        layoutPath = ProgramFolder().filePath(QStringLiteral("TableConf/ProductBlockDelete1.ini"));
    layout_ = bulkDeleteLayout(*prdGrid1TV1, layoutPath, this);
    ac_SettingSave = layout_->saveAction();
    ac_SettingOriginal = layout_->removeAction();

    lab_note1 = new QLabel(QStringLiteral("- 품목을 삭제해도 해당 품목의 거래 내역(매입, 매출...)은 삭제되지 않으며, "
                                          "삭제한 품목들의 기존 거래 내역은 근거 없는 거래로 남습니다."),
                           this);
    lab_note1->setObjectName(QStringLiteral("lab_note1"));
    lab_note2 = new QLabel(QStringLiteral("- 중복된 품목 등록으로 인해 품목 삭제를 원하다면 병합을 권장합니다."), this);
    lab_note2->setObjectName(QStringLiteral("lab_note2"));

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(10, 8, 10, 10);
    v->addLayout(titleBar);
    v->addWidget(prdGrid1TV1, 1);
    v->addWidget(lab_note1);
    v->addWidget(lab_note2);
}

void TProductBlockDelete_f::FormShow()
{
    showBulkList(*this, *prdGrid1TV1, *layout_);
    loadList();
}

void TProductBlockDelete_f::loadList()
{
    // Active and stopped products alike.
    const QString sql =
        QStringLiteral("select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_tex, p.pr_inprice, "
                       "p.pr_outprice, p.pr_outprice_b, p.pr_outprice_c, p.pr_outprice_d, p.pr_outprice_e, "
                       "p.pr_outprice_f, p.pr_su, p.pr_nowsu, p.pr_safesu, p.pr_inout, p.pr_memo, "
                       "pb.pb_no, pb.pb_code, pb.pb_name "
                       "from product p left join pr_bunryu pb on (p.pr_pb_no = pb.pb_no)")
        + productListOrder(Settings(dm_.InfoData1));
    // The select has another column order than kListColumns and some columns the list does not
    // use, such as pr_su and pr_inout, so the values are picked by name. The left join keeps
    // products without a group.
    prdGrid1TV1->setRows(tickableRows(db::readRows(dm_.FDConnection1, sql), kListColumns));
    prdGrid1TV1->focusFirstShown(); // the filter row stays in force across reloads
}

std::vector<int> TProductBlockDelete_f::chosenProducts() const
{
    return tickedShownKeys(*prdGrid1TV1, QStringLiteral("NO"));
}

// Counts at the moment of the call: with four ticked rows of which the filter hides one, it names
// 3.
QString TProductBlockDelete_f::question() const
{
    return QStringLiteral("정말로 삭제 하시겠습니까?\n"
                          "1) 표에서 선택한 품목들은 품목List에서 완전히 삭제되며,\n"
                          "2) 선택한 품목들의 기존 거래 내역은 코드 없는 거래로 남습니다.\n")
           + QStringLiteral("삭제할 품목 : %1개").arg(chosenProducts().size());
}

// The question's text is made before the run, and the run reads the choice from the grid again;
// both go through chosenProducts(), so they agree as long as the grid does not change in between.
void TProductBlockDelete_f::ac_savExecute()
{
    // A failed run kept nothing; the ticks stay for another try.
    if (!confirmAndRun(this, question(), [this] { deleteProducts(dm_.FDConnection1, chosenProducts()); },
                       kProductBulkDeleteFailed))
        return;
    // Reached only after a committed run. Reading again takes the deleted products out of this
    // list before the register is told to reload its own.
    loadList();
    emit productsDeleted();
}

void TProductBlockDelete_f::ac_extExecute()
{
    // Gives the rejected result even if products were deleted before, so a caller has to go by
    // productsDeleted and not by the dialog result.
    reject();
}

} // namespace kovantu::app
