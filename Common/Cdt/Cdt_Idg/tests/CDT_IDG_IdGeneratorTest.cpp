/*
 * Drives the id generator through its public calls and compares the ids it hands out with
 * written-out texts. Most tests set a running id, ask for the next one and then look at what the
 * generator kept: the current id, the series wildcard and the latest id. The order of calls
 * matters throughout, because each request moves the current id on and Cancel, a refused job id or
 * a return to the template moves it back. The sensor id is static, so it is shared by all
 * generators and outlives each of them.
 */
#include "Cdt/Cdt_Idg/CDT_IDG_IdGenerator.h"

#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"

#include <gtest/gtest.h>

#include <string>

using CDT::IDG::IdGeneratorC;

namespace {

// Hands back the text even when counting on failed, so a caller can check that the id stayed as it
// was. The time is null, which does for running ids; the time test passes a real one.
std::u16string nextOf(IdGeneratorC& generator, bool* ok = nullptr)
{
    char16_t id[17] = {};
    const bool result = generator.GetNextId(id, nullptr);
    if (ok) {
        *ok = result;
    }
    return id;
}

// Cuts each 16-bit unit to a char, so it suits only the plain ASCII ids used here; failure
// messages then show readable text.
std::string narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

} // namespace

TEST(IdGenerator, SequencesFromRunningIds)
{
    // Numbers at the end may grow (99 to 100), enclosed ones may not. In 9876599999999 the last
    // eight digits overflow and carry into 98765, giving 98766 and eight zeros. A minus before the
    // digits is a sign, so P-5 plus 1 is P-4. Characters run 0-9, A-Z, a-z, so 0 plus 61 is z.
    const struct {
        const char16_t* start;
        CPI::eIdTemplateIncType type;
        long increment;
        const char16_t* next; // nullptr: incrementing fails and the id stays
    } cases[] = {
        {u"P0099", CPI::ID_INC_NUMERIC, 1, u"P0100"},
        {u"99", CPI::ID_INC_NUMERIC, 1, u"100"},
        {u"A99B", CPI::ID_INC_NUMERIC, 1, nullptr}, // width would grow between prefix and suffix
        {u"A12B", CPI::ID_INC_NUMERIC, 1, u"A13B"},
        {u"9876543210987", CPI::ID_INC_NUMERIC, 1, u"9876543210988"},
        {u"9876599999999", CPI::ID_INC_NUMERIC, 1, u"9876600000000"},
        {u"P-5", CPI::ID_INC_NUMERIC, 1, u"P-4"},
        {u"P0100", CPI::ID_INC_NUMERIC, -1, u"P0099"},
        {u"PT12.X", CPI::ID_INC_NUMERIC, 10, u"PT22.X"},
        {u"  P7", CPI::ID_INC_NUMERIC, 1, u"P8"}, // leading blanks dropped
        {u"ABCDEFGHIJKLMNO9", CPI::ID_INC_NUMERIC, 1, nullptr}, // 17 characters
        {u"P9", CPI::ID_INC_ALPHANUMERIC, 1, u"PA"},
        {u"PZ", CPI::ID_INC_ALPHANUMERIC, 1, u"Pa"},
        {u"Pz", CPI::ID_INC_ALPHANUMERIC, 1, nullptr},
        {u"Pa", CPI::ID_INC_ALPHANUMERIC, -1, u"PZ"},
        {u"PA", CPI::ID_INC_ALPHANUMERIC, -1, u"P9"},
        {u"P0", CPI::ID_INC_ALPHANUMERIC, 61, u"Pz"},
        {u"B-", CPI::ID_INC_ALPHANUMERIC, 1, u"C-"},
    };
    for (const auto& c : cases) {
        IdGeneratorC generator;
        // The type has to be set before the id: PZ has no digits, and SetNewId refuses a running
        // id with nothing to count on, as it does ABC under numeric counting.
        generator.SetIncrementType(c.type);
        generator.SetIncrement(c.increment);
        ASSERT_TRUE(generator.SetNewId(c.start)) << narrow(c.start);
        bool ok = false;
        const std::u16string next = nextOf(generator, &ok);
        if (c.next == nullptr) {
            EXPECT_FALSE(ok) << narrow(c.start);
            char16_t current[17];
            generator.GetCurrentRunningId(current, nullptr);
            EXPECT_EQ(next, std::u16string(current)) << narrow(c.start);
        } else {
            EXPECT_TRUE(ok) << narrow(c.start);
            EXPECT_EQ(narrow(next), narrow(c.next)) << narrow(c.start);
        }
    }
}

TEST(IdGenerator, SettingAndTakingBackIds)
{
    IdGeneratorC generator;
    EXPECT_FALSE(generator.SetNewId(u"ABC")); // nothing to increment
    EXPECT_FALSE(generator.SetNewId(u""));
    ASSERT_TRUE(generator.SetNewId(u"P0012"));
    EXPECT_EQ(nextOf(generator), u"P0013");
    EXPECT_EQ(nextOf(generator), u"P0014");
    // Takes back one step: the current id returns from P0014 to P0013, so the next request gives
    // P0014 a second time.
    generator.Cancel();
    EXPECT_EQ(nextOf(generator), u"P0014");

    EXPECT_TRUE(generator.SetNewId(u"  Tree 1", CPI::ID_MODE_INDIVIDUAL));
    char16_t id[17];
    generator.GetCurrentIndividuialId(id);
    EXPECT_EQ(std::u16string(id), u"Tree 1");
    generator.Cancel(); // last id was individual: the running id stays
    generator.GetCurrentRunningId(id, nullptr);
    EXPECT_EQ(std::u16string(id), u"P0014");

    // 16 is the position behind the last character of a full id and still valid; 17 is the first
    // one refused. The refusal comes first so that the cursor read back can only stem from the
    // accepted call.
    EXPECT_FALSE(generator.SetCursorPosition(17));
    EXPECT_TRUE(generator.SetCursorPosition(16));
    unsigned char cursor = 0;
    generator.GetIdGeneratorAttributes(nullptr, nullptr, nullptr, &cursor, nullptr);
    EXPECT_EQ(cursor, 16);
}

TEST(IdGenerator, DatabaseSeriesAndSearchInformation)
{
    IdGeneratorC generator;
    ASSERT_TRUE(generator.SetNewId(u"P0001")); // the template starts the series
    EXPECT_TRUE(generator.SetNewIdFromDatabase(u"P0041"));
    EXPECT_EQ(nextOf(generator), u"P0042");

    // The job holds none of the series: the template comes back once.
    EXPECT_TRUE(generator.SetNewIdFromDatabase(u""));
    // The template is handed out itself before counting goes on, so P0001 comes first and P0002
    // only with the second request.
    EXPECT_EQ(nextOf(generator), u"P0001");
    EXPECT_EQ(nextOf(generator), u"P0002");

    // An id of another series is not taken: the generator returns to the
    // latest id of its own series.
    EXPECT_FALSE(generator.SetNewIdFromDatabase(u"Q17"));
    char16_t wildcard[17], last[17], next[17];
    CPI::eIdTemplateIncType type{};
    // The last id handed out was P0002, yet the refused Q17 leads back to P0041, the latest id of
    // the series P*. The next id is therefore P0042.
    generator.GetSearchInformations(wildcard, last, next, &type);
    EXPECT_EQ(std::u16string(wildcard), u"P*");
    EXPECT_EQ(std::u16string(last), u"P0041");
    EXPECT_EQ(std::u16string(next), u"P0042");
    EXPECT_EQ(type, CPI::ID_INC_NUMERIC);
    char16_t current[17];
    generator.GetCurrentRunningId(current, nullptr);
    EXPECT_EQ(std::u16string(current), u"P0041");

    IdGeneratorC enclosed;
    ASSERT_TRUE(enclosed.SetNewId(u"A12B"));
    enclosed.GetSearchInformations(wildcard, last, next, &type);
    EXPECT_EQ(std::u16string(wildcard), u"A??B");
}

TEST(IdGenerator, SynchronizeTakesTheFurtherId)
{
    IdGeneratorC mine;
    IdGeneratorC live;
    ASSERT_TRUE(mine.SetNewId(u"P0010"));
    ASSERT_TRUE(live.SetNewId(u"P0010"));
    nextOf(live);
    nextOf(live); // P0012
    // The result is false although mine does take over the further id: its last id moves from
    // P0010 to P0012.
    EXPECT_FALSE(mine.Synchronize(live));
    char16_t wildcard[17], last[17], next[17];
    CPI::eIdTemplateIncType type{};
    mine.GetSearchInformations(wildcard, last, next, &type);
    EXPECT_EQ(std::u16string(last), u"P0012");
    EXPECT_EQ(std::u16string(next), u"P0013");

    IdGeneratorC copy = live; // copies every field but the mutex
    EXPECT_EQ(nextOf(copy), u"P0013");
}

TEST(IdGenerator, TimeAndDateIds)
{
    // Leading blanks are dropped first, then the sensor id is filled up to four characters with
    // zeros from the left.
    const struct {
        const char16_t* given;
        const char16_t* stored;
    } sensorIds[] = {{u"12", u"0012"}, {u"AB", u"00AB"}, {u"ABCD", u"ABCD"}, {u"  7", u"0007"}};
    BSS::TIM::YmdhmsC local;
    local.year = 2006;
    local.month = 3;
    local.day = 3;
    local.hour = 14;
    local.minute = 5;
    local.second = 9;
    local.hundredths = 7;
    local.setTimeBase(BSS::TIM::TB_LOCAL);
    BSS::TIM::GpsTimeC time(local);
    // The generator is given GPS time, while the expected id holds the local fields set above, so
    // the conversion back to local time is tested too.
    time.toTimeBase(BSS::TIM::TB_GPS);
    SDI::GPSTimeC gps = time;
    for (const auto& s : sensorIds) {
        IdGeneratorC::SetSensorId(s.given);
        char16_t id[17] = {};
        IdGeneratorC::GetTimeDateId(id, &gps);
        // Month, day, hour, minute, second and hundredths follow with two digits each and the year
        // is left out: 4 + 12 characters fill the 16 of an id exactly.
        EXPECT_EQ(narrow(id), narrow(s.stored) + "030314050907");
    }
    // The loop left 0007 behind in the shared sensor id.
    IdGeneratorC::SetSensorId(u"12");
    IdGeneratorC generator;
    generator.SetTimeMode(true);
    char16_t id[17] = {};
    EXPECT_TRUE(generator.GetNextId(id, &gps));
    EXPECT_EQ(std::u16string(id), u"0012030314050907");
}

// A generator refilled from a stored template: its texts cleared, the
// template text starts a new series, the latest original id comes back and
// the return-once flag hands out the current id before counting on.
TEST(IdGenerator, RefilledFromTemplate)
{
    IdGeneratorC generator;
    ASSERT_TRUE(generator.SetNewId(u"A17"));
    nextOf(generator);
    generator.ClearStrings();
    char16_t id[17] = {};
    generator.GetLatestOriginalId(id);
    EXPECT_EQ(std::u16string(id), u"");
    generator.GetCurrentRunningId(id, nullptr);
    EXPECT_EQ(std::u16string(id), u"");

    ASSERT_TRUE(generator.SetNewId(u"P0010"));
    // Changes only the latest original id; the current id stays P0010.
    generator.SetLatestOriginalId(u"P0042");
    generator.GetLatestOriginalId(id);
    EXPECT_EQ(std::u16string(id), u"P0042");
    // The template text, not the id before the clearing, is where the series restarts.
    EXPECT_TRUE(generator.SetNewIdFromDatabase(u""));
    generator.GetCurrentRunningId(id, nullptr);
    EXPECT_EQ(std::u16string(id), u"P0010");

    // Cleared first because the return to the template above also makes the next request repeat
    // the current id; the flag set below is the one under test.
    generator.SetReturnOnce(false);
    ASSERT_TRUE(generator.SetNewId(u"P0042"));
    generator.SetReturnOnce(true);
    generator.Init();
    generator.Cancel(); // nothing before the start to take back
    EXPECT_EQ(nextOf(generator), u"P0042");
    EXPECT_EQ(nextOf(generator), u"P0043");
}
