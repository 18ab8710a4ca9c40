// The application interface's sensor handle over a test implementation, the
// controller that wires it, the drives' file operations and searches, time
// and the instrument id.
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Ccf/CCF_InstIdConfig.h"
#include "Cdt/CDT_DatController.h"
#include "Cpi/CPI_Controller.h"
#include "Cpi/CPI_FileInfo.h"
#include "Cpi/CPI_Modjul.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Cpi/CPI_Sensor.h"
#include "SDI_Position.h"
#include "../../Ccf/tests/CcfTestConfigurator.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <ctime>
#include <functional>
#include <set>
#include <string>

namespace {

// Registers itself as the one sensor and notes what it was asked.
class TestSensorImplC : public CPI::SensorImplC {
public:
    // Creating an object is enough for CPI::Sensor() to find it. A test therefore ends it with
    // Cleanup, so that the next test starts without a sensor.
    TestSensorImplC() { m_poSensor = this; }

    bool Activate() override
    {
        ++activations;
        return true;
    }
    void Deactivate() override { --activations; }
    void* GetMeasSubject() override { return &subject; }
    // The one handle that GetPosition below accepts, so a test can see that the handle's value
    // arrives unchanged. GetPosition leaves the position as it was.
    unsigned short GetMeasHandleLast() override { return 0x0102; }
    bool GetPosition(unsigned short handle, SDI::PositionC&) override { return handle == 0x0102; }

    // Activate adds one and Deactivate takes one away, so 0 means the calls were balanced.
    int activations = 0;
    BSS::TSK::SubjectC subject;
};

std::string sensorCaptured(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

TEST(CpiSensorTest, WithoutSensorTheHandleIsNullAndTheControllerOnlyReports)
{
    // The sensor is global to the process, so this test depends on every earlier one having
    // cleaned up.
    ASSERT_EQ(CPI::Sensor(), nullptr);
    CCF::TEST::TestRootT root;
    CPI::CPIControllerC controller;
    CDT::DatControllerC data;
    CCF::TEST::TestConfiguratorC configurator;
    // Both kinds of connect and the disconnect run without a sensor. They must come back with no
    // more than a report, and must not create a sensor either.
    const std::string out = sensorCaptured([&] {
        controller.connect(data);
        controller.connect(configurator);
        controller.disconnect(configurator);
    });
    EXPECT_NE(out.find("CPI_Controller"), std::string::npos) << out;
    EXPECT_EQ(CPI::Sensor(), nullptr);
}

TEST(CpiSensorTest, HandleForwardsToTheImplementationUntilCleanup)
{
    // Held by a plain pointer and not deleted here, because Cleanup at the end of the test takes
    // it out of use.
    auto* impl = new TestSensorImplC;
    CPI::SensorC* sensor = CPI::Sensor();
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(CPI::SensorC::GetInstance(), sensor) << "one handle per implementation";
    EXPECT_TRUE(sensor->Activate());
    EXPECT_EQ(impl->activations, 1);
    sensor->Deactivate();
    EXPECT_EQ(impl->activations, 0);
    EXPECT_EQ(sensor->GetMeasSubject(), &impl->subject);
    EXPECT_EQ(sensor->GetMeasHandleLast(), 0x0102);
    SDI::PositionC position;
    EXPECT_TRUE(sensor->GetPosition(0x0102, position));
    // A neighbouring handle is refused, which shows that the result is the implementation's own
    // answer and not a constant true.
    EXPECT_FALSE(sensor->GetPosition(0x0103, position));
    // The embedded objects' handles stay the same.
    ASSERT_NE(sensor->GetTemplateCategories(), nullptr);
    EXPECT_EQ(sensor->GetTemplateCategories(), sensor->GetTemplateCategories());
    ASSERT_NE(sensor->GetApplCommunicator(), nullptr);
    EXPECT_EQ(sensor->GetApplCommunicator(), sensor->GetApplCommunicator());

    // The controller hands the configurator on; Cleanup ends the sensor.
    CPI::CPIControllerC controller;
    CCF::TEST::TestConfiguratorC configurator;
    EXPECT_EQ(sensorCaptured([&] { controller.connect(configurator); }), "");
    // Read from the implementation, not from the controller, to prove that the configurator got
    // through. After disconnect it must be null again, so that no pointer to a configurator that
    // has gone is kept.
    EXPECT_EQ(impl->getCommonConfigurator(), &configurator);
    controller.disconnect(configurator);
    EXPECT_EQ(impl->getCommonConfigurator(), nullptr);
    impl->Cleanup();
    EXPECT_EQ(CPI::Sensor(), nullptr);
    // Both ways to the sensor, the application's handle and the implementation, must be empty
    // after Cleanup.
    EXPECT_EQ(CPI::SensorImplC::GetInstance(), nullptr);
}

// Gives each test a sensor of its own and a root directory for its files. The root is a member, so
// it exists before SetUp and outlasts TearDown.
class CpiDriveTest : public ::testing::Test {
protected:
    void SetUp() override { m_impl = new TestSensorImplC; }
    void TearDown() override { m_impl->Cleanup(); }
    // Valid only between SetUp and TearDown; outside them CPI::Sensor() is null and must not be
    // dereferenced.
    CPI::SensorC& sensor() { return *CPI::Sensor(); }
    std::string at(const char* name) const { return root.ramDisk(name); }

    CCF::TEST::TestRootT root;
    TestSensorImplC* m_impl = nullptr;
};

TEST_F(CpiDriveTest, FileOperationsPassThePathMapsResults)
{
    const std::string dir = at("Apps");
    ASSERT_EQ(sensor().MakeDir(dir.c_str()), CPI::RC_OK);
    // Written directly on the host, so the copy below starts from a file the sensor did not make.
    TestSupport::writeBytes(dir + "/a.txt", std::vector<std::uint8_t>{'a', 'b'});
    const std::string copy = dir + "/b.txt";
    EXPECT_EQ(sensor().CopyFileA((dir + "/a.txt").c_str(), copy.c_str()), CPI::RC_OK);
    EXPECT_NE(sensor().CopyFileA((dir + "/a.txt").c_str(), copy.c_str()), CPI::RC_OK) << "never overwrites";
    EXPECT_EQ(TestSupport::readBytes(copy), (std::vector<std::uint8_t>{'a', 'b'}));
    EXPECT_EQ(sensor().RenameFile(copy.c_str(), (dir + "/c.txt").c_str(), false), CPI::RC_OK);
    EXPECT_NE(sensor().RemoveFile(copy.c_str()), CPI::RC_OK) << "renamed away";
    EXPECT_EQ(sensor().RemoveFile((dir + "/c.txt").c_str()), CPI::RC_OK);
    // The order matters: a.txt is still there, so the directory must be refused. Once the file is
    // removed, the same call succeeds.
    EXPECT_NE(sensor().RemoveDir(dir.c_str()), CPI::RC_OK) << "not empty";
    EXPECT_EQ(sensor().RemoveFile((dir + "/a.txt").c_str()), CPI::RC_OK);
    EXPECT_EQ(sensor().RemoveDir(dir.c_str()), CPI::RC_OK);

    char path[300] = {};
    ASSERT_TRUE(sensor().GetPath(CPI::deviceInternal, CPI::ftCodeList, path));
    EXPECT_NE(std::string(path), "");
}

TEST_F(CpiDriveTest, IteratorFindsEveryEntryAndRestartsOnASecondFindFirst)
{
    const std::string dir = at("Search");
    ASSERT_EQ(sensor().MakeDir(dir.c_str()), CPI::RC_OK);
    // three.dat is the entry that the pattern *.txt must leave out. Each file has 7 bytes, the
    // size checked further down.
    for (const char* name : {"one.txt", "two.txt", "three.dat"}) {
        TestSupport::writeBytes(dir + "/" + name, std::vector<std::uint8_t>(7, 0));
    }
    CPI::FileInfoC fresh;
    EXPECT_STREQ(fresh.GetName(), "");
    EXPECT_EQ(fresh.GetSize(), 0u);
    CPI::ModjulC now;
    now.SetFromUTCTime();
    // Modified Julian dates count days, so 1.0 / 24 allows a difference of one hour.
    EXPECT_NEAR(fresh.GetModificationTime(), now.GetMjd(), 1.0 / 24) << "a new record holds the current time";

    CPI::FileIteratorC files;
    CPI::FileInfoC info;
    const std::string pattern = dir + "/*.txt";
    // FindFirst already delivers the first hit in info. The set below therefore starts with that
    // name, and FindNext adds only the rest.
    ASSERT_EQ(files.FindFirst(pattern.c_str(), info), CPI::RC_OK);
    // Which of the two files comes first is not fixed. The test only asks that a restarted search
    // begins with the same one.
    const std::string first = info.GetName();
    // A second FindFirst closes the running search and starts over.
    ASSERT_EQ(files.FindFirst(pattern.c_str(), info), CPI::RC_OK);
    EXPECT_EQ(info.GetName(), first);
    std::set<std::string> names{info.GetName()};
    EXPECT_EQ(info.GetSize(), 7u);
    EXPECT_NEAR(info.GetModificationTime(), now.GetMjd(), 1.0 / 24);
    while (files.FindNext(info) == CPI::RC_OK) {
        names.insert(info.GetName());
    }
    EXPECT_EQ(names, (std::set<std::string>{"one.txt", "two.txt"}));
    // A directory that does not exist makes the search fail at once.
    EXPECT_NE(files.FindFirst((dir + "/missing/*.txt").c_str(), info), CPI::RC_OK);
}

TEST(CpiTimeTest, UtcDateMatchesTheCalendarOfTheHost)
{
    CPI::ModjulC date;
    date.SetFromUTCTime();
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Days since 1858-11-17, the start of the modified Julian dates.
    EXPECT_NEAR(date.GetMjd(), 40587.0 + static_cast<double>(now) / 86400.0, 20.0 / 86400.0);
    CPI::ModjulC::YmdhmsT calendar{};
    date.GetYmdhms(calendar);
    // tm_year counts from 1900 and tm_mon from 0, so a tm_year of 124 stands for 2024 and a tm_mon
    // of 0 for January.
    EXPECT_EQ(calendar.year, utc.tm_year + 1900);
    EXPECT_EQ(calendar.month, utc.tm_mon + 1);
}

// Adds what the instrument id needs to the drive fixture: initialised NV RAM and a saved system
// configuration.
class CpiInstrumentIdTest : public CpiDriveTest {
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the sensor is there for as long as the
        // NV RAM is in use.
        CpiDriveTest::SetUp();
        nvram().initNvRam(services.getCommonHardwareController()->getFlashBackup());
        configurator.m_system.setBasicSysServiceController(&services);
        ASSERT_EQ(configurator.m_system.save(), CPI::RC_OK);
    }
    void TearDown() override
    {
        nvram().cleanup(BSS::TSK::StopModeT{});
        CpiDriveTest::TearDown();
    }
    BSS::HAL::CommonNvRamControllerC& nvram() { return *services.getCommonHardwareController()->getNvRamController(); }

    // Declared before the configurator, which is given its address in SetUp. It is therefore
    // destroyed after it.
    BSS::BasicSysServiceControllerC services;
    CCF::TEST::TestConfiguratorC configurator;
};

TEST_F(CpiInstrumentIdTest, IdIsCutToFourCharactersAndTerminated)
{
    CCF::InstIdConfigC item;
    // Five characters, one more than the four that fit in id beside the terminator.
    item.setInstrumentId("XY42Z");
    ASSERT_EQ(item.activate(true), CPI::RC_OK);
    // Filled with '?' and not with zeros, so the terminator has to come from the call.
    char16_t id[5] = {u'?', u'?', u'?', u'?', u'?'};
    ASSERT_TRUE(sensor().GetInstrumentId(id));
    EXPECT_EQ(std::u16string(id), u"XY42");
}

} // namespace
