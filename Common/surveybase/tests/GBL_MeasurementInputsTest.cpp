// What a measuring screen takes in beside positions, on the running
// firmware: ambiguity initialisations reaching the position engine, the
// ASCII input's matches filling the annotations that take them, the point
// ids of the screen's generator and the question for a missing point id.
#include "GblMeasuringFirmwareFixture.h"
#include "GblMeasuringScreen.h"

#include "Ccf/CCF_AsciiInputConfig.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Cdv/CDV_DeviceDataController.h"
#include "Cdv/Cdv_Asc/CDV_ASC_AsciiInputData.h"
#include "Cmn/CMN_CommonSystem.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "appframe/ABL_IdGenerator.h"
#include "appframe/tests/AblPointStore.h"
#include "obs/OBS_Observer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using GBL::SS_Occupying;
using GBL::SS_Ready;
using Model = ABL::SurveyModelC;

// The values the tests compare POS::CTL::getInitKind() with. NONE is also what the engine must
// report again after an aborted initialisation.
constexpr uint8_t ENGINE_INIT_NONE = 0;
constexpr uint8_t ENGINE_INIT_STATIC = 1;
constexpr uint8_t ENGINE_INIT_KNOWN_POINT = 2;

// Counts the requests for the point-id line's focus.
class FocusRequestsC : public OBS::CommandC {
public:
    // The arguments are ignored: only the number of notifications matters to the test.
    void Asked(unsigned short, unsigned long) { ++count; }
    int count = 0;
};

class GblMeasurementInputsTest : public GBL::TEST::MeasuringFirmwareTest {
protected:
    // Patterns 1 to 4 of the ASCII input active or not.
    static void WriteAsciiPatterns(std::initializer_list<bool> active)
    {
        // The stored configuration is read first and written back whole, so only the active flags
        // of the listed patterns change. Patterns are numbered from 1: {true, false, true, false}
        // switches 1 and 3 on and 2 and 4 off.
        CCF::AsciiInputConfigC config;
        ASSERT_EQ(CPI::RC_OK, config.get());
        unsigned n = 1;
        for (bool on : active) {
            config.getPattern(n++).active = on;
        }
        ASSERT_EQ(CPI::RC_OK, config.activate(false));
    }
    // Counts the logged lines that begin with `start`; rfind with position 0 matches at the start
    // of the line only. The count covers the whole log so far, so a caller interested in one step
    // takes the difference of two counts.
    static int LoggedStarting(const std::string& start)
    {
        int count = 0;
        for (const std::string& line : loggedTexts()) {
            count += line.rfind(start, 0) == 0 ? 1 : 0;
        }
        return count;
    }
    // Polls, because the engine takes up an initialisation or its end some time after the screen's
    // call has returned. False means the kind did not appear within the wait.
    static bool EngineInitialises(uint8_t kind)
    {
        return TestSupport::eventually([kind] { return POS::CTL::getInitKind() == kind; });
    }
};

TEST_F(GblMeasurementInputsTest, AmbiguityInitialisationsReachThePositionEngine)
{
    GBL::TEST::MeasuringScreenC screen;
    screen.ActivateMeasurement();

    // The screen's state and the model's flag change within the call, so they are checked
    // directly, while the engine's kind is waited for.
    screen.InitAmbStatic();
    EXPECT_EQ(screen.GetSurveyState(), SS_Occupying);
    EXPECT_TRUE(screen.Model().IsInitOccupation());
    EXPECT_TRUE(EngineInitialises(ENGINE_INIT_STATIC));
    SDI::PositionC known = ABL::TEST::measuredAt(0.8, 0.12, 410.0);
    // Asked for while the static initialisation still runs. The engine must stay with the static
    // kind, and the same call succeeds below once that occupation is gone.
    screen.InitAmbKnownPnt(known, 17);
    EXPECT_EQ(POS::CTL::getInitKind(), ENGINE_INIT_STATIC) << "one occupation at a time";
    EXPECT_TRUE(screen.AbortOccupation());
    // The abort leaves it to the caller to set the ready state. The engine must be back at NONE
    // before the known-point start, or the next wait could not tell the old run from the new one.
    screen.SetSurveyState(SS_Ready);
    EXPECT_TRUE(EngineInitialises(ENGINE_INIT_NONE));

    // The engine's point gets its name from the model's point id, whereas the coordinates and the
    // database id 17 come from the arguments of InitAmbKnownPnt.
    screen.Model().SetPointId(u"KNOWN1", true);
    screen.InitAmbKnownPnt(known, 17);
    EXPECT_EQ(screen.GetSurveyState(), SS_Occupying);
    EXPECT_TRUE(EngineInitialises(ENGINE_INIT_KNOWN_POINT));
    POS_POINT point{};
    ASSERT_EQ(POS::CTL::getKnownPoint(&point), CPI::RC_OK);
    EXPECT_EQ(point.db_id, 17u);
    EXPECT_EQ(std::u16string(point.name), u"KNOWN1");
    EXPECT_NEAR(point.coords.c[0], 0.8, 1e-9);
    EXPECT_NEAR(point.coords.c[2], 410.0, 1e-6);
    EXPECT_TRUE(screen.AbortOccupation());
    screen.SetSurveyState(SS_Ready);
    // Only the combination is ruled out: the model's flag may stay set as long as the screen is no
    // longer occupying.
    EXPECT_FALSE(screen.Model().IsInitOccupation() && screen.GetSurveyState() == SS_Occupying);
    screen.DeactivateMeasurement();
}

TEST_F(GblMeasurementInputsTest, AnnotationsTakeTheMatchesOfTheirActivePatterns)
{
    WriteAsciiPatterns({true, false, true, false});
    GBL::TEST::MeasuringScreenC screen;
    // Annotation 2 belongs to a pattern that is off, so this text must outlast both the activation
    // and the device's match for pattern 1.
    Model::AnnotationT second;
    second.text = StringC(u"typed");
    screen.Model().SetAnnotation2(second);
    screen.ActivateMeasurement();
    // Both flags together mark an annotation whose pattern is active and which still waits for the
    // device.
    constexpr unsigned long EXTERNAL = Model::AC_ACTIVE | Model::AC_EXTERNAL_INPUT;
    EXPECT_EQ(screen.Model().GetAnnotation1().control, EXTERNAL);
    EXPECT_EQ(screen.Model().GetAnnotation2().control, 0u);
    EXPECT_EQ(screen.Model().GetAnnotation3().control, EXTERNAL);

    // The device matched pattern 1.
    CDV::ASC::AsciiInputDataT line{};
    // The data arrays count from 0 and the configuration's patterns from 1, so index 0 here is
    // pattern 1 and fills annotation 1.
    line.source = 2;
    line.matched[0] = 1;
    std::snprintf(line.text[0], sizeof line.text[0], "PT 17 1.500");
    CDV::DeviceDataControllerC* store = CMN::CommonSystemC::c_poInstance->getDeviceDataController();
    ASSERT_EQ(store->newAsciiInputData(line, 1), CPI::RC_OK);
    ASSERT_TRUE(deliverUntil([&] { return screen.Model().GetAnnotation1().text == StringC(u"PT 17 1.500"); }));
    // The match replaces the external-input flag with the new-data flag.
    EXPECT_EQ(screen.Model().GetAnnotation1().control, Model::AC_ACTIVE | Model::AC_NEW_DATA);
    EXPECT_EQ(screen.Model().GetAnnotation2().text, StringC(u"typed"));
    EXPECT_EQ(screen.Model().GetAnnotation3().control, EXTERNAL) << "nothing matched for it";

    // A changed configuration takes annotation 3's external input away.
    WriteAsciiPatterns({true, false, false, false});
    // The test passes the change on by hand. The flags are worked out afresh: annotation 3 falls
    // back to active only, while annotation 1 waits for input again and keeps its new-data flag.
    screen.OnConfigChanged(CCF::AsciiInputConfigC::ID, CCF::AsciiInputConfigC::ID);
    EXPECT_EQ(screen.Model().GetAnnotation3().control, Model::AC_ACTIVE);
    EXPECT_EQ(screen.Model().GetAnnotation1().control, EXTERNAL | Model::AC_NEW_DATA);

    // Without an active pattern nobody listens to the device.
    WriteAsciiPatterns({false, false, false, false});
    screen.OnConfigChanged(CCF::AsciiInputConfigC::ID, CCF::AsciiInputConfigC::ID);
    std::snprintf(line.text[0], sizeof line.text[0], "PT 18");
    ASSERT_EQ(store->newAsciiInputData(line, 1), CPI::RC_OK);
    // An absence cannot be waited for, so everything already queued is run and the old text must
    // still stand, not "PT 18".
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(screen.Model().GetAnnotation1().text, StringC(u"PT 17 1.500"));
    screen.DeactivateMeasurement();
}

TEST_F(GblMeasurementInputsTest, TheScreensGeneratorHandsOutTheNextIds)
{
    CCF::IDG::IdGeneratorCollectionC& templates =
        *QCF::CorvoConfigBaseC::getCorvoConfigurator()->getIdGeneratorCollection();
    const long handle = templates.CreateNew(u"P0010", CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, 0);
    ASSERT_GT(handle, 0);
    // The template only serves the screen's generator once it is current for survey points, so
    // this comes before the screen is made.
    ASSERT_EQ(templates.SetCurrent(handle, CPI::ID_CAT_SURVEY_POINTS), CPI::RC_OK);
    GUI::PresentationLoopC::ProcessPending();

    GBL::TEST::MeasuringScreenC screen;
    EXPECT_FALSE(screen.TogglePointIdMode()) << "no generator yet";
    // The generator is made by the first call, which is why the toggle above fails and the one at
    // the end succeeds.
    ABL::IdGeneratorC* generator = screen.GetIdGenerator();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(screen.GetIdGenerator(), generator) << "made once";
    EXPECT_EQ(generator->GetPointIdModel(), &screen.Model());

    generator->GenerateFirstPointId();
    // Without a job the series goes on from the template's current id.
    EXPECT_EQ(screen.Model().GetPointId(), StringC(u"P0011"));
    StringC next;
    ASSERT_TRUE(generator->GetNextPtID(next));
    EXPECT_EQ(next, StringC(u"P0012"));
    EXPECT_EQ(screen.Model().GetPointId(), StringC(u"P0011")) << "asked without touching the model";
    // The two calls frame a store. After the pair the model has moved on by one, from P0011 to
    // P0012, the id that GetNextPtID announced.
    ASSERT_TRUE(generator->GenerateNextPointIdBeforeStore(nullptr));
    ASSERT_TRUE(generator->GenerateNextPointIdAfterStore());
    EXPECT_EQ(screen.Model().GetPointId(), StringC(u"P0012")) << "the series counts on after the store";
    EXPECT_TRUE(screen.TogglePointIdMode());
    EXPECT_EQ(screen.Model().GetPointIdMode(), 1) << "individual ids";
}

TEST_F(GblMeasurementInputsTest, AMissingPointIdIsAskedFor)
{
    struct CaseT {
        const char* what;
        const char16_t* id;
        bool timeAndDate;
        bool empty;
    };
    // The second row has an empty id as well, yet counts as not empty because the time-and-date
    // view is on. Only the last row may raise the message and the focus request.
    const CaseT cases[] = {
        {"an id", u"P1", false, false},
        {"time-and-date ids are made at the store", u"", true, false},
        {"no id", u"", false, true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        GBL::TEST::MeasuringScreenC screen;
        screen.Model().SetPointId(c.id, false);
        screen.Model().SetPointIdTimeAndDateView(c.timeAndDate);
        // Declared before the observer, which holds its address, so the observer is destroyed
        // first.
        FocusRequestsC focus;
        OBS::ObserverC observer(&FocusRequestsC::Asked, &focus);
        observer.Attach(screen.Model().GetFocusPointIdSubject());
        // The log carries over from row to row, so each row counts from here.
        const int asked = LoggedStarting("Message 66");
        EXPECT_EQ(screen.IsPointIdEmpty(), c.empty);
        EXPECT_EQ(focus.count, c.empty ? 1 : 0);
        EXPECT_EQ(LoggedStarting("Message 66") - asked, c.empty ? 1 : 0);
    }
}

} // namespace
