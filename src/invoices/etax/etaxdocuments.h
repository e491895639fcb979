#pragma once

#include "invoices/etax/electronicinvoice.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kovantu::invoices::etax {

// The number forms both documents use: rounded to a whole number with halves to the even
// neighbour ("1000.5" -> "1000", "1001.5" -> "1002"), and the shortest decimal form up to 15
// significant digits without grouping ("1234.5", "0").
QString roundedInteger(double value);
QString plainNumber(double value);
// The same of a value that may be missing: no value gives the empty text.
QString roundedInteger(const std::optional<double> &value);
QString plainNumber(const std::optional<double> &value);

// The SmileEDI connection values of the signed-in program (e_channel, e_compnum, e_userid,
// e_passwd): the own number without hyphens, the service user and password.
struct SmileEdiAccount {
    QString channel, companyNumber, userId, password;
};

// Raises UserError naming the box when a text of the document holds a character no markup may
// carry (a control other than tab and line breaks, U+FFFE, U+FFFF, a lone surrogate): no document
// may take one to a service.
void checkSendable(const ElectronicInvoice &doc);
// checkSendable, and a character CP949 has no form for refused naming the box and the character.
void checkSmileEdiSendable(const ElectronicInvoice &doc);

// The SmileEDI tag text of the document in CP949, element by element in the service's order,
// with "&", "<" and ">" of every value written as entities. Calls checkSmileEdiSendable first.
QByteArray smileEdiDocumentText(const ElectronicInvoice &doc, const SmileEdiAccount &account);

// The HiworksBillData XML, declared and written as UTF-8, on one line. Bare values are escaped;
// a CDATA value holding "]]>" is split into two sections. Calls checkSendable first.
QString hiworksBillData(const ElectronicInvoice &doc);

// The registration number's digits (DigitsOnly).
QString digitsOnly(const QString &text);

// Text for an element of the services' markup: &, < and > escaped; and the same inside CDATA,
// a "]]>" split so the section cannot end early.
QString escaped(const QString &value);
QString cdata(const QString &value);

} // namespace kovantu::invoices::etax
