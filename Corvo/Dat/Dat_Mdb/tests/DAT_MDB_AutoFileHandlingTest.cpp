// Automatic deletion of old raw-data files by age: the firmware clock is
// moved on instead of the files' creation times, which a file system keeps
// to itself.
#include "Dat/Dat_Mdb/DAT_MDB_AutoFileHandling.h"
#include "Dat/Dat_Mdb/tests/MdbTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using DAT::MDB::AutoFileHandlingC;
using BSS::TIM::GpsC;

// Each test starts with nine fresh files and a handler whose current file is job.m02, then
// compares the names left in the folder after check().
class AutoFileHandlingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_drives.logDir());
        // Three pairs of the current series, one pair of another series and a file that is no raw
        // data, so the names left show which rule spared them.
        for (const char* name : {"job.m00", "job.i00", "job.m01", "job.i01", "job.m02", "job.i02", "other.m00",
                                 "other.i00", "notes.txt"}) {
            std::ofstream(m_drives.logDir() / name) << name;
        }
        m_handler.setCurrentFile((m_drives.logDir().string() + "/").c_str(), "job", "m02");
    }
    // The offset is static and would outlive the test, moving the clock for later tests in the
    // process.
    void TearDown() override { GpsC::c_llSysTimeOffset = 0; }

    static void clockAhead(uint32_t ms)
    {
        GpsC now = GpsC::getCurrentTime();
        now += ms;
        now.makeToCurrentTime();
    }
    std::set<std::string> left() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_drives.logDir())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    DatTest::DrivesT m_drives;
    AutoFileHandlingC m_handler{nullptr};
};

TEST_F(AutoFileHandlingTest, FilesOlderThanTheLimitGoWithTheirIndexFilesButNotTheCurrentOne)
{
    m_handler.setParameters(true, false, GpsC(0, 2 * 3600000));
    clockAhead(3600000);
    m_handler.check(0, 0);
    EXPECT_EQ(left().size(), 9u); // an hour old, two hours allowed

    // The files are still an hour old, now past 30 minutes: job.m00 and job.m01 go with their
    // index files, leaving 9 - 4 = 5.
    m_handler.setParameters(true, false, GpsC(0, 30 * 60000));
    m_handler.check(0, 0);
    EXPECT_EQ(left(), (std::set<std::string>{"job.m02", "job.i02", "other.m00", "other.i00", "notes.txt"}));
}

TEST_F(AutoFileHandlingTest, GeneratedNamesMakeEveryRawDataFileACandidate)
{
    // With a limit of 0 the files just made are old enough, so the clock stays.
    m_handler.setParameters(true, true, GpsC(0, 0));
    m_handler.check(0, 0);
    EXPECT_EQ(left(), (std::set<std::string>{"job.m02", "job.i02", "notes.txt"}));
}

TEST_F(AutoFileHandlingTest, NothingGoesWhileDeletionIsOff)
{
    // Age and limit would both permit deletion here; the first flag alone prevents it.
    m_handler.setParameters(false, true, GpsC(0, 0));
    clockAhead(3600000);
    m_handler.check(0, 0);
    EXPECT_EQ(left().size(), 9u);
}

} // namespace
