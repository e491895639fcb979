#include "app/picking.h"

#include "app/dbmdl.h"
#include "platform/grid/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>

namespace kovantu::app {

namespace {

QHash<QString, QPointer<QWidget>> &pickWindows()
{
    static QHash<QString, QPointer<QWidget>> windows;
    return windows;
}

} // namespace

void setPickWindow(const QString &className, QWidget *window)
{
    if (window)
        pickWindows().insert(className, window);
    else
        pickWindows().remove(className);
}

QWidget *pickWindow(const QString &className)
{
    return pickWindows().value(className).data();
}

PickWriter::PickWriter(QWidget *window) : window_(window), target_(dynamic_cast<PickTarget *>(window)) {}

void PickWriter::text(const QString &widget, const QString &value) const
{
    QWidget *w = window_->findChild<QWidget *>(widget);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(value);
    else if (auto *c = qobject_cast<QComboBox *>(w); c && c->isEditable())
        c->setEditText(value);
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(value);
    else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
        d->setValue(value.toDouble());
    else if (auto *s = qobject_cast<QSpinBox *>(w))
        s->setValue(value.toInt());
}

void PickWriter::tick(const QString &widget, bool ticked) const
{
    if (auto *c = window_->findChild<QCheckBox *>(widget))
        c->setChecked(ticked);
}

void PickWriter::formValue(const QString &name, const QVariant &value) const
{
    if (target_)
        target_->setFormValue(name, value);
}

void PickWriter::call(const QString &method) const
{
    if (target_)
        target_->callMethod(method);
}

void PickWriter::focus(const QString &widget) const
{
    if (QWidget *w = window_->findChild<QWidget *>(widget))
        w->setFocus(Qt::OtherFocusReason);
}

void PickWriter::emptyList(const QString &gridName) const
{
    if (auto *g = window_->findChild<grid::Grid *>(gridName))
        g->model().clear();
}

void focusDealByPage(const PickWriter &deal, const Tdbmdl_f &dm)
{
    auto *pages = deal.window()->findChild<QTabWidget *>(QStringLiteral("pcl_list"));
    const QString page = pages && pages->currentWidget() ? pages->currentWidget()->objectName() : QString();
    if (page == QLatin1String("Tab_Mae"))
        deal.focus(dm.setting(QStringLiteral("ki_pr_where")) == QStringLiteral("코드") ? QStringLiteral("edt_code")
                                                                                      : QStringLiteral("edt_pummyung"));
    else if (page == QLatin1String("Tab_Su"))
        deal.focus(QStringLiteral("edt_books"));
    else if (page == QLatin1String("Tab_Hal"))
        deal.focus(QStringLiteral("cmb_hal_jong"));
}

} // namespace kovantu::app
