// The survey configuration screen (controller 115) over the receiver's
// auto-points item of a real current set: the item's values as the model
// counts them, key scripts that change each setting and read it back from
// the set, the condition's value lines and the checks of CONT.
#include "GBL_SurveyConfig.h"
#include "GblConfigScreenFixture.h"
#include "GblTraceLog.h"
#include "Qcf/QCF_RawDataAutoLogConfig.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_OnOffLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using GBL::AutoPntsConfigModelC;

// The cases work the screen through keys and then read the set through a new item, so a value that
// only reached the screen's model does not pass for a stored one.
class GblSurveyConfigTest : public GBL::TEST::ConfigScreenFixture {
protected:
    // The controller comes from the factory by its number, so the registration of 115 is tested
    // too; the cast gives null if another type is registered there.
    static GBL::SurveyConfigControllerC* Open115()
    {
        GUI::ControllerC* made = ABL::ControllerFactoryContainerC::Instance()->CreateController(115);
        auto* screen = dynamic_cast<GBL::SurveyConfigControllerC*>(made);
        EXPECT_NE(screen, nullptr);
        OpenScreen(screen);
        return screen;
    }
    // Fills a new item on each call, so a call after CONT sees what CONT stored. A failed get()
    // fails the test but does not stop it.
    static QCF::RawDataAutoLogConfigC::DataT StoredItem()
    {
        QCF::RawDataAutoLogConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get());
        return item.getData();
    }
};

TEST_F(GblSurveyConfigTest, TheItemsValuesAsTheModelCountsThem)
{
    // (item value, model value) pairs of the fields counted apart.
    const struct {
        // The start value counts backwards: 0 is automatic start on and 1 is off. Storage 0 is raw
        // data and 1 the job; beep 0 is at each stored point, 1 while the CQ is exceeded, 2 never.
        uint8_t storage, start, beep;
        AutoPntsConfigModelC::AutoLogStoreKindT storeKind;
        bool autoStart;
        AutoPntsConfigModelC::BeepBehaviourT beepBehaviour;
    } cases[] = {
        {0, 0, 0, ABL::AutoPntsConfigModelC::ALS_RawData, true, AutoPntsConfigModelC::BB_PointStored},
        {1, 1, 1, ABL::AutoPntsConfigModelC::ALS_Job, false, AutoPntsConfigModelC::BB_CQExceeded},
        {0, 1, 2, ABL::AutoPntsConfigModelC::ALS_RawData, false, AutoPntsConfigModelC::BB_Never},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "storage " << int(c.storage) << " start " << int(c.start) << " beep "
                                        << int(c.beep));
        QCF::RawDataAutoLogConfigC item;
        QCF::RawDataAutoLogConfigC::DataT data;
        data.autoLoggingOn = true;
        data.criteria = 3;
        // The second argument is in milliseconds: 1500 here comes back as 1500 from GetTimeDiff.
        data.criteriaTime = BSS::TIM::GpsC(0, 1500);
        // 4.5, 0.75, 0.125 and 0.25 have exact binary forms, so these floats can be compared for
        // equality with the doubles the model returns. A value such as 0.1 would fail those
        // checks.
        data.criteriaDistance = 4.5f;
        data.criteriaHeightDiff = 0.75f;
        data.stopAndGoPosition = 0.125f;
        data.stopAndGoTime = BSS::TIM::GpsC(0, 3000);
        data.pointStorageType = c.storage;
        data.startCriteria = c.start;
        data.cqMonitorOn = true;
        data.cqLimit = 0.25f;
        data.beepCriteria = c.beep;
        item.setData(data);

        auto* model = new AutoPntsConfigModelC;
        // The model is reference counted: this reference is given up by Release at the end of the
        // row. The checks between are EXPECTs, which do not leave the function, so a failed one
        // does not skip the Release.
        model->AddRef();
        model->ReadItem(item);
        EXPECT_TRUE(model->IsAutoLogAvailable());
        EXPECT_EQ(model->GetCondition(), ABL::AutoPntsConfigModelC::ALC_DistanceAndHeight);
        EXPECT_EQ(model->GetTimeDiff(), 1500u);
        EXPECT_EQ(model->GetDistanceDiff(), 4.5);
        EXPECT_EQ(model->GetHeightDiff(), 0.75);
        EXPECT_EQ(model->GetStationaryLimit(), 0.125);
        EXPECT_EQ(model->GetStationaryTime(), 3000u);
        EXPECT_EQ(model->GetStoreKind(), c.storeKind);
        EXPECT_EQ(model->IsAutoStartEnabled(), c.autoStart);
        EXPECT_TRUE(model->IsMonitoringCQEnabled());
        EXPECT_EQ(model->Get3DCQLimit(), 0.25);
        EXPECT_EQ(model->GetBeepBehaviour(), c.beepBehaviour);

        // The model writes into a new item, not the one it read, so the values checked below must
        // have come through the model. Row two, for example, has to turn ALS_Job back into 1 and
        // automatic start off back into 1.
        QCF::RawDataAutoLogConfigC written;
        model->WriteItem(written);
        EXPECT_EQ(written.getData().pointStorageType, c.storage);
        EXPECT_EQ(written.getData().startCriteria, c.start);
        EXPECT_EQ(written.getData().beepCriteria, c.beep);
        EXPECT_EQ(written.getData().stopAndGoTime.getAsMilliseconds(), 3000u);
        model->Release();
    }

    // The fallback store kind is no item value: the item keeps its default.
    auto* fallback = new AutoPntsConfigModelC;
    fallback->AddRef();
    fallback->SetFallback();
    EXPECT_EQ(fallback->GetStoreKind(), ABL::AutoPntsConfigModelC::ALS_Fallback);
    EXPECT_EQ(fallback->GetCondition(), ABL::AutoPntsConfigModelC::ALC_Distance);
    // Equality with the double 2.3 holds only if the value never passed through a float, since
    // 2.3f widened to double is a different number.
    EXPECT_EQ(fallback->GetDistanceDiff(), 2.3);
    QCF::RawDataAutoLogConfigC written;
    fallback->WriteItem(written);
    EXPECT_EQ(written.getData().pointStorageType, QCF::RawDataAutoLogConfigC::DataT().pointStorageType);
    // False means the value 0, which is automatic start on.
    EXPECT_FALSE(written.getData().startCriteria) << "automatic start on";
    fallback->Release();
}

TEST_F(GblSurveyConfigTest, KeyScriptChangesEverySettingAndTheSetKeepsIt)
{
    Open115();
    EXPECT_EQ(Screen().title, u"Auto points");
    // Labels are looked up as the screen shows them, cut to ten characters; hence "Auto point"
    // here and "3D CQ limi" below.
    EXPECT_EQ(Shown("Auto point"), "No");
    // The first right turns auto points on. Four rights on the condition line then go from Time to
    // Stop and go, and the last down reaches its first value line.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT,
           GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN});
    EXPECT_EQ(Shown("Condition"), "Stop and go");
    // ENTER takes the typed value and moves to the next line, so 0.02 goes to the stationary
    // distance, 5 to the stationary time, and the right after that already acts on the store line.
    Type("0.02");
    Press({GUI::KEY_ENTER});
    Type("5");
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_DOWN,
           GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN});
    Type("0.25");
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_LEFT});
    EXPECT_EQ(Shown("Beep"), "While CQ exceeded");
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "CONT closes the screen";

    const QCF::RawDataAutoLogConfigC::DataT stored = StoredItem();
    EXPECT_TRUE(stored.autoLoggingOn);
    EXPECT_EQ(stored.criteria, 4);
    // The item holds a float, so the comparison needs 0.02f; the double 0.02 would not be equal.
    EXPECT_EQ(stored.stopAndGoPosition, 0.02f);
    // The 5 was typed in seconds and is stored as 5000 ms.
    EXPECT_EQ(stored.stopAndGoTime.getAsMilliseconds(), 5000u);
    EXPECT_EQ(stored.pointStorageType, 1) << "points in the job";
    EXPECT_EQ(stored.startCriteria, 0) << "automatic start on";
    EXPECT_TRUE(stored.cqMonitorOn);
    EXPECT_EQ(stored.cqLimit, 0.25f);
    EXPECT_EQ(stored.beepCriteria, 1) << "beep while the CQ is exceeded";

    // A second screen starts from the set, so the lines below show that the stored values also
    // find their way back into the display.
    Open115();
    EXPECT_EQ(Shown("Auto point"), "Yes");
    EXPECT_EQ(Shown("Condition"), "Stop and go");
    EXPECT_EQ(Shown("Stationary"), "0.020 m");
    EXPECT_EQ(Shown("Store"), "Job");
    EXPECT_EQ(Shown("Automatic"), "Yes");
    EXPECT_EQ(Shown("CQ monitor"), "Yes");
    EXPECT_EQ(Shown("3D CQ limi"), "0.250 m");
    EXPECT_EQ(Shown("Beep"), "While CQ exceeded");
}

TEST_F(GblSurveyConfigTest, TheConditionPutsItsValueLinesInPlace)
{
    Open115();
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN});
    const struct {
        // Counted from the previous row's condition, not from Time, as the cursor stays on the
        // condition line throughout. The 2 steps over one condition that is not checked here.
        int rights;
        const char* condition;
        std::vector<std::string> valueLines;
    } steps[] = {
        {0, "Time", {"Interval  : 0.2s"}},
        {1, "Distance", {"Interval  : 2.000 m"}},
        {2, "Distance and height", {"Distance d: 2.000 m", "Height dif: 2.000 m"}},
        {1, "Stop and go", {"Stationary: 0.050 m", "Stationary: 1 sec"}},
        {1, "No parameters", {}},
    };
    for (const auto& step : steps) {
        for (int i = 0; i < step.rights; ++i) {
            Press({GUI::KEY_CURSOR_RIGHT});
        }
        SCOPED_TRACE(step.condition);
        std::vector<std::string> lines = ScreenTest::Utf8(Screen().lines);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[2], std::string("Condition : ") + step.condition);
        std::vector<std::string> expected = step.valueLines;
        // The store line is expected right after the value lines, so a line left over from the
        // previous condition fails the comparison. With no parameters it must follow the condition
        // directly.
        expected.push_back("Store     : Raw data");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 3 + static_cast<long>(expected.size())),
                  expected)
            << "the value lines stand between the condition and the store line";
    }
}

TEST_F(GblSurveyConfigTest, PointsInTheJobEveryHalfSecondAreRefused)
{
    Open115();
    // On, interval 0.5 s, points in the job.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT,
           GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Shown("Interval"), "0.5s");
    EXPECT_EQ(Shown("Store"), "Job");
    // The answer is queued before F1 because the message takes it while the key is handled. Take
    // returning false afterwards shows that the queue is empty, so a message did come up.
    ABL::MessageAnswersC::Push(4);
    Press({GUI::KEY_F1});
    long unanswered = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unanswered)) << "a message took the answer";
    ASSERT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the screen stays";
    EXPECT_FALSE(StoredItem().autoLoggingOn) << "nothing stored";
    bool logged = false;
    for (const std::string& text : m_system.LoggedTexts()) {
        logged = logged || text.find("Points cannot be stored every 0.5 s") != std::string::npos;
    }
    EXPECT_TRUE(logged);

    // The receiver's raw-data logging takes the same interval.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT});
    // One step down reached the store line, so the refusal had put the cursor on the interval line
    // just above it.
    EXPECT_EQ(Shown("Store"), "Raw data");
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    EXPECT_TRUE(StoredItem().autoLoggingOn);
    EXPECT_EQ(StoredItem().criteriaTime.getAsMilliseconds(), 500u);
}

TEST_F(GblSurveyConfigTest, MonitoringOffTakesBackTheCQBeep)
{
    QCF::RawDataAutoLogConfigC item;
    QCF::RawDataAutoLogConfigC::DataT data;
    data.autoLoggingOn = true;
    data.cqMonitorOn = true;
    data.beepCriteria = 1; // while the CQ is exceeded
    item.setData(data);
    // The item must be in the set before the screen opens, as the screen takes its values from
    // there.
    ASSERT_EQ(CPI::RC_OK, item.activate(false));

    Open115();
    EXPECT_EQ(Shown("Beep"), "While CQ exceeded");
    // Five downs pass condition, interval, store and automatic start to reach the CQ monitor. This
    // counts on a condition with one value line; one with two would need six.
    for (int i = 0; i < 5; ++i) {
        Press({GUI::KEY_CURSOR_DOWN});
    }
    Press({GUI::KEY_CURSOR_LEFT});
    EXPECT_EQ(Shown("CQ monitor"), "No");
    EXPECT_EQ(Shown("Beep"), "Off");
    Press({GUI::KEY_F1});
    EXPECT_FALSE(StoredItem().cqMonitorOn);
    EXPECT_EQ(StoredItem().beepCriteria, 2) << "never";
}

TEST_F(GblSurveyConfigTest, TheHiddenPointPageStoresWithTheScreen)
{
    GBL::SurveyConfigControllerC* screen = Open115();
    ASSERT_TRUE(screen->SelectPage(1));
    // Lets the page change take effect before the title is read and keys are sent.
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Screen().title, u"Hidden point settings");
    Press({GUI::KEY_CURSOR_RIGHT});
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);

    // A new model loads the stored configuration, so the method checked is not the one still held
    // by the closed screen.
    auto* model = new GBL::HiddenPtConfigModelC;
    model->AddRef();
    ASSERT_TRUE(model->LoadConfigData());
    EXPECT_EQ(model->GetMethod(), GBL::HPM_DoubleBearing);
    model->Release();
}

} // namespace

namespace {

TEST_F(GblSurveyConfigTest, ARefusedStoreKeepsTheSettingsMarkedUntilTheSetTakesThem)
{
    // The test's own reference keeps the model alive after the first screen closes, so its
    // modified mark can be read and the same model given to a second screen. autoPoints belongs to
    // it and must not be used after the Release.
    auto* model = new GBL::SurveyConfigModelC;
    model->AddRef();
    AutoPntsConfigModelC* autoPoints = model->GetAutoPntsConfigModel();
    // The set's file cannot be written while a folder stands in its place.
    const std::filesystem::path file = m_root.ramDisk("Config/" + m_activeName + ".ffg");
    const std::filesystem::path aside = file.string() + ".aside";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::filesystem::rename(file, aside);
    std::filesystem::create_directory(file);

    OpenScreen(new GBL::SurveyConfigControllerC(model));
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    // CONT closes the screen even though the store failed; the modified mark is then what remains
    // of the unsaved change.
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    EXPECT_TRUE(autoPoints->IsModified()) << "the set did not take the values";

    // The empty folder has to go first, or the real file could not take back its name.
    std::filesystem::remove(file);
    std::filesystem::rename(aside, file);
    OpenScreen(new GBL::SurveyConfigControllerC(model));
    // No setting is touched this time: the mark left from the failed store is enough for CONT to
    // store again.
    Press({GUI::KEY_F1});
    EXPECT_FALSE(autoPoints->IsModified()) << "stored this time";
    // What the set's file holds now.
    QCF::USR::CorvoUserConfigSetC* current = nullptr;
    m_configurator->getCorvoConfigSet(current);
    // Loading the set again replaces its values in memory with those of the file, so the check
    // below proves the write to disk.
    ASSERT_EQ(CPI::RC_OK, current->load(m_activeName.c_str()));
    EXPECT_TRUE(StoredItem().autoLoggingOn);
    model->Release();
}

TEST_F(GblSurveyConfigTest, WithoutTheOnOffFactoryThePageLeavesTheLineOutAndSaysWhy)
{
    ABL::ComboLineFactoryContainerC& lines = *ABL::ComboLineFactoryContainerC::Instance();
    ABL::ComboLineFactoryI* onOff = lines.GetFactory(ABL::COMBO_LINE_ON_OFF);
    ASSERT_NE(onOff, nullptr);
    // The container is shared by the whole process, so the factory is put back as soon as the
    // screen is open, before any check; later tests would otherwise miss their on/off lines.
    ABL::ComboLineFactoryContainerC::Withdraw(ABL::COMBO_LINE_ON_OFF, 0, onOff);
    // Must exist before the screen opens, since the message is traced while the page is built.
    const GblTest::TraceLogC trace;
    Open115();
    ASSERT_TRUE(lines.RegisterFactory(ABL::COMBO_LINE_ON_OFF, onOff));
    EXPECT_EQ(Shown("Auto point"), "(no line)");
    EXPECT_EQ(Shown("Condition"), "Time") << "the page stands, with auto points off";
    EXPECT_TRUE(trace.has("combo line 158 is not registered: line 1 is left out"));
    Press({GUI::KEY_F1});
    EXPECT_FALSE(StoredItem().autoLoggingOn);
}

} // namespace
