/*
 * Drives the SmileEDI client by hand from a dialog of buttons, using two built-in sample invoices,
 * and shows the answers in a log or a message box. A button that works on documents goes through
 * fixed steps: prefix() identifies the sender and opens a batch, documents or identifying rows are
 * added, one request covers them together, and the answers are read back by key or by index. The
 * client holds the state between these steps, so their order matters and SmCloseTax comes last,
 * even after a failure or an exception. Text is QString here and mostly CP949 bytes on the
 * client's side.
 */
#include "invoices/etax/etaxconsole.h"

#include "invoices/etax/etaxdocuments.h"
#include "platform/apptitle.h"
#include "platform/etax/smileedi.h"
#include "platform/text/cp949.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovantu::invoices::etax {

namespace {

// For the client's own answers. Exception texts do not pass here: the handlers read e.what() as
// UTF-8.
QString w(const QByteArray &cp949)
{
    return text::fromCp949(cp949);
}

// The reverse of w(), for numbers, accounts, serials and the row text handed to the client. The
// channel goes through toLatin1() instead.
QByteArray n(const QString &text)
{
    return text::toCp949(text);
}

// Any `which` other than 1 gives the second sample. The two share parties and amounts and differ
// in serial, date, receiver name and item names. Fields not set here keep the struct's defaults: a
// tax invoice on the sale side, kind Normal, partner a company, marked as a receipt.
ElectronicInvoice sampleInvoice(const ConsoleSample &s, int which)
{
    ElectronicInvoice d;
    // consoleSampleRow must pick the same serial for the same `which`, because later requests name
    // the document by it.
    d.serial1 = which == 1 ? kSampleSerial1 : kSampleSerial2;
    d.date = which == 1 ? QDate(2009, 11, 10) : QDate(2009, 11, 20);
    // Filled by position in the order of OwnParty; the {} is the empty subNumber. A member added
    // to or moved in that struct would shift these values.
    d.own = {s.supplierNumber, {}, QStringLiteral("샘플공급자"), QStringLiteral("김공급"), QStringLiteral("서울시 중구 샘플로 1"),
             QStringLiteral("도소매"), QStringLiteral("잡화"), QStringLiteral("이담당"), QStringLiteral("supplier@sample.test"),
             QStringLiteral("02-000-0001")};
    d.partner.number = s.receiverNumber;
    d.partner.name = which == 1 ? QStringLiteral("샘플받는자1") : QStringLiteral("샘플받는자2");
    d.partner.ceo = QStringLiteral("박받음");
    d.partner.address = QStringLiteral("부산시 샘플구 2");
    d.partner.condition = QStringLiteral("서비스");
    d.partner.item = QStringLiteral("소프트웨어");
    // Only the first contact is filled and ticked; contact2 stays blank and unticked.
    d.partner.contact1 = {QStringLiteral("최담당"), QStringLiteral("051-000-0002"), QStringLiteral("receiver@sample.test"), true};
    d.memo = QStringLiteral("샘플 문서");
    // The totals are typed in, not summed, so they have to follow the rows below: 10000 + 2000 =
    // 12000 supply, 1000 + 200 = 1200 tax, 13200 together.
    d.totalSupply = 12000;
    d.totalVat = 1200;
    d.totalSum = 13200;
    // Cash carries the whole sum; cheque, bill and credit keep their 0.0, so the payments add up
    // to totalSum.
    d.cash = 13200;
    // Repeats the month and day of d.date as text and has to change with it.
    const QString month = QStringLiteral("11"), day = which == 1 ? QStringLiteral("10") : QStringLiteral("20");
    // By position: month, day, name, size, quantity, unit price, supply, tax, total, remark. The
    // second row reads 2 x 1000 = 2000, plus 200 tax, is 2200. The nullopt remark means a cell
    // without a value, which differs from an empty text.
    d.rows = {{month, day, which == 1 ? QStringLiteral("샘플품목A") : QStringLiteral("샘플품목C"), QStringLiteral("EA"), 1, 10000,
               10000, 1000, 11000, std::nullopt},
              {month, day, which == 1 ? QStringLiteral("샘플품목B") : QStringLiteral("샘플품목D"), QStringLiteral("BOX"), 2, 1000,
               2000, 200, 2200, std::nullopt}};
    return d;
}

} // namespace

QByteArray consoleSampleDocument(const ConsoleSample &sample, int which)
{
    return smileEdiDocumentText(sampleInvoice(sample, which),
                                {sample.channel, sample.supplierNumber, sample.account, sample.account});
}

// Names a document by serial, supplier number and receiver number alone, which is all that the
// state, mail, cancel and tax office requests add. The same three values are the key in logStates.
QByteArray consoleSampleRow(const ConsoleSample &sample, int which)
{
    // The arg() with three texts fills %1 to %3 in one pass, so a percent sign inside a value is
    // not taken for a place marker.
    return n(QStringLiteral("<TaxInvoice><TaxInvoice.Serialnum>%1</TaxInvoice.Serialnum><TaxInvoice.S_compnum>%2"
                            "</TaxInvoice.S_compnum><TaxInvoice.R_compnum>%3</TaxInvoice.R_compnum></TaxInvoice>")
                 .arg(which == 1 ? kSampleSerial1 : kSampleSerial2, sample.supplierNumber, sample.receiverNumber));
}

TDllTest_f::TDllTest_f(kovantu::etax::SmileEdiClient &client, ConsoleSample sample, QWidget *parent)
    : QDialog(parent), client_(client), sample_(std::move(sample))
{
    setObjectName(QStringLiteral("TDllTest_f"));
    setWindowTitle(QStringLiteral("전자세금계산서"));
    resize(919, 499);
    MemoLog = new QPlainTextEdit(this);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);

    // Converted once and copied into the lambdas below, which run long after this constructor has
    // returned.
    const QByteArray channel = sample_.channel.toLatin1(), number = n(sample_.supplierNumber),
                     account = n(sample_.account);
    // One button: object name, caption, whether a click empties the log first, and the action to
    // run.
    struct B {
        const char *name, *caption;
        bool clears;
        std::function<void()> run;
    };
    const std::vector<B> work = {
        {"ButtonUpdate", "자동업데이트", true, [=, this] {
             // Only a failure is logged; after a success the log stays empty.
             if (!client_.SmAutoUpdate(channel, number))
                 log(w(client_.SmGetMessage()));
         }},
        {"ButtonViewCert", "인증서관리v", true, [=, this] {
             // The exception ends here in a message box instead of travelling out of the click
             // handler into Qt's event handling.
             try {
                 if (!client_.SmViewCert(number))
                     box(w(client_.SmGetMessage()));
             } catch (const std::exception &e) {
                 box(QStringLiteral("인증서관리 Exception:") + QString::fromUtf8(e.what()));
             }
         }},
        {"ButtonSendTax", "계산서발행", true, [this] { sendTax(); }},
        {"ButtonState", "상태조회", true, [this] { state(); }},
        {"ButtonSendMail", "이메일재발송", true, [this] { rowAction("mail"); }},
        {"ButtonTaxCancel", "발행취소", true, [this] { rowAction("cancel"); }},
        {"ButtonNtsSend", "국세청전송", true, [this] { rowAction("nts"); }},
        {"ButtonTaxSearch", "매입계산서수신", true, [this] { taxSearch(); }},
        {"Button3", "인증서만료일v", true, [=, this] {
             try {
                 log(QStringLiteral("인증서 만료일 : ") + w(client_.SmGetCertExpirationDate(number)));
             } catch (const std::exception &e) {
                 box(QString::fromUtf8(e.what()));
             }
         }},
        {"btnDelay", "연체금액조회", true, [=, this] {
             try {
                 // prefix(false) sets the user info without SmInitTax, since a single query adds
                 // no documents or rows. If it fails it has already told the user, so nothing is
                 // logged here.
                 if (prefix(false))
                     log(QStringLiteral("연체금액 : ") + QString::number(client_.SmGetDelayAmt(channel, number)));
             } catch (const std::exception &e) {
                 box(QString::fromUtf8(e.what()));
             }
             // Placed after the catch so that it also runs when prefix() returned false or the
             // query threw.
             client_.SmCloseTax();
         }},
        {"Button5", "국세청전송모드", true, [=, this] {
             try {
                 if (prefix(false))
                     log(QStringLiteral("국세청 전송모드 : ") + w(client_.SmGetNtsSendMode(channel, number)));
             } catch (const std::exception &e) {
                 box(QStringLiteral("국세청 전송모드 조회 Exception:") + QString::fromUtf8(e.what()));
             }
             client_.SmCloseTax();
         }},
        {"btnIsMember", "가입여부", true, [=, this] {
             try {
                 // Channel and number travel with the call itself, so neither prefix() nor
                 // SmCloseTax surrounds it.
                 log(client_.SmIsMember(channel, number) ? QStringLiteral("가입된 회원") : QStringLiteral("미가입 회원"));
             } catch (const std::exception &e) {
                 box(QStringLiteral("회원가입여부 Exception:") + QString::fromUtf8(e.what()));
             }
         }},
        {"btnIsUser", "아이디확인", true, [=, this] {
             try {
                 log(client_.SmIsUser(channel, number, account, account) ? QStringLiteral("아이디 일치")
                                                                          : QStringLiteral("일치하는 아이디 없음"));
             } catch (const std::exception &e) {
                 box(QStringLiteral("아이디/비밀번호 검증 Exception:") + QString::fromUtf8(e.what()));
             }
         }},
    };
    // Pages of the service's site. The log is kept when one opens, and the flag to siteOpen tells
    // whether the account goes along: joining and applying for a certificate are called without
    // it.
    const std::vector<B> sites = {
        {"Button6", "국세청전송설정v", false, [this] { siteOpen("TAX_CONF", true); }},
        {"ButtonEdiMenu1", "매입계산서조회v", false, [this] { siteOpen("DTI_R_SEARCH", true); }},
        {"ButtonEdiMenu2", "전송내역조회(SmileEDI)", false, [this] { siteOpen("DTI_LARGE_SEARCH", true); }},
        {"Button1", "회원가입v", false, [this] { siteOpen("MEMB_JOIN", false); }},
        {"Button2", "인증서신청v", false, [this] { siteOpen("DTI_CERT", false); }},
        {"BitBtn1", "매출v", false, [this] { siteOpen("DTI_S_SEARCH", true); }},
    };
    auto *grid = new QGridLayout;
    // Captures by reference, which is fine as it is called only inside this constructor.
    const auto add = [&](const B &b, int row, int column) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        // Push buttons in a QDialog are autoDefault unless told otherwise, and Enter could then
        // start an action such as issuing or cancelling.
        button->setAutoDefault(false);
        // Keyed by object name, so names must be unique across both tables; a repeated one would
        // replace the earlier entry.
        buttons[button->objectName()] = button;
        // Takes a copy of b, because the two tables are gone once the constructor ends while the
        // clicks come later.
        connect(button, &QPushButton::clicked, this, [this, b] {
            if (b.clears)
                MemoLog->clear();
            b.run();
        });
        grid->addWidget(button, row, column);
    };
    for (size_t i = 0; i < work.size(); ++i)
        add(work[i], int(i / 7), int(i % 7));
    grid->addWidget(new QLabel(QStringLiteral("웹페이지 호출 :"), this), 2, 0);
    for (size_t i = 0; i < sites.size(); ++i)
        add(sites[i], 2 + int((i + 1) / 7), int((i + 1) % 7));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(MemoLog, 1);
}

void TDllTest_f::log(const QString &line)
{
    MemoLog->appendPlainText(line);
}

// Modal: the caller waits here until the user closes the box, so in rowAction the log lines and
// SmCloseTax come only afterwards.
void TDllTest_f::box(const QString &text)
{
    QMessageBox::information(this, applicationTitle(), text);
}

// The common start of the client actions. It reports its own failure in a box, so callers just
// skip their work on false and still go on to SmCloseTax.
bool TDllTest_f::prefix(bool init)
{
    const QByteArray account = n(sample_.account);
    if (!client_.SmSetUserInfo(sample_.channel.toLatin1(), n(sample_.supplierNumber), account, account)) {
        box(QStringLiteral("발행자정보 설정오류"));
        return false;
    }
    // Reached only with the user info accepted; with init false the && skips SmInitTax altogether.
    if (init && !client_.SmInitTax(2)) {
        box(QStringLiteral("초기화실패:") + w(client_.SmGetMessage()));
        return false;
    }
    return true;
}

// Looks a document up by serial and both business numbers, so it belongs between a successful
// request and SmCloseTax. `serial` is already CP949. `more` adds three fields that the state query
// shows and issuing leaves out.
void TDllTest_f::logStates(const QByteArray &serial, bool more)
{
    const QByteArray s = n(sample_.supplierNumber), r = n(sample_.receiverNumber);
    log(QStringLiteral("일련번호:") + w(serial));
    log(QStringLiteral("공급받는자:") + w(r));
    using Getter = QByteArray (kovantu::etax::SmileEdiClient::*)(const QByteArray &, const QByteArray &,
                                                                  const QByteArray &) const;
    // Label and getter pairs; their order is the order in the log. A getter can join only if it
    // has the signature of Getter.
    std::vector<std::pair<const char *, Getter>> fields = {
        {"상태코드:", &kovantu::etax::SmileEdiClient::SmTaxState},
        {"상태변경시간:", &kovantu::etax::SmileEdiClient::SmTaxStateDate},
        {"상태설명:", &kovantu::etax::SmileEdiClient::SmTaxStateMsg},
        {"국세청전송상태:", &kovantu::etax::SmileEdiClient::SmTaxNtsSendState},
        {"국세청전송시간:", &kovantu::etax::SmileEdiClient::SmTaxNtsSendDate},
        {"국세청결과시간:", &kovantu::etax::SmileEdiClient::SmTaxNtsReturnDate},
        {"휴폐업코드:", &kovantu::etax::SmileEdiClient::SmTaxNtsCode},
        {"폐업일/과세유형전환일:", &kovantu::etax::SmileEdiClient::SmTaxNtsCloseDate},
        {"휴폐업기준일:", &kovantu::etax::SmileEdiClient::SmTaxNtsUpdate},
    };
    if (more) {
        fields.push_back({"거래처확인시간:", &kovantu::etax::SmileEdiClient::SmTaxReadDate});
        fields.push_back({"이메일오류내용:", &kovantu::etax::SmileEdiClient::SmTaxEmailError});
        fields.push_back({"국세청전송상태내용:", &kovantu::etax::SmileEdiClient::SmTaxNtsSendStateMsg});
    }
    for (const auto &[label, get] : fields)
        log(QString::fromUtf8(label) + w((client_.*get)(serial, s, r)));
    log(QString(40, QLatin1Char('-')));
}

void TDllTest_f::sendTax()
{
    try {
        if (prefix()) {
            // Both documents are added first and leave with the one SmSendTax below, so its result
            // stands for the pair.
            client_.SmAddTax(consoleSampleDocument(sample_, 1), {}, {}, {});
            client_.SmAddTax(consoleSampleDocument(sample_, 2), {}, {}, {});
            if (client_.SmSendTax("N", 0)) {
                logStates(n(kSampleSerial1), false);
                logStates(n(kSampleSerial2), false);
            } else {
                // The reason is fetched before SmCloseTax, while the request is still open.
                log(QStringLiteral("실패:") + w(client_.SmGetMessage()));
            }
        }
    } catch (const std::exception &e) {
        box(QStringLiteral("전송 Exception:") + QString::fromUtf8(e.what()));
    }
    client_.SmCloseTax();
}

// Prints the answers of the last request again, found by position instead of by key. Serial,
// supplier and receiver therefore come first in the table, as the position alone does not tell
// which document it is.
void TDllTest_f::logIndexStates()
{
    log(QStringLiteral("---------- Index로 조회 ------------"));
    log(QStringLiteral("---------- %1건 ----------").arg(client_.SmGetTotCount()));
    using Getter = QByteArray (kovantu::etax::SmileEdiClient::*)(int) const;
    const std::pair<const char *, Getter> fields[] = {
        {"일련번호:", &kovantu::etax::SmileEdiClient::SmTaxSerialnumIdx},
        {"공급자:", &kovantu::etax::SmileEdiClient::SmTaxSCompnumIdx},
        {"공급받는자:", &kovantu::etax::SmileEdiClient::SmTaxRCompnumIdx},
        {"상태코드:", &kovantu::etax::SmileEdiClient::SmTaxStateIdx},
        {"상태변경시간:", &kovantu::etax::SmileEdiClient::SmTaxStateDateIdx},
        {"상태설명:", &kovantu::etax::SmileEdiClient::SmTaxStateMsgIdx},
        {"국세청전송상태:", &kovantu::etax::SmileEdiClient::SmTaxNtsSendStateIdx},
        {"국세청전송시간:", &kovantu::etax::SmileEdiClient::SmTaxNtsSendDateIdx},
        {"국세청결과시간:", &kovantu::etax::SmileEdiClient::SmTaxNtsReturnDateIdx},
        {"휴폐업코드:", &kovantu::etax::SmileEdiClient::SmTaxNtsCodeIdx},
        {"폐업일/과세유형전환일:", &kovantu::etax::SmileEdiClient::SmTaxNtsCloseDateIdx},
        {"휴폐업기준일:", &kovantu::etax::SmileEdiClient::SmTaxNtsUpdateIdx},
        {"거래처확인시간:", &kovantu::etax::SmileEdiClient::SmTaxReadDateIdx},
        {"이메일오류내용:", &kovantu::etax::SmileEdiClient::SmTaxEmailErrorIdx},
        {"국세청전송상태내용:", &kovantu::etax::SmileEdiClient::SmTaxNtsSendStateMsgIdx},
    };
    // The client counts from 1, so the last index equals the count; with a count of 0 only the two
    // heading lines appear.
    for (int i = 1; i <= client_.SmGetTotCount(); ++i) {
        for (const auto &[label, get] : fields)
            log(QString::fromUtf8(label) + w((client_.*get)(i)));
        log(QString(40, QLatin1Char('-')));
    }
}

// Asks for the state of the two samples by their identifying rows, without sending the documents
// again. The log then holds the same answers read by key and by index, which lets the two ways be
// compared.
void TDllTest_f::state()
{
    try {
        if (prefix()) {
            client_.SmAddRow(consoleSampleRow(sample_, 1));
            client_.SmAddRow(consoleSampleRow(sample_, 2));
            if (client_.SmGetTaxStateAll("N")) {
                logStates(n(kSampleSerial1), true);
                logStates(n(kSampleSerial2), true);
                logIndexStates();
            } else {
                log(QStringLiteral("실패: ") + w(client_.SmGetMessage()));
            }
        }
    } catch (const std::exception &e) {
        box(QStringLiteral("조회 Exception:") + QString::fromUtf8(e.what()));
    }
    client_.SmCloseTax();
}

// One path for three requests on the same two rows. `what` is "mail" or "cancel"; any other text,
// "nts" included, ends in SmTaxNtsSend, so a new action needs its own branch.
void TDllTest_f::rowAction(const char *what)
{
    // Wrapped so that == compares the characters; on bare char pointers it would compare
    // addresses.
    const QByteArray kind(what);
    try {
        if (prefix()) {
            client_.SmAddRow(consoleSampleRow(sample_, 1));
            client_.SmAddRow(consoleSampleRow(sample_, 2));
            const bool ok = kind == "mail"     ? client_.SmSendMail("N")
                            : kind == "cancel" ? client_.SmTaxCancel("N")
                                               : client_.SmTaxNtsSend("N");
            if (!ok) {
                log(QStringLiteral("실패:") + w(client_.SmGetMessage()));
            } else {
                // The number is what the client reports as done, not the number of rows added.
                box(QStringLiteral("성공 : %1건").arg(client_.SmGetOkCount()));
                // Only a cancellation goes on to log the state codes, which are read by key before
                // the request is closed.
                if (kind == "cancel") {
                    const QByteArray s = n(sample_.supplierNumber), r = n(sample_.receiverNumber);
                    for (const QString &serial : {kSampleSerial1, kSampleSerial2}) {
                        log(QStringLiteral("일련번호:") + serial);
                        log(QStringLiteral("공급자:") + sample_.supplierNumber);
                        log(QStringLiteral("공급받는자:") + sample_.receiverNumber);
                        log(QStringLiteral("상태코드:") + w(client_.SmTaxState(n(serial), s, r)));
                        log(QString(35, QLatin1Char('-')));
                    }
                }
            }
        }
    } catch (const std::exception &e) {
        box(QStringLiteral("조회 Exception:") + QString::fromUtf8(e.what()));
    }
    client_.SmCloseTax();
}

// Fetches documents from the service for a fixed period, so nothing is added beforehand and
// prefix() is told not to open a batch.
void TDllTest_f::taxSearch()
{
    // The first text is the field name handed to the client unchanged, the second the label in the
    // log. Lines appear in this order for each document found.
    static const std::pair<const char *, const char *> fields[] = {
        {"Serialnum", "일련번호:"}, {"Publicdate", "계산서날짜:"}, {"Price", "공급가액:"}, {"Tax", "세액:"},
        {"Total", "합계:"}, {"Itemname", "품목명:"}, {"State", "상태코드:"}, {"Statedate", "상태변경시간:"},
        {"S_compnum", "공급자사업자번호:"}, {"S_compname", "공급자상호:"}, {"S_ceo", "공급자대표자:"},
        {"S_type", "공급자업태:"}, {"S_classification", "공급자업종:"}, {"S_address", "공급자주소:"},
        {"S_a_name", "공급자담당자:"}, {"S_a_email", "공급자이메일:"}, {"R_compnum", "공급받는자 사업자번호:"},
        {"R_compname", "공급받는자 상호:"}, {"R_ceo", "공급받는자 대표자:"}, {"R_type", "공급받는자 업태:"},
        {"R_classification", "공급받는자 업종:"}, {"R_address", "공급받는자 주소:"}, {"R_a_name", "공급받는자 담당자:"},
        {"R_a_email", "공급받는자 이메일:"}, {"Nts_send_state", "국세청전송상태:"},
        {"Nts_send_state_msg", "국세청전송상태내용:"}, {"Nts_send_dt", "국세청전송시간:"},
        {"Nts_return_dt", "국세청결과시간:"}, {"Nts_code", "거래처휴폐업상태:"},
        {"Nts_close_dt", "폐업일자/과세유형전환일자:"}, {"Nts_update", "휴폐업조회 기준일:"},
    };
    try {
        if (prefix(false)) {
            // The period is written year, month, day without separators: 1 to 30 September 2009.
            if (client_.SmGetTaxSearch("R", "20090901", "20090930", 0)) {
                // Index from 1 up to and including the count, as in logIndexStates; a search that
                // succeeds with no hits logs nothing.
                for (int i = 1; i <= client_.SmGetTotCount(); ++i) {
                    log(QStringLiteral("-- %1번째 --").arg(i));
                    for (const auto &[field, label] : fields)
                        log(QString::fromUtf8(label) + w(client_.SmGetTaxValueIdx(i, field)));
                }
            } else {
                box(w(client_.SmGetMessage()));
            }
        }
    } catch (const std::exception &e) {
        box(QStringLiteral("조회 Exception:") + QString::fromUtf8(e.what()));
    }
    client_.SmCloseTax();
}

// Unlike the document actions it stands alone: channel, number and account go with the call, with
// no prefix() before it and no SmCloseTax after it. When signedIn is false both account arguments
// are empty.
void TDllTest_f::siteOpen(const QByteArray &page, bool signedIn)
{
    const QByteArray account = signedIn ? n(sample_.account) : QByteArray();
    client_.SmEdiSiteOpen(sample_.channel.toLatin1(), n(sample_.supplierNumber), account, account, page);
}

} // namespace kovantu::invoices::etax
