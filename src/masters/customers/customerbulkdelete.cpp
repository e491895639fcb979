/*
 * Shows the customers whose cu_inout is 'I' in a grid with tick boxes and deletes the ticked ones
 * in one transaction, with or without their deals. The dialog loads the list when shown, asks a
 * question built from the range box and the ticks, then hands the chosen keys to deleteCustomers,
 * reloads and emits customersDeleted. The employee restriction is applied twice, once to the list
 * query and once inside the transaction. The column list, the grid columns and the bands are
 * matched by position, so they must change together.
 */
#include "masters/customers/customerbulkdelete.h"

#include "app/bulklist.h"
#include "app/dealrowlocks.h"
#include "masters/customers/customerrecord.h"
#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "app/styles.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace kovantu::app {

// With onlyEmployee set, each customer's cu_da_no is read again inside the transaction, because it
// may have changed since the list was loaded. For employee 7, a ticked customer that has since
// moved to employee 9 is passed over without an error, and the others are still deleted. Without
// onlyEmployee the keys are taken as given and that query is not run.
void deleteCustomers(db::Database &db, const std::vector<int> &customers, BulkDeleteRange range,
                     const TrashStamp &stamp, std::optional<int> onlyEmployee)
{
    db::withTransaction(db, [&] {
        std::vector<int> chosen;
        for (int cu : customers)
            if (!onlyEmployee
                || db::scalarInt(db, QStringLiteral("select cu_da_no from customer where cu_no = :cu"), {{"cu", cu}})
                       == *onlyEmployee)
                chosen.push_back(cu);
        // Every chosen customer's rows at once, in the one order of deal writers.
        DealMasterKeys masters;
        // Keys are gathered over all chosen customers before the first lock. Locking inside the
        // delete loop instead could let one run over customers 4 and 9 and another over 9 and 4
        // each hold a row the other waits for. When deals are kept, the customer's own key is
        // enough.
        for (int cu : chosen)
            masters.add(range == BulkDeleteRange::WithDeals ? customerDealMasters(db, cu) : DealMasterKeys{{cu}, {}, {}});
        lockDealMasters(db, masters);
        for (int cu : chosen) {
            if (range == BulkDeleteRange::WithDeals)
                DeleteCustomerAndDeals(db, cu, stamp);
            else
                DeleteCustomerKeepDeals(db, cu);
        }
    });
}

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// The values serve as positions in gridBands(), so a new band goes at the same place in both.
enum Band { KeyBand, NickBand, EmployeeBand, BookBand, LicenceBand, ContactBand, OtherBand };

// The returned function owns its copy of the pairs, so it stays valid after the caller's vector is
// gone. Pairs are searched in order and the first match wins.
std::function<QString(const QVariant &)> words(std::vector<std::pair<QString, QString>> map)
{
    return [map = std::move(map)](const QVariant &v) {
        const QString code = v.toString();
        for (const auto &[letter, word] : map)
            if (letter == code)
                return word;
        // A code without a pair shows as a blank cell, not as its raw letter.
        return QString();
    };
}

// Database columns of the list query, in the order of the grid's columns after the tick.
const char *const kListColumns[] = {
    "cu_no",        "cu_code",      "cu_nick",     "da_no",       "da_code",   "da_name",
    "bo_no",        "bo_code",      "bo_name",     "cu_saupcode", "cu_subcode", "cu_name",
    "cu_daepyo",    "cu_cpost",     "cu_cadd1",    "cu_cadd2",    "cu_uptae",  "cu_jongmok",
    "cu_cudamdang", "cu_handphon",  "cu_email",    "cu_cudamdang2", "cu_handphon2", "cu_email2",
    "cu_tel1",      "cu_tel2",      "cu_fax",      "cu_gubun",    "cu_class",  "cu_tax",
    "cu_safewon",   "cu_memo",
};

// Apart from the tick, column order must equal kListColumns: the tick has no database column, so
// cu_no, the first entry there, lands in CUNO, the second column here. A column added to just one
// of the two shifts every value after it. CUNO is hidden but needed, since chosenCustomers() reads
// the keys from it.
std::vector<GridColumn> gridColumns(const Settings &settings)
{
    GridColumn tick = bulkDeleteColumn("CHOICE", QString(), KeyBand, 28);
    tick.kind = ColumnKind::Tick;
    tick.editable = true;
    tick.focusable = true;
    GridColumn safewon = bulkDeleteColumn("SAFEWON", QStringLiteral("적정잔액"), OtherBand);
    safewon.kind = ColumnKind::Number;
    safewon.numberFormat = text::NumberFormat::format_0;
    GridColumn gubun = bulkDeleteColumn("GUBUN", QStringLiteral("구분"), OtherBand, 60);
    gubun.displayText = [](const QVariant &v) { return customerKindWord(v.toString()); };
    GridColumn level = bulkDeleteColumn("CLASS", QStringLiteral("출고등급"), OtherBand, 70);
    // The level names are copied when the columns are built, in the constructor, so a later change
    // of the settings does not reach a window that already exists.
    std::vector<std::pair<QString, QString>> levels;
    for (const QString &l : kPriceLevelLetters)
        levels.emplace_back(l, settings.priceLevelName(l));
    level.displayText = words(levels);
    GridColumn tax = bulkDeleteColumn("TAX", QStringLiteral("과세구분"), OtherBand, 70);
    tax.displayText = [](const QVariant &v) { return taxTypeListWord(v.toString()); };
    return {
        tick,
        bulkDeleteHiddenColumn("CUNO", KeyBand),
        bulkDeleteColumn("CODE", QStringLiteral("거래처코드"), KeyBand),
        bulkDeleteColumn("NICK", QStringLiteral("거래처명"), NickBand, 140),
        bulkDeleteHiddenColumn("DANO", EmployeeBand),
        bulkDeleteColumn("DACODE", QStringLiteral("코드"), EmployeeBand, 70),
        bulkDeleteColumn("DANAME", QStringLiteral("사원명"), EmployeeBand),
        bulkDeleteHiddenColumn("BONO", BookBand),
        bulkDeleteColumn("BOCODE", QStringLiteral("코드"), BookBand, 70),
        bulkDeleteColumn("BONAME", QStringLiteral("장부명"), BookBand),
        bulkDeleteColumn("SAUPCODE", QStringLiteral("사업자번호"), LicenceBand, 100),
        bulkDeleteColumn("SUBCODE", QStringLiteral("종사업장번호"), LicenceBand, 90),
        bulkDeleteColumn("NAME", QStringLiteral("상호"), LicenceBand, 140),
        bulkDeleteColumn("DAEPYO", QStringLiteral("대표자명"), LicenceBand),
        bulkDeleteColumn("CPOST", QStringLiteral("우편번호"), LicenceBand, 70),
        bulkDeleteColumn("CADD1", QStringLiteral("주소1"), LicenceBand, 160),
        bulkDeleteColumn("CADD2", QStringLiteral("주소2"), LicenceBand, 120),
        bulkDeleteColumn("UPTAE", QStringLiteral("업태"), LicenceBand),
        bulkDeleteColumn("JONGMOK", QStringLiteral("종목"), LicenceBand),
        bulkDeleteColumn("CUDAMDANG", QStringLiteral("담당1"), ContactBand),
        bulkDeleteColumn("HANDPHON", QStringLiteral("휴대폰1"), ContactBand, 100),
        bulkDeleteColumn("EMAIL", QStringLiteral("e-mail1"), ContactBand, 130),
        bulkDeleteColumn("CUDAMDANG2", QStringLiteral("담당2"), ContactBand),
        bulkDeleteColumn("HANDPHON2", QStringLiteral("휴대폰2"), ContactBand, 100),
        bulkDeleteColumn("EMAIL2", QStringLiteral("e-mail2"), ContactBand, 130),
        bulkDeleteColumn("TEL1", QStringLiteral("전화1"), ContactBand, 100),
        bulkDeleteColumn("TEL2", QStringLiteral("전화2"), ContactBand, 100),
        bulkDeleteColumn("FAX", QStringLiteral("FAX"), ContactBand, 100),
        gubun,
        level,
        tax,
        safewon,
        bulkDeleteColumn("MEMO", QStringLiteral("메모"), OtherBand, 160),
    };
}

// One entry for each Band value, in the same order. The bands with an empty caption each pass a
// distinct key text.
std::vector<grid::GridBand> gridBands()
{
    return {grid::GridBand(QString(), true, QStringLiteral("key")),
            grid::GridBand(QString(), true, QStringLiteral("nick")),
            grid::GridBand(QStringLiteral("담당사원")),
            grid::GridBand(QStringLiteral("주결제 장부")),
            grid::GridBand(QStringLiteral("사업자 등록증 정보")),
            grid::GridBand(QStringLiteral("연락처")),
            grid::GridBand(QString(), true, QStringLiteral("other"))};
}

} // namespace

TCustomerBlockDelete_f::TCustomerBlockDelete_f(Tdbmdl_f &dm, QWidget *parent, QString layoutPath)
    : FirstShowDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("CustomerBlockDelete_f"));
    setWindowTitle(QStringLiteral("일괄 거래처 삭제"));
    resize(1100, 620);

    lab_title = boldTitle(this, QStringLiteral("lab_title"), QStringLiteral("일괄 거래처 삭제"), 18);

    const BulkActions actions = bulkActions(this);
    ac_sav = actions.save;
    ac_ext = actions.close;
    connect(ac_sav, &QAction::triggered, this, &TCustomerBlockDelete_f::ac_savExecute);
    connect(ac_ext, &QAction::triggered, this, &TCustomerBlockDelete_f::ac_extExecute);
    const BulkButtons buttons = bulkButtons(this, actions);
    btn_sav = buttons.save;
    btn_ext = buttons.close;

    auto *titleBar = new QHBoxLayout;
    titleBar->addWidget(lab_title);
    titleBar->addStretch(1);
    titleBar->addWidget(btn_ext);

    cbx_DelRange = new QComboBox(this);
    cbx_DelRange->setObjectName(QStringLiteral("cbx_DelRange"));
    // The item order matters: ac_savExecute turns the index straight into a BulkDeleteRange.
    cbx_DelRange->addItems({kRangeCustomerOnly, kRangeAll});
    cbx_DelRange->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto *rangeBar = new QHBoxLayout;
    auto *rangeLabel = new QLabel(QStringLiteral("삭제 조건"), this);
    rangeBar->addWidget(rangeLabel);
    rangeBar->addWidget(cbx_DelRange);
    rangeBar->addWidget(btn_sav);
    rangeBar->addStretch(1);

    cudGrid1TV1 = new grid::Grid(gridColumns(Settings(dm_.InfoData1)), gridBands(), this);
    cudGrid1TV1->setObjectName(QStringLiteral("cudGrid1TV1"));
    markTickedRows(*cudGrid1TV1);

    // A caller may pass its own layout file; an empty path falls back to one under the program
    // folder.
    if (layoutPath.isEmpty())
        layoutPath = ProgramFolder().filePath(QStringLiteral("TableConf/CustomerBlockDelete1.ini"));
    layout_ = bulkDeleteLayout(*cudGrid1TV1, layoutPath, this);
    ac_SettingSave = layout_->saveAction();
    ac_SettingOriginal = layout_->removeAction();

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(10, 8, 10, 10);
    v->addLayout(titleBar);
    v->addLayout(rangeBar);
    v->addWidget(cudGrid1TV1, 1);
}

void TCustomerBlockDelete_f::FormShow()
{
    // Start from the range that keeps the deals, so that deleting them takes a deliberate choice.
    cbx_DelRange->setCurrentIndex(0);
    showBulkList(*this, *cudGrid1TV1, *layout_);
    loadList();
}

// No value means no restriction, which is the result for any da_view other than exactly "N", an
// empty one included.
std::optional<int> TCustomerBlockDelete_f::restrictedEmployee() const
{
    // The register's rule: exactly the employee's own key.
    if (dm_.employee(QStringLiteral("da_view")) != QLatin1String("N"))
        return std::nullopt;
    return dm_.EmployeeData1.integer(QStringLiteral("da_no"));
}

// The left joins keep customers that have no employee or book; their joined columns are simply
// empty.
void TCustomerBlockDelete_f::loadList()
{
    QString sql = QStringLiteral(
        "select c.*, d.da_no, d.da_code, d.da_name, b.bo_no, b.bo_code, b.bo_name from customer c "
        "left join damdang d on d.da_no = c.cu_da_no left join books b on b.bo_no = c.cu_bo_no "
        "where c.cu_inout = 'I'");
    db::Params params;
    // da_view "N": only the employee's own customers are shown, so only they can be deleted.
    if (const std::optional<int> employee = restrictedEmployee()) {
        // Customers without an employee drop out here too, as a null cu_da_no equals no key. The
        // condition must be added before the order clause below.
        sql += QStringLiteral(" and c.cu_da_no = :dano");
        params.emplace_back(QStringLiteral("dano"), *employee);
    }
    sql += customerListOrder(Settings(dm_.InfoData1));
    cudGrid1TV1->setRows(tickableRows(db::readRows(dm_.FDConnection1, sql, params), kListColumns));
    cudGrid1TV1->focusFirstShown(); // the filter row stays in force across reloads
}

std::vector<int> TCustomerBlockDelete_f::chosenCustomers() const
{
    return tickedShownKeys(*cudGrid1TV1, QStringLiteral("CUNO"));
}

QString TCustomerBlockDelete_f::question() const
{
    return QStringLiteral("삭제 조건 : ") + cbx_DelRange->currentText() + QLatin1Char('\n')
           + QStringLiteral("삭제할 거래처 : %1곳").arg(chosenCustomers().size()) + QLatin1Char('\n')
           + QStringLiteral("정말로 삭제 하시겠습니까?");
}

void TCustomerBlockDelete_f::ac_savExecute()
{
    const int index = cbx_DelRange->currentIndex();
    // A failed run kept nothing; the ticks stay for another try.
    if (!confirmAndRun(
            this, question(),
            [&] {
                // An index outside the two items, such as -1 for no selection, deletes nothing.
                if (index == 0 || index == 1)
                    deleteCustomers(dm_.FDConnection1, chosenCustomers(), BulkDeleteRange(index),
                                    TrashStamp::now(), restrictedEmployee());
            },
            kCustomerDeleteFailed))
        return;
    // Reached only after a run that succeeded; the reload comes first, so receivers of the signal
    // find this list already up to date.
    loadList();
    emit customersDeleted();
}

void TCustomerBlockDelete_f::ac_extExecute()
{
    // The dialog result is Rejected even when customers were deleted, so an opener must rely on
    // customersDeleted to learn of it.
    reject();
}

} // namespace kovantu::app
