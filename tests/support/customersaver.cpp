// A second computer of the shared-database test: reads one customer, pauses, and saves its
// changes through the customer rules, round after round, printing what each save did:
//   OK <tel1 read> <tel1 written>   or   STALE <tel1 read>
// Arguments: location customer-key computer-number rounds pause-ms; the database user and
// password come from KOVANTU_DB_USER / KOVANTU_DB_PASSWORD.
#include "masters/customers/customerrecord.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

using namespace kovantu;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: location customer computer rounds pause-ms\n");
        return 2;
    }
    db::ConnectionSettings settings;
    settings.location = args[1];
    settings.user = qEnvironmentVariable("KOVANTU_DB_USER", settings.user);
    settings.password = qEnvironmentVariable("KOVANTU_DB_PASSWORD", settings.password);
    const int customer = args[2].toInt();
    const int computer = args[3].toInt();
    const int rounds = args[4].toInt();
    const int pause = args[5].toInt();
    // Each computer also changes a column of its own, which the other never touches.
    const QString own = computer == 0 ? QStringLiteral("cu_memo") : QStringLiteral("cu_fax");
    try {
        db::Database db(QStringLiteral("saver"));
        db.open(settings);
        for (int round = 0; round < rounds; ++round) {
            QSqlQuery q = db::exec(db, QStringLiteral("select cu_tel1, %1 from customer where cu_no = :n").arg(own),
                                   {{QStringLiteral("n"), customer}});
            if (!q.next())
                return 3;
            const QVariant tel = q.value(0), mine = q.value(1);
            q.finish();
            QThread::msleep(unsigned(pause));
            const QString next = QStringLiteral("P%1-%2").arg(computer).arg(round);
            try {
                db::withTransaction(db, [&] {
                    app::updateCustomer(db, customer,
                                        {{QStringLiteral("cu_tel1"), tel, next}, {own, mine, next}});
                });
                std::printf("OK %s %s\n", qPrintable(db::asText(tel)), qPrintable(next));
            } catch (const db::StaleRecord &) {
                std::printf("STALE %s\n", qPrintable(db::asText(tel)));
            }
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
