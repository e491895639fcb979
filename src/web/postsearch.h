#pragma once

#include "app/programfolder.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <vector>

class QAction;
class QLineEdit;
class QPushButton;

namespace kovantu::grid {
class Grid;
}

namespace kovantu::web {

struct AddressRow {
    QString zipNo, roadAddr, jibunAddr;
};

// One search of the road-name address service: the first page of at most 50 addresses. A host
// without a scheme is reached over https.
QString addressSearchUrl(const QString &host, const QString &approvalKey, const QString &keyword);
// The juso children of the reply's root element, in document order; every other element is
// passed over. A reply that is not well-formed XML raises UserError with the parser's reason.
std::vector<AddressRow> readAddressReply(const QByteArray &xml);

inline const QString kAddressBlank = QStringLiteral("검색할 주소를 입력하세요.");
inline const QString kAddressNotFound = QStringLiteral("해당하는 주소를 찾을 수 없습니다.");
inline const QString kAddressServiceMissing =
    QStringLiteral("주소 검색 서비스의 주소나 승인키가 설정되어 있지 않아 주소를 찾을 수 없습니다.");
inline const QString kAddressRequestFailed = QStringLiteral("주소 검색 서비스에 연결하지 못했습니다.");
inline const QString kAddressReplyUnreadable = QStringLiteral("주소 검색 결과를 읽을 수 없습니다.");

// "도로명 주소 찾기": searches the address service and writes the chosen postcode and road
// address into the window AddressSearchCaller names ("1" Tcustomer_f, "3" TSetting_f, "5"
// TDealManagement_f, each found as the pick window of that class).
class Tpost_f : public QDialog {
    Q_OBJECT
public:
    explicit Tpost_f(const app::ProgramFolder &folder, QWidget *parent = nullptr);

    QLineEdit *edt_find;
    grid::Grid *poGrid1; // fields post, doro, dong
    QAction *ac_find, *ac_choo, *ac_exit;
    QPushButton *btn_find, *btn_choo, *btn_exit;

    void ac_findExecute();
    void ac_chooExecute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void inform(const QString &text);

    app::ProgramFolder folder_;
};

} // namespace kovantu::web
