#include "LOD_TestLoadFile.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/LOD_EFI_EfiLoader.h"
#include "Lod/Lod_Lge/LOD_LGE_BaseLoader.h"
#include "Lod/Lod_Lge/LOD_LGE_CompactFlashLoad.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <filesystem>
#include <string>
#include <unistd.h>

using namespace LOD;
using namespace LOD::TEST;
using namespace CPI;
namespace fs = std::filesystem;

namespace {

// Makes power-board loaders for type 486, as a firmware build would.
class PowerBoardFactoryC : public LGE::BaseLoaderFactoryC {
public:
    long createLoaderObj(unsigned short type, LGE::BaseLoaderC*& out) override
    {
        out = type == 486 ? new EFI::EfiLoaderC : nullptr;
        return out ? RC_OK : RC_NA;
    }
};

class CommonLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        BSS::HAL::PathMapC::setRootPath(m_root.slashed().c_str());
        m_hardware.getNvRamController()->initNvRam(m_hardware.getFlashBackup());
    }

    unsigned char storedFlag()
    {
        unsigned char flag = 0xEE;
        unsigned short length = 1;
        EXPECT_EQ(m_hardware.getNvRamController()->readUserDefData(CommonLoaderC::OVERLOADING_ITEM, &flag, &length),
                  RC_OK);
        return flag;
    }

    TestSupport::TempDir m_root{"lodcommon"};
    BSS::HAL::HardwareControllerC m_hardware;
};

TEST_F(CommonLoaderTest, OverloadingFlagLivesInNvRam)
{
    CommonLoaderC loader;
    loader.enableOverloading();
    EXPECT_EQ(storedFlag(), 1);
    loader.disableOverloading();
    EXPECT_EQ(storedFlag(), 0);

    // An upload reads the stored flag back.
    const unsigned char on = 1;
    ASSERT_EQ(m_hardware.getNvRamController()->writeUserDefData(CommonLoaderC::OVERLOADING_ITEM, &on, 1), RC_OK);
    loader.startUpload((m_root / "none.fw").string().c_str());
    EXPECT_TRUE(loader.isOverloadingEnabled());
}

TEST_F(CommonLoaderTest, PowerBoardObjectGoesToTheEfiController)
{
    CommonLoaderC loader;
    PowerBoardFactoryC factory;
    loader.setFactory(&factory);
    LoadFileT file;
    file.type = 486;
    file.objects = {{486, "Efi", Bytes(3000, 0x5C)}};
    const std::string path = (m_root / "efi.fw").string();
    writeFile(path, makeLoadFile(file));
    EXPECT_EQ(loader.startUpload(path.c_str()), RC_OK);
    EXPECT_EQ(LGE::uploadHistory()[0].processedSteps, 1u) << "the body is vetoed: the controller reads it";
    EXPECT_EQ(LGE::uploadHistory()[0].done, 1);
    EXPECT_EQ(loader.getFileName(), nullptr);
}

TEST_F(CommonLoaderTest, InstanceIsForgottenWithItsLoader)
{
    {
        CommonLoaderC loader;
        EXPECT_EQ(CommonLoaderC::getCommonLoaderInstance(), &loader);
        EXPECT_EQ(loader.getNumOfNodes(), 2u);
    }
    EXPECT_EQ(CommonLoaderC::getCommonLoaderInstance(), nullptr);
    EXPECT_EQ(testLoader("anything"), RC_NOTOK);
}

} // namespace
