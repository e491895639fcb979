// Another computer of the business: opens the database file, reads one protected credential
// with the business's key and prints the plain value (UTF-8) on stdout.
// Exit 0 when it opened, 2 when it did not (the problem on stderr), 1 on bad use.
#include "app/credentials.h"
#include "app/settings.h"

#include <QCoreApplication>

#include <cstdio>

using namespace kovantu;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 1;
    const QString which = args.at(2);
    app::Credential credential = app::Credential::SmtpPassword;
    if (which == app::columnOf(app::Credential::SmilePassword))
        credential = app::Credential::SmilePassword;
    else if (which == app::columnOf(app::Credential::HiworksKey))
        credential = app::Credential::HiworksKey;
    else if (which != app::columnOf(app::Credential::SmtpPassword))
        return 1;

    db::Database database(QStringLiteral("reader"));
    db::ConnectionSettings settings;
    settings.location = args.at(1);
    database.open(settings);
    QString problem;
    const QString plain = app::readCredential(database, credential,
                                              app::CredentialVault(database, app::ProgramFolder()), &problem);
    std::fputs(plain.toUtf8().constData(), stdout);
    if (!problem.isEmpty()) {
        std::fputs(problem.toUtf8().constData(), stderr);
        return 2;
    }
    return 0;
}
