// An existing coordinate system named on the begin panel: the overwrite
// query, its stored pairs preloaded, its geoid model refused when the
// stored file name would leave the geoid folder (6104 names it), and the
// pair table straight after the begin panel. A new system's type panel
// copies the job's coordinate system with its parts into the
// coordinate-system database.
#include "DetJobFixture.h"

#include "DET_BeginPanel.h"
#include "DET_Kinds.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbControlPointPair.h"
#include "Api/ODM_DbEllipsoidExtent.h"
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "Api/ODM_DbTransformationSet.h"
#include "CVT_TransformationControlPoint.h"
#include "appframe/ABL_CoordSysRecords.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_TextLine.h"

namespace DetExistingSystemTests {

using namespace DetTest;

// Writes a coordinate system straight into a database, then drives the wizard by key presses and
// checks which panel, messages and model result. StoreSystem builds the records from the parts up:
// datum transformation, point pairs linked to it, then the set that refers to both it and an
// optional geoid model. The first test stores into the coordinate-system database and names that
// system on the begin panel; the second stores into the job and looks for the copy after the type
// panel. In both, the records must be committed before the program starts, and message answers
// queued before the key that raises the query.
class DetExistingSystemTest : public DetJobTest {
protected:
    // "Old": classic 3D on Bessel and TM9, its datum transformation "Old"
    // with the pairs given, a geoid model of the file name given.
    void StoreSystem(ODM::DbDatabaseC* database, const char16_t* name, const std::vector<ControlPointT>& pairs,
                     const char* geoidFile)
    {
        // One write transaction spans every record, so the set and the parts it refers to are
        // committed together at the end.
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbHelmert3dTrfParamC helmert;
        helmert.SetModelKind(ODM::TransformationModelKindT(1));
        helmert.SetScale(1);
        ODM::DbTransformationC datum(name, 0.0, 0, &helmert);
        // The local datum object is only the template; the returned record is the one the pairs
        // and the set must refer to.
        ODM::DbTransformationC* stored = ODM::DbTransformationC::CreateTransformation(database, &datum);
        const DET::UtilitiesC utilities;
        using CrsT = SDI::CoordinateReferenceSystemC;
        // Each point becomes a pair under one id: latitude, longitude and height on the source
        // side, the grid triple on the destination side. The first test reads status 3 and the
        // first grid ordinate back unchanged.
        for (const ControlPointT& p : pairs) {
            const CVT::ControlPointPairC pair(
                CVT::ControlPointPairC::StatusT(3),
                CVT::TransformationControlPointC(p.id.c_str(), SDI::PositionC::CoordinateClassEnumT{35},
                                                 CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0},
                                                      CrsT::HeightKindT{1}),
                                                 SDI::CoordinatePointC(p.lat, p.lon, p.h), SDI::CoordinateQualityC()),
                CVT::TransformationControlPointC(p.id.c_str(), SDI::PositionC::CoordinateClassEnumT{35},
                                                 CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1},
                                                      CrsT::HeightKindT{1}),
                                                 SDI::CoordinatePointC(p.grid[0], p.grid[1], p.grid[2]),
                                                 SDI::CoordinateQualityC()),
                SDI::CoordinatePointC(0, 0, 0));
            // The converted record is owned here and freed at the end of each pass; the link to
            // the transformation goes on the record created in the database.
            const std::unique_ptr<ODM::DbControlPointPairC> record(utilities.MakeDbPair(pair));
            ODM::DbControlPointPairC* made = ODM::DbControlPointPairC::CreateControlPointPair(database, record.get());
            made->SetTransformation(ODM::DbTransformationRefC(stored));
        }
        // Kind 2 is the value both tests rely on: the first expects it to load as KIND_CLASSIC,
        // the second expects the copy to hold 2 still.
        ODM::DbTransformationSetC set(ODM::DbTransformationSetC::KindT(2), name, 0,
                                      ODM::DbTransformationSetC::GeodeticDatumKindT(1), 0.0,
                                      ODM::DbTransformationSetC::ResidualDistributionKindT(0));
        set.SetDatumTransformation(ODM::DbTransformationRefC(stored));
        // The ellipsoid is looked up in the coordinate-system database only, so a system stored in
        // the job carries no reference ellipsoid.
        if (database == ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase()) {
            set.SetReferenceEllipsoid(ABL::FindRecordByName<ODM::DbEllipsoidKindT>(database, u"Bessel"));
        }
        // A null file name stores a system without any geoid model.
        if (geoidFile != nullptr) {
            ODM::DbGeoidModelC geoid(u"Geoid", geoidFile, ODM::DbGeoidModelC::CoordSystemKindT{2},
                                     ODM::DbGeoidModelC::GeodeticDatumKindT{1}, 0.0);
            set.SetGeoidModel(ODM::DbGeoidModelRefC(ODM::DbGeoidModelC::CreateGeoidModel(database, &geoid)));
        }
        (void)ODM::DbTransformationSetC::CreateTransformationSet(database, &set);
        transaction.Commit();
    }
    // Controller 0 exists once the program has been started from the menu; the callers use the
    // result without a null check, so call it only after that.
    static DET::BeginPanelControllerC* Begin()
    {
        return dynamic_cast<DET::BeginPanelControllerC*>(App()->GetController(0));
    }
};

// Runs the same F1 twice, answered 8 and then 4, to show that the first leaves the begin panel up
// and the second loads the system.
TEST_F(DetExistingSystemTest, AnExistingSystemGoesStraightToItsPairs)
{
    const std::vector<ControlPointT> points = MakePoints(3);
    StoreSystem(ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase(), u"Old", points, "../evil.gem");
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    ABL::ShowText(Begin()->GetDialog()->GetNameLine(), StringC(u"Old"));
    // No keeps the begin panel.
    ABL::MessageAnswersC::Push(8);
    // Marks the log so that MessagesSince returns just what the next key press raised; it is taken
    // again before the second press.
    std::size_t before = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{6100});
    EXPECT_EQ(Panel(), 0);
    // Yes takes the system: its geoid file name is refused and named.
    ABL::MessageAnswersC::Push(4);
    before = LogSize();
    Press({GUI::KEY_F1});
    // The order matters: the query comes first and the refusal follows the yes. As 6104 is the
    // last message, the last logged text must be the one naming the file.
    EXPECT_EQ(MessagesSince(before), (std::vector<unsigned long>{6100, 6104}));
    const std::vector<std::string> logged = m_system.LoggedTexts();
    EXPECT_NE(logged.back().find("../evil.gem"), std::string::npos) << logged.back();
    // Panel 0 leads directly to 10, without stopping at 1 or 2. A fatal check, since the rest
    // reads the model this step fills.
    ASSERT_EQ(Panel(), 10) << Screen().Dump();
    DET::DetCrdSysModelC* model = App()->GetDetModel();
    EXPECT_TRUE(model->IsExistingCrdSys());
    EXPECT_EQ(model->GetKind(), DET::KIND_CLASSIC) << "stored as 2, the converter's classic";
    EXPECT_EQ(model->GetGeoidModel(), nullptr) << "the refused geoid model is left out";
    ASSERT_NE(model->GetEllipsoid(), nullptr);
    EXPECT_EQ(StringC(model->GetEllipsoid()->GetName()), StringC(u"Bessel"));
    EXPECT_EQ(StringC(model->GetTransformation()->GetName()), StringC(u"Old"));
    // Fatal on a wrong count, because the loop below indexes the model's pairs by the position of
    // the stored points.
    ASSERT_EQ(model->GetCtrlPntPairs().size(), points.size()) << "the stored pairs are preloaded";
    for (std::size_t i = 0; i < points.size(); ++i) {
        const CVT::ControlPointPairC& pair = model->GetCtrlPntPairs()[i];
        EXPECT_EQ(std::u16string(pair.GetSourcePoint().GetPointId()), points[i].id);
        // Exact equality holds because the ordinate is only stored and read back, never computed.
        EXPECT_EQ(pair.GetDestinationPoint().GetCoordinatePoint().GetOrd1(), points[i].grid[0]);
        EXPECT_EQ(pair.GetStatus(), 3u);
    }
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Point pairs: 3 used");
    EXPECT_EQ(ScreenTest::Utf8(App()->GetCaptionStr()), "Determine coordinate system");
    // Back from the pairs is the parameter panel.
    Press({GUI::KEY_ESC});
    // ESC leads to panel 2 although the way forward never showed it.
    EXPECT_EQ(Panel(), 2) << Screen().Dump();
}

// Stores the system in the job alone, so finding it later in the coordinate-system database proves
// the copy.
TEST_F(DetExistingSystemTest, TheTypePanelCopiesTheJobsSystemIntoTheDatabase)
{
    StoreSystem(m_local, u"JobSys", MakePoints(2), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    // No answer is queued: the test stores no system called New, and F1 is expected to reach the
    // type panel directly.
    ABL::ShowText(Begin()->GetDialog()->GetNameLine(), StringC(u"New"));
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 1) << Screen().Dump();
    // The type panel has picked the job's system by itself; the test never selects it.
    EXPECT_EQ(App()->GetDetModel()->GetJobCrdSysName(), StringC(u"JobSys"));
    // This F1 accepts the type panel, and the copy is expected to be in the database once panel 2
    // shows.
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 2) << Screen().Dump();
    ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    const ODM::DbTransformationSetRefC copied = ABL::FindRecordByName<ODM::DbTransformationSetKindT>(systems, u"JobSys");
    // Fatal, as the following checks go through the reference; the last logged text is added to
    // the failure message, if there is one.
    ASSERT_FALSE(copied.IsNull()) << "the job's system is in the coordinate-system database\n"
                                  << (m_system.LoggedTexts().empty() ? "" : m_system.LoggedTexts().back());
    ASSERT_FALSE(copied->GetDatumTransformation().IsNull());
    EXPECT_EQ(static_cast<int>(copied->GetKind()), 2) << "copied as the job stores it";
    EXPECT_EQ(StringC(copied->GetDatumTransformation()->GetName()), StringC(u"JobSys"));
    EXPECT_EQ(copied->GetDatumTransformation()->GetControlPointPairSet() != nullptr, true);
    transaction.Commit();
    // The model took the job's parts.
    ASSERT_NE(App()->GetDetModel()->GetDatumTransformation(), nullptr);
    EXPECT_EQ(StringC(App()->GetDetModel()->GetDatumTransformation()->GetName()), StringC(u"JobSys"));
}

} // namespace DetExistingSystemTests
