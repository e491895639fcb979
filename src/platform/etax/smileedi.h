#pragma once

#include <QByteArray>

namespace kovantu::etax {

// The SmileEDI client module of this computer, as the sign-in and the menus call it. This
// build carries no module of the service, so there is never anything to bring up to date.
bool SmAutoUpdateH(const QByteArray &channel, const QByteArray &businessNumber);
bool SmAutoUpdate(const QByteArray &channel, const QByteArray &businessNumber);
// Opens a page of the service (page code such as "DTI_S_SEARCH") signed in as the user.
void SmEdiSiteOpen(const QByteArray &channel, const QByteArray &businessNumber, const QByteArray &userId,
                   const QByteArray &password, const QByteArray &page);
// The module's last message, in its own 8-bit text.
QByteArray SmGetMessage();

} // namespace kovantu::etax
