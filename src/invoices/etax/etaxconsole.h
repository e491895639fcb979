#pragma once

#include <QDialog>

#include <functional>
#include <map>

class QPlainTextEdit;
class QPushButton;

namespace kovantu::etax {
class SmileEdiClient;
}

namespace kovantu::invoices::etax {

// The sample values of the SmileEDI console: the account (the installation's setting
// SmileEdiSampleAccount, "demo001" unless set) used as user ID and password, and the two sample
// businesses.
struct ConsoleSample {
    QString channel;
    QString account = QStringLiteral("demo001");
    QString supplierNumber = QStringLiteral("1138521083");
    QString receiverNumber = QStringLiteral("2208162517");
};
// The two sample documents' serial numbers.
inline const QString kSampleSerial1 = QStringLiteral("2009-11-1");
inline const QString kSampleSerial2 = QStringLiteral("2009-11-2");

// The two sample documents as SmileEDI tag text, and their key rows.
QByteArray consoleSampleDocument(const ConsoleSample &sample, int which);
QByteArray consoleSampleRow(const ConsoleSample &sample, int which);

// The developers' console of the SmileEDI client: every call against the sample account and the
// two sample documents, the answers written to the log. It touches no business data; the menu
// opens it for the top administrator only.
class TDllTest_f : public QDialog {
    Q_OBJECT
public:
    TDllTest_f(kovantu::etax::SmileEdiClient &client, ConsoleSample sample, QWidget *parent = nullptr);

    QPlainTextEdit *MemoLog;
    // The buttons by object name (ButtonSendTax, ButtonState, ...).
    std::map<QString, QPushButton *> buttons;

private:
    void log(const QString &line);
    // SmSetUserInfo and SmInitTax(2), telling and false on a refusal.
    bool prefix(bool init = true);
    void logStates(const QByteArray &serial, bool more);
    void logIndexStates();
    void sendTax();
    void state();
    void rowAction(const char *what);
    void taxSearch();
    void siteOpen(const QByteArray &page, bool signedIn);
    void box(const QString &text);

    kovantu::etax::SmileEdiClient &client_;
    ConsoleSample sample_;
};

} // namespace kovantu::invoices::etax
