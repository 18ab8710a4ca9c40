// The instrument id against the serial number in a real NV-RAM image.
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Ccf/CCF_InstIdConfig.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cdt/Cdt_Idg/CDT_IDG_IdGenerator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CcfTestConfigurator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace CCF;

// Runs the instrument id item against a live NV-RAM controller and the system set's file. SetUp
// first initialises the NV-RAM, then hands the services to the system set and saves it, so that a
// file exists for the item's activation to write to. The second test follows one id through its
// stored record, the configurator's copy, the time-and-date id and a fresh read. What is stored
// and what is shown can differ, so both are checked.
class InstIdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nvram().initNvRam(services.getCommonHardwareController()->getFlashBackup());
        configurator.m_system.setBasicSysServiceController(&services);
        ASSERT_EQ(configurator.m_system.save(), CPI::RC_OK);
    }
    void TearDown() override { nvram().cleanup(BSS::TSK::StopModeT{}); }
    BSS::HAL::CommonNvRamControllerC& nvram() { return *services.getCommonHardwareController()->getNvRamController(); }

    TEST::TestRootT root;
    BSS::BasicSysServiceControllerC services;
    TEST::TestConfiguratorC configurator;
};

TEST_F(InstIdTest, GoldenRecordAndRoundTrip)
{
    InstIdConfigC id;
    id.setInstrumentId("AB12XY"); // the first four only
    unsigned char buffer[CONFIG_BUFFER_SIZE];
    unsigned short length = sizeof buffer;
    ASSERT_EQ(id.serialize2Buffer(length, buffer), CPI::RC_OK);
    // Two leading bytes, then the four characters and a closing zero as two-byte values, low byte
    // first: 2 + 5 * 2 = 12 bytes.
    const std::vector<unsigned char> golden{0, 1, 'A', 0, 'B', 0, '1', 0, '2', 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + length), golden);
    InstIdConfigC back;
    ASSERT_EQ(back.deserializeFromBuffer(CONFIG_BUFFER_SIZE, buffer), CPI::RC_OK);
    char text[8] = {};
    back.getInstrumentId(text, sizeof text);
    EXPECT_STREQ(text, "AB12");
    buffer[1] = 2;
    EXPECT_EQ(back.deserializeFromBuffer(CONFIG_BUFFER_SIZE, buffer), CPI::RC_NOTOK);
    // The buffer still carries the altered second byte, yet the answer is RC_IVPARAM: the length
    // is checked before the content.
    EXPECT_EQ(back.deserializeFromBuffer(39, buffer), CPI::RC_IVPARAM);
}

TEST_F(InstIdTest, IdEqualToTheSerialNumberIsStoredEmpty)
{
    // Goes past the item and reads its record from the file. The characters' low bytes sit at
    // offsets 2, 4, 6 and 8.
    const auto storedId = [&] {
        CDT::SimpleIndexedFileC file(root.ramDisk("System/system.ffg").c_str());
        EXPECT_EQ(file.open(), CPI::RC_OK);
        unsigned char buffer[CONFIG_BUFFER_SIZE] = {};
        unsigned short length = sizeof buffer;
        EXPECT_EQ(file.read(InstIdConfigC::ID, length, buffer), CPI::RC_OK);
        EXPECT_EQ(file.close(), CPI::RC_OK);
        return std::string{static_cast<char>(buffer[2]), static_cast<char>(buffer[4]), static_cast<char>(buffer[6]),
                           static_cast<char>(buffer[8])};
    };

    nvram().setSerialNo(123456789);
    InstIdConfigC id;
    id.setInstrumentId("6789");
    ASSERT_EQ(id.activate(true), CPI::RC_OK);
    EXPECT_EQ(storedId(), std::string(4, '\0'));
    // The file holds four zeros, but the configurator still receives the id in effect, the serial
    // number's last four digits.
    EXPECT_EQ(configurator.instrumentId, u"6789");
    // The identifier templates' time-and-date ids start with the instrument id.
    char16_t timeId[17] = {};
    CDT::IDG::IdGeneratorC::GetTimeDateId(timeId, nullptr);
    EXPECT_EQ(std::u16string(timeId).substr(0, 4), u"6789");
    InstIdConfigC shown;
    ASSERT_EQ(shown.get(), CPI::RC_OK);
    char text[8] = {};
    shown.getInstrumentId(text, sizeof text);
    EXPECT_STREQ(text, "6789");

    // Last four digits 0045: "0045" is not "  45", so the explicit id stays.
    nvram().setSerialNo(100045);
    id.setInstrumentId("0045");
    ASSERT_EQ(id.activate(true), CPI::RC_OK);
    EXPECT_EQ(storedId(), "0045");
    CDT::IDG::IdGeneratorC::GetTimeDateId(timeId, nullptr);
    EXPECT_EQ(std::u16string(timeId).substr(0, 4), u"0045");

    InstIdConfigC defaults;
    defaults.setDefault();
    // The text still held 6789 from the read above, so 0045 can only come from this call.
    defaults.getInstrumentId(text, sizeof text);
    EXPECT_STREQ(text, "0045");
}

} // namespace
