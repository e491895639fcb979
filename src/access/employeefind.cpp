#include "access/employeefind.h"

#include "app/picking.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/styles.h"
#include "platform/apptitle.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::app {

QString employeeRoleWord(const QString &belong, const QString &type)
{
    if (belong != QLatin1String("H"))
        return {};
    return type == QLatin1String("U") ? QStringLiteral("권한 사용자") : QStringLiteral("최고 관리자");
}

namespace {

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
        focusDealByPage(w, dm);
    } else if (tag == QLatin1String("EmployeeMergeD")) {
        w.formValue(QStringLiteral("NoDelete"), p.da_no);
        w.text(QStringLiteral("edt_dcode"), p.da_code);
        w.text(QStringLiteral("edt_dname"), p.da_name);
    } else if (tag == QLatin1String("EmployeeMergeR")) {
        w.formValue(QStringLiteral("NoRemain"), p.da_no);
        w.text(QStringLiteral("edt_rcode"), p.da_code);
        w.text(QStringLiteral("edt_rname"), p.da_name);
    } else if (tag == QLatin1String("ReportEmployee8Start")) {
        w.formValue(QStringLiteral("StartCode"), p.da_code);
        w.formValue(QStringLiteral("EndCode"), p.da_code);
        w.text(QStringLiteral("startemployee"), p.da_name);
        w.text(QStringLiteral("endemployee"), p.da_name);
        w.emptyList(QStringLiteral("cxGrid1TV1"));
    } else { // ReportEmployee8End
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
    grid::GridColumn c;
    c.field = QLatin1String(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    return c;
}

std::vector<grid::GridColumn> pickerColumns()
{
    grid::GridColumn no = column("pfGrid1TV1no", "", 0);
    no.visible = false;
    no.hiddenKey = true;
    no.customizable = false;
    return {no,
            column("pfGrid1TV1code", "아이디", 90),
            column("pfGrid1TV1name", "사원명", 110),
            column("pfGrid1TV1hand", "휴대폰", 110),
            column("pfGrid1TV1email", "e-mail", 170),
            column("pfGrid1TV1type", "프로그램권한", 100)};
}

QPushButton *button(const QString &name, QAction *action, QWidget *parent)
{
    auto *b = new QPushButton(action->text(), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    return b;
}

} // namespace

TEmployeeFind_f::TEmployeeFind_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder)
{
    setObjectName(QStringLiteral("EmployeeFind_f"));
    setWindowTitle(QStringLiteral("담당 사원 찾기"));
    auto action = [this](const char *name, const char *text) {
        auto *a = new QAction(QString::fromUtf8(text), this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    acFindAll = action("acFindAll", "모두");
    acFiindPart = action("acFiindPart", "찾기");
    acChoice = action("acChoice", "선택");
    acExit = action("acExit", "닫기");
    acSettingSave = action("acSettingSave", "셋팅저장");
    acSettingOriginal = action("acSettingOriginal", "원래대로");
    connect(acFindAll, &QAction::triggered, this, &TEmployeeFind_f::acFindAllExecute);
    connect(acFiindPart, &QAction::triggered, this, &TEmployeeFind_f::acFiindPartExecute);
    connect(acChoice, &QAction::triggered, this, &TEmployeeFind_f::acChoiceExecute);
    connect(acExit, &QAction::triggered, this, &QDialog::reject);
    connect(acSettingSave, &QAction::triggered, this, &TEmployeeFind_f::acSettingSaveExecute);
    connect(acSettingOriginal, &QAction::triggered, this, &TEmployeeFind_f::acSettingOriginalExecute);

    btn_all = button(QStringLiteral("btn_all"), acFindAll, this);
    edt_find = new QLineEdit(this);
    edt_find->setObjectName(QStringLiteral("edt_find"));
    edt_find->setMinimumWidth(160);
    connect(edt_find, &QLineEdit::returnPressed, this, &TEmployeeFind_f::acFiindPartExecute);
    btn_find = button(QStringLiteral("btn_find"), acFiindPart, this);
    btn_choice = button(QStringLiteral("btn_choice"), acChoice, this);
    btn_ext = button(QStringLiteral("btn_ext"), acExit, this);

    pfGrid1 = new grid::Grid(pickerColumns(), {}, this);
    pfGrid1->setObjectName(QStringLiteral("pfGrid1"));
    pfGrid1->view()->setObjectName(QStringLiteral("pfGrid1TV1"));
    pfGrid1->setReadOnly(true);
    chooseOnEnter(*pfGrid1, [this] { acChoiceExecute(); });
    connect(pfGrid1, &grid::Grid::recordClicked, this, [this](int) { acChoiceExecute(); });
    // A filter that hides the focused row focuses the first row it shows.
    connect(pfGrid1, &grid::Grid::filterChanged, this, [this] {
        const std::vector<int> shown = pfGrid1->filteredRecords();
        if (pfGrid1->currentRecord() < 0 && !shown.empty())
            pfGrid1->focusRecord(shown.front());
    });

    pm_grid = new QMenu(this);
    pm_grid->setObjectName(QStringLiteral("pm_grid"));
    pm_grid->addAction(acSettingSave);
    pm_grid->addAction(acSettingOriginal);

    auto *bar = new QHBoxLayout;
    bar->addWidget(btn_all);
    bar->addWidget(edt_find, 1);
    bar->addWidget(btn_find);
    bar->addWidget(btn_choice);
    bar->addWidget(btn_ext);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(pfGrid1, 1);
    resize(640, 420);
}

QString TEmployeeFind_f::layoutPath() const
{
    return folder_.filePath(QStringLiteral("TableConf/EmployeeFind.ini"));
}

void TEmployeeFind_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TEmployeeFind_f::FormShow()
{
    setWindowTitle(QStringLiteral("담당 사원 찾기"));
    pfGrid1->setIndicatorVisible(true);
    pfGrid1->setGroupByBoxVisible(false);
    pfGrid1->setFooterVisible(false);
    pfGrid1->setFilterRowVisible(true);
    pfGrid1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    pfGrid1->setSortingEnabled(true);
    pfGrid1->setColumnMoving(true);
    pfGrid1->setContextMenu(pm_grid);
    listLayout().restoreOnShow();
    acFiindPartExecute();
}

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
    QString sql = QStringLiteral("select da_no, da_code, da_name, da_hand, da_email, da_belong, da_type "
                                 "from damdang where da_inout = 'I'");
    db::Params params;
    if (byName) {
        sql += QStringLiteral(" and da_name containing :text");
        params.emplace_back(QStringLiteral("text"), edt_find->text());
    }
    const QString order = dm_.setting(QStringLiteral("ki_orderby"));
    if (order == QStringLiteral("코드순"))
        sql += QStringLiteral(" order by da_code");
    else if (order == QStringLiteral("제품순"))
        sql += QStringLiteral(" order by da_name");
    std::vector<grid::Record> rows;
    try {
        QSqlQuery q = db::exec(dm_.FDConnection1, sql, params);
        while (q.next())
            rows.push_back({db::asInt(q.value(0)), db::asText(q.value(1)), db::asText(q.value(2)),
                            db::asText(q.value(3)), db::asText(q.value(4)),
                            employeeRoleWord(db::asText(q.value(5)), db::asText(q.value(6)))});
    } catch (const db::DbError &e) {
        QMessageBox::critical(this, applicationTitle(), e.text());
        return;
    }
    pfGrid1->setRows(std::move(rows));
    const std::vector<int> shown = pfGrid1->filteredRecords();
    if (!shown.empty())
        pfGrid1->focusRecord(shown.front());
    pfGrid1->view()->setFocus(Qt::OtherFocusReason);
}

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

void TEmployeeFind_f::acChoiceExecute()
{
    const int record = pfGrid1->currentRecord();
    if (record < 0)
        return; // an empty list: the opener's fields stay as they were
    ps_SelLine = record;
    writeEmployeePick(dm_, callerTags.EmployeeFindCaller, pickOf(record));
    accept();
}

grid::RegisterLayout &TEmployeeFind_f::listLayout()
{
    if (!layout_)
        layout_ = new grid::RegisterLayout(pfGrid1, layoutPath(), grid::LayoutMessages::boxes(),
                                           grid::editedGridStyle(), grid::RegisterLayout::Shape::Picker);
    return *layout_;
}

void TEmployeeFind_f::acSettingSaveExecute()
{
    listLayout().save();
}

void TEmployeeFind_f::acSettingOriginalExecute()
{
    listLayout().remove();
}

} // namespace kovantu::app
