#pragma once

// A batch row as an electronic document for the two e-tax services: the document value filled
// from the row, the SmileEDI tag text and the Hiworks bill text of a batch document (one item,
// the batch's own element rules), and the calls of each service the batch issue makes.

#include "invoices/batch/batchrows.h"
#include "invoices/batch/batchsave.h"
#include "invoices/etax/electronicinvoice.h"
#include "invoices/etax/etaxdocuments.h"

#include <QByteArray>
#include <QString>

namespace kovantu::etax {
class SmileEdiClient;
class HiworksClient;
} // namespace kovantu::etax

namespace kovantu::app {
class Tdbmdl_f;
}

namespace kovantu::invoices::batch {

// The own business as the settings row holds it (my_*).
struct OwnBusiness {
    QString saup, subcode, name, daepyo, add1, add2, uptae, jongmok, damdang, email, tel;
    static OwnBusiness of(const app::Tdbmdl_f &dm);
};

// The document of the row numbered with the serial. Throws UserError when an amount or payment
// cell the document needs is empty.
etax::ElectronicInvoice electronicInvoiceOf(const BatchWindowKind &window, const BatchRow &row,
                                           const BatchCriteria &criteria, const OwnBusiness &own,
                                           const BatchSerial &serial);

// The SmileEDI text of a batch document in CP949: the side's party elements, the common
// elements with one item and three empty item slots; markup characters written as entities.
QByteArray batchSmileEdiText(const etax::ElectronicInvoice &doc, const etax::SmileEdiAccount &account);

// The HiworksBillData of a batch document, on one line: texts trimmed, characters CP949 lacks
// as "?", bare values escaped and CDATA split around "]]>".
QString batchHiworksBill(const etax::ElectronicInvoice &doc);

// The SmileEDI calls of one issue.
class SmileEdiAgent {
public:
    virtual ~SmileEdiAgent() = default;
    virtual bool SmSetUserInfo(const QByteArray &channel, const QByteArray &company, const QByteArray &user,
                               const QByteArray &password) = 0;
    virtual bool SmInitTax(int mode) = 0;
    virtual void SmAddTax(const QByteArray &document) = 0;
    virtual bool SmSendTax(const QByteArray &issueType, int reserved) = 0;
    virtual QByteArray SmTaxState(const QByteArray &serial, const QByteArray &s, const QByteArray &r) = 0;
    virtual QByteArray SmTaxStateMsg(const QByteArray &serial, const QByteArray &s, const QByteArray &r) = 0;
    virtual int SmGetErrCount() = 0;
    virtual QByteArray SmGetMessage() = 0;
    virtual void SmCloseTax() = 0;
};

// The agent over the program's SmileEDI client.
class SmileEdiClientAgent : public SmileEdiAgent {
public:
    explicit SmileEdiClientAgent(kovantu::etax::SmileEdiClient &client) : client_(client) {}
    bool SmSetUserInfo(const QByteArray &channel, const QByteArray &company, const QByteArray &user,
                       const QByteArray &password) override;
    bool SmInitTax(int mode) override;
    void SmAddTax(const QByteArray &document) override;
    bool SmSendTax(const QByteArray &issueType, int reserved) override;
    QByteArray SmTaxState(const QByteArray &serial, const QByteArray &s, const QByteArray &r) override;
    QByteArray SmTaxStateMsg(const QByteArray &serial, const QByteArray &s, const QByteArray &r) override;
    int SmGetErrCount() override;
    QByteArray SmGetMessage() override;
    void SmCloseTax() override;

private:
    kovantu::etax::SmileEdiClient &client_;
};

class HiworksAgent {
public:
    virtual ~HiworksAgent() = default;
    virtual QString LaunchOutV2(const QByteArray &xmlUtf8, const QString &domain, const QString &key,
                                const QString &id, const QString &partnerNo) = 0;
};

class HiworksClientAgent : public HiworksAgent {
public:
    explicit HiworksClientAgent(const kovantu::etax::HiworksClient &client) : client_(client) {}
    QString LaunchOutV2(const QByteArray &xmlUtf8, const QString &domain, const QString &key, const QString &id,
                        const QString &partnerNo) override;

private:
    const kovantu::etax::HiworksClient &client_;
};

} // namespace kovantu::invoices::batch
