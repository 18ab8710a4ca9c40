// The new/edit screen of reference lines and arcs, driven by keys on the
// headless screen over a real job: every method makes its object in the
// job, the last method per kind is proposed again, a refused input keeps
// the screen with the line to put right, and a stored object is only
// renamed.
#include "StoArchiveBytes.h"
#include "StoRefLineScreen.h"

#include "Api/ODM_DbTechnicalPoint.h"
#include "Cpi/CPI_Archive.h"
#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Polyline2D.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

using STO::ManageReferenceArcsAccessorC;
using STO::ManageReferenceLinesAccessorC;

class RefLineNewEditTest : public StoRefLine::ScreenFixture {
protected:
    GMP::RefCountPtrC<GMP::SegmentC> segmentOf(const ODM::DbFeatureC& feature)
    {
        auto* polyline = dynamic_cast<GMP::Polyline2DC*>(feature.GetGeometry().Get());
        GMP::RefCountPtrC<GMP::SegmentC> segment;
        if (polyline != nullptr && polyline->GetSegmentCount() == 1) {
            EXPECT_EQ(GMP::S_OK, polyline->GetSegment(0, segment));
        }
        return segment;
    }
    unsigned long pointIdOf(const ODM::DbTechnicalPointRefC& point)
    {
        return point.IsNull() ? 0 : point->GetUniqueId();
    }
};

// Each method by keys: the name, the method entry, the values typed on the
// lines below; then F1. The points are the presets: the job's first, second
// and (for an arc through three points) third point. Values from numpy
// 1.24.2: from A (2000, 5000, 100), 50 gon (np.pi/4), 80 m, 5 %:
// (2000+80*np.sin(np.pi/4), 5000+80*np.cos(np.pi/4)) =
// (2056.568542494924, 5056.568542494924), height 100+80*0.05 = 104.0, or
// 100+7.5 with a height difference of 7.5; grade zenith np.pi/2-np.arctan(0.05)
// = 1.5208379310729538.
TEST_F(RefLineNewEditTest, EveryMethodIsMadeByKeys)
{
    struct CaseT {
        const char* name;
        STO::ManageKindT kind;
        // On the method line, from the method proposed: the one stored last.
        int rightPresses;
        // From the line after the start point on: a value typed and ENTER,
        // "v" the next line, ">" the next choice of the line.
        std::vector<const char*> values;
        int method;
        double toX, toY, toZ;
        double radius;                    // arcs
    };
    const CaseT cases[] = {
        {"TWO", STO::MK_LINES, 0, {}, 1, 2000.0, 5030.0, 103.0, 0.0},
        {"GRADE", STO::MK_LINES, 1, {"50", "80", "5"}, 2, 2056.568542494924, 5056.568542494924, 104.0, 0.0},
        {"HEIGHT", STO::MK_LINES, 1, {"50", "80", "7.5"}, 3, 2056.568542494924, 5056.568542494924, 107.5, 0.0},
        {"RADIUS", STO::MK_ARCS, 0, {"v", "25"}, 2, 2000.0, 5030.0, 103.0, 25.0},
        {"THREE", STO::MK_ARCS, 1, {">"}, 1, 2000.0, 5030.0, 103.0, -15.0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        openNewEdit(c.kind);
        Type(c.name);
        Press({GUI::KEY_ENTER});
        for (int i = 0; i < c.rightPresses; ++i) {
            Press({GUI::KEY_CURSOR_RIGHT});
        }
        Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
        for (const char* value : c.values) {
            if (std::string(value) == ">" || std::string(value) == "v") {
                Press({std::string(value) == ">" ? GUI::KEY_CURSOR_RIGHT : GUI::KEY_CURSOR_DOWN});
                continue;
            }
            Type(value);
            Press({GUI::KEY_ENTER});
        }
        Press({GUI::KEY_F1});
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "stored and closed";

        const std::u16string name(c.name, c.name + std::strlen(c.name));
        const std::unique_ptr<ODM::DbFeatureC> feature = featureNamed(name.c_str());
        ASSERT_TRUE(feature);
        EXPECT_EQ(feature->GetFeatureType(), c.kind == STO::MK_ARCS ? 5 : 4);
        const GMP::RefCountPtrC<GMP::SegmentC> segment = segmentOf(*feature);
        ASSERT_TRUE(segment);
        EXPECT_NEAR(segment->GetFromPoint()->GetX(), 2000.0, 1e-9);
        EXPECT_NEAR(segment->GetFromPoint()->GetY(), 5000.0, 1e-9);
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        auto* block = const_cast<ODM::DbGenericResultC*>(feature->PeekGenericResult());
        EXPECT_NEAR(segment->GetToPoint()->GetX(), c.toX, 1e-9);
        EXPECT_NEAR(segment->GetToPoint()->GetY(), c.toY, 1e-9);
        if (c.kind == STO::MK_LINES) {
            EXPECT_NEAR(segment->GetToPoint()->GetZ(), c.toZ, 1e-9);
            const ManageReferenceLinesAccessorC record(block);
            EXPECT_EQ(record.GetMethod(), c.method);
            EXPECT_EQ(pointIdOf(record.GetStartPt()), uniqueIdOf(u"A"));
            EXPECT_EQ(pointIdOf(record.GetEndPt()), c.method == 1 ? uniqueIdOf(u"B") : 0);
            if (c.method == 2) {
                EXPECT_NEAR(record.GetGrade(), 1.5208379310729538, 1e-12);
                EXPECT_NEAR(record.GetAzimuth(), std::numbers::pi / 4, 1e-12);
                EXPECT_EQ(record.GetHDistGrid(), 80.0);
            }
        } else {
            const auto* arc = dynamic_cast<const GMP::CircularArcC*>(segment.Get());
            ASSERT_NE(arc, nullptr);
            EXPECT_NEAR(arc->GetRadius(), c.radius, 1e-9);
            const ManageReferenceArcsAccessorC record(block);
            EXPECT_EQ(record.GetMethod(), c.method);
            EXPECT_EQ(pointIdOf(record.GetSecondPt()), c.method == 1 ? uniqueIdOf(u"D") : 0);
        }
        transaction.Commit();
    }
    // The last method per kind comes back as the proposal: archive (10005,
    // 4) of version 1 holds the line method, then the arc method, each a
    // tagged (8) 32-bit number.
    CPI::ConfigSetArchiveC archive(10005, 4);
    ASSERT_TRUE(archive.Load());
    unsigned long version = 0;
    ASSERT_TRUE(archive.GetVersionNumber(&version));
    EXPECT_EQ(version, 1u);
    const std::vector<unsigned char> methods = {0x08, 3, 0, 0, 0, 0x08, 1, 0, 0, 0};
    EXPECT_EQ(STO::TEST::stoArchiveData(archive), methods);
    long line = 0, arc = 0;
    archive >> line >> arc;
    EXPECT_EQ(line, 3);
    EXPECT_EQ(arc, 1);
}

} // namespace

namespace {

// A refused input keeps the screen open on the line to put right; nothing
// is stored.
TEST_F(RefLineNewEditTest, ARefusedInputKeepsTheScreenOnItsLine)
{
    STO::ManageReferenceNewEditControllerC* screen = openNewEdit(STO::MK_LINES);
    Press({GUI::KEY_F1});
    EXPECT_TRUE(shows("Message 66:")) << "no name";
    ASSERT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    STO::ManageNewEditInputDlgC* page = dynamic_cast<STO::ManageNewEditInputControllerC*>(screen->GetPage(0))->GetInputDialog();
    EXPECT_EQ(page->GetFocusCtrl(), page->GetLine(STO::RIL_NAME));

    // The end point stepped back onto the start point.
    Type("SAME");
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT, GUI::KEY_F1});
    EXPECT_TRUE(shows("Message 5402:"));
    ASSERT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    EXPECT_EQ(page->GetFocusCtrl(), page->GetLine(STO::RIL_START));
    EXPECT_FALSE(featureNamed(u"SAME"));
}

// A stored line is shown read-only; only its name changes. Storing without a
// change writes nothing; a new name is written and nothing else.
TEST_F(RefLineNewEditTest, AStoredObjectIsOnlyRenamed)
{
    openNewEdit(STO::MK_LINES);
    Type("OLD");
    Press({GUI::KEY_F1});
    std::unique_ptr<ODM::DbFeatureC> stored = featureNamed(u"OLD");
    ASSERT_TRUE(stored);
    const double created = stored->GetModificationTime();
    const ODM::DbFeatureRefC ref = ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(StringC(u"OLD"), m_database, false);

    STO::ManageReferenceNewEditControllerC* screen = openNewEdit(STO::MK_LINES, ref);
    STO::ManageNewEditInputDlgC* page = dynamic_cast<STO::ManageNewEditInputControllerC*>(screen->GetPage(0))->GetInputDialog();
    EXPECT_EQ(page->GetLine(STO::RIL_METHOD)->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
    EXPECT_EQ(page->GetLine(STO::RIL_START)->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
    EXPECT_EQ(page->GetLine(STO::RIL_END)->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
    EXPECT_EQ(Shown("End point"), "B");
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "closed without a change";

    openNewEdit(STO::MK_LINES, ref);
    Type("NEW");
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    EXPECT_FALSE(featureNamed(u"OLD"));
    const std::unique_ptr<ODM::DbFeatureC> renamed = featureNamed(u"NEW");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->GetModificationTime(), created) << "the definition is not written again";
    const GMP::RefCountPtrC<GMP::SegmentC> segment = segmentOf(*renamed);
    ASSERT_TRUE(segment);
    EXPECT_NEAR(segment->GetToPoint()->GetY(), 5030.0, 1e-9);
}

// An arc whose second point was deleted from the job shows message 5413 and
// that line disabled.
TEST_F(RefLineNewEditTest, AStoredArcWithoutItsSecondPointSaysSo)
{
    openNewEdit(STO::MK_ARCS);
    Type("ARC");
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT,
           GUI::KEY_F1});
    ASSERT_TRUE(featureNamed(u"ARC"));
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ABL::TEST::pointOf(m_database, uniqueIdOf(u"D"))->ModifyStatus(0x1, 0);
        transaction.Commit();
    }
    const ODM::DbFeatureRefC ref = ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(StringC(u"ARC"), m_database, false);
    STO::ManageReferenceNewEditControllerC* screen = openNewEdit(STO::MK_ARCS, ref);
    EXPECT_TRUE(shows("Message 5413:"));
    STO::ManageNewEditInputDlgC* page = dynamic_cast<STO::ManageNewEditInputControllerC*>(screen->GetPage(0))->GetInputDialog();
    EXPECT_EQ(page->GetLine(STO::RIL_SECOND)->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);
    EXPECT_EQ(page->GetLine(STO::RIL_START)->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
    EXPECT_EQ(page->GetLine(STO::RIL_END)->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
}

// An archive of another version is not read: lines propose method 1, arcs 2.
TEST_F(RefLineNewEditTest, AnArchiveOfAnotherVersionGivesTheDefaults)
{
    CPI::ConfigSetArchiveC other(10005, 4);
    ASSERT_TRUE(other.SetVersionNumber(2));
    other << long{3} << long{1};
    ASSERT_TRUE(other.Store());
    STO::ManageReferenceNewEditControllerC* screen = openNewEdit(STO::MK_LINES);
    EXPECT_EQ(screen->GetReferenceModel()->GetLineMethod(), ManageReferenceLinesAccessorC::RLM_TWO_POINTS);
    GUI::AppMgntC::Instance()->DestroyAll();
    screen = openNewEdit(STO::MK_ARCS);
    EXPECT_EQ(screen->GetReferenceModel()->GetArcMethod(), ManageReferenceArcsAccessorC::RAM_RADIUS);
}

} // namespace
