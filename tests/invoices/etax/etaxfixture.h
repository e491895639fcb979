/*
 * Builds one complete sale, the account and the client options that the document and issue tests
 * share, and reads their XML back. saleInvoice() returns a fresh value, so a test changes its own
 * copy before handing it to a writer or a client. trusting() ties a client to the running
 * EtaxServer through its CA file, and at() reads single values from the resulting XML.
 */
#pragma once

// A sale of the shapes the tests need, and the service server with clients that trust it.
#include "invoices/etax/electronicinvoice.h"
#include "invoices/etax/etaxdocuments.h"
#include "platform/etax/hiworks.h"
#include "platform/etax/smileedi.h"
#include "support/etaxserver.h"

#include <QString>

#include <pugixml.hpp>

#include <gtest/gtest.h>

// GoogleTest finds PrintTo by the namespace of its argument; QString is global, so this has to
// stay outside kovantu::test.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kovantu::test {

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Serial 2512/0101 of 2025-12-31, 일반 영수, to a registered business; one line of 2.5 × 400.2.
inline invoices::etax::ElectronicInvoice saleInvoice()
{
    using namespace invoices::etax;
    ElectronicInvoice d;
    d.serial1 = QStringLiteral("2512");
    d.serial2 = QStringLiteral("0101");
    d.date = QDate(2025, 12, 31);
    d.own = {QStringLiteral("123-45-67890"), QString(), u("코반투상사"), u("김대표"), u("서울시 중구 세종대로 1"),
             u("도소매"), u("잡화"), u("이담당"), QStringLiteral("me@kovantu.test"), QStringLiteral("02-111-2222")};
    d.partner.number = QStringLiteral("220-81-62517");
    d.partner.name = u("한빛유통");
    d.partner.ceo = u("박사장");
    d.partner.address = u("부산시 해운대구 1");
    d.partner.condition = u("서비스");
    d.partner.item = u("유통");
    d.partner.contact1 = {u("최과장"), QStringLiteral("010-1111-2222"), QStringLiteral("choi@hanbit.test"), true};
    d.partner.contact2 = {QString(), QStringLiteral("010-3333-4444"), QStringLiteral("desk@hanbit.test"), false};
    d.memo = QStringLiteral("A<B & ]]>");
    // Supply and VAT both end in .5, so rounding shows: SmileEDI gets 1000 and 100, which add up
    // to 1100 and not to totalSum.
    d.totalSupply = 1000.5;
    d.totalVat = 100.5;
    d.totalSum = 1101;
    d.cash = 1234.5;
    d.rows = {{QStringLiteral("12"), QStringLiteral("31"), u("사과"), QStringLiteral("BOX"), 2.5, 400.2, 1000.5, 100.5, 1101,
               std::nullopt}};
    return d;
}

inline invoices::etax::SmileEdiAccount account()
{
    return {QStringLiteral("101"), QStringLiteral("1234567890"), QStringLiteral("demo001"), QStringLiteral("demo001")};
}

inline http::Options trusting(const EtaxServer &server, long timeout = 2)
{
    http::Options o;
    o.caFile = server.caFile();
    o.timeoutSeconds = timeout;
    o.connectTimeoutSeconds = timeout;
    return o;
}

// The text of the first node at the path, as UTF-8.
inline std::string at(const pugi::xml_node &node, const char *path)
{
    // A path that matches nothing gives a null node whose text is "", so a missing element and an
    // empty one read alike.
    return node.select_node(path).node().text().get();
}

} // namespace kovantu::test
