// The plane maps: the distance labels against printf's ":%10.3f" and their
// limits, SHIFT F1 between grid and plane view (refused without a plane)
// kept for the next plane map in its archive (10035, 5), and the plane map
// of the new/edit screen against its stored image.
#include "RefPlaneJob.h"

#include "REP_MapView.h"
#include "REP_PlaneNewEdit.h"

#include "Cpi/CPI_Archive.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace RepTest;
using ScreenTest::Utf8;

// The expected text comes from the C library, so the labels are checked against an independent
// formatter. Width 10 pads on the left: 12.3456 gives a colon, four spaces and "12.346".
std::string printed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, ":%10.3f", value);
    return text;
}

TEST(RefPlaneMapLabels, AsPrintfHasThemWithinTheirLimits)
{
    struct RowT {
        bool valid;
        double value;
        std::string shown;
    };
    // The limits apply to the value before it is rounded, not to the width of the text: printf
    // would fit 999999.5 into ten characters as "999999.500", yet the label must show X's. The
    // rows stand on both sides of each limit: 999999.4999 and -99999.5 are still printed, 999999.5
    // and -99999.5001 are not.
    const RowT rows[] = {
        {false, 0.0, ":     -----"},
        {true, 0.0, printed(0.0)},
        {true, -0.0125, printed(-0.0125)},
        {true, 12.3456, printed(12.3456)},
        {true, 999999.4999, printed(999999.4999)},
        {true, 999999.5, ":XXXXXX.XXX"},
        {true, -99999.5, printed(-99999.5)},
        {true, -99999.5001, ":XXXXXX.XXX"},
    };
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.value);
        const StringC label = REP::MapControllerC::LabelText(91, {row.valid, row.value});
        EXPECT_EQ(Utf8(label.View()), "Perp" + row.shown);
        EXPECT_EQ(Utf8(REP::MapControllerC::LabelText(92, {row.valid, row.value}).View()), "dH  " + row.shown)
            << "padded to four";
    }
}

class RefPlaneMapTest : public RefPlaneJobTest {
protected:
    // A null `plane` opens the screen for a new plane. The returned pointer is for use only while
    // the screen is open; the tests drop it after ESC or DestroyAll.
    REP::PlaneNewEditTabbedControllerC* OpenEditor(const ODM::DbFeatureRefC* plane)
    {
        auto* editor = new REP::PlaneNewEditTabbedControllerC(m_job, plane);
        OpenScreen(editor);
        EXPECT_TRUE(editor->SelectPage(REP::PlaneNewEditTabbedControllerC::PAGE_MAP));
        GUI::PresentationLoopC::ProcessPending();
        return editor;
    }
    static std::string Key(int index)
    {
        const GUI::ScreenTextT screen = Screen();
        return Utf8(screen.keys[index]);
    }
    // Reads the record afresh on each call, so it shows what was stored and not what an open map
    // holds. The 18 bytes in front and the 2 at the end are cut off: a record of 22 bytes leaves
    // the two data bytes, type and value. An image under 20 bytes gives an empty vector, which
    // matches neither expected record.
    static std::vector<unsigned char> ViewArchive()
    {
        CPI::TemporaryArchiveC archive(10035, 5);
        EXPECT_TRUE(archive.Load());
        std::vector<unsigned char> image;
        archive.appendRecordTo(image);
        return image.size() < 20 ? std::vector<unsigned char>{}
                                 : std::vector<unsigned char>{image.begin() + 18, image.end() - 2};
    }
};

TEST_F(RefPlaneMapTest, ThePlaneViewIsKeptForTheNextPlaneMap)
{
    // A new plane without points: SHIFT F1 has no plane to show and the
    // map stays in grid view.
    REP::PlaneNewEditTabbedControllerC* empty = OpenEditor(nullptr);
    ASSERT_NE(empty->GetMapPage(), nullptr);
    EXPECT_FALSE(empty->GetMapPage()->IsTrafoUsed());
    empty->GetMapPage()->OnMapSHF1Pressed();
    EXPECT_FALSE(empty->GetMapPage()->IsTrafoUsed()) << "no plane: grid view";
    // `empty` is dead from here on; the editor for the stored plane starts with no other screen
    // open.
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    StoreDefinitionPoints();
    auto stored = NewPlane(u"Wall");
    ASSERT_TRUE(stored->StorePlane());
    m_cursor.reset();
    const ODM::DbFeatureRefC plane = stored->GetPlaneRef();
    REP::PlaneNewEditTabbedControllerC* editor = OpenEditor(&plane);
    editor->GetMapPage()->OnMapSHF1Pressed();
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(editor->GetMapPage()->IsTrafoUsed()) << "plane view";
    ASSERT_NO_FATAL_FAILURE(ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/RefPlane/tests/data/plane-map.bmp.gz"), "plane-map"));
    Press({GUI::KEY_ESC});
    EXPECT_EQ(ViewArchive(), (std::vector<unsigned char>{0x05, 0x01})) << "the plane view kept";

    REP::PlaneNewEditTabbedControllerC* again = OpenEditor(&plane);
    EXPECT_TRUE(again->GetMapPage()->IsTrafoUsed()) << "the next plane map starts in plane view";
    // Switching back checks the other direction of the key and that a stored 1 is overwritten by
    // 0.
    again->GetMapPage()->OnMapSHF1Pressed();
    EXPECT_FALSE(again->GetMapPage()->IsTrafoUsed());
    Press({GUI::KEY_ESC});
    EXPECT_EQ(ViewArchive(), (std::vector<unsigned char>{0x05, 0x00}));
}

} // namespace
