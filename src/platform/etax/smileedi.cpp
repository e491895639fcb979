#include "platform/etax/smileedi.h"

namespace kovantu::etax {
namespace {
QByteArray lastMessage;
}

bool SmAutoUpdateH(const QByteArray &channel, const QByteArray &businessNumber)
{
    Q_UNUSED(channel);
    Q_UNUSED(businessNumber);
    lastMessage.clear();
    return true;
}

bool SmAutoUpdate(const QByteArray &channel, const QByteArray &businessNumber)
{
    return SmAutoUpdateH(channel, businessNumber);
}

void SmEdiSiteOpen(const QByteArray &channel, const QByteArray &businessNumber, const QByteArray &userId,
                   const QByteArray &password, const QByteArray &page)
{
    Q_UNUSED(channel);
    Q_UNUSED(businessNumber);
    Q_UNUSED(userId);
    Q_UNUSED(password);
    Q_UNUSED(page);
    lastMessage.clear();
}

QByteArray SmGetMessage()
{
    return lastMessage;
}

} // namespace kovantu::etax
