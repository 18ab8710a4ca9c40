// The difference check page on a headless screen: its lines in both stake
// modes and with the terrain model only, the limit markers, and the three
// ways out with the id the user typed.
#include "STO_GPS_ConfigModel.h"
#include "STO_GPS_DiffCheck.h"
#include "STO_GPS_StakeoutModel.h"

#include "GblConfigScreenFixture.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using STO::ValueC;
namespace SG = STO::GPS;

// The stake-out's place: it opens the page as its controller 2 and hears
// how it closed.
class StoDiffParentC : public GUI::ControllerC {
public:
    void OnActiveControllerClosed(long id, long code) override { closed.emplace_back(id, code); }
    std::vector<std::pair<long, long>> closed;
};

class DiffCheckPageTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        m_config = new SG::ConfigModelC;
        m_config->SetPosCheck(STO::YES);
        m_config->SetPosLimit(0.02);
        m_config->SetHtCheck(STO::YES);
        m_config->SetHtLimit(0.02);
        m_model = new SG::StakeoutModelC(m_config);
        m_model->AddRef();
        m_model->SetStakePtId(StringC(u"D12"));
        m_model->SetPointId(StringC(u"P100"), false);
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        (void)m_model->Release();
        ConfigScreenFixture::TearDown();
    }

    // The page open over its parent.
    void Open()
    {
        m_parent = new StoDiffParentC;
        m_parent->SetTxtApplicationId(10005);
        OpenScreen(m_parent);
        ASSERT_TRUE(m_parent->AddController(2, new SG::DiffCheckControllerC(m_parent, m_model)));
        ASSERT_TRUE(m_parent->SetActiveController(2, true));
        GUI::PresentationLoopC::ProcessPending();
    }

    // The labels of the screen's lines that show a value, in order, as far
    // as they reach before the colon.
    static std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos) {
                labels.push_back(line.substr(0, line.find_last_not_of(' ', colon - 1) + 1));
            }
        }
        return labels;
    }
    static bool Marked(const std::string& label)
    {
        const std::string shown = Shown(label);
        return !shown.empty() && shown.find('!') != std::string::npos;
    }

    SG::ConfigModelC* m_config = nullptr;
    SG::StakeoutModelC* m_model = nullptr;
    StoDiffParentC* m_parent = nullptr;
};

// Polar: the angle and the distance; only the height exceeds its limit.
TEST_F(DiffCheckPageTest, PolarLinesMarkOnlyTheExceededHeight)
{
    m_config->SetStakeMode(SG::MODE_POLAR);
    m_model->SetDeltaHz(ValueC::Of(0.5));
    m_model->SetDeltaDist(ValueC::Of(0.015));
    m_model->SetDeltaNorthing(ValueC::Of(0.009));
    m_model->SetDeltaEasting(ValueC::Of(0.012));
    m_model->SetDeltaHt(ValueC::Of(-0.035));
    Open();
    const std::vector<std::string> expected = {"Design poi", "Point ID", "Delta Hz", "Delta dist",
                                               "Cut",          "2D delta", "3D delta"};
    EXPECT_EQ(Labels(), expected);
    EXPECT_NE(Shown("Design poi").find("D12"), std::string::npos);
    EXPECT_NE(Shown("Point ID").find("P100"), std::string::npos);
    EXPECT_NE(Shown("Cut").find("0.035"), std::string::npos) << "the height without its sign under Cut";
    EXPECT_TRUE(Marked("Cut"));
    EXPECT_FALSE(Marked("Delta Hz"));
    EXPECT_FALSE(Marked("Delta dist"));
    EXPECT_FALSE(Marked("2D delta"));
}

// Orthogonal: back and right without sign, marked as the position limit is
// exceeded; the height within its limit fills unmarked.
TEST_F(DiffCheckPageTest, OrthogonalLinesNameTheirDirection)
{
    m_config->SetStakeMode(SG::MODE_ORTHOGONAL);
    m_model->SetDeltaLength(ValueC::Of(-0.05));
    m_model->SetDeltaCross(ValueC::Of(0.03));
    m_model->SetDeltaNorthing(ValueC::Of(-0.05));
    m_model->SetDeltaEasting(ValueC::Of(0.03));
    m_model->SetDeltaHt(ValueC::Of(0.0));
    Open();
    const std::vector<std::string> expected = {"Design poi", "Point ID", "Back",    "Right",
                                               "Fill",         "2D delta", "3D delta"};
    EXPECT_EQ(Labels(), expected);
    EXPECT_NE(Shown("Back").find("0.050"), std::string::npos);
    EXPECT_TRUE(Marked("Back"));
    EXPECT_TRUE(Marked("Right"));
    EXPECT_TRUE(Marked("2D delta"));
    EXPECT_FALSE(Marked("Fill"));
}

TEST_F(DiffCheckPageTest, TerrainModelOnlyShowsTheHeight)
{
    m_config->SetDtmUse(STO::DTM_ONLY);
    m_model->SetDeltaHt(ValueC::Of(0.5));
    Open();
    const std::vector<std::string> expected = {"Design poi", "Point ID", "Fill"};
    EXPECT_EQ(Labels(), expected);
}

// F1 goes back, F4 skips, F3 stores under the id typed on the page.
TEST_F(DiffCheckPageTest, KeysCloseWithTheirResults)
{
    struct CaseT {
        const char* name;
        const char* typed;
        uint16_t key;
        long result;
        const char16_t* storedId;
    };
    const CaseT cases[] = {
        {"back", nullptr, GUI::KEY_F1, 1000, u"P100"},
        {"skip", nullptr, GUI::KEY_F4, 1002, u"P100"},
        {"store under an edited id", "P7", GUI::KEY_F3, 1001, u"P7"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        m_model->SetPointId(StringC(u"P100"), false);
        Open();
        if (c.typed != nullptr) {
            Type(c.typed);
            Press({13});
        }
        Press({c.key});
        ASSERT_EQ(m_parent->closed.size(), 1u);
        EXPECT_EQ(m_parent->closed[0], std::make_pair(2L, c.result));
        EXPECT_EQ(m_model->GetPointId(), StringC(c.storedId));
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace
