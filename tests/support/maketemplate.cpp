// Builds the template database of a test run from schema/.
#include "platform/db/creator.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

// Exits with 2 on wrong arguments and 1 when the build throws, with the reason on stderr.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kovantu_make_template PATH\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Removes what an earlier run left, so the database is built from nothing.
    QFile::remove(path);
    // Only the location is set; user and password keep the defaults of ConnectionSettings.
    kovantu::db::ConnectionSettings s;
    s.location = path;
    try {
        kovantu::db::createDatabaseWithSchema(s, kovantu::schema::businessScripts());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("template database: %s\n", qPrintable(path));
    return 0;
}
