// The application log file of a run: off, nothing is written; on, one
// section per run in the job folder of the job's device, with every point
// result the run's application record stored and its values, earlier runs'
// sections kept; a name that would leave the folder, or a place the file
// cannot take, is refused and leaves the file as it was.
#include "appframe/ABL_AppConfigModel.h"

#include "AblJobFixture.h"
#include "AblPointStore.h"

#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbVariant.h"
#include "appframe/ABL_JobHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using ABL::TEST::JobFixture;
namespace fs = std::filesystem;

// Gives each test a job of its own with an open database and settings that name the log file. Run
// stores the data of one application run, and Log reads back what the settings wrote for it.
class AppLogFileTest : public JobFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the job and the system paths used below come from it.
        JobFixture::SetUp();
        const ODM::DbDatabaseInfoC info = createJob("p0000001", AppSystemInfoT::DEVICE_CF_CARD, u"Harbour");
        m_database = m_job.Open(info, AppSystemInfoT::DEVICE_CF_CARD);
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use the
        // database without checking it again.
        ASSERT_NE(m_database, nullptr);
        m_settings.SetLogFileName(u"Stkout.txt");
        m_folder = system().GetDatabasePath(AppSystemInfoT::DEVICE_CF_CARD, 0);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the job is closed before the base clears up
        // beneath it.
        m_job.Close();
        JobFixture::TearDown();
    }

    // A run of application `name` that stored a staked point `id` with the
    // differences dE and dH and whether they came from a terrain model.
    ODM::DbApplicationRefC Run(const char16_t* name, const char16_t* id, double north, double dE, double dH)
    {
        SDI::PositionC grid;
        grid.SetCRS(ABL::TEST::CrsT(ABL::TEST::CrsT::CoordSystemKindT{3}, ABL::TEST::CrsT::GeodeticDatumKindT{1},
                                    ABL::TEST::CrsT::HeightKindT{2}));
        // Only the north differs between runs; the fixed east and height appear in each expected
        // point line as 2000.2500 and 412.5000.
        grid.SetCoords(SDI::CoordinatePointC(north, 2000.25, 412.5));
        // The measured point is stored before the transaction below begins, and only its id is
        // carried into it.
        const unsigned long point = ABL::TEST::storeMeasurement(m_database, id, grid, 58000.5);
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbApplicationC source(name, ODM::DbApplicationC::ApplDomainKindT{3}, 10005);
        ODM::DbApplicationC* application = ODM::DbApplicationC::CreateApplication(m_database, &source);
        ODM::DbPointResultC* result = ODM::DbPointResultC::CreatePointResult(m_database);
        // This link makes the result part of the run; the log is asked for by application, not by
        // point.
        result->SetApplication(ODM::DbApplicationRefC(application));
        result->SetRoleName("staked");
        result->SetTechnicalPoint(ABL::TEST::pointOf(m_database, point));
        ODM::DbGenericResultC* values = result->GetGenericPointResData("StakeOutPointResult");
        // The values are set in another order than the log lists them. The expected text has them
        // by character code: _1dCoordDiff, _DTMHgt, _DesignPtID, _StakeDiffEast, with the capital
        // T before the small e.
        values->FW_setVariantIntern("_StakeDiffEast", ODM::DbVariantC(ODM::VariantC::VT_Double, dE, ODM::VariantC::PQ_Length));
        values->FW_setVariantIntern("_1dCoordDiff", ODM::DbVariantC(ODM::VariantC::VT_Double, dH, ODM::VariantC::PQ_Length));
        values->FW_setVariantIntern("_DTMHgt", ODM::DbVariantC(ODM::VariantC::VT_Boolean, false));
        values->FW_setVariantIntern("_DesignPtID", ODM::DbVariantC(ODM::VariantC::VT_WString, u"D7", 0xFFFFFFFFu));
        transaction.Checkpoint();
        // The reference is made while the transaction is still open, then returned to the caller
        // after the commit.
        const ODM::DbApplicationRefC made(application);
        transaction.Commit();
        return made;
    }
    std::string Log() const
    {
        // Binary mode keeps line ends as they were written, so the comparison sees the exact
        // bytes.
        std::ifstream file(m_folder + "/Stkout.txt", std::ios::binary);
        // A file that cannot be opened reads as "(none)", which tells a missing log from an empty
        // one.
        return file ? std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()) : "(none)";
    }

    using AppSystemInfoT = ABL::AppSystemInfoC;
    ABL::JobHelperC m_job;
    // Obtained from m_job, so it is used only between SetUp's Open and TearDown's Close.
    ODM::DbDatabaseC* m_database = nullptr;
    ABL::AppConfigModelC m_settings;
    std::string m_folder;
};

// The section as the header documents it; the date and time are the
// writing's own.
std::string withoutTime(const std::string& log)
{
    std::string out;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        // Set one past the newline, or to the log's end when the last line has none, so each pass
        // moves forward and the loop ends.
        end = end == std::string::npos ? log.size() : end + 1;
        std::string line = log.substr(at, end - at);
        // The stamp takes 21 characters: a space, 10 for the date, a space, 8 for the time and the
        // newline. "[ApplStakeout] Harbour" has 22, so its line of 43 is cut back to 22 and gets
        // its newline again. Point and value lines do not start with a bracket and pass unchanged.
        if (!line.empty() && line[0] == '[' && line.size() > 21) {
            line = line.substr(0, line.size() - 21) + "\n"; // " YYYY-MM-DD hh:mm:ss\n"
        }
        out += line;
        at = end;
    }
    return out;
}

// Logs two runs into one file and compares the whole text, which shows that the second section is
// added after the first and that each holds only its own point.
TEST_F(AppLogFileTest, EachRunAddsItsStoredResultsWithTheirDifferences)
{
    const ODM::DbApplicationRefC first = Run(u"ApplStakeout", u"S1", 1000.125, -0.0125, 0.25);
    // With generation off the call still answers true, so success alone does not mean that a file
    // exists.
    EXPECT_TRUE(m_settings.GenerateLogfile(m_database, first));
    EXPECT_FALSE(fs::exists(m_folder + "/Stkout.txt")) << "generation off: no log";

    m_settings.SetLogFileGeneration(true);
    ASSERT_TRUE(m_settings.GenerateLogfile(m_database, first));
    const ODM::DbApplicationRefC second = Run(u"ApplStakeout", u"S2", 1010.5, 0.003, -1.5);
    ASSERT_TRUE(m_settings.GenerateLogfile(m_database, second));
    // Coordinates are expected with four decimals and differences with six, so -0.0125 reads
    // -0.012500. The closing count is per run: the second section says 1 as well, not 2.
    EXPECT_EQ(withoutTime(Log()), "[ApplStakeout] Harbour\n"
                                  "S1;1000.1250;2000.2500;412.5000\n"
                                  "  _1dCoordDiff=0.250000\n"
                                  "  _DTMHgt=no\n"
                                  "  _DesignPtID=D7\n"
                                  "  _StakeDiffEast=-0.012500\n"
                                  "1 results\n"
                                  "\n"
                                  "[ApplStakeout] Harbour\n"
                                  "S2;1010.5000;2000.2500;412.5000\n"
                                  "  _1dCoordDiff=-1.500000\n"
                                  "  _DTMHgt=no\n"
                                  "  _DesignPtID=D7\n"
                                  "  _StakeDiffEast=0.003000\n"
                                  "1 results\n"
                                  "\n");
}

// Writes one good log, then tries names and a place that must be refused, and finally checks that
// the good log has not changed.
TEST_F(AppLogFileTest, ANameOutsideTheFolderOrAPlaceTheFileCannotTakeIsRefused)
{
    m_settings.SetLogFileGeneration(true);
    const ODM::DbApplicationRefC run = Run(u"ApplStakeout", u"S1", 1000.0, 0.0, 0.0);
    ASSERT_TRUE(m_settings.GenerateLogfile(m_database, run));
    // Kept with its date and time, since no later call in this test may write to the file.
    const std::string before = Log();

    m_settings.SetLogFileName(u"../Stkout.txt");
    EXPECT_FALSE(m_settings.GenerateLogfile(m_database, run));
    // The refusal must also leave nothing behind in the parent folder, where the name points.
    EXPECT_FALSE(fs::exists(fs::path(m_folder) / ".." / "Stkout.txt"));
    m_settings.SetLogFileName(u"");
    EXPECT_FALSE(m_settings.GenerateLogfile(m_database, run));
    EXPECT_FALSE(m_settings.GenerateLogfile(m_database, ODM::DbApplicationRefC()));

    // A folder where the file would go: it cannot take the log's place.
    ASSERT_TRUE(fs::create_directory(m_folder + "/Busy.txt"));
    // The name itself is acceptable this time; the folder standing in its place is what causes the
    // refusal.
    m_settings.SetLogFileName(u"Busy.txt");
    EXPECT_FALSE(m_settings.GenerateLogfile(m_database, run));
    // The folder must still be there, neither removed nor replaced by a file.
    EXPECT_TRUE(fs::is_directory(m_folder + "/Busy.txt"));
    // Log reads Stkout.txt whatever name the settings hold now, so this covers all the refused
    // calls above.
    EXPECT_EQ(Log(), before) << "a refused log leaves the file as it was";
}

} // namespace
