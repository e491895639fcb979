#pragma once

#include <QString>

namespace kovantu::db {
class Database;
} // namespace kovantu::db

namespace kovantu::taxchange {

// The five service calls the tax-type change wizard may make. There is no application server
// here: the one implementation works on the business connection itself, so no statement text
// ever travels anywhere and a remote path could only be added behind this interface.
class TServerMethods1Client {
public:
    virtual ~TServerMethods1Client() = default;

    // Whether the service works on the database at sLocation for the employee sEmpCode.
    virtual bool SetDataConnect(const QString &sDriverName, const QString &sServer, const QString &sLocation,
                                const QString &sEmpCode) = 0;
    // Ends the service's work; "" or the error's text.
    virtual QString SetDataDisConnect() = 0;
    // Recomputes the supply, VAT and total of deal header ANo from all its lines; "" or the
    // error's text.
    virtual QString DoRecalcTax(int ANo) = 0;
    virtual QString EchoString(const QString &Value) = 0;
    virtual QString ReverseString(const QString &Value) = 0;
};

// The service on the business connection. It answers SetDataConnect for the sign-in it was
// made with: the connection must be open, on the signed-in database location, for the
// signed-in login ID of an existing employee, through the Firebird driver ("FB").
class BusinessServerMethods : public TServerMethods1Client {
public:
    BusinessServerMethods(db::Database &db, QString signedInLocation, QString signedInLoginId);

    bool SetDataConnect(const QString &sDriverName, const QString &sServer, const QString &sLocation,
                        const QString &sEmpCode) override;
    QString SetDataDisConnect() override;
    // Joins the active transaction, or runs in one of its own.
    QString DoRecalcTax(int ANo) override;
    QString EchoString(const QString &Value) override;
    QString ReverseString(const QString &Value) override;

    bool isConnected() const { return connected_; }

private:
    db::Database &db_;
    QString location_;
    QString loginId_;
    bool connected_ = false;
};

// What a call made before SetDataConnect succeeded answers.
inline const QString kNotConnected = QStringLiteral("데이터베이스에 연결되지 않았습니다.");

} // namespace kovantu::taxchange
