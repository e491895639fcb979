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

QByteArray SmGetMessage()
{
    return lastMessage;
}

} // namespace kovantu::etax
