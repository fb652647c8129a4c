#include "tests/store/store_fixture.h"

#include <ctime>

using StoredDatesTest = StoreTest;

TEST_F(StoredDatesTest, KeepATimeThatSummerTimeSkips)
{
    // In this zone the clocks go from 02:00 to 03:00 on that day, so a conversion through the zone would move it.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    Database& db = OpenFolder();
    db.Execute("CREATE TABLE t (d TEXT)");
    db.Execute("INSERT INTO t VALUES (?)", {Value(DateTime(2025, 3, 30, 2, 30))});
    EXPECT_EQ(db.QueryValue("SELECT d FROM t").AsString(), "2025-03-30 02:30:00.000");
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    tzset();
}
