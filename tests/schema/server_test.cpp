// Saves through a Firebird server on 127.0.0.1, as when several computers share one database.
// The test runs a private server: its own configuration, security database and SYSDBA
// password, bound to loopback on a free port, so nothing of the machine's set-up is touched.
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "schema.h"
#include "support/scenario.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

using namespace kovantu;
using namespace kovantu::test;

namespace {

int freeLoopbackPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

class PrivateServer {
public:
    ~PrivateServer()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill();
            server_.waitForFinished(2000);
        }
    }

    // Empty when the server runs; otherwise why it could not start.
    QString start()
    {
        const QString firebird = QStringLiteral("/usr/sbin/firebird");
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (!QFile::exists(firebird) || isql.isEmpty())
            return QStringLiteral("the Firebird server or isql-fb is not installed");
        QString home;
        for (const QString &candidate : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs))
            if (QFile::exists(QStringLiteral("/usr/lib/%1/firebird/3.0/plugins").arg(candidate)))
                home = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(candidate);
        if (home.isEmpty())
            return QStringLiteral("no Firebird 3 plugin folder");
        if (!root_.isValid())
            return QStringLiteral("no temporary folder");
        const QString root = root_.path();
        for (const char *name : {"plugins", "intl", "lib", "UDF", "firebird.msg", "plugins.conf", "fbintl.conf"})
            QFile::link(home + QLatin1Char('/') + QLatin1String(name), root + QLatin1Char('/') + QLatin1String(name));
        QDir(root).mkpath(QStringLiteral("lock"));
        port_ = freeLoopbackPort();
        password_ = QUuid::createUuid().toString(QUuid::Id128).left(16);
        QFile conf(root + QStringLiteral("/firebird.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the server configuration");
        conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2/security.fdb\nServerMode = Super\n")
                       .arg(port_).arg(root).toUtf8());
        conf.close();
        QFile(root + QStringLiteral("/databases.conf")).open(QIODevice::WriteOnly);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), root);
        env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
        const auto runIsql = [&](const QStringList &args, const QString &input) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(isql, args);
            p.write(input.toUtf8());
            p.closeWriteChannel();
            p.waitForFinished(30000);
            return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
        };
        QString out = runIsql({QStringLiteral("-q")},
                              QStringLiteral("CREATE DATABASE '%1/security.fdb' USER 'SYSDBA';\n").arg(root));
        if (!out.isEmpty())
            return QStringLiteral("security database: ") + out;
        out = runIsql({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                       root + QStringLiteral("/security.fdb")},
                      QStringLiteral("CREATE USER SYSDBA PASSWORD '%1' USING PLUGIN Srp;\nCOMMIT;\n").arg(password_));
        if (!out.isEmpty())
            return QStringLiteral("server user: ") + out;

        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(firebird, {});
        if (!server_.waitForStarted(5000))
            return QStringLiteral("the server did not start: ") + server_.errorString();
        for (int i = 0; i < 100 && !accepts(port_); ++i) {
            if (server_.state() == QProcess::NotRunning)
                return QStringLiteral("the server stopped: ") + QString::fromUtf8(server_.readAll());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return accepts(port_) ? QString() : QStringLiteral("the server does not accept connections");
    }

    db::ConnectionSettings settings(const QString &file) const
    {
        db::ConnectionSettings s;
        s.location = QStringLiteral("127.0.0.1/%1:%2/%3").arg(port_).arg(root_.path(), file);
        s.user = QStringLiteral("SYSDBA");
        s.password = password_;
        return s;
    }

private:
    QTemporaryDir root_;
    QProcess server_;
    int port_ = 0;
    QString password_;
};

TEST(Server, TwoComputersSavingDealsForOneCustomerKeepKeysDistinctAndBalancesExact)
{
    PrivateServer server;
    const QString why = server.start();
    if (!why.isEmpty())
        GTEST_SKIP() << "no Firebird server for this test: " << why.toStdString();

    const db::ConnectionSettings settings = server.settings(QStringLiteral("business.fdb"));
    db::createDatabaseWithSchema(settings, schema::businessScripts());
    EXPECT_TRUE(db::databaseExists(settings));

    int customer = 0, product = 0, book = 0;
    {
        db::Database setup(QStringLiteral("setup"));
        setup.open(settings);
        db::withTransaction(setup, [&] {
            customer = addCustomer(setup, "SHARED", 1000);
            product = addProduct(setup, "P", 500);
            book = addBook(setup, "B", 0);
        });
    }

    constexpr int kDealsEach = 25;
    std::vector<int> keys[2];
    std::string failures[2];
    auto computer = [&](int which) {
        try {
            db::Database db(QStringLiteral("computer-%1").arg(which));
            db.open(settings);
            for (int i = 0; i < kDealsEach; ++i) {
                db::withTransaction(db, [&] {
                    const int goods = addDealHeader(db, "A", customer, 1100);
                    addGoodsLine(db, goods, "A", customer, product, 2, 1100);
                    const int money = addDealHeader(db, "E", customer, 400);
                    addCashRow(db, money, "E", customer, book, 400);
                    keys[which].push_back(goods);
                    keys[which].push_back(money);
                });
            }
        } catch (const std::exception &e) {
            failures[which] = e.what();
        }
    };
    // A retried save pushes its keys again: keep only committed ones below.
    std::thread a(computer, 0), b(computer, 1);
    a.join();
    b.join();
    ASSERT_EQ(failures[0], std::string());
    ASSERT_EQ(failures[1], std::string());

    db::Database check(QStringLiteral("check"));
    check.open(settings);
    EXPECT_EQ(db::scalarInt(check, QStringLiteral("select count(*) from maechul_sum")), 4 * kDealsEach);
    EXPECT_EQ(db::scalarInt(check, QStringLiteral("select count(distinct cs_no) from maechul_sum")),
              4 * kDealsEach);
    std::set<int> committed;
    for (const auto &k : keys)
        for (int key : k)
            if (db::scalarInt(check, QStringLiteral("select count(*) from maechul_sum where cs_no = :k"),
                              {{"k", key}}))
                committed.insert(key);
    EXPECT_EQ(int(committed.size()), 4 * kDealsEach) << "every committed deal has its own key";
    EXPECT_EQ(presentValueMismatches(check), QString());
    EXPECT_EQ(customerBalance(check, customer), 1000.0 + 2 * kDealsEach * (1100 - 400));
    EXPECT_EQ(productStock(check, product), 500.0 - 2 * kDealsEach * 2);
    EXPECT_EQ(bookBalance(check, book), 2.0 * kDealsEach * 400);
}

} // namespace
