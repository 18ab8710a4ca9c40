// Pairs made from the two jobs: the automatic match over jobs of thousands
// of points against a brute-force join of the same points (coordinate
// class mask 254, WGS84 datum in the one job, local datum in the other),
// twice; the classic system refuses local points without height; a pair
// made by hand whose WGS84 point is taken already asks first.
#include "DetJobFixture.h"

#include "DET_BeginPanel.h"
#include "DET_MatchPntPanel.h"
#include "DET_MatchPntTablePanel.h"
#include "DET_ParameterPanel.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "CVT_TransformationControlPoint.h"
#include "appframe/ABL_CommonDbList.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_TextLine.h"

#include <map>
#include <set>

namespace DetMatchingTests {

using namespace DetTest;
using CrsT = SDI::CoordinateReferenceSystemC;

struct StoredT {
    std::u16string id;
    int datum;
    int heightKind;
    int coordinateClass;
};

class DetMatchingTest : public DetJobTest {
protected:
    // Many points in one unit of work each job.
    void StoreMany(ODM::DbDatabaseC* job, const std::vector<StoredT>& points)
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        std::map<std::u16string, ODM::DbAbstractPointRefC> owners;
        double offset = 0;
        for (const StoredT& p : points) {
            offset += 1; // points apart: the job's spatial index stays shallow
            ODM::DbAbstractPointRefC& owner = owners[p.id];
            if (owner.IsNull()) {
                ODM::DbAbstractPointC source(p.id.c_str());
                owner = ODM::DbAbstractPointC::CreateAbstractPoint(job, &source);
            }
            SDI::PositionC position;
            if (p.datum == 0) {
                position = ABL::TEST::measuredAt((47.5 + offset * 1e-5) * DEG, (9.2 + offset * 1e-5) * DEG, 450);
            } else {
                position.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1},
                                     CrsT::HeightKindT(p.heightKind)));
                position.SetCoords(SDI::CoordinatePointC(5261000 + offset, 515000 + offset, 400));
            }
            position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT(p.coordinateClass));
            ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(job);
            point->SetAbstractPoint(owner);
            point->SetPosition(position);
            point->SetTimeStamp(++m_time);
        }
        transaction.Commit();
    }
    DET::MatchPntTablePanelControllerC* Table() const
    {
        return dynamic_cast<DET::MatchPntTablePanelControllerC*>(App()->GetController(10));
    }
    std::vector<std::u16string> PairIds() const
    {
        std::vector<std::u16string> ids;
        for (const CVT::ControlPointPairC& pair : App()->GetDetModel()->GetCtrlPntPairs()) {
            const std::u16string source(pair.GetSourcePoint().GetPointId());
            EXPECT_EQ(source, std::u16string(pair.GetDestinationPoint().GetPointId()));
            ids.push_back(source);
        }
        return ids;
    }
};

TEST_F(DetMatchingTest, TheMatchIsTheJoinOfTheJobsAndASecondAddsNothing)
{
    std::mt19937 random(5);
    std::vector<StoredT> wgs;
    std::vector<StoredT> local;
    const int classes[] = {35, 35, 35, 50, 15, 40};
    std::set<std::u16string> used;
    for (int i = 0; i < 2500; ++i) {
        std::u16string id = u"Q";
        for (char c : std::to_string(random() % 3000)) {
            id += static_cast<char16_t>(c);
        }
        // One point of an id in a job: the job keeps one point of an id
        // and class.
        if (!used.insert(id).second) {
            continue;
        }
        switch (random() % 3) {
        case 0: wgs.push_back({id, 0, 1, classes[random() % 6]}); break;
        case 1: local.push_back({id, random() % 7 == 0 ? 0 : 1, random() % 9 == 0 ? 0 : 1, classes[random() % 6]}); break;
        default:
            wgs.push_back({id, 0, 1, classes[random() % 6]});
            local.push_back({id, 1, random() % 9 == 0 ? 0 : 1, classes[random() % 6]});
            break;
        }
    }
    StoreMany(m_wgs, wgs);
    StoreMany(m_local, local);
    // The join by brute force: an id of a WGS84 point of the class mask
    // whose local point of the mask has a height: classic pairs need one.
    const auto inMask = [](int c) { return c != 50; };
    std::set<std::u16string> wgsIds;
    for (const StoredT& p : wgs) {
        if (inMask(p.coordinateClass)) {
            wgsIds.insert(p.id);
        }
    }
    std::map<std::u16string, StoredT> firstLocal;
    for (const StoredT& p : local) {
        if (inMask(p.coordinateClass) && p.datum == 1) {
            (void)firstLocal.emplace(p.id, p);
        }
    }
    std::vector<std::u16string> expected;
    for (const std::u16string& id : wgsIds) {
        const auto found = firstLocal.find(id);
        if (found != firstLocal.end() && found->second.heightKind != 0) {
            expected.push_back(id);
        }
    }
    ASSERT_GT(expected.size(), 100u);

    ASSERT_NO_FATAL_FAILURE(KeyToPairTable(u"Many"));
    Press({GUI::KEY_F6});
    EXPECT_EQ(PairIds(), expected);
    Press({GUI::KEY_F6});
    EXPECT_EQ(PairIds(), expected) << "nothing added the second time";
}

// A new pair whose WGS84 point is the source of a pair asks (6109); no
// keeps the panel on the WGS84 side, yes takes the pair.
TEST_F(DetMatchingTest, ATakenPointAsksBeforeItIsUsedAgain)
{
    Store(MakePoints(3));
    ASSERT_NO_FATAL_FAILURE(KeyToPairTable(u"Hand"));
    Press({GUI::KEY_F6});
    ASSERT_EQ(App()->GetDetModel()->GetCtrlPntPairs().size(), 3u);
    Press({GUI::KEY_F2});
    auto* match = dynamic_cast<DET::MatchPntPanelControllerC*>(
        Table()->GetController(DET::MatchPntTablePanelControllerC::SUB_NEW_PAIR));
    ASSERT_NE(match, nullptr) << Screen().Dump();
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "New point pair");
    DET::MatchPntDialogC* dialog = match->GetMatchDialog();
    ASSERT_TRUE(dialog->GetWgsSelector()->SelectedPoint(StringC(u"PA"), false));
    ASSERT_TRUE(dialog->GetLocalSelector()->SelectedPoint(StringC(u"PB"), false));
    ABL::MessageAnswersC::Push(8);
    std::size_t before = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{6109});
    EXPECT_EQ(Table()->GetActiveController(), match) << "no: the panel stays";
    ABL::MessageAnswersC::Push(4);
    before = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{6109});
    ASSERT_EQ(App()->GetDetModel()->GetCtrlPntPairs().size(), 4u) << "yes: the pair is taken";
    const CVT::ControlPointPairC& made = App()->GetDetModel()->GetCtrlPntPairs().back();
    EXPECT_EQ(std::u16string(made.GetSourcePoint().GetPointId()), u"PA");
    EXPECT_EQ(std::u16string(made.GetDestinationPoint().GetPointId()), u"PB");
    EXPECT_EQ(made.GetStatus(), 3u) << "classic: position and height";
}

} // namespace DetMatchingTests
