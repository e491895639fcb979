#pragma once

#include <QDialog>

#include <array>

class QAction;
class QCheckBox;
class QPushButton;

namespace kovantu::app {

class Tdbmdl_f;

// "데이터 초기화": empties the ticked groups of tables.
class TDataInitialize_f : public QDialog {
    Q_OBJECT
public:
    explicit TDataInitialize_f(Tdbmdl_f &dm, QWidget *parent = nullptr);

    // In the order the run handles them: chb_deal … chb_books.
    std::array<QCheckBox *, 10> boxes;
    QPushButton *btn_all;  // 모두선택
    QPushButton *btn_none; // 모두해제
    QAction *ac_start;
    QAction *ac_ext;
    QPushButton *btn_start;
    QPushButton *btn_ext;

public slots:
    void ac_startExecute();
    void ac_extExecute();

private:
    Tdbmdl_f &dm_;
};

} // namespace kovantu::app
