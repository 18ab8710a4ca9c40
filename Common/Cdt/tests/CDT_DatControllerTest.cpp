/*
 * Checks the controller that lays out the drives' directories, owns the station and antenna lists
 * and keeps an id generator and a subject for each category. The directories are there after
 * construction, the lists only after init, and formatting works only once a hardware controller is
 * connected. Each test builds its own test root before the controller, since the constructor
 * already needs the drive paths.
 */
#include "Cdt/CDT_DatController.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using CDT::DatControllerC;
namespace fs = std::filesystem;

TEST(DatController, LaysOutTheDrivesAndOpensTheLists)
{
    BSS::HAL::TEST::TestRootT root;
    const std::string ram = BSS::HAL::PathMapC::getRamDiskPath();
    DatControllerC controller;
    EXPECT_TRUE(fs::is_directory(ram + "Config/Default"));
    EXPECT_FALSE(fs::exists(ram + "Kvf"));
    EXPECT_TRUE(fs::exists(std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Data/logfile.txt"));
    EXPECT_EQ(controller.getStationList(), nullptr);

    controller.init(BSS::TSK::StartModeT{});
    ASSERT_NE(controller.getStationList(), nullptr);
    ASSERT_NE(controller.getAntennaList(), nullptr);
    // A newly opened list without entries already takes 40 bytes on the disk.
    EXPECT_EQ(fs::file_size(ram + "Gps/stationZento.fil"), 40u);
    EXPECT_EQ(fs::file_size(ram + "Gps/list.ant"), 40u);
    EXPECT_EQ(controller.getFormatDevice()->formatDevice(CDT::DEVICE_RAM_DISK, false, false), CPI::RC_NOTOK);
    EXPECT_TRUE(fs::exists(ram + "Gps/list.ant")); // untouched without a hardware controller
}

TEST(DatController, CurrentGeneratorsAndSubjectsByCategory)
{
    BSS::HAL::TEST::TestRootT root;
    DatControllerC controller;
    CDT::IDG::IdGeneratorC generator;
    ASSERT_TRUE(generator.SetNewId(u"L0007"));
    controller.setCurrentIdGenerator(CPI::ID_CAT_LINES, generator);
    char16_t id[17];
    // Counting on from L0007 to L0008 shows that the generator set above is the one kept for
    // lines.
    ASSERT_TRUE(controller.getCurrentIdGenerator(CPI::ID_CAT_LINES)->GetNextId(id, nullptr));
    EXPECT_EQ(std::u16string(id), u"L0008");
    // A category value without a generator is answered with null.
    EXPECT_EQ(controller.getCurrentIdGenerator(static_cast<CPI::eIdTemplateCategory>(5)), nullptr);

    BSS::TSK::SubjectC subject;
    controller.SetIdGeneratorSubject(CPI::ID_CAT_AREAS, &subject);
    EXPECT_EQ(controller.GetIdGeneratorSubject(CPI::ID_CAT_AREAS), &subject);
    // Subjects are kept apart by category: setting the one for areas leaves survey points without
    // any.
    EXPECT_EQ(controller.GetIdGeneratorSubject(CPI::ID_CAT_SURVEY_POINTS), nullptr);
}

TEST(DatController, FormatLaysTheDeviceOutAgain)
{
    BSS::HAL::TEST::TestRootT root;
    // Needed before the hardware controller, whose task is entered in the task table.
    BSS::TSK::TEST::ensureTaskManager();
    BSS::HAL::HardwareControllerC hardware;
    DatControllerC controller;
    controller.connect(&hardware);
    const std::string flash = BSS::HAL::PathMapC::getTrueFFsPath();
    // Serves as a marker: it has to vanish while its directory comes back, which shows both the
    // erasing and the new layout.
    std::ofstream(flash + "Data/old.txt") << "x";
    ASSERT_EQ(controller.getFormatDevice()->formatDevice(CDT::DEVICE_FLASH, true, false), CPI::RC_OK);
    EXPECT_FALSE(fs::exists(flash + "Data/old.txt"));
    EXPECT_TRUE(fs::is_directory(flash + "Data"));
    EXPECT_TRUE(fs::is_directory(flash + "System"));
}
