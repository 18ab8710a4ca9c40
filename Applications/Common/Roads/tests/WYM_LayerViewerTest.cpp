// The layer viewer's Plot, Vertices and Centreline information pages on a
// real road job of the card (the curved road, DriveRoadJob.h), reached by
// keys from the road job screens: the cut lines' offsets and heights
// against numpy's intersections along their vertices, the centreline's
// point, direction and grade against the clothoid integrated with mpmath
// and the closed-form profile (road_design_expected.py), the step and
// tangent point keys, the messages of a layer that cannot be plotted, the
// scope list of a chainage in two scopes, and the Plot page's image.
#include "DriveRoadJob.h"
#include "ProjectFixture.h"
#include "RoadPeer.h"
#include "RoadScreenFixture.h"
#include "WYM_ModelManager.h"
#include "WYM_RoadJobScreens.h"
#include "WYM_RoadModel.h"

#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace WymLayerViewerTests {

using namespace WYM;
using WymTest::Title;
using WymTest::CARD;

class LayerViewerTest : public WymTest::RoadScreenFixture {
protected:
    void SetUp() override
    {
        RoadScreenFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        TearDownRoadsPlugin();
        SetUpRoadsPlugin();
        ConfigContainerC::Instance()->SetActiveApplId(APPL_ROADS);
        ASSERT_TRUE(ConfigContainerC::Instance()->SetActiveJobMgmtConfig(APPL_ROADS));
        // The road model, as the running application holds it (the
        // registry owns it).
        ASSERT_TRUE(ModelManagerC::Instance()->AddModel(new GpsRoadModelC(), MODEL_ROAD));
    }
    void TearDown() override
    {
        RoadScreenFixture::TearDown();
        (void)ConfigContainerC::Instance()->GetConfigByApplId(APPL_ROADS)->GetJobConfig()->Close();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
    }
    // The road job list, F3 on its only job, the Layers page, F3: the
    // viewer's General page.
    void OpenViewer()
    {
        Open(new RoadJobManagementControllerC(CARD, false));
        Press({GUI::KEY_F3, GUI::KEY_CURSOR_RIGHT});
        ASSERT_TRUE(Listed("L1")) << Screen().Dump();
        Press({GUI::KEY_F3});
        ASSERT_EQ(Title(), "Layer: L1") << Screen().Dump();
    }
    static void NextTab() { Press({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT}); }
    // On the General page: the chainage and the increment typed in.
    static void Look(const char* chainage, const char* increment)
    {
        Type(chainage);
        Press({GUI::KEY_ENTER});
        Type(increment);
        Press({GUI::KEY_ENTER});
    }
    // The number a line labelled `label` shows (its unit or "1:" left off).
    static double Number(const std::string& label)
    {
        std::string shown = Shown(label);
        if (shown.rfind("1:", 0) == 0) {
            shown = shown.substr(2);
        }
        return std::stod(shown);
    }
    // The rows of the Vertices list below its heading: name and two cells.
    static std::vector<std::vector<std::string>> Rows()
    {
        std::vector<std::vector<std::string>> rows;
        bool below = false;
        for (const std::string& line : Lines()) {
            std::istringstream cells(line);
            std::vector<std::string> row;
            for (std::string cell; cells >> cell;) {
                row.push_back(cell);
            }
            if (below && row.size() == 3) {
                rows.push_back(row);
            }
            below = below || line.find("Offset") != std::string::npos;
        }
        return rows;
    }
    // Whether a message box was shown (it took the answer queued for it).
    static bool MessageShown()
    {
        long answer = 0;
        return !ABL::MessageAnswersC::Take(answer);
    }
    std::vector<std::vector<double>> Peer(const std::string& queries)
    {
        return WymTest::pythonPeer("road_design_expected.py", m_peer.str() + queries);
    }

    std::ostringstream m_peer;
};

// Vertices: each cut line's offset and its height difference to the
// centreline (SHIFT F5: its height instead) at the chainage, then a step
// of the increment each way; against the peer's cuts (chainage equals the
// distance before the first equation).
TEST_F(LayerViewerTest, TheVerticesAreTheCutsOfTheLinesAtTheChainage)
{
    WymTest::MakeCurvedRoadJob(u"CURVED", false, m_peer);
    OpenViewer();
    Look("75", "5");
    NextTab();
    NextTab();
    NextTab();
    const std::string at75 = Screen().Dump();
    const std::vector<std::vector<std::string>> differences = Rows();
    Press({GUI::KEY_SHIFT, GUI::KEY_F5});
    const std::vector<std::vector<std::string>> heights = Rows();
    Press({GUI::KEY_F4});
    EXPECT_EQ("Chainage: 80.000 m", ScreenTest::Utf8(std::vector<std::u16string>{Screen().message})[0])
        << "the step is told first";
    const std::vector<std::vector<std::string>> at80 = Rows();
    Press({GUI::KEY_F5, GUI::KEY_F5});
    const std::vector<std::vector<std::string>> at70 = Rows();

    const auto peer = Peer("cut 75 1\ncut 75 2\nheight CL 75\ncut 80 1\ncut 80 2\nheight CL 80\n"
                           "cut 70 1\ncut 70 2\nheight CL 70\n");
    ASSERT_EQ(9u, peer.size());
    // Rows in the layer's order: CL, S1, S2 (excluded from the surface, still cut).
    const auto check = [&](const std::vector<std::vector<std::string>>& rows, std::size_t first, bool difference,
                           const std::string& where) {
        ASSERT_EQ(3u, rows.size()) << where;
        const double centre = peer[first + 2][0];
        const double expected[3][2] = {
            {0.0, centre}, {peer[first][0], peer[first][1]}, {peer[first + 1][0], peer[first + 1][1]}};
        const char* names[] = {"CL", "S1", "S2"};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(names[i], rows[i][0]) << where;
            EXPECT_NEAR(expected[i][0], std::stod(rows[i][1]), 0.001) << where << ' ' << names[i];
            const double height = difference ? expected[i][1] - centre : expected[i][1];
            EXPECT_NEAR(height, std::stod(rows[i][2]), 0.001) << where << ' ' << names[i];
        }
    };
    check(differences, 0, true, "75, differences\n" + at75);
    check(heights, 0, false, "75, heights");
    check(at80, 3, false, "80");
    check(at70, 6, false, "70");
}

// Centreline information: the point, height, element, radius, direction
// and grade at the chainage against the peer; SHIFT F4 and F5 to the next
// and the previous tangent point, at the end of the alignment just before
// it; an increment of 0.0001, and a step beyond the end, step nothing;
// grid format 1 shows northing first.
TEST_F(LayerViewerTest, TheCentrelineInformationAndItsTangentPointKeys)
{
    WymTest::MakeCurvedRoadJob(u"CURVED", false, m_peer);
    OpenViewer();
    Look("85", "0.0001");
    for (int i = 0; i < 4; ++i) {
        NextTab();
    }
    ASSERT_EQ("85.000 m", Shown("Chainage")) << Screen().Dump();
    const auto peer = Peer("point 85 0\nheight CL 85\ntheta 85\nslope CL 85\n");
    ASSERT_EQ(4u, peer.size());
    EXPECT_NEAR(peer[0][0], Number("Easting"), 0.0006) << Screen().Dump();
    EXPECT_NEAR(peer[0][1], Number("Northing"), 0.0006);
    EXPECT_NEAR(peer[1][0], Number("Height"), 0.0006);
    EXPECT_EQ("Entry spiral", Shown("Element"));
    // 25 m into the spiral of 40 m to the radius of 150 m, turning left.
    EXPECT_NEAR(-150.0 * 40 / 25, Number("Radius"), 0.0006);
    const double bearing = std::fmod((M_PI / 2 - peer[2][0]) * 200 / M_PI + 400, 400);
    EXPECT_NEAR(bearing, Number("Direction"), 0.00006);
    EXPECT_NEAR(1 / peer[3][0], Number("Grade"), 0.05) << "rise over run " << peer[3][0];

    Press({GUI::KEY_F4});
    EXPECT_EQ("85.000 m", Shown("Chainage")) << "an increment of 0.0001 steps nothing";

    // To the end of the spiral at 100 (chainage 150 of scope 1 beyond it),
    // back to its start at 60.
    Press({GUI::KEY_SHIFT, GUI::KEY_F4});
    EXPECT_EQ("150.000 m", Shown("Chainage")) << Screen().Dump();
    EXPECT_EQ("Arc", Shown("Element"));
    EXPECT_NEAR(-150.0, Number("Radius"), 0.0006);
    Press({GUI::KEY_SHIFT, GUI::KEY_F5});
    EXPECT_EQ("60.000 m", Shown("Chainage")) << Screen().Dump();
    EXPECT_EQ("Entry spiral", Shown("Element"));
    Press({GUI::KEY_SHIFT, GUI::KEY_F5});
    EXPECT_EQ("0.000 m", Shown("Chainage")) << "the start of the alignment\n" << Screen().Dump();
    EXPECT_EQ("Straight", Shown("Element"));
    EXPECT_EQ("(no line)", Shown("Radius")) << "a straight element has no radius line";

    // The last tangent point is the alignment's end: just before it.
    for (int i = 0; i < 4; ++i) {
        Press({GUI::KEY_SHIFT, GUI::KEY_CURSOR_LEFT});
    }
    Press({GUI::KEY_CURSOR_UP}); // from the increment to the chainage
    Look("250", "5");
    for (int i = 0; i < 4; ++i) {
        NextTab();
    }
    Press({GUI::KEY_SHIFT, GUI::KEY_F4});
    EXPECT_EQ("300.000 m", Shown("Chainage")) << Screen().Dump();
    EXPECT_EQ("Straight", Shown("Element"));
    const std::vector<std::string> atEnd = Lines();
    Press({GUI::KEY_F4});
    EXPECT_EQ(atEnd, Lines()) << "a step beyond the end changes nothing";

    // Northing first with grid format 1.
    GUI::ConfigC::SetFormatGrid(1);
    Press({GUI::KEY_SHIFT, GUI::KEY_F5});
    GUI::ConfigC::SetFormatGrid(0);
    std::vector<std::string> order;
    for (const std::string& line : Lines()) {
        if (line.rfind("Easting", 0) == 0 || line.rfind("Northing", 0) == 0) {
            order.push_back(line.substr(0, line.find(' ')));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"Northing", "Easting"}), order) << Screen().Dump();
}

// A layer with a 2D line is told (6709) and still lists its cut, without
// heights; a chainage in two scopes opens the scope list, whose choice
// stays with the viewer; a layer with a line without stationing cannot be
// read (told), and its pages cannot be chosen.
TEST_F(LayerViewerTest, MessagesAndTheScopeChoice)
{
    WymTest::MakeCurvedRoadJob(u"CURVED", true, m_peer);
    OpenViewer();
    Look("190", "0");
    NextTab();
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_CONT);
    NextTab();
    ASSERT_EQ("Choose the scope", Title()) << "190 lies in scopes 1 and 2\n" << Screen().Dump();
    EXPECT_TRUE(Listed("150.000") && Listed("180.000"));
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
    ASSERT_EQ("Layer: L1", Title()) << Screen().Dump();
    EXPECT_TRUE(MessageShown()) << "the 2D line is told";
    NextTab();
    // Scope 2: distance 160 along the centreline.
    const std::vector<std::vector<std::string>> rows = Rows();
    ASSERT_EQ(4u, rows.size()) << Screen().Dump();
    EXPECT_EQ("NV", rows[3][0]);
    EXPECT_EQ("----", rows[3][2]) << "a line without heights has no difference";
    NextTab();
    EXPECT_EQ("190.000 m", Shown("Chainage")) << Screen().Dump();
    EXPECT_EQ("Exit spiral", Shown("Element"));
    const auto peer = Peer("point 160 0\ncut 160 4\n");
    ASSERT_EQ(2u, peer.size());
    EXPECT_NEAR(peer[0][0], Number("Easting"), 0.0006);
    EXPECT_NEAR(peer[0][1], Number("Northing"), 0.0006);
    EXPECT_NEAR(peer[1][0], std::stod(rows[3][1]), 0.001) << "the 2D line cut at distance 160";
}

TEST_F(LayerViewerTest, ALayerThatCannotBeReadIsToldAndItsPagesAreRefused)
{
    WymTest::MakeRoadJob(u"ROAD B"); // EDGE has no stationing
    OpenViewer();
    NextTab();
    ASSERT_TRUE(Listed("EDGE")) << Screen().Dump();
    Press({GUI::KEY_F4}); // CL becomes the centreline
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_CONT);
    NextTab();
    EXPECT_TRUE(MessageShown());
    EXPECT_TRUE(Listed("EDGE")) << "still on the Lines page\n" << Screen().Dump();
}

// The Plot page at chainage 75: the three lines cut, the centreline's
// point chosen (the Lines page's selection), pixel by pixel.
TEST_F(LayerViewerTest, ThePlotPageShowsItsStoredImage)
{
    WymTest::MakeCurvedRoadJob(u"CURVED", false, m_peer);
    OpenViewer();
    Look("75", "5");
    NextTab(); // the Lines page, CL selected
    NextTab();
    EXPECT_EQ("75.000 m", Shown("Chainage")) << Screen().Dump();
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/Roads/tests/data/layer-viewer-plot.bmp.gz"), "layer-viewer-plot");
}

} // namespace WymLayerViewerTests
