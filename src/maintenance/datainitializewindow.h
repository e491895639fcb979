#pragma once

#include "maintenance/maintenanceui.h"

#include <array>

class QCheckBox;
class QPushButton;

namespace kovantu::app {

// "데이터 초기화": empties the ticked groups of tables.
class TDataInitialize_f : public StartCloseDialog {
    Q_OBJECT
public:
    explicit TDataInitialize_f(Tdbmdl_f &dm, QWidget *parent = nullptr);

    // In the order the run handles them: chb_deal … chb_books.
    std::array<QCheckBox *, 10> boxes;
    QPushButton *btn_all;  // 모두선택
    QPushButton *btn_none; // 모두해제

public slots:
    void ac_startExecute() override;
};

} // namespace kovantu::app
