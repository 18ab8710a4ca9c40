// The key of the index entry a step stands on, read without the record: equal
// to the key the record builds for that index, in every index and direction,
// and refused wherever the index does not stand on the current record.
#include "KRF_TestFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using KrfTest::Row;
using KrfTest::RowFields;

class KrfCurrentKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (m_dir / "table.x01").string();
        ASSERT_EQ(KRF_CreateFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 1, KrfTest::kRowIndices),
                  0);
        std::mt19937 random(7);
        for (int i = 0; i < 300; ++i) {
            Row r;
            r.id = i * 7 + 1;
            std::snprintf(r.name, sizeof r.name, "Pt%u", unsigned(random() % 60));
            r.small = std::int16_t(int(random() % 40) - 20);
            r.value = double(int(random() % 500) - 250) / 4.0;
            r.codeLength = 3;
            r.code[0] = std::uint8_t(i / 256);
            r.code[1] = std::uint8_t(i % 256);
            r.code[2] = std::uint8_t(random());
            RowFields f(r, false);
            ASSERT_EQ(KRF_AddRecord(&m_ctx, f.f), 0) << i;
        }
    }

    // The first `length` bytes of the key the current record builds for
    // `index`, read from the record.
    std::vector<std::uint8_t> keyFromRecord(int index, std::size_t length)
    {
        Row r;
        RowFields read(r, true);
        EXPECT_EQ(KRF_ReadCurrent(&m_ctx, read.f), 0);
        r.codeLength = read.f[5].length;
        r.blobLength = read.f[6].length;
        RowFields stored(r, false);
        std::uint8_t key[256] = {};
        EXPECT_EQ(KRF_GetFieldValue(&m_ctx, index, stored.f, -1, key), 0);
        return {key, key + length};
    }

    std::vector<std::uint8_t> currentKey(int index)
    {
        std::uint8_t key[256] = {};
        const int rc = KRF_GetCurrentKey(&m_ctx, index, key, sizeof key);
        EXPECT_EQ(rc, 0);
        return rc == 0 ? std::vector<std::uint8_t>(key, key + m_ctx.dataLength) : std::vector<std::uint8_t>();
    }

    TestSupport::TempDir m_dir{"krfkey"};
    std::string m_path;
    std::uint8_t m_buffer[4096];
    KRF_Context m_ctx;
};

TEST_F(KrfCurrentKeyTest, EveryStepKnowsItsKeyWithoutTheRecord)
{
    for (int index = 1; index <= 6; ++index) {
        for (const int first : {3, 4}) {
            const int onward = first == 3 ? 1 : 2;
            int steps = 0;
            for (int rc = KRF_ReadSequential(&m_ctx, index, first); rc == 0;
                 rc = KRF_ReadSequential(&m_ctx, index, onward)) {
                const std::vector<std::uint8_t> key = currentKey(index);
                ASSERT_FALSE(key.empty()) << "index " << index << " step " << steps;
                EXPECT_EQ(key, keyFromRecord(index, key.size())) << "index " << index << " step " << steps;
                ++steps;
            }
            EXPECT_EQ(300, steps) << "index " << index;
        }
    }
    // A search puts the index on an entry as a step does.
    const std::int32_t id = 7 * 120 + 1;
    ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 'N', 1), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&id),
                                        reinterpret_cast<const std::uint8_t*>(&id) + sizeof id),
              currentKey(1));
}

TEST_F(KrfCurrentKeyTest, NoKeyWhereTheIndexIsNotOnTheCurrentRecord)
{
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, KrfTest::kRowIndices), 0);
    std::uint8_t key[256];
    EXPECT_EQ(KRF_GetCurrentKey(&m_ctx, 2, key, sizeof key), -1) << "never stepped";
    EXPECT_EQ(KRF_GetCurrentKey(&m_ctx, 0, key, sizeof key), -2);
    EXPECT_EQ(KRF_GetCurrentKey(&m_ctx, 21, key, sizeof key), -2);
    ASSERT_EQ(KRF_ReadSequential(&m_ctx, 2, 3), 0);
    const std::int32_t onName = m_ctx.currentRecord;
    EXPECT_EQ(KRF_GetCurrentKey(&m_ctx, 2, key, 2), -28) << "names are longer than two bytes";
    // The current record taken from another index.
    ASSERT_EQ(KRF_ReadSequential(&m_ctx, 1, 4), 0);
    ASSERT_NE(onName, m_ctx.currentRecord);
    EXPECT_EQ(KRF_GetCurrentKey(&m_ctx, 2, key, sizeof key), -1);
    EXPECT_EQ(KRF_GetCurrentKey(&m_ctx, 1, key, sizeof key), 0);
    // Run off the end.
    EXPECT_EQ(KRF_ReadSequential(&m_ctx, 1, 1), -1);
    EXPECT_EQ(KRF_GetCurrentKey(&m_ctx, 1, key, sizeof key), -1);
    // The entry the index stands on deleted with its record.
    ASSERT_EQ(KRF_ReadSequential(&m_ctx, 3, 3), 0);
    Row r;
    RowFields f(r, true);
    ASSERT_EQ(KRF_ReadCurrent(&m_ctx, f.f), 0);
    RowFields all(r, false);
    ASSERT_EQ(KRF_DeleteCurrent(&m_ctx, all.f), 0);
    EXPECT_EQ(KRF_GetCurrentKey(&m_ctx, 3, key, sizeof key), -1);
    // The next step stands on an entry again.
    ASSERT_EQ(KRF_ReadSequential(&m_ctx, 3, 1), 0);
    EXPECT_EQ(KRF_GetCurrentKey(&m_ctx, 3, key, sizeof key), 0);
}

}  // namespace
