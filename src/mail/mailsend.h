#pragma once

#include "app/formbinding.h"
#include "app/registerwindow.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace kovantu::app {

class Tdbmdl_f;
class ProgramFolder;

inline const QString kSenderSettingsMissing = QStringLiteral("보낸사람 메일설정은 반드시 입력하여야 합니다.");
inline const QString kRecipientsMissing = QStringLiteral("받는사람 메일주소는 반드시 입력하여야 합니다.");
inline const QString kSubjectMissing = QStringLiteral("메일 제목은 반드시 입력하여야 합니다.");
inline const QString kMailSent = QStringLiteral(
    "메일 전송 요청 완료.\r\r보낸 메일은 상단 [보고서]-[보낸 메일 리스트]에서 확인 할 수 있습니다.");
inline const QString kMailSettingsSaved = QStringLiteral("저장 완료 하였습니다.");
inline const QString kMailSettingsFailed = QStringLiteral(
    "예기치 않은 오류!!\r변경 내용을 저장하지 못했습니다.\r변경한 정보를 다시 한 번 확인하고 저장하세요.");

// The word of a document kind in its file name ("A" 거래장, "B" 거래명세서, "C" 견적서,
// "D" 발주서); empty for any other letter.
QString mailDocumentWord(const QString &kind);
// Where a print window writes the document it mails: the documents folder, the kind's word and
// the time stamp, ".pdf".
QString mailAttachmentPath(const QString &kind, const QDateTime &moment = QDateTime::currentDateTime());
// The customer's two addresses, each trimmed, joined by ";" when both are there.
QString mailRecipients(const QString &email1, const QString &email2);

// The document a print window mails and the customer it belongs to.
struct MailDocument {
    QString kind; // MailKind
    int cu_no = 0;
    QString cu_code;
    QString cu_nick;
    QString email1, email2;
};
// What a print window does to mail its document: sets MailKind, has writePdf write the PDF to
// the attachment path (false: nothing more happens), then shows the mail window modally with
// the file attached and the addresses filled in.
void mailDocument(Tdbmdl_f &dm, const ProgramFolder &folder, const MailDocument &document,
                  const std::function<bool(const QString &pdfPath)> &writePdf, QWidget *parent);

// "메일 보내기": the sender settings, the mail with its one attachment, and its record.
class TMailSend_f : public FirstShowDialog {
    Q_OBJECT
public:
    TMailSend_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);

    // Set by the opener before showing.
    int cu_no = 0;
    QString cu_code;
    QString cu_nick;
    QString AttachFile;
    QString Recipients;
    // Authorities trusted for the mail server instead of the system's; empty: the system's.
    QString caFile;

    QLineEdit *edt_SmtpAddress, *edt_SmtpServer, *edt_SmtpId, *edt_SmtpPw;
    QSpinBox *edt_SmtpPort;
    QLineEdit *edt_Recipients, *edt_Subject, *edt_Attach, *edt_accountNick;
    QLineEdit *edt_accountCode, *edt_Cuno; // hidden
    QPlainTextEdit *memo_bodytext;
    QAction *ac_settingsave, *ac_send, *ac_attachrename, *ac_attachrun, *ac_close;
    QPushButton *btn_settingsave, *btn_send, *btn_attachrename, *btn_attachrun, *btn_close;
    QPushButton *lnk_Naver, *lnk_Daum, *lnk_Google;

    Tdbmdl_f &dataModule() const { return dm_; }
    const ProgramFolder &programFolder() const { return folder_; }

public slots:
    void ac_settingsaveExecute();
    void ac_sendExecute();
    void ac_attachrenameExecute();
    void ac_attachrunExecute();

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void loadSenderSettings();
    // The first failed check's message with the focus on its field; true when all pass.
    bool checkFields();
    void recordMail();

    Tdbmdl_f &dm_;
    const ProgramFolder &folder_;
    // The boxes the sent-mail record stores, each held to what its column takes.
    FormBinding record_;
    bool passwordUnreadable_ = false; // told when the window shows
};

} // namespace kovantu::app
