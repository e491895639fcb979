/*
 * Sends a bill's XML to the Hiworks service in one HTTP post and hands back the reply text.
 * Failures come back as text with a fixed prefix instead of an exception, so callers must look at
 * the string to tell the outcome.
 */
#include "platform/etax/hiworks.h"

namespace kovantu::etax {

namespace {

// Header values are one line of UTF-8; a line break would start a header of its own.
QByteArray headerValue(const QString &value)
{
    // Trimming drops line breaks at the ends; each one left inside becomes a space, so "a\r\nb"
    // turns into "a" and "b" with two spaces between.
    QByteArray v = value.trimmed().toUtf8();
    v.replace('\r', ' ').replace('\n', ' ');
    return v;
}

} // namespace

HiworksClient::HiworksClient(QString serviceAddress, http::Options options)
    : address_(serviceAddress.trimmed()), options_(std::move(options))
{
}

QString HiworksClient::missingAddressMessage()
{
    return QStringLiteral("Hiworks 서비스 주소가 설정되어 있지 않습니다. User.ini의 [Installation] 항목에 "
                          "HiworksAddress를 입력하세요.");
}

QString HiworksClient::LaunchOutV2(const QByteArray &xmlUtf8, const QString &domain, const QString &key,
                                   const QString &id, const QString &partnerNo) const
{
    const QString failed = QStringLiteral("실패 : ");
    if (address_.isEmpty())
        return failed + missingAddressMessage();
    try {
        const QByteArray reply = http::post(address_ + QStringLiteral("/bill/launch"), xmlUtf8,
                                            "application/xml; charset=UTF-8",
                                            {"X-Hiworks-Domain: " + headerValue(domain),
                                             "X-Hiworks-Id: " + headerValue(id),
                                             "X-Hiworks-Partner: " + headerValue(partnerNo),
                                             "X-Hiworks-Key: " + headerValue(key)},
                                            options_);
        return QString::fromUtf8(reply);
    } catch (const http::HttpError &e) {
        // Only HttpError is turned into text here; another exception type would pass through to
        // the caller.
        return failed + e.message();
    }
}

HiworksClient &hiworks()
{
    // Built on first use with an empty address, so calls are refused until setServiceAddress has
    // run.
    static HiworksClient client;
    return client;
}

} // namespace kovantu::etax
