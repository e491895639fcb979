#pragma once

#include <QDialog>

#include <functional>

class QAction;
class QRadioButton;

namespace kovantu::app {
class Tdbmdl_f;
}

namespace kovantu::invoices::etax {

// The notice after a batch issue through SmileEDI. openManagement performs the main menu's
// "[SmileEDI] 매출 세금계산서 조회"; the notice stays open.
class TSmileediOk_f : public QDialog {
    Q_OBJECT
public:
    explicit TSmileediOk_f(std::function<void()> openManagement, QWidget *parent = nullptr);
    QAction *ac_urlOpen, *ac_ext;
};

inline const QString kHomeTaxSwitchFailed = QStringLiteral("설정을 저장하지 못했습니다.");

// The notice after an issue through Hiworks, with the switch to the HomeTax bulk upload.
// userInfoCheck is the main window's UserInfo_Check; openManagement performs the main menu's
// "[Hiworks] 전자세금계산서 관리".
class Thiwork_ok_f : public QDialog {
    Q_OBJECT
public:
    Thiwork_ok_f(app::Tdbmdl_f &dm, std::function<bool()> userInfoCheck, std::function<void()> openManagement,
                 QWidget *parent = nullptr);
    QRadioButton *rdo_hometax;
    QAction *ac_ext, *ac_urlOpen;

    // "확인": with the radio chosen, ki_connected becomes "Setting" (a failure says so); then the
    // settings copy is reloaded and the notice closes.
    void ac_extExecute();
    void ac_urlOpenExecute();

private:
    app::Tdbmdl_f &dm_;
    std::function<bool()> userInfoCheck_;
    std::function<void()> openManagement_;
};

} // namespace kovantu::invoices::etax
