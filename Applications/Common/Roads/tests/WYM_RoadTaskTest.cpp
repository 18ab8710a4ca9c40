// The road task record on a point result of a real job: every field read
// back as written, under its key and value type, the last defined
// chainage in its five keys (a part whose keys are missing stays
// invalid), InitDefaults' keys, a name of 256 characters refused; and the
// role names of the set-out types, the time stamp with a decimal point
// also in a locale with a decimal comma.
#include "RoadJob.h"

#include "WYM_DbRoadTask.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultRef.h"
#include "Api/ODM_DbVariant.h"

#include <gtest/gtest.h>

#include "testsupport/TestSupport.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace WymRoadTaskTests {

using namespace WYM;

class RoadTaskTest : public WymTest::RoadJobFixture {
protected:
    // The application is created and checkpointed before the point result that refers to it. The
    // final Commit ends the fixture's transaction, so each test begins its own.
    void SetUp() override
    {
        RoadJobFixture::SetUp();
        Begin();
        ODM::DbApplicationC source(u"ApplRoads", ODM::DbApplicationC::ApplDomainKindT{3}, 10040);
        ODM::DbApplicationC* application = ODM::DbApplicationC::CreateApplication(m_database.get(), &source);
        m_transaction.Checkpoint();
        ODM::DbPointResultC* result = ODM::DbPointResultC::CreatePointResult(m_database.get());
        result->SetApplication(ODM::DbApplicationRefC(application));
        result->SetRoleName(GetTaskRoleName(ST_STAKE_STRINGLINE, 61234.5).c_str());
        m_point = ODM::DbPointResultRefC(result);
        m_transaction.Checkpoint();
        Commit();
    }
    // Keeps hold of the point result after the transaction that created it; the tests reach the
    // result through it inside their own transactions.
    ODM::DbPointResultRefC m_point;
};

TEST_F(RoadTaskTest, AStoredTaskReadsBackFieldByField)
{
    Begin();
    {
        DbRoadTaskAccessorC task;
        task.AttachPointResult(m_point.operator->());
        // The defaults go in first and the setters overwrite some of them. Fields left alone, such
        // as the vertical shift and the min-max flag, are read back below as 0 and false.
        task.InitDefaults();
        task.SetSetoutType(506);
        task.SetTaskName(StringC(u"Base course"));
        task.SetUseZigZag(true);
        task.SetShiftHoriz(5);
        task.SetStakeMode(1);
        task.SetExpandEndSlope(true);
        task.SetShiftVertDTM(0.25);
        task.SetChainageMin(12.5);
        task.SetChainageMax(480.75);
        task.SetSlopeMethod(2);
        task.SetRailOverGroundFill(1.2);
        task.SetBeforeAfterVert(2);
        // 4000000000 is more than a signed 32-bit number can hold (2147483647), so the field must
        // stay unsigned all the way to the record and back. The scope id 65535 does the same for
        // 16 bits.
        task.SetSelectedObject(4000000000ul);
        task.SetSelectedLineMiddle(77);
        task.SetJobCreationTime(60000.125);
        task.SetChainageMaxScopeId(65535);
        // Starts as chainage 150 with scope 3, then has its distance replaced by an invalid value.
        // The two parts carry separate flags, so one must read back valid and the other invalid.
        ChainageC defined(150.0, 3);
        defined.SetDistance(DoubleC());
        task.SetDefSta(defined);
        task.SetDefHosStkRef(-1.5);
    }
    Commit();

    m_transaction.Begin(false, true);
    // A new accessor in a second transaction, attached to the point's stored data, so the values
    // come from the record and not from the accessor that wrote them.
    DbRoadTaskAccessorC task;
    task.Attach(m_point->GetGenericPointResData(""));
    EXPECT_EQ(506, task.GetSetoutType());
    StringC name;
    task.GetTaskName(name);
    EXPECT_EQ(StringC(u"Base course"), name);
    EXPECT_TRUE(task.IsZigZagUsed());
    EXPECT_EQ(5, task.GetShiftHoriz());
    EXPECT_EQ(0, task.GetShiftVert());
    EXPECT_EQ(1, task.GetStakeMode());
    EXPECT_TRUE(task.IsEndSlopeExpanded());
    EXPECT_FALSE(task.IsMinMaxUsed());
    EXPECT_DOUBLE_EQ(0.25, task.GetShiftVertDTM());
    EXPECT_DOUBLE_EQ(12.5, task.GetChainageMin());
    EXPECT_DOUBLE_EQ(480.75, task.GetChainageMax());
    EXPECT_EQ(2, task.GetSlopeMethod());
    EXPECT_DOUBLE_EQ(1.2, task.GetRailOverGroundFill());
    EXPECT_DOUBLE_EQ(0.0, task.GetRailOverBatterCut());
    EXPECT_EQ(2, task.GetBeforeAfterVert());
    EXPECT_EQ(4000000000ul, task.GetSelectedObject());
    EXPECT_EQ(77ul, task.GetSelectedLineMiddle());
    EXPECT_DOUBLE_EQ(60000.125, task.GetJobCreationTime());
    EXPECT_EQ(65535, task.GetChainageMaxScopeId());
    EXPECT_EQ(0, task.GetChainageMinScopeId());
    const ChainageC defined = task.GetDefSta();
    EXPECT_TRUE(defined.IsChainageValid());
    EXPECT_DOUBLE_EQ(150.0, defined.GetChainage().GetDbl());
    EXPECT_FALSE(defined.IsDistanceValid()) << "an invalid distance stays invalid";
    EXPECT_EQ(3, defined.GetScopeId());
    EXPECT_DOUBLE_EQ(-1.5, task.GetDefHosStkRef());
    EXPECT_STREQ("RoadTask", task.GetResultType());

    // Types and quantity kinds as stored.
    struct KeyT {
        // The getters alone wouldn't notice a changed value type or quantity, but other readers of
        // the record would. The flags are expected as type 11, for example, and lengths as type 8
        // with quantity 1. The invalid distance still has both of its keys.
        const char* key;
        int type, quantity;
    } keys[] = {{"_SetoutType", 5, 0},       {"_TaskName", 9, 0},        {"_UseZigZag", 11, 0},
                {"_ShiftHorz", 2, 0},        {"_ShiftVertDtm", 8, 1},    {"_SelectedObject", 6, 0},
                {"_JobCreationTime", 8, 4},  {"_ChngMaxScopeId", 4, 0},  {"_DefSta", 8, 1},
                {"_DefStaValid", 11, 0},     {"_DefStaDst", 8, 1},       {"_DefStaDstValid", 11, 0},
                {"_DefStaScopeId", 4, 0}};
    for (const KeyT& k : keys) {
        SCOPED_TRACE(k.key);
        ODM::DbVariantC value;
        ASSERT_TRUE(task.GetVariant(k.key, value));
        EXPECT_EQ(k.type, static_cast<int>(value.GetValueType()));
        EXPECT_EQ(k.quantity, static_cast<int>(value.GetPhysicalQuantity()));
    }
    ODM::DbVariantC value;
    // A key that was never written is reported as missing, yet GetChainageMinScopeId above
    // answered 0 for it: a reader can't tell an absent scope id from a stored 0 by the getter.
    EXPECT_FALSE(task.GetVariant("_ChngMinScopeId", value)) << "InitDefaults writes no scope id";
    EXPECT_FALSE(task.GetVariant("_DefStaInc", value));
    m_transaction.Commit();
}

TEST_F(RoadTaskTest, ALastChainageWithoutItsFlagIsInvalidAndLongNamesAreRefused)
{
    Begin();
    DbRoadTaskAccessorC task;
    task.AttachPointResult(m_point.operator->());
    // Opens the inherited SetNumber to the test, so that a single key can be written without the
    // others SetDefSta would write. Both accessors are attached to the same point, so task sees
    // what raw writes.
    struct RawC : DbRoadTaskAccessorC {
        void Length(const char* key, double value) { SetNumber(key, value, Q_LENGTH); }
    } raw;
    raw.AttachPointResult(m_point.operator->());
    raw.Length("_DefSta", 99.0);
    // The number 99 is there, but its _DefStaValid key isn't, and a missing flag counts as
    // invalid.
    EXPECT_FALSE(task.GetDefSta().IsChainageValid());
    task.SetTaskName(StringC(std::u16string(255, u'n').c_str()));
    try {
        // 255 characters are the longest name accepted. One more must throw error kind 20022, and
        // the length of 255 read back below shows that the refused name didn't replace the earlier
        // one.
        task.SetTaskName(StringC(std::u16string(256, u'm').c_str()));
        ADD_FAILURE() << "256 characters stored";
    } catch (const ODM::DbErrorC& error) {
        EXPECT_EQ(20022u, error.GetKind());
    }
    StringC name;
    task.GetTaskName(name);
    EXPECT_EQ(255u, name.View().size());
    Commit();
}

TEST(RoadTaskRoleName, ThePrefixesAndADecimalPoint)
{
    // Types 1 to 6 share their prefix with 501 to 506, but the pattern ends there: 7 goes with
    // 508, while 507 has a prefix of its own. Types without a prefix give an empty text, not null.
    const struct {
        long type;
        const char* prefix;
    } cases[] = {{1, "Stl"}, {501, "Stl"}, {2, "Slp"}, {502, "Slp"}, {3, "XSl"}, {503, "XSl"}, {4, "MSl"},
                 {504, "MSl"}, {5, "Cro"}, {505, "Cro"}, {6, "Lay"}, {506, "Lay"}, {7, "ISt"}, {508, "ISt"},
                 {507, "DTM"}, {8, ""}, {0, ""}};
    for (const auto& c : cases) {
        EXPECT_STREQ(c.prefix, GetTaskRolePrefix(c.type)) << c.type;
    }
    EXPECT_EQ("DTM61234.500000", GetTaskRoleName(507, 61234.5));
}

// The process in a locale with a decimal comma, compiled for the test
// from the system's locale sources into a temporary folder: the role
// names keep their decimal point. A machine that cannot compile it fails
// the test with the reason.
TEST(RoadTaskRoleName, ADecimalPointInACommaLocale)
{
    const TestSupport::TempDir folder("fslocale");
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // The compiled file decides whether the test can go on; the command's exit status only goes
    // into the message.
    ASSERT_TRUE(std::filesystem::exists(folder / "de_DE.UTF-8" / "LC_NUMERIC"))
        << "no comma locale could be made (" << command << " gave " << status
        << "; localedef and /usr/share/i18n/locales are needed)";

    const char* previousPath = std::getenv("LOCPATH");
    // Both old settings are copied into strings at once, because the pointers from getenv and
    // setlocale may no longer hold the old text after the calls that change them.
    const std::string keptPath = previousPath != nullptr ? previousPath : "";
    const std::string keptLocale = std::setlocale(LC_ALL, nullptr);
    // The C library looks for locales in LOCPATH when setlocale is called, so the variable has to
    // be set first.
    ASSERT_EQ(0, ::setenv("LOCPATH", folder.path().c_str(), 1));
    const char* active = std::setlocale(LC_ALL, "de_DE.UTF-8");
    std::string decimalPoint;
    std::string plain;
    std::string stake;
    std::string dtm;
    // The results are only collected here and checked after the locale and LOCPATH are restored.
    // An ASSERT that failed at this point would return at once and leave the comma locale on for
    // the tests that follow.
    if (active != nullptr) {
        decimalPoint = std::localeconv()->decimal_point;
        char text[32] = {};
        std::snprintf(text, sizeof text, "%lf", 61234.5);
        plain = text;
        stake = GetTaskRoleName(ST_STAKE_STRINGLINE, 61234.5);
        dtm = GetTaskRoleName(507, 0.25);
    }
    std::setlocale(LC_ALL, keptLocale.c_str());
    if (previousPath != nullptr) {
        ::setenv("LOCPATH", keptPath.c_str(), 1);
    } else {
        ::unsetenv("LOCPATH");
    }
    ASSERT_NE(nullptr, active) << "the compiled locale in " << folder.path() << " was refused";
    ASSERT_EQ(",", decimalPoint) << "the locale has no decimal comma";
    // The counter-check: plain printing in the same locale gives a comma, so the points in the two
    // role names come from GetTaskRoleName and not from a locale that never took effect.
    EXPECT_EQ("61234,500000", plain) << "the process prints with a comma";
    EXPECT_EQ("Stl61234.500000", stake);
    EXPECT_EQ("DTM0.250000", dtm);
}

} // namespace WymRoadTaskTests
