/*
 * Checks a cache of names and values that lives in memory and, once it has a directory, also in an
 * ini file there. Names are found regardless of case, and MemoryCacheCount limits what stays in
 * memory when a file backs it.
 */
#include "foundation/cached_double_string_list.h"
#include "foundation/ini_file.h"
#include "tests/support/program_test.h"

#include <QDir>

class CachedDoubleStringList : public ProgramTest {};

TEST_F(CachedDoubleStringList, WorksInMemoryWithoutAFolder)
{
    TCachedDoubleStringList cache;
    cache.MemoryCacheCount = 1;
    cache.SetCachedValue("Alpha", "1");
    cache.SetCachedValue("beta", "2");
    cache.SetCachedValue("ALPHA", "3");
    // Two names are held although the limit is 1: without a file to fall back on, nothing may be
    // dropped.
    EXPECT_EQ(cache.GetCachedValue("alpha"), u"3");
    EXPECT_EQ(cache.GetCachedValue("Beta"), u"2");
    EXPECT_EQ(cache.GetFileValue("Beta"), u"");
    cache.SetCachedValue("beta", "");
    EXPECT_EQ(cache.GetCachedValue("beta"), u"");
    EXPECT_TRUE(QDir(Path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(CachedDoubleStringList, WritesThroughToItsFile)
{
    TCachedDoubleStringList cache;
    cache.SetCacheDirectory(Path("cache"));
    QDir().mkpath(Path("cache"));
    EXPECT_EQ(cache.CacheDirectory(), Path("cache/"));
    cache.MemoryCacheCount = 2;
    cache.SetCachedValue("One", "1");
    cache.SetCachedValue("Two", "2");
    cache.SetCachedValue("Three", "3");
    // The third name pushed out the oldest, so One is gone from memory and GetCachedValue has to
    // find it in the file.
    EXPECT_EQ(cache.GetMemoryValue("one"), u"");
    EXPECT_EQ(cache.GetMemoryValue("two"), u"2");
    EXPECT_EQ(cache.GetCachedValue("One"), u"1");

    cache.SetCachedValue("Two", "");
    EXPECT_EQ(cache.GetMemoryValue("Two"), u"");
    EXPECT_EQ(cache.GetCachedValue("Two"), u"");

    const IniFile file(Path("cache/~Lookups.che"));
    EXPECT_EQ(file.ReadSection("Dimensions_Cache"), QStringList({"One", "Two", "Three"}));
    // An emptied value keeps its key in the file.
    EXPECT_TRUE(file.ValueExists("Dimensions_Cache", "Two"));

    TCachedDoubleStringList later;
    later.SetCacheDirectory(Path("cache"));
    EXPECT_EQ(later.GetCachedValue("three"), u"3");
}
