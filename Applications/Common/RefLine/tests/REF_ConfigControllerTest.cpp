// The reference line settings screen: defaults of a fresh set, the archive
// layout of both parts (bytes written by hand), the round trip through a
// real configuration set, and the pages on a headless screen.
#include "REF_GPS_ConfigController.h"
#include "REF_GPS_ConfigModel.h"

#include "Cpi/CPI_Archive.h"
#include "GblConfigScreenFixture.h"
#include "StoArchiveBytes.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_TabbedDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace RefConfigControllerTests {

namespace RG = REF::GPS;
namespace SG = STO::GPS;
using namespace STO::TEST;

class RefConfigControllerTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true); // messages are answered, not shown
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::SetHeadless(false);
        STO::ConfigModelC::SetHtOffset(0.0);
        ConfigScreenFixture::TearDown();
    }
};

// Settings that differ from every default.
void refSampleSettings(RG::ConfigModelC* m)
{
    m->SetDisplayMaskName(StringC(u"M1"));
    m->SetHeightSetting(REF::ConfigModelC::HS_INTERPOLATED);
    m->REF::ConfigModelC::SetEditHeight(STO::YES);
    m->SetOrientation(SG::ORI_KNOWN_POINT_STORE);
    m->SetOrientPointStore(StringC(u"K"));
    m->SetStakeMode(SG::MODE_POLAR);
    m->SetPosCheck(STO::YES);
    m->SetPosLimit(0.5);
    m->SetHtCheck(STO::YES);
    m->SetHtLimit(0.25);
    m->SetBeepNearPt(STO::YES);
    m->SetBeepDist(2.0);
}

// A fresh set: heights of the start point, design height not edited,
// north, forward and cross, checks and beep off with their values filled
// in, the application's own log and format files.
TEST_F(RefConfigControllerTest, FreshSetGivesTheFixedDefaults)
{
    RG::ConfigControllerC controller(nullptr, true);
    const RG::ConfigModelC* m = controller.GetGpsConfigModel();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsConfigLoaded());
    EXPECT_EQ(m->GetApplicationNumber(), 10010u);
    EXPECT_EQ(m->GetConfigKey(), 1u);
    EXPECT_EQ(m->GetAppName(), 38);
    EXPECT_EQ(controller.GetTxtApplicationId(), 10010);
    EXPECT_TRUE(m->GetDisplayMaskName().IsEmpty());
    EXPECT_EQ(m->GetHeightSetting(), REF::ConfigModelC::HS_START_POINT);
    EXPECT_EQ(m->REF::ConfigModelC::GetEditHeight(), STO::NO);
    EXPECT_EQ(m->STO::ConfigModelC::GetEditHeight(), STO::NO);
    EXPECT_EQ(m->GetOrientation(), SG::ORI_NORTH);
    EXPECT_TRUE(m->GetOrientPointStore().IsEmpty());
    EXPECT_EQ(m->GetStakeMode(), SG::MODE_ORTHOGONAL);
    EXPECT_EQ(m->GetPosCheck(), STO::NO);
    EXPECT_DOUBLE_EQ(m->GetPosLimit(), 0.02);
    EXPECT_EQ(m->GetHtCheck(), STO::NO);
    EXPECT_DOUBLE_EQ(m->GetHtLimit(), 0.02);
    EXPECT_EQ(m->GetBeepNearPt(), STO::NO);
    EXPECT_DOUBLE_EQ(m->GetBeepDist(), 0.5);
    EXPECT_FALSE(m->IsLogFileGeneration());
    EXPECT_EQ(m->GetLogFileName(), StringC(u"RefLine.txt"));
    EXPECT_EQ(m->GetFormatFileName(), StringC(u"REF.frt"));
    EXPECT_FALSE(controller.IsDtmJobUsed());
}

// Part 0 carries the reference line part only; part 1 continues with the
// GNSS values. Bytes by hand: tag 2 wide string (byte length with the
// terminator), tag 7 unsigned 16-bit, tag 11 double.
TEST_F(RefConfigControllerTest, ArchiveLayoutOfBothParts)
{
    RG::ConfigControllerC controller(nullptr, true);
    refSampleSettings(controller.GetGpsConfigModel());
    std::vector<unsigned char> common;
    stoPutWide(common, "M1");
    stoPutUShort(common, 0); // heights along the reference
    stoPutUShort(common, 0); // design height edited
    std::vector<unsigned char> gnss = common;
    stoPutUShort(gnss, 4); // orientation to a point of the measurement job
    stoPutWide(gnss, "K");
    stoPutUShort(gnss, 0);                                               // stake mode
    stoPutUShort(gnss, 0);                                               // position check
    stoPutDouble(gnss, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F}); // 0.5
    stoPutUShort(gnss, 0);                                               // height check
    stoPutDouble(gnss, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F}); // 0.25
    stoPutUShort(gnss, 0);                                               // beep
    stoPutDouble(gnss, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40}); // 2.0

    const std::pair<unsigned long, const std::vector<unsigned char>*> parts[] = {{0, &common}, {1, &gnss}};
    for (const auto& [part, expected] : parts) {
        SCOPED_TRACE(part);
        CPI::ArchiveC archive(10010, 1, 1);
        controller.ReadModel(part, &archive);
        EXPECT_EQ(stoArchiveData(archive), *expected);
    }
}

// Stored as the framework's F1 stores and read by a new controller; the
// stake-out part follows the reference line part's mask and edit height,
// and never keeps a terrain-model use or a height offset.
TEST_F(RefConfigControllerTest, SettingsSurviveTheConfigurationSet)
{
    {
        RG::ConfigControllerC writer(nullptr, true);
        refSampleSettings(writer.GetGpsConfigModel());
        ASSERT_TRUE(writer.StoreConfigData());
    }
    STO::ConfigModelC::SetHtOffset(0.75);
    auto* given = new RG::ConfigModelC;
    given->SetDtmUse(STO::DTM_ONLY);
    RG::ConfigControllerC reader(given, false);
    ASSERT_EQ(reader.GetGpsConfigModel(), given);
    EXPECT_EQ(given->GetDisplayMaskName(), StringC(u"M1"));
    EXPECT_EQ(given->GetDisplayMask(), StringC(u"M1"));
    EXPECT_EQ(given->GetHeightSetting(), REF::ConfigModelC::HS_INTERPOLATED);
    EXPECT_EQ(given->REF::ConfigModelC::GetEditHeight(), STO::YES);
    EXPECT_EQ(given->STO::ConfigModelC::GetEditHeight(), STO::YES);
    EXPECT_EQ(given->GetOrientation(), SG::ORI_KNOWN_POINT_STORE);
    EXPECT_EQ(given->GetOrientPointStore(), StringC(u"K"));
    EXPECT_EQ(given->GetStakeMode(), SG::MODE_POLAR);
    EXPECT_DOUBLE_EQ(given->GetPosLimit(), 0.5);
    EXPECT_EQ(given->GetHtCheck(), STO::YES);
    EXPECT_DOUBLE_EQ(given->GetHtLimit(), 0.25);
    EXPECT_DOUBLE_EQ(given->GetBeepDist(), 2.0);
    EXPECT_EQ(given->GetDtmUse(), STO::DTM_NONE);
    EXPECT_DOUBLE_EQ(STO::ConfigModelC::GetHtOffset(), 0.0);
    EXPECT_FALSE(reader.IsDtmJobUsed());
    given->SetHeightSetting(REF::ConfigModelC::HS_DTM);
    EXPECT_TRUE(reader.IsDtmJobUsed());
}

// The orientation to a known point of the measurement job needs a point:
// without a job there is none, so CONT refuses with message 5403 and the
// screen stays; the other orientations store at once.
TEST_F(RefConfigControllerTest, OrientationToAKnownPointNeedsOne)
{
    struct CaseT {
        const char* name;
        int steps; // cursor right on the orientation line from north
        bool refused;
        SG::OrientationT stored;
    };
    const CaseT cases[] = {
        {"sun", 1, false, SG::ORI_SUN},
        {"known point", 3, true, SG::ORI_NORTH},
        {"reference line", 4, false, SG::ORI_LINE_STORE},
        {"direction of travel", 5, false, SG::ORI_TRAVEL},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        auto* controller = new RG::ConfigControllerC(nullptr, true);
        RG::ConfigModelC* model = controller->GetGpsConfigModel();
        model->AddRef();
        model->SetOrientation(SG::ORI_NORTH); // whatever the case before stored
        OpenScreen(controller);
        EXPECT_EQ(Shown("Orientatio"), "North");
        for (int i = 0; i < c.steps; ++i) {
            Press({GUI::KEY_CURSOR_RIGHT});
        }
        const std::size_t before = m_system.LoggedTexts().size();
        Press({GUI::KEY_F1});
        const std::vector<std::string> logged = m_system.LoggedTexts();
        const bool shown = logged.size() > before && logged[before].rfind("Message 5403", 0) == 0;
        EXPECT_EQ(shown, c.refused);
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp() != nullptr, c.refused) << "a refusal keeps the screen";
        EXPECT_EQ(model->GetOrientation(), c.stored);
        (void)model->Release();
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// Labels show their first ten characters.
// The Checks page shows the stake-out part's checks with the application's
// own texts; the Heights page takes the height setting and gives a changed
// edit height to both parts.
TEST_F(RefConfigControllerTest, ChecksAndHeightsPages)
{
    auto* controller = new RG::ConfigControllerC(nullptr, true);
    RG::ConfigModelC* model = controller->GetGpsConfigModel();
    model->AddRef();
    OpenScreen(controller);
    auto* tabs = static_cast<GUI::TabbedDialogC*>(controller->GetDialog(RG::ConfigControllerC::DLG_PAGES));
    ASSERT_TRUE(tabs->SelectPage(1));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Shown("Position c"), "No");
    EXPECT_NE(Shown("Position l").find("0.020"), std::string::npos);
    EXPECT_EQ(Shown("Beep near "), "No");

    ASSERT_TRUE(tabs->SelectPage(2));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Shown("Heights"), "Start point height");
    EXPECT_EQ(Shown("Edit heigh"), "No");
    // Outside a running application the height setting can be changed.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    EXPECT_EQ(model->GetHeightSetting(), REF::ConfigModelC::HS_DTM);
    EXPECT_EQ(model->REF::ConfigModelC::GetEditHeight(), STO::YES);
    EXPECT_EQ(model->STO::ConfigModelC::GetEditHeight(), STO::YES);
    (void)model->Release();

    RG::ConfigControllerC reader(nullptr, true);
    EXPECT_EQ(reader.GetGpsConfigModel()->GetHeightSetting(), REF::ConfigModelC::HS_DTM);
    EXPECT_TRUE(reader.IsDtmJobUsed());
}

} // namespace RefConfigControllerTests
