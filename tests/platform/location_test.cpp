/*
 * Splits a database location into host, port and path and puts it together again. Each case is
 * parsed once, its three parts are compared, and connectString() must then give back the text it
 * came from, so parsing and building cannot drift apart.
 */
#include "platform/db/location.h"

#include <gtest/gtest.h>

using kovantu::db::Location;

namespace {

struct LocationCase {
    const char *text;
    const char *host;
    int port;
    const char *path;
};

void PrintTo(const LocationCase &c, std::ostream *os) { *os << c.text; }

class Locations : public ::testing::TestWithParam<LocationCase> {};

TEST_P(Locations, ParseAndBuildTheClientString)
{
    const LocationCase &c = GetParam();
    const Location loc = Location::parse(QString::fromUtf8(c.text));
    EXPECT_EQ(loc.host, QString::fromUtf8(c.host));
    EXPECT_EQ(loc.port, c.port);
    EXPECT_EQ(loc.path, QString::fromUtf8(c.path));
    EXPECT_EQ(loc.connectString(), QString::fromUtf8(c.text).trimmed());
}

INSTANTIATE_TEST_SUITE_P(Cases, Locations, ::testing::Values(
    LocationCase{"/home/a/Kovantu/data/kovantu_data.idb", "", 0, "/home/a/Kovantu/data/kovantu_data.idb"},
    LocationCase{"c:\\Kovantu\\data\\kovantu_data.idb", "", 0, "c:\\Kovantu\\data\\kovantu_data.idb"},
    LocationCase{"192.168.0.10:c:\\Kovantu\\data\\kovantu_data.idb", "192.168.0.10", 0,
                 "c:\\Kovantu\\data\\kovantu_data.idb"},
    LocationCase{"office1/3051:/srv/kovantu.fdb", "office1", 3051, "/srv/kovantu.fdb"},
    LocationCase{"localhost:/srv/k.fdb", "localhost", 0, "/srv/k.fdb"},
    LocationCase{"relative/file.fdb", "", 0, "relative/file.fdb"}));

} // namespace
