#pragma once

#include <QByteArray>

namespace kovantu::etax {

// The SmileEDI client module of this computer, as the sign-in and the menus call it. This
// build carries no module of the service, so there is never anything to bring up to date.
bool SmAutoUpdateH(const QByteArray &channel, const QByteArray &businessNumber);
// The module's last message, in its own 8-bit text.
QByteArray SmGetMessage();

} // namespace kovantu::etax
