// The map page of the new/edit screen of reference lines and arcs: points
// picked on the map fill the point lines in turn, and the object is drawn
// with the rest of its circle for an arc.
#include "STO_RefLineMapView.h"

#include "StoRefLineScreen.h"

#include "Api/ODM_DbTechnicalPoint.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class RefLineMapTest : public StoRefLine::ScreenFixture {
protected:
    RefLineMapTest() { m_wgs84 = true; }

    // The new/edit screen of `kind`, `rightPresses` on the method line, the
    // focus on the start point line, then the map page.
    STO::ManageReferenceNewEditControllerC* openMap(STO::ManageKindT kind, int rightPresses)
    {
        STO::ManageReferenceNewEditControllerC* screen = openNewEdit(kind);
        Type("MAP");
        Press({GUI::KEY_ENTER});
        for (int i = 0; i < rightPresses; ++i) {
            Press({GUI::KEY_CURSOR_RIGHT});
        }
        Press({GUI::KEY_CURSOR_DOWN});
        EXPECT_TRUE(screen->SelectPage(STO::ManageReferenceNewEditControllerC::PAGE_MAP));
        GUI::PresentationLoopC::ProcessPending();
        return screen;
    }
    unsigned long idOf(const ODM::DbTechnicalPointRefC& point)
    {
        if (point.IsNull()) {
            return 0;
        }
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const unsigned long id = point->GetUniqueId();
        transaction.Commit();
        return id;
    }
};

// Three picks for an arc through three points fill start, second and end
// point and bring the focus back to the start point; the input page shows
// them. A line by azimuth keeps the focus on its start point.
TEST_F(RefLineMapTest, PicksFillThePointsInTurn)
{
    using FieldT = STO::ManageReferenceNewEditModelC::FocusedPointFieldT;
    STO::ManageReferenceNewEditControllerC* screen = openMap(STO::MK_ARCS, 1);
    STO::ManageReferenceNewEditModelC* model = screen->GetReferenceModel();
    ASSERT_EQ(model->GetArcMethod(), STO::ManageReferenceArcsAccessorC::RAM_THREE_POINTS);
    EXPECT_EQ(model->GetFocusedPointField(), FieldT::FPF_START);
    const struct {
        FieldT next;
        const char16_t* picked;
    } picks[] = {{FieldT::FPF_SECOND, u"A"}, {FieldT::FPF_END, u"B"}, {FieldT::FPF_START, u"D"}};
    for (const auto& pick : picks) {
        Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_ENTER});
        EXPECT_EQ(model->GetFocusedPointField(), pick.next);
    }
    EXPECT_EQ(idOf(model->GetStartPt()), uniqueIdOf(u"A"));
    EXPECT_EQ(idOf(model->GetSecondPt()), uniqueIdOf(u"B"));
    EXPECT_EQ(idOf(model->GetEndPt()), uniqueIdOf(u"D"));

    ASSERT_TRUE(screen->SelectPage(STO::ManageReferenceNewEditControllerC::PAGE_INPUT));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Shown("Start poin"), "A") << Screen().Dump();
    EXPECT_EQ(Shown("Second poi"), "B");
    EXPECT_EQ(Shown("End point"), "D");
    Press({GUI::KEY_F1});
    EXPECT_TRUE(featureNamed(u"MAP")) << "stored from the picked points";
}

TEST_F(RefLineMapTest, ALineByAzimuthStaysOnItsStartPoint)
{
    using FieldT = STO::ManageReferenceNewEditModelC::FocusedPointFieldT;
    STO::ManageReferenceNewEditControllerC* screen = openMap(STO::MK_LINES, 1);
    STO::ManageReferenceNewEditModelC* model = screen->GetReferenceModel();
    ASSERT_EQ(model->GetLineMethod(), STO::ManageReferenceLinesAccessorC::RLM_GRADE);
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_ENTER});
    EXPECT_EQ(model->GetFocusedPointField(), FieldT::FPF_START);
    EXPECT_EQ(idOf(model->GetStartPt()), uniqueIdOf(u"B"));
    EXPECT_EQ(GUI::DesktopC::Instance()->GetMessage(), StringC(10005, 196));
}

// An arc of radius 25 from A to B is drawn with the rest of its circle: the
// two arcs make the whole circle, the second from the arc's end back to its
// start.
TEST_F(RefLineMapTest, AnArcIsDrawnWithItsComplementaryArc)
{
    STO::ManageReferenceNewEditControllerC* screen = openNewEdit(STO::MK_ARCS);
    Type("CIRCLE");
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    Type("25");
    Press({GUI::KEY_ENTER});
    ASSERT_TRUE(screen->SelectPage(STO::ManageReferenceNewEditControllerC::PAGE_MAP));
    GUI::PresentationLoopC::ProcessPending();
    auto* map = dynamic_cast<STO::RefLineMapViewControllerC*>(screen->GetPage(STO::ManageReferenceNewEditControllerC::PAGE_MAP));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->RefreshApplicationData(), 0);
    ASSERT_TRUE(map->GetData().arc);
    EXPECT_NEAR(std::fabs(map->GetData().arc->GetRadius()), 25.0, 1e-6);
    EXPECT_NEAR(map->GetData().arc->GetLength() + map->GetData().complementaryArc->GetLength(),
                2 * std::numbers::pi * 25.0, 1e-6);
    const GMP::Point3DC* end = map->GetData().arc->GetToPoint();
    const GMP::Point3DC* back = map->GetData().complementaryArc->GetFromPoint();
    EXPECT_NEAR(end->GetX(), back->GetX(), 1e-6);
    EXPECT_NEAR(end->GetY(), back->GetY(), 1e-6);
    EXPECT_EQ(map->GetGraphicsLayer()->GetElement(1)->GetGeometry().Get(), map->GetData().complementaryArc.Get());
}

} // namespace
