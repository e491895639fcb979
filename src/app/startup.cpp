#include "app/startup.h"

#include "platform/db/creator.h"
#include "platform/db/location.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "schema.h"

#include <QFileInfo>

namespace kovantu::app {

void openBusinessDatabase(Tdbmdl_f &dm, const db::ConnectionSettings &settings)
{
    // Only a local file that is not there at all is created: a file that does not open (cut
    // short, held by another program, no database) must stay as it is for its owner to save,
    // and a server's database is only ever opened.
    const db::Location where = db::Location::parse(settings.location);
    const QFileInfo file(where.path);
    if (!where.isRemote() && !file.exists() && !file.isSymLink()) {
        try {
            db::createDatabaseWithSchema(settings, schema::businessScripts());
        } catch (const db::DbError &e) {
            throw UserError(QStringLiteral("데이터베이스를 만들 수 없습니다.\n%1\n\n%2")
                                .arg(settings.location, e.text()));
        }
    }
    try {
        dm.FDConnection1.open(settings);
    } catch (const db::DbError &e) {
        throw UserError(QStringLiteral("데이터베이스를 열 수 없습니다.\n%1\n\n%2")
                            .arg(settings.location, e.text()));
    }
}

QString schemaGeneration(db::Database &db)
{
    const auto hasTable = [&](const char *name) {
        return db::scalarText(db, QStringLiteral("select rdb$relation_name from rdb$relations "
                                                 "where rdb$system_flag = 0 and rdb$relation_name = :n"),
                              {{"n", QString::fromLatin1(name)}})
                   .trimmed()
               == QLatin1String(name);
    };
    if (!hasTable("ASSIGNMENTPRICE"))
        return {};
    if (!hasTable("SENDMAIL"))
        return QStringLiteral("7.2");
    const QString column = db::scalarText(
        db, QStringLiteral("select rdb$field_name from rdb$relation_fields "
                           "where rdb$relation_name = 'TEX' and rdb$field_name = 'TE_DOCTYPE'"));
    return column.trimmed() == QLatin1String("TE_DOCTYPE") ? QStringLiteral("7.4")
                                                           : QStringLiteral("7.3");
}

} // namespace kovantu::app
