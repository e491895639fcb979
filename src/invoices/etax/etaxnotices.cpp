/*
 * Builds the notices shown after an issue through SmileEDI or Hiworks and runs what their buttons
 * ask for. Each dialog owns its actions, so a button and a shortcut trigger the same action.
 * TSmileediOk_f leaves the work to the callback it was given. Thiwork_ok_f can also change the
 * stored ki_connected, so its confirm path writes first, then reloads the copy held by dm_, then
 * closes.
 */
#include "invoices/etax/etaxnotices.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "platform/apptitle.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kovantu::invoices::etax {

namespace {

// A shortcut fires only for an action that belongs to a widget, so addAction is what makes Escape
// work in the dialog. The parent also owns the action and deletes it.
QAction *action(const QString &name, const QString &caption, QWidget *parent)
{
    auto *a = new QAction(caption, parent);
    a->setObjectName(name);
    parent->addAction(a);
    return a;
}

void addLines(QVBoxLayout *layout, QWidget *parent, std::initializer_list<const char *> lines)
{
    for (const char *line : lines)
        layout->addWidget(new QLabel(QString::fromUtf8(line), parent));
}

} // namespace

TSmileediOk_f::TSmileediOk_f(std::function<void()> openManagement, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSmileediOk_f"));
    setWindowTitle(QStringLiteral("SmileEDI 전자세금계산서 발급 완료"));
    resize(605, 150);
    ac_urlOpen = action(QStringLiteral("ac_urlOpen"), QStringLiteral("전자세금계산서 관리"), this);
    ac_ext = action(QStringLiteral("ac_ext"), QStringLiteral("닫기"), this);
    ac_ext->setShortcut(QKeySequence(Qt::Key_Escape));
    auto *layout = new QVBoxLayout(this);
    addLines(layout, this,
             {"아래 전자세금계산서 관리를 클릭하여 전송된 전자세금계산서 확인하십시오.",
              "코반투에서 SmileEDI를 이용하여 전자세금계산서를 발급하시면 전송 즉시 국세청 신고 완료됩니다.",
              "아래 [전자세금계산서 관리] 버튼을 클릭하여 신고 완료된 전자세금계산서를 확인하십시오."});
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(app::actionButton(QStringLiteral("btn_urlOpen"), ac_urlOpen, this));
    buttons->addWidget(app::actionButton(QStringLiteral("btn_ext"), ac_ext, this));
    layout->addLayout(buttons);
    // The callback is moved into the connection, which keeps it for the life of the dialog. It is
    // tested first because calling an empty std::function throws.
    connect(ac_urlOpen, &QAction::triggered, this, [open = std::move(openManagement)] {
        if (open)
            open();
    });
    connect(ac_ext, &QAction::triggered, this, &QDialog::accept);
}

Thiwork_ok_f::Thiwork_ok_f(app::Tdbmdl_f &dm, std::function<bool()> userInfoCheck,
                           std::function<void()> openManagement, QWidget *parent)
    : QDialog(parent), dm_(dm), userInfoCheck_(std::move(userInfoCheck)), openManagement_(std::move(openManagement))
{
    setObjectName(QStringLiteral("Thiwork_ok_f"));
    setWindowTitle(QStringLiteral("국세청 전송을 완료하세요."));
    resize(564, 515);
    ac_ext = action(QStringLiteral("ac_ext"), QStringLiteral("확인"), this);
    // Escape takes the same path as the button, so with the radio chosen it stores the switch too.
    // The close button of the title bar goes through QDialog::reject and skips ac_extExecute.
    ac_ext->setShortcut(QKeySequence(Qt::Key_Escape));
    ac_urlOpen = action(QStringLiteral("ac_urlOpen"), QStringLiteral("전자세금계산서 관리"), this);

    auto *layout = new QVBoxLayout(this);
    addLines(layout, this,
             {"죄송합니다.",
              "하이웍스 전자세금계산서 서비스는 2020년 8월 18일 부터 유료화(1건당 약 100원) 될 예정입니다. ",
              "코반투는 하이웍스 유료화에 대비하여 홈택스 일괄 발급 양식 출력(Excel) 기능을 추가하였습니다.",
              "홈택스 일괄 발급 양식(Excel)을 이용하시면 여러 건의 세금계산서를 홈택스에서 한꺼번에 발급할 수 ",
              "있으므로 편리하고 비용 또한 들지 않습니다. ",
              "[세금계산서 관리]에서 [홈택스파일생성]버튼을 누르면 홈택스 일괄 발급 기능을 이용할 수 있습니다. "});
    rdo_hometax = new QRadioButton(QStringLiteral("다음 부터 홈택스 일괄 발급 기능을 사용 합니다."), this);
    rdo_hometax->setObjectName(QStringLiteral("rdo_hometax"));
    // With auto-exclusion off the radio acts like a check box: a second click clears it, so the
    // user can take the choice back.
    rdo_hometax->setAutoExclusive(false);
    auto *choice = new QHBoxLayout;
    choice->addWidget(rdo_hometax);
    choice->addWidget(app::actionButton(QStringLiteral("btn_ext"), ac_ext, this));
    choice->addStretch();
    layout->addLayout(choice);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    addLines(layout, this,
             {"전송된 전자세금계산서 확인 후 국세청 전송을 완료하십시오.",
              "실제 e-mail 전송 과 국세청 신고는 아래 [전자세금계산서 관리]를 클릭하여", "1. 전송한 문서를 선택",
              "2. [발급 및 국세청 전송] 버튼 클릭", "하셔야 전자세금계산서 발급이 완전히 성공하게 됩니다."});
    auto *manage = new QHBoxLayout;
    manage->addStretch();
    manage->addWidget(app::actionButton(QStringLiteral("btn_urlOpen"), ac_urlOpen, this));
    manage->addStretch();
    layout->addLayout(manage);
    auto *picture = new QLabel(QStringLiteral("① 전송한 문서를 선택  →  ② [발급 및 국세청 전송] 클릭"), this);
    picture->setObjectName(QStringLiteral("img_steps"));
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumHeight(120);
    layout->addWidget(picture, 1);

    connect(ac_ext, &QAction::triggered, this, [this] { ac_extExecute(); });
    connect(ac_urlOpen, &QAction::triggered, this, [this] { ac_urlOpenExecute(); });
}

// The write comes before InfoSetting so that the reload picks up the new ki_connected. A failed
// write is told, but the reload and the closing still follow, and the stored choice then stays as
// it was.
void Thiwork_ok_f::ac_extExecute()
{
    if (rdo_hometax->isChecked()) {
        try {
            db::withTransaction(dm_.FDConnection1, [this] {
                app::updateSettings(dm_.FDConnection1, {{QStringLiteral("ki_connected"), QStringLiteral("Setting")}});
            });
        } catch (const std::exception &) {
            QMessageBox::critical(this, applicationTitle(), kHomeTaxSwitchFailed);
        }
    }
    // The reload runs whether or not the radio was chosen, and its failure does not keep the
    // notice open.
    try {
        dm_.InfoSetting();
    } catch (const std::exception &) {
        // the copy keeps what it held; the next sign-in reads the row again
    }
    accept();
}

// A missing check counts as a refusal, as does one that returns false: the notice then stays open
// and nothing is started. After a passed check the notice closes once the callback has returned,
// even if no callback was given.
void Thiwork_ok_f::ac_urlOpenExecute()
{
    if (!userInfoCheck_ || !userInfoCheck_())
        return;
    if (openManagement_)
        openManagement_();
    accept();
}

} // namespace kovantu::invoices::etax
