/*
 * Builds the shared parts of the maintenance windows: heading band, warning label, actions with
 * matching buttons, the backup folder box and the base dialog with a start and a close action. The
 * dialog's constructor makes and connects both actions, but a derived window must call
 * addStartClose while laying itself out to get the buttons. Start runs the derived window's own
 * ac_startExecute.
 */
#include "maintenance/maintenanceui.h"

#include "app/libmain.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovantu::app {

QLabel *headerBand(QWidget *parent, const QString &text)
{
    auto *band = new QLabel(text, parent);
    band->setObjectName(QStringLiteral("lab_header"));
    // The family follows the parent's font; the pixel size replaces its point size.
    QFont f = parent->font();
    f.setPixelSize(15);
    f.setBold(true);
    band->setFont(f);
    band->setFixedHeight(34);
    band->setContentsMargins(12, 0, 12, 0);
    band->setAutoFillBackground(true);
    // The selector goes by the object name set above, so renaming the label would lose its
    // colours.
    band->setStyleSheet(QStringLiteral("QLabel#lab_header { background: #4A6A8F; color: white; }"));
    return band;
}

void layOutUnderHeader(QWidget *window, const QString &heading, QVBoxLayout *body)
{
    body->setContentsMargins(12, 12, 12, 12);
    auto *v = new QVBoxLayout(window);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(headerBand(window, heading));
    // The stretch of 1 gives spare height to the body, while the band keeps its fixed 34 pixels.
    v->addLayout(body, 1);
}

QLabel *warningLabel(QWidget *parent, const QString &text)
{
    auto *warning = new QLabel(text, parent);
    warning->setObjectName(QStringLiteral("lab_warning"));
    warning->setStyleSheet(QStringLiteral("color: #C00000;"));
    return warning;
}

QAction *workAction(QWidget *parent, const QString &name, const QString &text)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QStringLiteral("ac_") + name);
    return action;
}

QPushButton *workButton(QWidget *parent, const QString &name, QAction *action)
{
    QPushButton *button = actionButton(QStringLiteral("btn_") + name, action, parent);
    button->setFixedSize(100, 25);
    return button;
}

BackupFolderBox::BackupFolderBox(QWidget *parent) : QGroupBox(QStringLiteral("데이터 백업할 위치"), parent)
{
    setObjectName(QStringLiteral("gb_folder"));
    edt_folder = new QLineEdit(this);
    edt_folder->setObjectName(QStringLiteral("edt_folder"));
    btn_folder = new QToolButton(this);
    btn_folder->setObjectName(QStringLiteral("btn_folder"));
    btn_folder->setText(QStringLiteral("..."));
    btn_folder->setToolTip(QStringLiteral("폴더 선택"));
    connect(btn_folder, &QToolButton::clicked, this, [this] {
        // The dialog opens at the folder now in the box. Cancelling returns an empty string, which
        // must not replace that folder.
        const QString chosen = QFileDialog::getExistingDirectory(this, title(), folder());
        if (!chosen.isEmpty())
            setFolder(chosen);
    });
    auto *row = new QHBoxLayout(this);
    row->addWidget(edt_folder, 1);
    row->addWidget(btn_folder);
}

QString BackupFolderBox::folder() const
{
    // Reverses what setFolder does for display: on Windows a typed " C:\Data " is returned as
    // "C:/Data". An empty box gives an empty string.
    return QDir::fromNativeSeparators(edt_folder->text().trimmed());
}

void BackupFolderBox::setFolder(const QString &folder)
{
    edt_folder->setText(QDir::toNativeSeparators(folder));
}

StartCloseDialog::StartCloseDialog(Tdbmdl_f &dm, const QString &title, QWidget *parent)
    : QDialog(parent), dm_(dm)
{
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ac_start = workAction(this, QStringLiteral("start"), QStringLiteral("시작"));
    ac_ext = workAction(this, QStringLiteral("ext"), QStringLiteral("닫기"));
    // The slot is virtual, so connecting it in this constructor is enough: the derived version is
    // looked up when the action fires.
    connect(ac_start, &QAction::triggered, this, &StartCloseDialog::ac_startExecute);
    connect(ac_ext, &QAction::triggered, this, &StartCloseDialog::ac_extExecute);
}

void StartCloseDialog::addStartClose(QHBoxLayout *row)
{
    btn_start = workButton(this, QStringLiteral("start"), ac_start);
    btn_ext = workButton(this, QStringLiteral("ext"), ac_ext);
    row->addWidget(btn_start);
    row->addWidget(btn_ext);
}

void StartCloseDialog::ac_extExecute()
{
    close();
}

} // namespace kovantu::app
