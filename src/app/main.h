#pragma once

#include <QMainWindow>

class QMdiArea;

namespace kovantu::app {

class Tdbmdl_f;

// The program's MDI frame. Menus, toolbar and status bar come with the application shell.
class Tmain_f : public QMainWindow {
    Q_OBJECT
public:
    explicit Tmain_f(Tdbmdl_f &dm, QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return mdiArea_; }

private:
    Tdbmdl_f &dm_;
    QMdiArea *mdiArea_;
};

} // namespace kovantu::app
