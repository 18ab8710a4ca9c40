// Point ids over the receiver's real id templates: the configurator's
// template collection on the RAM disk makes a template current, the data
// controller keeps its live generator, and the framework reaches it through
// the application interface's sensor, as the screens do. The series
// continues from a real job's points.
#include "AblJobFixture.h"
#include "AblTestSystem.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdCollectionController.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Cpi/CPI_Sensor.h"
#include "Cpi/tests/CpiTestSupport.h"
#include "SDI_GPSTime.h"
#include "appframe/ABL_IdGenerator.h"
#include "appframe/ABL_PointIdModel.h"
#include "appframe/ABL_TransactionManager.h"
#include "Cdt/Cdt_Idg/CDT_IDG_IdGenerator.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ABL::IdGeneratorC;
using ABL::PointIdModelC;
using Devices = ABL::AppSystemInfoC;

// A system with the configurator's id template collection connected to the
// data controller and a sensor bound to the data controller's generators.
class IdSystemC : public ABL::TEST::AblLogSystemC {
public:
    // The directory on the RAM disk is made before the id collection controller is started, and
    // the configurator is connected to the data controller before the sensor is.
    IdSystemC()
    {
        std::filesystem::create_directories(std::string(BSS::HAL::PathMapC::getRamDiskPath()) + "System");
        configurator.getIdCollectionController()->init(BSS::TSK::StartModeT{});
        configurator.connect(getDatController());
        m_sensor = new CPI::TEST::TestSensorImplC;
        m_sensor->connect(*getDatController());
    }
    // Undoes the constructor from the other end. The sensor has to be disconnected before Cleanup
    // gives it up, as the pointer is not to be used after that; the collection controller stops
    // last.
    ~IdSystemC() override
    {
        m_sensor->disconnect(*getDatController());
        m_sensor->Cleanup();
        configurator.getIdCollectionController()->stop(BSS::TSK::StopModeT{});
    }
    // Code that asks the system for its configurator gets the one whose templates the tests
    // change.
    CCF::CommonConfiguratorC* getConfigurator() override { return &configurator; }

    CCF::TEST::TestConfiguratorC configurator;

private:
    CPI::TEST::TestSensorImplC* m_sensor;
};

// Holds the point id model that the generators fill and, for tests that need one, a job. Tests
// make a template current first and then build a generator on the model, with the job's database
// or with null.
class IdGeneratorTest : public ABL::TEST::AblScreenTestOf<IdSystemC> {
protected:
    void SetUp() override
    {
        AblScreenTestOf::SetUp();
        model = new PointIdModelC;
        // A new model starts without a reference, so the fixture takes one; otherwise a generator
        // letting go of its own would be the last holder.
        model->AddRef();
    }
    // The job is released before ClearJobs, and only if a test left one open; tests that release
    // it themselves set database back to null.
    void TearDown() override
    {
        model->Release();
        if (database != nullptr) {
            Devices::Instance()->ReleaseJob(database);
        }
        Devices::Instance()->ClearJobs();
        AblScreenTestOf::TearDown();
    }

    CCF::IDG::IdGeneratorCollectionC& templates() { return *system.configurator.getIdGeneratorCollection(); }

    // Makes a new running template of `text` current for survey points.
    void UseTemplate(const char16_t* text, CPI::eIdTemplateMode mode = CPI::ID_MODE_RUNNING,
                     unsigned char cursor = 0)
    {
        const long handle = templates().CreateNew(text, CPI::ID_INC_NUMERIC, 1, mode, cursor);
        ASSERT_GT(handle, 2);
        ASSERT_EQ(templates().SetCurrent(handle, CPI::ID_CAT_SURVEY_POINTS), CPI::RC_OK);
        // Delivers the notices that the change of template has queued, so that generators and
        // their model have the new template when the helper returns.
        GUI::PresentationLoopC::ProcessPending();
    }

    // A job on the card holding points of these ids, in this order.
    void CreateJob(const std::vector<const char16_t*>& ids)
    {
        const ODM::DbDatabaseInfoC info = ABL::TEST::JobFixture::createJob("Site", Devices::DEVICE_CF_CARD);
        database = Devices::Instance()->AcquireJob(info, Devices::DEVICE_CF_CARD);
        ASSERT_NE(database, nullptr) << Devices::Instance()->GetLastJobError();
        ABL::TransactionManagerC transaction;
        // All points go into one transaction, stored in the order of ids. That order counts, as a
        // series continues from the point stored last and not from the highest number.
        transaction.Begin(true, false);
        for (const char16_t* id : ids) {
            // Each id takes two objects: the abstract point carries the id and the technical point
            // refers to it.
            ODM::DbAbstractPointC* abstractPoint = ODM::DbAbstractPointC::CreateAbstractPoint(database);
            abstractPoint->SetPointId(id);
            ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(database);
            point->SetAbstractPoint(ODM::DbAbstractPointRefC(abstractPoint));
        }
        transaction.Commit();
    }

    // Reads the id from the model and not from the generator, so the tests see what a screen would
    // show.
    std::string Id() const { return UTL::NarrowToUtf8(model->GetPointId().View()); }

    PointIdModelC* model = nullptr;
    ODM::DbDatabaseC* database = nullptr;
};

TEST_F(IdGeneratorTest, TheFirstIdContinuesTheSeriesWhereTheJobStands)
{
    struct CaseT {
        const char* what;
        std::vector<const char16_t*> jobIds;
        const char* first;
    };
    // In the second row P0005 was stored last, so P0006 follows although P0012 is higher. In the
    // third P0012A ends in a letter and Q0013 has another prefix, so the template's P0010 is used
    // as it stands. In the fourth P12 was stored last and P13 keeps its two digits, not the
    // template's four.
    const CaseT cases[] = {
        {"a job without the series starts at the template", {u"A1", u"B7"}, "P0010"},
        {"after the last point of the series stored", {u"P0003", u"X9", u"P0012", u"P0005"}, "P0006"},
        {"ids of another form stay out of the series", {u"P0012A", u"Q0013"}, "P0010"},
        {"the series is the prefix, whatever the number's width", {u"P0003", u"P12"}, "P13"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        CreateJob(c.jobIds);
        // A new template is made for each case, so the series does not go on from the id the
        // previous case handed out.
        UseTemplate(u"P0010");
        IdGeneratorC generator(CPI::ID_CAT_SURVEY_POINTS, model, database);
        generator.GenerateFirstPointId();
        EXPECT_EQ(Id(), c.first);
        // Each case uses the same job name, so the job is released, forgotten and removed from the
        // card before the next is created. The pointer is cleared to keep TearDown from releasing
        // it a second time.
        Devices::Instance()->ReleaseJob(database);
        database = nullptr;
        Devices::Instance()->ClearJobs();
        ODM::DbDatabaseInfoC site;
        site.SetDatabaseName("Site");
        ASSERT_TRUE(Devices::Instance()->RemoveJob(site, Devices::DEVICE_CF_CARD));
    }

    // Without a job the series goes on from the id last handed out.
    UseTemplate(u"P0010");
    // With a null database the first id is already a step past the template, P0011, where a job
    // without the series gives P0010 itself.
    IdGeneratorC generator(CPI::ID_CAT_SURVEY_POINTS, model, nullptr);
    generator.GenerateFirstPointId();
    EXPECT_EQ(Id(), "P0011");
}

TEST_F(IdGeneratorTest, StoringTakesTheIdTheUserChoseAndProposesTheNext)
{
    UseTemplate(u"P1");
    IdGeneratorC generator(CPI::ID_CAT_SURVEY_POINTS, model, nullptr);
    generator.GenerateFirstPointId();
    ASSERT_EQ(Id(), "P2");

    struct CaseT {
        const char* what;
        const char16_t* typed; // null: the proposal is stored
        bool before;
        bool after;
        const char* next;
    };
    // The rows build on one another through the same generator. P2 is stored and P3 proposed; Q10
    // leads to Q11; BASE has no number to count up and stays; an empty id is refused; K7 leads to
    // K8, with which the rest of the test goes on.
    const CaseT cases[] = {
        {"the proposal", nullptr, true, true, "P3"},
        {"a typed id starts the series anew", u"Q10", true, true, "Q11"},
        {"an id without a number is stored and proposed again", u"BASE", true, false, "BASE"},
        {"no id: nothing to store under", u"", false, false, ""},
        {"back to a numbered id", u"K7", true, true, "K8"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // A null pointer leaves the proposal alone, while an empty text is typed into the model
        // like any other id.
        if (c.typed != nullptr) {
            model->SetPointId(StringC(c.typed), true);
        }
        EXPECT_EQ(generator.GenerateNextPointIdBeforeStore(nullptr), c.before);
        // The second step runs only when the first accepted the id, so the after value of the row
        // with the empty id is not looked at.
        if (c.before) {
            EXPECT_EQ(generator.GenerateNextPointIdAfterStore(), c.after);
        }
        EXPECT_EQ(Id(), c.next);
    }

    // The individual mode keeps the typed id and leaves the series alone.
    ASSERT_TRUE(generator.TogglePointIdMode());
    EXPECT_EQ(model->GetPointIdMode(), PointIdModelC::MODE_INDIVIDUAL);
    EXPECT_EQ(Id(), "K8") << "no individual id yet: the running one to edit";
    model->SetPointId(StringC(u"TREE"), true);
    ASSERT_TRUE(generator.GenerateNextPointIdBeforeStore(nullptr));
    ASSERT_TRUE(generator.GenerateNextPointIdAfterStore());
    EXPECT_EQ(Id(), "TREE");
    ASSERT_TRUE(generator.TogglePointIdMode());
    EXPECT_EQ(model->GetPointIdMode(), PointIdModelC::MODE_RUNNING);
    EXPECT_EQ(Id(), "K8");
    ASSERT_TRUE(generator.TogglePointIdMode());
    EXPECT_EQ(Id(), "TREE") << "the individual id kept";

    // Handing out without the model: another screen of the category.
    StringC next;
    // Takes K9 from the running series, which stood at K8, while the model is in individual mode
    // and keeps TREE.
    ASSERT_TRUE(generator.GetNextPtID(next));
    EXPECT_EQ(UTL::NarrowToUtf8(next.View()), "K9");
    EXPECT_EQ(Id(), "TREE");
    EXPECT_EQ(UTL::NarrowToUtf8(IdGeneratorC(CPI::ID_CAT_SURVEY_POINTS, nullptr, nullptr).GetCurrentPointId().View()),
              "K9") << "one series for every generator of the category";
}

TEST_F(IdGeneratorTest, ANewTemplateRefillsTheModelAndTellsItsObservers)
{
    UseTemplate(u"P1");
    IdGeneratorC generator(CPI::ID_CAT_SURVEY_POINTS, model, nullptr);
    // This log hears the generator and idLine below hears the model. idLine starts after the first
    // id is made, so its two changes come from the new template alone.
    ScreenTest::EventLog heard(generator.GetSubject());
    generator.GenerateFirstPointId();
    ASSERT_EQ(Id(), "P2");

    ScreenTest::EventLog idLine(model->GetPointIdSubject());
    UseTemplate(u"K100", CPI::ID_MODE_INDIVIDUAL, 3);
    EXPECT_EQ(Id(), "K100") << "an individual template's text is its individual id";
    EXPECT_EQ(idLine.Count(PointIdModelC::NC_ON_VALUE_CHANGED), 2u) << "the id and the mode";
    // The generator reports the id and the mode in one event with both flags set, though the model
    // reports them as two changes.
    EXPECT_EQ(heard.events, (std::vector<ScreenTest::EventLog::EventT>{
                                {IdGeneratorC::NC_ID | IdGeneratorC::NC_MODE, CPI::ID_CAT_SURVEY_POINTS}}));
    EXPECT_EQ(model->GetPointIdMode(), PointIdModelC::MODE_INDIVIDUAL);
    EXPECT_EQ(model->GetPtIdCursorPos(), 3);
    EXPECT_EQ(generator.GetPtIdCursorPos(), 3);

    // Emptied so that the single event expected next can only come from the switch to the
    // time-and-date template.
    heard.events.clear();
    // This template is there already and is only made current, without UseTemplate, so the pending
    // notices have to be processed here.
    ASSERT_EQ(templates().SetCurrent(IdGeneratorC::TIME_AND_DATE_TEMPLATE, CPI::ID_CAT_SURVEY_POINTS), CPI::RC_OK);
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(heard.events.size(), 1u);
    // Tested as a bit, since the event may carry other flags with it.
    EXPECT_TRUE(heard.events[0].event & IdGeneratorC::NC_TIME_AND_DATE);
    EXPECT_TRUE(model->IsPointIdTimeAndDateView());
    EXPECT_EQ(Id(), "") << "made when the point is stored";
    EXPECT_FALSE(generator.TogglePointIdMode()) << "time-and-date ids have no individual form";

    // The stored point's time names it: sensor id, then local month to
    // hundredths of a second.
    SDI::GPSTimeC time(2000, 3600000);
    // This mode gets the time of the point, where the counted and typed ids were stored with null.
    ASSERT_TRUE(generator.GenerateNextPointIdBeforeStore(&time));
    // Sixteen characters and the terminating zero, which fits the length of 16 checked below.
    char16_t expected[17] = {};
    // The expected text comes from the id generator's own function, so the test proves that the
    // model gets the id of this time, not how that id is composed.
    CDT::IDG::IdGeneratorC::GetTimeDateId(expected, &time);
    EXPECT_EQ(model->GetPointId(), StringC(expected));
    EXPECT_EQ(model->GetPointId().GetLength(), 16u);
    ASSERT_TRUE(generator.GenerateNextPointIdAfterStore());
    EXPECT_EQ(Id(), "");
}

// Runs without the fixture, so no system has bound a sensor. Each call that needs the series must
// answer false and leave P7 in the model.
TEST(IdGeneratorWithoutSensorTest, NothingIsHandedOutAndTheModelKeepsItsId)
{
    ASSERT_EQ(CPI::Sensor(), nullptr);
    auto* model = new PointIdModelC;
    model->AddRef();
    model->SetPointId(StringC(u"P7"), false);
    {
        // The inner block ends the generator's life before the last check. Inside it the count is
        // 2, the test's reference and the generator's; after it the test's Release must bring the
        // count to 0.
        IdGeneratorC generator(CPI::ID_CAT_SURVEY_POINTS, model, nullptr);
        generator.GenerateFirstPointId();
        StringC next;
        EXPECT_FALSE(generator.GetNextPtID(next));
        EXPECT_FALSE(generator.GenerateNextPointIdBeforeStore(nullptr));
        EXPECT_FALSE(generator.GenerateNextPointIdAfterStore());
        EXPECT_FALSE(generator.TogglePointIdMode());
        EXPECT_EQ(model->GetPointId(), StringC(u"P7"));
        EXPECT_EQ(model->GetRefCount(), 2) << "the generator holds the model";
    }
    EXPECT_EQ(model->Release(), 0) << "the generator let its reference go";
}

} // namespace
