// The DTM check against a two-triangle terrain model in the DTM job: the
// height (with the task's vertical DTM shift and the stake height
// difference), the height difference, flow direction and ratio against
// numpy's plane through the triangle's corners; off the model the values
// empty and the message comes once per excursion. The design height from
// a DTM and the second DTM follow the same lookup.
#include "RoadJob.h"
#include "RoadPeer.h"

#include "WYM_DtmCheck.h"
#include "WYM_SetoutValueIds.h"

#include "AblTerrainFeature.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_MessageAnswers.h"

#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbFeatureIterator.h"

#include <gtest/gtest.h>

#include <sstream>

namespace WymDtmCheckTests {

using namespace WYM;

// Checks the DTM set-out method on a small ground of two triangles, A B C and B D C, which meet
// along the edge from B to C. The fixture stores the ground in a DTM job, reads back its feature
// id and gives it to the task before the method is activated. Positions then enter through the
// road model's new-position event, and heights, flow and messages are read back. The method
// remembers between positions whether it has already reported leaving the ground, so the order of
// positions within a test matters.
const GMP::VertexC A(0, 0, 10), B(100, 0, 20), C(0, 100, 30), D(100, 100, 22);

class DtmCheckTest : public WymTest::RoadJobFixture {
protected:
    void SetUp() override
    {
        RoadJobFixture::SetUp();
        ABL::AppSystemInfoC& system = *ABL::AppSystemInfoC::Instance();
        const auto card = ABL::AppSystemInfoC::DEVICE_CF_CARD;
        ODM::DbConnectionC connection;
        ASSERT_TRUE(connection.SelectStorageType(nullptr));
        connection.Connect(system.GetDatabasePath(card, 0).c_str());
        // The database must exist first: ActivateDTMJob is then given the same name and card.
        connection.CreateDatabase("ground01");
        ODM::DbDatabaseInfoC info;
        info.SetDatabaseName("ground01");
        ASSERT_TRUE(system.ActivateDTMJob(info, card));
        ODM::DbDatabaseC* ground = system.GetDTMJobDatabase(false);
        ASSERT_NE(ground, nullptr);
        ASSERT_NO_FATAL_FAILURE(ABL::TEST::addTerrainFeature(ground, u"Ground", {GMP::TriangleC(A, B, C),
                                                                                 GMP::TriangleC(B, D, C)}));
        unsigned long terrain = 0;
        {
            // The id is read back from the stored feature and copied into a plain number, which
            // outlives the transaction and the feature reference of this block.
            ABL::TransactionManagerC reading;
            reading.Begin(false, true);
            ODM::DbFeatureIteratorC features;
            ODM::DbFeatureExtentC(ground, true).SetupIterator(nullptr, features);
            ODM::DbFeatureRefC feature;
            ASSERT_TRUE(features.Next(feature));
            terrain = feature->GetUniqueId();
            reading.Commit();
        }
        // Entry 0 is the real ground. Entry 1 carries an id 1000 higher, for which the job has no
        // feature, so that a failing lookup can be tested by selecting it.
        m_wizard->SetDTMs({DtmT{StringC(u"Ground"), terrain}, DtmT{StringC(u"Gone"), terrain + 1000}});
        m_wizard->SetTaskName(StringC(u"Check the ground"));
        m_method = new CheckDTMSetoutMethodC();
        ASSERT_TRUE(m_config->Methods().Add(m_method));
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(ST_CHECK_DTM));
        ASSERT_TRUE(m_method->Activate());
        m_road->SetPositionReceived(true);
    }
    void TearDown() override
    {
        RoadJobFixture::TearDown();
        // The system info is a shared instance, so an active DTM job would otherwise reach into
        // the next test.
        ABL::AppSystemInfoC::Instance()->ClearJobs();
    }
    SetoutModelC& Model() { return *m_method->GetSetoutModel(); }
    void StandAt(double e, double n, double h)
    {
        Model().SetPt3D(SV_MEAS_POS, Pt3DC(e, n, &h));
        // Goes through the event handler and not straight to a calculation, so the handling of
        // messages runs as well.
        m_method->OnRoadModelChanged(EV_NEW_POSITION, 0);
    }
    static std::string Plane(const GMP::VertexC& p, const GMP::VertexC& q, const GMP::VertexC& r, double e, double n)
    {
        std::ostringstream line;
        line.precision(17);
        // One query holds the nine corner coordinates, then the position at which the plane is
        // wanted.
        line << "plane";
        for (const GMP::VertexC* v : {&p, &q, &r}) {
            line << ' ' << v->GetX() << ' ' << v->GetY() << ' ' << v->GetZ();
        }
        line << ' ' << e << ' ' << n << '\n';
        return line.str();
    }
    // Counts messages by the answers they use up. Three are queued, each message takes one, and
    // the rest are drained: two left means one message. Draining also empties the queue for the
    // next call, and more than three messages could not be told apart.
    int MessagesOf(double e, double n)
    {
        for (int i = 0; i < 3; ++i) {
            ABL::MessageAnswersC::Push(2);
        }
        StandAt(e, n, 0);
        int left = 0;
        for (long answer = 0; ABL::MessageAnswersC::Take(answer);) {
            ++left;
        }
        return 3 - left;
    }

    // As a member it is constructed before SetUp touches the database and destroyed after TearDown
    // has run.
    BSS::HAL::TEST::TestRootT m_root;
    CheckDTMSetoutMethodC* m_method = nullptr;
};

TEST_F(DtmCheckTest, HeightsFlowAndTheFixedValuesAgainstNumpy)
{
    ASSERT_TRUE(m_method->SetFixedModelData());
    EXPECT_EQ(StringC(u"Ground"), Model().GetStr(SV_DTM_NAME));
    EXPECT_EQ(StringC(u"Check the ground"), Model().GetStr(SV_DTM_TASK));
    // The shift belongs to the DTM height, the stake difference only to the design height. At (20,
    // 30) the plane gives 10 + 2 + 6 = 18, so the DTM height is 18.2, the design 18.3 and the
    // difference for a measured 19.5 is 1.2.
    m_wizard->SetShiftVertDTM(0.2);
    Model().SetDouble(SV_STAKE_HDIFF, DoubleC(0.1, true));
    struct CaseT {
        double e, n, h;
        bool first; // in the triangle A B C
    } cases[] = {{20, 30, 19.5, true}, {70, 60, 24, false}, {5, 90, 29, true}, {99, 99, 21, false}};
    // The road line sets up the peer and returns no row, so the answers match the cases one to
    // one.
    std::string queries = "road 0 0 0 0 0\n";
    for (const CaseT& c : cases) {
        // The shared edge is where e + n = 100: (70, 60) lies beyond it in B D C, (5, 90) before
        // it in A B C.
        queries += c.first ? Plane(A, B, C, c.e, c.n) : Plane(B, D, C, c.e, c.n);
    }
    const std::vector<std::vector<double>> expected = WymTest::pythonPeer("setout_expected.py", queries);
    ASSERT_EQ(expected.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CaseT& c = cases[i];
        SCOPED_TRACE(i);
        StandAt(c.e, c.n, c.h);
        const double design = expected[i][0] + 0.2 + 0.1;
        EXPECT_NEAR(expected[i][0] + 0.2, Model().GetDouble(SV_DTM_HEIGHT).GetDbl(), 1e-9);
        EXPECT_NEAR(design, Model().GetDouble(SV_CUR_DESIGN_H).GetDbl(), 1e-9);
        EXPECT_NEAR(c.h - design, Model().GetDouble(SV_DTM_HDIFF).GetDbl(), 1e-9);
        // Direction and ratio are compared with the unshifted plane, since a vertical shift does
        // not tilt it.
        EXPECT_NEAR(expected[i][1], Model().GetDouble(SV_DTM_FLOW_DIR).GetDbl(), 1e-9);
        EXPECT_NEAR(expected[i][2], Model().GetGrade(SV_DTM_FLOW_RATIO).GetDbl(), 1e-9);
        // The design point lies directly at the measured position: this check has no plan target.
        EXPECT_DOUBLE_EQ(c.e, Model().GetDouble(SV_CUR_DESIGN_E).GetDbl());
        EXPECT_DOUBLE_EQ(c.n, Model().GetDouble(SV_CUR_DESIGN_N).GetDbl());
    }
    // An entered height: measured minus that height, as for the DTM.
    Model().SetDesignHeightType(SetoutModelC::DH_Entered);
    // The entered height is taken as it stands: 19.5 - 25 = -5.5, although the shift of 0.2 and
    // the stake difference of 0.1 are still set.
    Model().SetDouble(SV_DESIGN_H_ENTERED, DoubleC(25, true));
    StandAt(20, 30, 19.5);
    EXPECT_NEAR(19.5 - 25, Model().GetDouble(SV_DTM_HDIFF).GetDbl(), 1e-9);

    // No selected DTM: no name.
    m_wizard->SetDTMs({});
    // The name is fixed data, so the call is repeated after the list of DTMs has changed.
    ASSERT_TRUE(m_method->SetFixedModelData());
    EXPECT_FALSE(Model().GetStr(SV_DTM_NAME).IsValid());
}

TEST_F(DtmCheckTest, OffTheModelTheValuesEmptyAndTheMessageComesOncePerExcursion)
{
    EXPECT_EQ(0, MessagesOf(20, 30));
    // Shows that the values were filled on the ground, so that finding them empty below is the
    // effect of leaving it.
    ASSERT_TRUE(Model().GetDouble(SV_DTM_HEIGHT).IsValid());
    EXPECT_EQ(1, MessagesOf(150, 30)) << "leaving the model";
    for (long id : {SV_DTM_HEIGHT, SV_DTM_HDIFF, SV_DTM_FLOW_DIR}) {
        EXPECT_FALSE(Model().GetDouble(id).IsValid()) << id;
    }
    EXPECT_FALSE(Model().GetGrade(SV_DTM_FLOW_RATIO).IsValid());
    EXPECT_EQ(0, MessagesOf(160, 30)) << "still outside";
    // Coming back is silent but ends the excursion; without this step the next position outside
    // would give no message.
    EXPECT_EQ(0, MessagesOf(50, 40)) << "back on the model";
    EXPECT_TRUE(Model().GetDouble(SV_DTM_HEIGHT).IsValid());
    EXPECT_EQ(1, MessagesOf(-5, 30)) << "a second excursion";

    // A DTM whose feature is not in the job fails the same way.
    ASSERT_TRUE(m_wizard->SetSelectedDTM(1));
    // The triangle held in the model is emptied, so the result cannot rest on one found in the
    // first DTM. Position (50, 40) lies on that ground, yet the missing feature still brings the
    // message.
    Model().SetTriangle(SV_DTM_TRIANGLE, GMP::TriangleC());
    EXPECT_EQ(1, MessagesOf(50, 40));
}

// The design height from a DTM (type 2) and the second DTM take their
// heights from the same lookup: DTM minus measured for the design height,
// measured minus DTM for the second DTM.
TEST_F(DtmCheckTest, TheDesignHeightDtmAndTheSecondDtm)
{
    Model().SetDesignHeightType(SetoutModelC::DH_Dtm);
    Model().Set2ndDtmActive(true);
    // Both lookups point at entry 0, the real ground, so one expected row serves for the two sets
    // of values.
    Model().SetShort(SV_MANDTM_INDEX, ShortC(0, true));
    Model().SetShort(SV_DTM2_INDEX, ShortC(0, true));
    const std::vector<std::vector<double>> expected =
        WymTest::pythonPeer("setout_expected.py", "road 0 0 0 0 0\n" + Plane(B, D, C, 80, 70));
    ASSERT_EQ(expected.size(), 1u);
    StandAt(80, 70, 20);
    // At (80, 70) the plane B D C gives 20 + 1.6 + 1.4 = 23. With 20 measured, the design side
    // shows 3 and the second DTM -3; no shift or stake difference is set here.
    const double ground = expected[0][0];
    EXPECT_NEAR(ground, Model().GetDouble(SV_MANDTM_HEIGHT).GetDbl(), 1e-9);
    EXPECT_NEAR(ground, Model().GetDouble(SV_CUR_DESIGN_H).GetDbl(), 1e-9);
    EXPECT_NEAR(ground - 20, Model().GetDouble(SV_DELTA_HEIGHT).GetDbl(), 1e-9);
    EXPECT_NEAR(ground - 20, Model().GetDouble(SV_CUT_FILL).GetDbl(), 1e-9);
    EXPECT_NEAR(expected[0][1], Model().GetDouble(SV_MANDTM_FLOW_DIR).GetDbl(), 1e-9);
    EXPECT_NEAR(ground, Model().GetDouble(SV_DTM2_HEIGHT).GetDbl(), 1e-9);
    EXPECT_NEAR(20 - ground, Model().GetDouble(SV_DTM2_HDIFF).GetDbl(), 1e-9);
    EXPECT_NEAR(expected[0][2], Model().GetGrade(SV_DTM2_FLOW_RATIO).GetDbl(), 1e-9);
}

} // namespace WymDtmCheckTests
