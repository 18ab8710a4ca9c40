// The stake-out settings screen on a headless screen: a check switched on
// enables its limit, which is then typed and stored; the defaults key
// leaves the process-wide height offset alone.
#include "STO_GPS_ConfigController.h"
#include "STO_GPS_ConfigModel.h"

#include "Cpi/CPI_Archive.h"
#include "GblConfigScreenFixture.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace SG = STO::GPS;

class StakeoutConfigPagesTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void TearDown() override
    {
        STO::ConfigModelC().SetHtOffset(0.0);
        ConfigScreenFixture::TearDown();
    }
};

// A fresh set has the position check off: its limit line cannot be reached.
// Switched to yes, the limit is typed and CONT stores both.
TEST_F(StakeoutConfigPagesTest, ACheckSwitchedOnEnablesItsLimit)
{
    auto* controller = new SG::ConfigControllerC(nullptr, nullptr);
    SG::ConfigModelC* model = controller->GetGpsConfigModel();
    model->AddRef();
    OpenScreen(controller);
    EXPECT_NE(Shown("Position c").find("No"), std::string::npos);
    EXPECT_NE(Shown("Position l").find("0.020"), std::string::npos) << "the limit is kept while the check is off";

    // The focus is on the check; down skips the disabled limit to the height check.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT});
    EXPECT_NE(Shown("Height che").find("Yes"), std::string::npos);
    EXPECT_NE(Shown("Position c").find("No"), std::string::npos);

    Press({GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_DOWN});
    Type("0.05");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(model->GetPosCheck(), STO::YES);
    EXPECT_DOUBLE_EQ(model->GetPosLimit(), 0.05);
    EXPECT_EQ(model->GetHtCheck(), STO::YES);
    (void)model->Release();

    SG::ConfigControllerC reader(nullptr, nullptr);
    EXPECT_EQ(reader.GetGpsConfigModel()->GetPosCheck(), STO::YES);
    EXPECT_DOUBLE_EQ(reader.GetGpsConfigModel()->GetPosLimit(), 0.05);
}

// F5 puts the defaults in place, but the height offset is no setting of the
// set: it stays.
TEST_F(StakeoutConfigPagesTest, DefaultsKeepTheHeightOffset)
{
    auto* controller = new SG::ConfigControllerC(nullptr, nullptr);
    SG::ConfigModelC* model = controller->GetGpsConfigModel();
    model->AddRef();
    model->SetHtOffset(0.25);
    model->SetPosCheck(STO::YES);
    OpenScreen(controller);
    Press({GUI::KEY_F5});
    EXPECT_EQ(model->GetPosCheck(), STO::NO);
    EXPECT_DOUBLE_EQ(model->GetHtOffset(), 0.25);
    (void)model->Release();
}

} // namespace
