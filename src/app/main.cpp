#include "app/main.h"

#include "app/dbmdl.h"

#include <QMdiArea>
#include <QTabBar>

namespace kovantu::app {

Tmain_f::Tmain_f(Tdbmdl_f &dm, QWidget *parent)
    : QMainWindow(parent), dm_(dm), mdiArea_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("main_f"));
    const QString business = dm_.setting(QStringLiteral("my_name"));
    setWindowTitle(business.isEmpty() ? QStringLiteral("Kovantu")
                                      : QStringLiteral("Kovantu - ") + business);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setViewMode(QMdiArea::TabbedView);
    mdiArea_->setTabsClosable(true);
    mdiArea_->setTabsMovable(true);
    setCentralWidget(mdiArea_);
    resize(1024, 720);
}

} // namespace kovantu::app
