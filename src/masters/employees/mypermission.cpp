/*
 * Shows the signed-in employee's own rights in a dialog. The static open reads the row first and
 * builds the window only if that read succeeds, so the constructor works on values it is handed
 * and never touches the database.
 */
#include "masters/employees/mypermission.h"

#include "access/rightspanel.h"
#include "app/dbmdl.h"
#include "app/registerwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovantu::app {

TEmployeeMyPermission_f *TEmployeeMyPermission_f::open(Tdbmdl_f &dm, QWidget *boxParent)
{
    QHash<QString, QString> row;
    try {
        // Not the sign-in copy: that one stays as it was until the next sign-in.
        row = readEmployeeRow(dm.FDConnection1, dm.EmployeeData1.integer(QStringLiteral("da_no")));
    } catch (const db::DbError &e) {
        // The box parent serves only this error box; the window itself is created below without a
        // parent, so whoever called open has to take care of its lifetime.
        showReadFailure(boxParent, kMyRightsReadFailed, e);
        return nullptr;
    }
    return new TEmployeeMyPermission_f(row);
}

TEmployeeMyPermission_f::TEmployeeMyPermission_f(const QHash<QString, QString> &row, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EmployeeMyPermission_f"));
    setWindowTitle(QStringLiteral("나의 프로그램 권한"));

    lab_title = titleLabel(this, QStringLiteral("나의 프로그램 권한"));

    pnl_rights = new RightsPanel(RightsPanel::Variant::Approval, true, this);
    pnl_rights->setObjectName(QStringLiteral("pnl_rights"));
    // The first tab is in front whenever the window opens.
    pnl_rights->pgc_rights->setCurrentIndex(0);
    pnl_rights->show(row);

    btn_ext = new QPushButton(QStringLiteral("확인/닫기"), this);
    btn_ext->setObjectName(QStringLiteral("btn_ext"));
    btn_ext->setMinimumSize(90, 28);
    // As the default button it also answers Enter, and it closes the dialog through accept.
    btn_ext->setDefault(true);
    connect(btn_ext, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_ext);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 12);
    v->setSpacing(10);
    v->addWidget(lab_title);
    v->addWidget(pnl_rights, 1);
    v->addLayout(buttons);
    resize(560, 520);
}

} // namespace kovantu::app
