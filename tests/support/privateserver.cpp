/*
 * Runs a Firebird server for the tests on a loopback port, with its own root folder, security
 * database and SYSDBA password, apart from a server the machine may already run. start() has to
 * come first: it fills the folder, creates the user and keeps the port, password and environment
 * that launch(), restart() and settings() reuse. The methods that start the server return an empty
 * string on success and otherwise the reason.
 */
#include "support/privateserver.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace kovantu::test {
namespace {

// Binding to port 0 lets the system choose a free port, which getsockname() then reads back. The
// socket is closed again so the server can take the port. Returns 0 on failure.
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

// A completed TCP connection shows that something listens on the port; it does not try a database
// login.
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

} // namespace

// Asks for an orderly end first and kills only after 5 seconds; the last wait lets the process
// finish before the QProcess goes.
PrivateServer::~PrivateServer()
{
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
        server_.waitForFinished(2000);
    }
}

QString PrivateServer::start()
{
    const QString firebird = QStringLiteral("/usr/sbin/firebird");
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (!QFile::exists(firebird) || isql.isEmpty())
        return QStringLiteral("the Firebird server or isql-fb is not installed");
    QString home;
    // The folder between /usr/lib and firebird differs by processor architecture, so it is
    // searched for.
    for (const QString &candidate : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs))
        if (QFile::exists(QStringLiteral("/usr/lib/%1/firebird/3.0/plugins").arg(candidate)))
            home = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(candidate);
    if (home.isEmpty())
        return QStringLiteral("no Firebird 3 plugin folder");
    if (!root_.isValid())
        return QStringLiteral("no temporary folder");
    const QString root = root_.path();
    // Links to the installed files let the temporary folder serve as a Firebird root while its
    // configuration stays separate.
    for (const char *name : {"plugins", "intl", "lib", "UDF", "firebird.msg", "plugins.conf", "fbintl.conf"})
        QFile::link(home + QLatin1Char('/') + QLatin1String(name), root + QLatin1Char('/') + QLatin1String(name));
    QDir(root).mkpath(QStringLiteral("lock"));
    port_ = freeLoopbackPort();
    // Id128 yields plain hex digits, so the password fits between SQL quotes without escaping.
    password_ = QUuid::createUuid().toString(QUuid::Id128).left(16);
    QFile conf(root + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the server configuration");
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                              "SecurityDatabase = %2/security.fdb\nServerMode = Super\n")
                   .arg(port_).arg(root).toUtf8());
    conf.close();
    // Leaves an empty alias file; the temporary QFile closes at the end of the statement.
    QFile(root + QStringLiteral("/databases.conf")).open(QIODevice::WriteOnly);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both isql and the server take their root from this variable, and so read the firebird.conf
    // written above.
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    // isql with -q prints nothing when its statements succeed, so the callers below treat any
    // output as an error.
    const auto runIsql = [&](const QStringList &args, const QString &input) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(isql, args);
        p.write(input.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    };
    // No server runs yet: isql opens the file with the embedded engine, which is why SYSDBA needs
    // no password here. Both runs must end before launch().
    QString out = runIsql({QStringLiteral("-q")},
                          QStringLiteral("CREATE DATABASE '%1/security.fdb' USER 'SYSDBA';\n").arg(root));
    if (!out.isEmpty())
        return QStringLiteral("security database: ") + out;
    out = runIsql({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                   root + QStringLiteral("/security.fdb")},
                  QStringLiteral("CREATE USER SYSDBA PASSWORD '%1' USING PLUGIN Srp;\nCOMMIT;\n").arg(password_));
    if (!out.isEmpty())
        return QStringLiteral("server user: ") + out;

    env_ = env;
    return launch();
}

QString PrivateServer::launch()
{
    server_.setProcessEnvironment(env_);
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.start(QStringLiteral("/usr/sbin/firebird"), {});
    if (!server_.waitForStarted(5000))
        return QStringLiteral("the server did not start: ") + server_.errorString();
    // Polls every 100 ms for about 10 seconds, and gives up early with the server's output if the
    // process has ended.
    for (int i = 0; i < 100 && !accepts(port_); ++i) {
        if (server_.state() == QProcess::NotRunning)
            return QStringLiteral("the server stopped: ") + QString::fromUtf8(server_.readAll());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return accepts(port_) ? QString() : QStringLiteral("the server does not accept connections");
}

// Ends the server at once without an orderly shutdown, as a crash would, unlike the destructor.
// Does nothing when it is not running.
void PrivateServer::kill()
{
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.kill();
    server_.waitForFinished(5000);
}

// Port, password and files stay the same, so settings handed out earlier remain valid.
QString PrivateServer::restart()
{
    kill();
    return launch();
}

db::ConnectionSettings PrivateServer::settings(const QString &file) const
{
    db::ConnectionSettings s;
    s.location = QStringLiteral("127.0.0.1/%1:%2/%3").arg(port_).arg(root_.path(), file);
    s.user = QStringLiteral("SYSDBA");
    s.password = password_;
    return s;
}

} // namespace kovantu::test
