/*
 * Lists the employed login accounts of damdang on the left and edits the role and rights of the
 * chosen one on the right. A click reads that employee's row afresh into the rights panel, and
 * saving writes the role and all right columns in a single update. The field no says whose rights
 * the panel shows and outlives a refill of the list; da_SelLine is just his current place in it.
 * The last administrator is checked twice: before saving, for a quick answer, and inside the
 * transaction, where the refusal stops the write.
 */
#include "masters/employees/employeeauthorize.h"

#include "access/rights.h"
#include "access/rightspanel.h"
#include "app/bulklist.h"
#include "app/dbmdl.h"
#include "app/formbinding.h"
#include "app/libmain.h"
#include "app/picking.h"
#include "app/settings.h"
#include "masters/employees/employeerecord.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::app {
namespace {

// Ends inside the where clause so that a search condition and the sort order can follow. The three
// named parameters are the same for every list and are bound in fillGrid.
const char *kSelect = "select da_code, da_name, da_tel, da_hand, da_type, da_email, da_no, da_inout, da_belong "
                      "from damdang where da_belong = :dabelong and da_inout = :dainout "
                      "and da_permission = :dapermission";

// The six columns stand in the order in which rowOf fills its cells, so a change here needs the
// same change there. The key column at the end carries da_no, which daGrid1Click reads back.
std::vector<grid::GridColumn> listColumns()
{
    auto column = [](const QString &field, const char *caption, int width) {
        return PickerDialog::listColumn(field, QString::fromUtf8(caption), width);
    };
    grid::GridColumn name = column(kRightsFieldName, "사원명", 90);
    name.footer = {grid::SummaryKind::Count, QStringLiteral("Count = #,##0")};
    name.group = name.footer;
    const grid::GridColumn key = PickerDialog::keyColumn(kRightsFieldNo, QStringLiteral("no"));
    return {column(kRightsFieldCode, "아이디", 75), name, column(kRightsFieldInout, "재직여부", 62),
            column(kRightsFieldType, "프로그램 관리 권한", 115), column(kRightsFieldHand, "휴대폰", 100), key};
}

grid::Record rowOf(const QSqlRecord &rec)
{
    return {db::asText(rec.value(QStringLiteral("da_code"))), db::asText(rec.value(QStringLiteral("da_name"))),
            employeeInoutWord(db::asText(rec.value(QStringLiteral("da_inout")))), roleListText(db::asText(rec.value(QStringLiteral("da_type")))),
            db::asText(rec.value(QStringLiteral("da_hand"))), db::asInt(rec.value(QStringLiteral("da_no")))};
}

} // namespace

// A role that is neither of the two known ones is shown as stored, so an unexpected value stays
// visible in the list. The save uses the same function for the cell it updates, which then reads
// as it would after a refill.
QString roleListText(const QString &role)
{
    if (role == kRoleAdministrator)
        return QStringLiteral("최고 관리자");
    if (role == kRoleUser)
        return QStringLiteral("권한 사용자");
    return role;
}

// Returns false when the update met no row, meaning the employee is gone; a refused demotion
// arrives as a UserError and a database failure as a DbError, both for the caller to catch.
bool saveEmployeeRights(db::Database &db, int daNo, const QString &role, const QHash<QString, QString> &rights)
{
    // Each right by a parameter named after its column without "da_".
    QString sql = QStringLiteral("update damdang set da_type = :type");
    db::Params params{{"type", role}};
    for (const QString &c : rightColumns()) {
        // For a column da_customer_p the name is customer_p and the piece added is ",
        // da_customer_p = :customer_p". No right column may be called da_type or da_no, since its
        // parameter would clash with :type or :no.
        const QString name = c.mid(3);
        sql += QStringLiteral(", %1 = :%2").arg(c, name);
        // A right missing from the hash is bound as an empty value and still written, so the
        // caller has to pass the full set and not just the changed ones.
        params.emplace_back(name, rights.value(c));
    }
    sql += QStringLiteral(" where da_no = :no");
    params.emplace_back(QStringLiteral("no"), daNo);
    int written = 0;
    db::withTransaction(db, [&] {
        // The test shares the transaction with the update and comes first, so its exception leaves
        // the row unwritten. Giving the administrator role cannot remove the last one and skips
        // the test.
        if (role != kRoleAdministrator)
            refuseLastAdministrator(db, daNo, kLastAdminNoDemote);
        written = db::execWrite(db, sql, params);
    });
    return written > 0;
}

// Builds the actions first, as the buttons and the list menu are made from them, and connects them
// at the end. The list stays empty until FormShow.
TEmployeeAuthorize_f::TEmployeeAuthorize_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : FirstShowDialog(parent), dm_(dm), folder_(folder)
{
    setObjectName(QStringLiteral("EmployeeAuthorize_f"));
    setWindowTitle(QStringLiteral("사원관리"));

    auto action = [this](const char *name, const char *text, QList<QKeySequence> keys = {}) {
        return windowAction(this, name, text, keys);
    };
    ac_sav = action("ac_sav", "저장", {QKeySequence(Qt::Key_F3)});
    ac_ext = action("ac_ext", "닫기", {QKeySequence(Qt::Key_Escape)});
    ac_help = action("ac_help", "Help", {QKeySequence(Qt::Key_F1)});
    ac_SettingSave = action("ac_SettingSave", "형식 저장");
    ac_SettingOriginal = action("ac_SettingOriginal", "형식 제거");
    ac_GridExpand = action("ac_GridExpand", "그룹 펼침");
    ac_GridCollapse = action("ac_GridCollapse", "그룹 접기");

    // ---- top band
    lab_title = titleLabel(this, QStringLiteral("사원 권한 관리"));
    btn_help = actionButton(QStringLiteral("btn_help"), ac_help, this);
    btn_help->setToolTip(QStringLiteral("도움말."));
    btn_ext = actionButton(QStringLiteral("btn_ext"), ac_ext, this);
    btn_ext->setToolTip(QStringLiteral("사원 권한 관리 창을 닫습니다."));
    auto *band = new QHBoxLayout;
    band->addWidget(lab_title);
    band->addStretch(1);
    band->addWidget(btn_help);
    band->addWidget(btn_ext);

    // ---- search band
    const SearchBox find = makeSearchBox(this, {QStringLiteral("사원명으로"), QStringLiteral("코드로")},
                                         [this] { FindEmployees(); }, [this] { ListEmployees(); });
    QGroupBox *grpFind = find.box;
    grpFind->setObjectName(QStringLiteral("grp_find"));
    edt_find = find.text;
    cmb_find = find.modes;
    btn_find = find.find;
    btn_all = find.all;
    // Relies on makeSearchBox giving its box a QHBoxLayout; the cast is not checked. The stretch
    // keeps the search controls together on the left.
    static_cast<QHBoxLayout *>(grpFind->layout())->addStretch(1);

    // ---- the list
    daGrid1 = new grid::Grid(listColumns(), {}, this);
    daGrid1->setObjectName(QStringLiteral("daGrid1"));
    daGrid1->view()->setObjectName(QStringLiteral("daGrid1TV1"));
    daGrid1->setReadOnly(true);
    daGrid1->setToolTip(QStringLiteral("사원 권한 LIST."));
    pm_grid = new QMenu(this);
    pm_grid->setObjectName(QStringLiteral("pm_grid"));
    pm_grid->addAction(ac_SettingSave);
    pm_grid->addAction(ac_SettingOriginal);
    pm_grid->addSeparator();
    pm_grid->addAction(ac_GridExpand);
    pm_grid->addAction(ac_GridCollapse);

    // ---- the rights panel and its save button
    auto *right = new QWidget(this);
    pnl_rights = new RightsPanel(RightsPanel::Variant::Editor, false, right);
    pnl_rights->setObjectName(QStringLiteral("pnl_rights"));
    btn_sav = actionButton(QStringLiteral("btn_sav"), ac_sav, right);
    btn_sav->setToolTip(QStringLiteral("변경된 권한 저장."));
    btn_sav->setMinimumSize(90, 28);
    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    saveRow->addWidget(btn_sav);
    auto *rv = new QVBoxLayout(right);
    rv->setContentsMargins(6, 0, 0, 0);
    rv->addWidget(pnl_rights, 1);
    rv->addLayout(saveRow);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("spl_main"));
    split->addWidget(daGrid1);
    split->addWidget(right);
    // Only the list has a stretch factor, so a wider window gives the extra width to it, while the
    // rights panel keeps the size it starts with.
    split->setStretchFactor(0, 1);
    split->setSizes({540, 540});

    auto *v = new QVBoxLayout(this);
    v->addLayout(band);
    v->addWidget(grpFind);
    v->addWidget(split, 1);
    resize(1100, 600);

    // ---- behaviour
    connect(daGrid1, &grid::Grid::recordClicked, this, &TEmployeeAuthorize_f::daGrid1Click);
    connect(ac_sav, &QAction::triggered, this, &TEmployeeAuthorize_f::ac_savExecute);
    connect(ac_ext, &QAction::triggered, this, &QDialog::reject);
    connect(ac_help, &QAction::triggered, this, [this] { openHelpPage(folder_, QStringLiteral("Use3_1_7"), this); });
    connect(ac_SettingSave, &QAction::triggered, this, [this] { listLayout().save(); });
    connect(ac_SettingOriginal, &QAction::triggered, this, [this] { listLayout().remove(); });
    connect(ac_GridExpand, &QAction::triggered, daGrid1, &grid::Grid::expandAll);
    connect(ac_GridCollapse, &QAction::triggered, daGrid1, &grid::Grid::collapseAll);
    connect(pnl_rights, &RightsPanel::hintRequested, this,
            [this](const QString &text) { QMessageBox::information(this, applicationTitle(), text); });
}

grid::RegisterLayout &TEmployeeAuthorize_f::listLayout()
{
    // Made on first use and then kept, so restoring, saving and removing all go through one
    // object. It needs daGrid1, so it must not be called before the list has been created.
    if (!layout_)
        layout_ = new grid::RegisterLayout(daGrid1, folder_.filePath(QStringLiteral("TableConf/EmployeeAuthorize1.ini")));
    return *layout_;
}

void TEmployeeAuthorize_f::FormShow()
{
    // The panel and the search box are emptied before the list is read, so the window opens on the
    // full list with no search left over.
    setWindowTitle(QStringLiteral("사원관리"));
    pnl_rights->pgc_rights->setCurrentIndex(0);
    daGrid1->setColumnVisible(kRightsFieldNo, false);
    daGrid1->setContextMenu(pm_grid);
    showListFeatures(*daGrid1);
    listLayout().restoreOnShow();
    edt_find->clear();
    cmb_find->setCurrentIndex(0);
    CompClear();
    ListEmployees();
}

void TEmployeeAuthorize_f::CompClear()
{
    pnl_rights->clear();
}

void TEmployeeAuthorize_f::ListEmployees()
{
    fillGrid(QString(), {});
}

void TEmployeeAuthorize_f::FindEmployees()
{
    // The column is one of two fixed names, so it can be put into the text; what the user typed is
    // bound as :text.
    const QString column = cmb_find->currentIndex() == 1 ? QStringLiteral("da_code") : QStringLiteral("da_name");
    fillGrid(QStringLiteral(" and %1 containing :text").arg(column), {{QStringLiteral("text"), edt_find->text()}});
}

void TEmployeeAuthorize_f::fillGrid(const QString &condition, const db::Params &params)
{
    // The fixed filter is the set of people who can hold rights here: login accounts, employed,
    // with da_permission 'Y'. The search parameters are added behind it, so a condition must not
    // reuse one of these three names.
    db::Params all{{QStringLiteral("dabelong"), QStringLiteral("H")},
                   {QStringLiteral("dainout"), QStringLiteral("I")},
                   {QStringLiteral("dapermission"), QStringLiteral("Y")}};
    all.insert(all.end(), params.begin(), params.end());
    std::vector<grid::Record> rows;
    try {
        QSqlQuery q = db::exec(dm_.FDConnection1,
                               QString::fromLatin1(kSelect) + condition + employeeListOrder(Settings(dm_.InfoData1)), all);
        while (q.next())
            rows.push_back(rowOf(q.record()));
    } catch (const db::DbError &e) {
        // The rows are collected in a local vector first, so a failed read leaves the former list
        // on screen.
        showReadFailure(this, kRightsListReadFailed, e);
        return;
    }
    // A fresh list has no clicked row of its own; the chosen employee stays in the panel.
    daGrid1->setRows(std::move(rows));
    // A search may leave out the employee in the panel; he then has no place in the list, yet no
    // still names him and his rights can be saved.
    da_SelLine = no == 0 ? -1 : daGrid1->model().findRecord(kRightsFieldNo, no);
}

void TEmployeeAuthorize_f::daGrid1Click(int record)
{
    if (record < 0)
        return;
    // The row is read before da_SelLine, no or the panel is touched. If the read fails, all three
    // still belong to the employee chosen before, and a save cannot write one person's rights to
    // another.
    const int key = db::asInt(daGrid1->value(record, kRightsFieldNo));
    QHash<QString, QString> row;
    try {
        row = readEmployeeRow(dm_.FDConnection1, key);
    } catch (const db::DbError &e) {
        showReadFailure(this, kRightsRowReadFailed, e);
        return;
    }
    da_SelLine = record;
    no = key;
    pnl_rights->show(row);
}

void TEmployeeAuthorize_f::ac_savExecute()
{
    // Nobody chosen yet: there is no record to write.
    if (no == 0)
        return;
    // Without the administrator button checked the role is that of a user, so one of the two known
    // roles is stored whatever the row held before.
    const QString role = pnl_rights->rdo_admin->isChecked() ? kRoleAdministrator : kRoleUser;
    bool saved = false;
    try {
        // Only a change to the user role can take away the last administrator. The refusal sets
        // the role button back, so the panel does not go on showing a role that was not stored.
        if (pnl_rights->rdo_user->isChecked() && isLastAdministrator(dm_.FDConnection1, no)) {
            QMessageBox::information(this, applicationTitle(), kLastAdminNoDemote);
            pnl_rights->selectRole(kRoleAdministrator);
            return;
        }
        saved = saveEmployeeRights(dm_.FDConnection1, no, role, pnl_rights->values());
    } catch (const UserError &e) {
        // Another computer took the other administrators out since the check above.
        QMessageBox::information(this, applicationTitle(), e.message());
        pnl_rights->selectRole(kRoleAdministrator);
        return;
    } catch (const db::DbError &) {
        // Rolled back; the panel keeps what was edited so that the save can be tried again.
        QMessageBox::warning(this, applicationTitle(), kRightsSaveFailed);
        return;
    }
    // No exception, but no row written either: the employee was deleted after the click that
    // loaded him.
    if (!saved) {
        QMessageBox::warning(this, applicationTitle(), kRecordDeletedElsewhere);
        return;
    }
    // The role is the one saved value that the list shows, so a single cell is updated instead of
    // reading everything again. With da_SelLine at -1, as after a search that leaves him out, the
    // save stands and no cell is touched.
    if (da_SelLine >= 0 && da_SelLine < daGrid1->recordCount())
        daGrid1->model().setValue(da_SelLine, kRightsFieldType, roleListText(role));
    QMessageBox::information(this, applicationTitle(), kRightsSaved);
}

} // namespace kovantu::app
