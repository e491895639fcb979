#pragma once

#include "platform/http/http.h"

#include <QByteArray>
#include <QString>

namespace kovantu::etax {

// The Hiworks bill service over HTTPS: LaunchOutV2 POSTs the HiworksBillData XML to the
// installation's Hiworks address. The office domain, the user id and the partner number travel
// as headers, the link key in a header of its own, never in the address; nothing of the request
// is logged.
class HiworksClient {
public:
    HiworksClient() = default;
    explicit HiworksClient(QString serviceAddress, http::Options options = http::defaultOptions());

    // The address from User.ini [Installation] HiworksAddress; empty: every call refuses.
    void setServiceAddress(const QString &address) { address_ = address.trimmed(); }
    const QString &serviceAddress() const { return address_; }
    void setOptions(const http::Options &options) { options_ = options; }

    static QString missingAddressMessage();

    // The service's reply text. A call that gets no reply (no address, a refused certificate, a
    // time-out, an HTTP error) answers "실패 : " and the reason, which holds no result code.
    QString LaunchOutV2(const QByteArray &xmlUtf8, const QString &domain, const QString &key, const QString &id,
                        const QString &partnerNo) const;

private:
    QString address_;
    http::Options options_ = http::defaultOptions();
};

// The client the program's windows use.
HiworksClient &hiworks();

} // namespace kovantu::etax
