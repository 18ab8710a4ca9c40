/*
 * Adds 3000 records to a new file, finds one by key, walks them all through index 2, then reopens
 * the file and checks its count.
 */
#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <unistd.h>

TEST(KrfSmoke, AddFindRead)
{
    std::string path = "/tmp/krfsmoke.x01";
    ::unlink(path.c_str());
    KRF_IndexDef defs[] = {{1, 3, nullptr}, {2, 0, nullptr}, {0, 0, nullptr}};
    std::uint8_t buf[2048];
    KRF_Context ctx;
    ASSERT_EQ(KRF_CreateFileEx(&ctx, path.c_str(), buf, sizeof buf, 'E', 1, defs), 0);
    std::int32_t id = 0;
    char name[32] = {};
    KRF_FieldDesc fields[] = {{'L', 3, 'U', 4, 1, &id}, {'S', 0, 'D', 32, 2, name}, {'E', 0, 0, 0, 0, nullptr}};
    for (int i = 0; i < 3000; ++i) {
        // 3001 is prime, so the 3000 ids are distinct and unsorted: 0, 1917, 833 and so on.
        id = (i * 7919) % 3001;
        std::snprintf(name, sizeof name, "name%05d", i % 100);
        ASSERT_EQ(KRF_AddRecord(&ctx, fields), 0) << i;
    }
    // 1917, the id made at i = 1, hence name00001 below.
    std::int32_t key = 7919 % 3001;
    ASSERT_EQ(KRF_FindKey(&ctx, 1, &key, 3, 1), 0);
    // Overwrites id and name, which still hold the last record added (2168, name00099).
    ASSERT_EQ(KRF_ReadCurrent(&ctx, fields), 0);
    EXPECT_EQ(id, key);
    EXPECT_STREQ(name, "name00001");
    int n = 0;
    for (int rc = KRF_ReadSequential(&ctx, 2, 3); rc == 0; rc = KRF_ReadSequential(&ctx, 2, 1)) {
        ++n;
    }
    EXPECT_EQ(n, 3000);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    ASSERT_EQ(KRF_OpenFileEx(&ctx, path.c_str(), buf, sizeof buf, 'S', 2, defs), 0);
    // Returns a status; the count arrives in ctx.recordNumber.
    ASSERT_EQ(KRF_GetRecordCount(&ctx), 0);
    EXPECT_EQ(ctx.recordNumber, 3000);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
}
