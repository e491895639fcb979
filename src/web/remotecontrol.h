#pragma once

#include "app/programfolder.h"

#include <QDialog>
#include <QUrl>

class QAction;
class QLabel;
class QPushButton;

namespace kovantu::web {

// "원격지원 연결": the remote-support page of the installation opens in the default browser
// when the window shows, and again with "인터넷 페이지로 연결"; nothing is embedded.
class TRemortControl_f : public QDialog {
    Q_OBJECT
public:
    explicit TRemortControl_f(const app::ProgramFolder &folder, QWidget *parent = nullptr);

    QLabel *lab_header, *lab_page;
    QAction *ac_url, *ac_ext;
    QPushButton *btn_url, *btn_ext;

    // User.ini [Installation] RemoteSupportUrl or KOVANTU_REMOTE_SUPPORT_URL; empty when unset.
    QUrl pageUrl() const { return page_; }
    void ac_urlExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QUrl page_;
    bool shown_ = false;
};

} // namespace kovantu::web
