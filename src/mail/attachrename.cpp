/*
 * A dialog that renames a mail's attachment on disk and then writes the new path into the caller's
 * line edit. That field is the one source of the current path: it is read on confirmation and
 * changed only after the file has moved. The typed name passes the character check, the same-file
 * check and the overwrite question before any file is touched. After a refusal, a declined
 * overwrite or a failed move the dialog stays open for another try.
 */
#include "mail/attachrename.h"

#include "app/libmain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include <filesystem>

namespace kovantu::app {

namespace {

// The attachment moves beside the target first; only once it is there does it take the
// target's place, in one step, so a move that fails leaves the file of that name as it was.
bool moveReplacing(const QString &from, const QString &to)
{
    // QFile::rename does not overwrite, so the direct move is used only while the name is free.
    if (!QFileInfo::exists(to))
        return QFile::rename(from, to);
    // The temporary name lies in the target's own folder, which keeps the final step a plain
    // rename within one directory.
    const QString beside = QFileInfo(to).dir().filePath(QStringLiteral(".rename-") +
                                                         QUuid::createUuid().toString(QUuid::Id128));
    if (!QFile::rename(from, beside))
        return false;
    std::error_code error;
    // Unlike QFile::rename, this call replaces an existing target, and with an error_code it
    // reports failure without throwing.
    std::filesystem::rename(QFile::encodeName(beside).toStdString(), QFile::encodeName(to).toStdString(), error);
    if (!error)
        return true;
    // Returns the attachment to its old path, which the mail's field still shows.
    QFile::rename(beside, from);
    return false;
}

} // namespace

TAttachRename_f::TAttachRename_f(QLineEdit *attachField, QWidget *parent) : QDialog(parent), attach_(attachField)
{
    setWindowTitle(QStringLiteral("첨부 파일명 변경"));
    auto *label = new QLabel(QStringLiteral("바꿀 첨부파일 파일명  ex) 거래명세서(OO상사)"), this);
    edt_renamefile = new QLineEdit(this);
    edt_renamefile->setObjectName(QStringLiteral("edt_renamefile"));
    edt_renamefile->setMinimumWidth(320);

    ac_rename = new QAction(QStringLiteral("변경"), this);
    ac_rename->setObjectName(QStringLiteral("ac_rename"));
    connect(ac_rename, &QAction::triggered, this, &TAttachRename_f::ac_renameExecute);
    ac_cancel = new QAction(QStringLiteral("취소"), this);
    ac_cancel->setObjectName(QStringLiteral("ac_cancel"));
    connect(ac_cancel, &QAction::triggered, this, &QDialog::reject);
    btn_rename = actionButton(QStringLiteral("btn_rename"), ac_rename, this);
    btn_cancel = actionButton(QStringLiteral("btn_cancel"), ac_cancel, this);
    connect(edt_renamefile, &QLineEdit::returnPressed, ac_rename, &QAction::trigger);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_rename);
    buttons->addWidget(btn_cancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(label);
    top->addWidget(edt_renamefile);
    top->addLayout(buttons);
}

void TAttachRename_f::ac_renameExecute()
{
    // The QPointer becomes null when the mail window's field is destroyed while this dialog is
    // open.
    if (!attach_)
        return;
    const QString name = edt_renamefile->text();
    // The name stays a file of the documents folder: no path of its own, no way out of it.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String(".."))) {
        QMessageBox::information(this, applicationTitle(), kRenameRefused);
        return;
    }
    const QString current = attach_->text();
    // The result goes to the documents folder wherever the attachment lay before; typing 명세서 gives
    // 명세서.pdf there.
    const QString target = DocumentsFolder() + QLatin1Char('/') + name + QStringLiteral(".pdf");
    // Its own name: the overwrite question would delete the attachment itself.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(current).absoluteFilePath()) {
        accept();
        return;
    }
    if (QFileInfo::exists(target)) {
        const auto answer = QMessageBox::question(
            this, applicationTitle(),
            QStringLiteral("이름이 ") + name + QStringLiteral(".pdf인 파일이 이미 있습니다. 덮어쓰기 하겠습니까?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // Anything but an explicit yes, closing the box included, keeps the existing file.
        if (answer != QMessageBox::Yes) {
            QMessageBox::information(this, applicationTitle(), kRenameCancelled);
            return;
        }
    }
    if (!moveReplacing(current, target)) {
        QMessageBox::information(this, applicationTitle(), kRenameFailed);
        return;
    }
    attach_->setText(target);
    accept();
}

} // namespace kovantu::app
