// The offsets page of the definition on a headless screen: the lines each
// task and height setting calls for, the kept offsets read at the start and
// written by CONT only when a value changed (bytes by hand) and whole when
// the write is killed, and the settings screen under SHIFT F2.
#include "REF_GPS_ConfigController.h"
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_RefLineAppl.h"
#include "REF_RefOffset.h"

#include "Ccf/CCF_ConfigDirectory.h"
#include "Cpi/CPI_Archive.h"
#include "GblConfigScreenFixture.h"
#include "KillSweep.h"
#include "StoArchiveBytes.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace RefOffsetTests {

class RefOffsetTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        m_settings = new REF::GPS::ConfigModelC;
        m_settings->AddRef();
        m_model = new REF::RefLineModelC(m_settings);
        m_model->AddRef();
        ASSERT_TRUE(REF::StoreOffsets(REF::OffsetsT{})); // no offsets kept from another test
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        (void)m_model->Release();
        (void)m_settings->Release();
        ABL::MessageAnswersC::SetHeadless(false);
        ConfigScreenFixture::TearDown();
    }
    // The page under a step of the reference line application.
    REF::RefOffsetControllerC* OpenPage()
    {
        auto* step = new GUI::ControllerC;
        step->SetTxtApplicationId(10010);
        auto* page = new REF::RefOffsetControllerC(step, m_model);
        EXPECT_TRUE(step->AddController(1, page, true));
        OpenScreen(step);
        return page;
    }
    // The labels of the screen's value lines, in order.
    static std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos) {
                labels.push_back(line.substr(0, colon));
            }
        }
        return labels;
    }

    REF::GPS::ConfigModelC* m_settings = nullptr;
    REF::RefLineModelC* m_model = nullptr;
};

// Labels show their first ten characters.
TEST_F(RefOffsetTest, TheLinesFollowTheTaskAndTheHeightSetting)
{
    struct CaseT {
        int32_t task;
        REF::ConfigModelC::HeightSettingT heights;
        std::vector<std::string> labels;
    };
    const CaseT cases[] = {
        {2, REF::ConfigModelC::HS_START_POINT, {"Line offse", "Shift alon", "Height shi", "Rotation  "}},
        {3, REF::ConfigModelC::HS_DTM, {"Line offse", "Shift alon", "Height shi", "Rotation  "}},
        {1, REF::ConfigModelC::HS_INTERPOLATED, {"Line offse", "Height shi"}},
        {4, REF::ConfigModelC::HS_START_POINT, {"Arc offset", "Height shi"}},
        {6, REF::ConfigModelC::HS_INTERPOLATED, {"Arc offset", "Height shi"}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << "task " << c.task << " heights " << c.heights);
        m_model->SetTask(c.task);
        m_settings->SetHeightSetting(c.heights);
        (void)OpenPage();
        EXPECT_EQ(Labels(), c.labels);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The kept offsets come into the model at the start; a typed offset is
// written back by CONT, all five in their order, and the page closes.
TEST_F(RefOffsetTest, KeptOffsetsAreReadAndAChangeIsWritten)
{
    ASSERT_TRUE(REF::StoreOffsets({1.0, 2.0, 3.0, 0.5, -1.0}));
    m_model->SetTask(REF::RefLineModelC::TASK_STAKE_LINE);
    (void)OpenPage();
    EXPECT_EQ(m_model->GetLineOffset(), 1.0);
    EXPECT_EQ(m_model->GetArcOffset(), 2.0);
    EXPECT_EQ(m_model->GetShiftAlong(), 3.0);
    EXPECT_EQ(m_model->GetRotation(), 0.5);
    EXPECT_EQ(m_model->GetHeightShift(), -1.0);
    EXPECT_NE(Shown("Line offse").find("1.000"), std::string::npos) << Shown("Line offse");

    Type("2.5");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(m_model->GetLineOffset(), 2.5);
    EXPECT_FALSE(m_model->IsModified()) << "the mark is cleared once written";
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0) << "the page closed, and its step with nothing left";

    CPI::TemporaryArchiveC kept(10010, 7);
    ASSERT_TRUE(kept.Load());
    unsigned long version = 0;
    ASSERT_TRUE(kept.GetVersionNumber(&version));
    EXPECT_EQ(version, 1u);
    std::vector<unsigned char> expected;
    STO::TEST::stoPutDouble(expected, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x40}); // 2.5
    STO::TEST::stoPutDouble(expected, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40}); // 2.0
    STO::TEST::stoPutDouble(expected, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x40}); // 3.0
    STO::TEST::stoPutDouble(expected, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F}); // 0.5
    STO::TEST::stoPutDouble(expected, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF}); // -1.0
    EXPECT_EQ(STO::TEST::stoArchiveData(kept), expected);
}

// An archive of another version is not read (zero offsets), and CONT
// without a change leaves it as it is.
TEST_F(RefOffsetTest, NoChangeWritesNothing)
{
    {
        CPI::TemporaryArchiveC other(10010, 7);
        ASSERT_TRUE(other.SetVersionNumber(9));
        other << 4.0;
        ASSERT_TRUE(other.Store());
    }
    m_model->SetTask(REF::RefLineModelC::TASK_STAKE_ARC);
    m_model->SetArcOffset(4.0);
    (void)OpenPage();
    EXPECT_EQ(m_model->GetArcOffset(), 0.0) << "not this layout: zero offsets";
    Press({GUI::KEY_F1});
    CPI::TemporaryArchiveC kept(10010, 7);
    ASSERT_TRUE(kept.Load());
    unsigned long version = 0;
    ASSERT_TRUE(kept.GetVersionNumber(&version));
    EXPECT_EQ(version, 9u);
}

// The offsets' write killed before each of its file-changing calls, over a
// missing archive, over kept offsets and over a record of another layout
// between two records of another application: the offsets read back are
// the old ones or the new ones (the new ones once acknowledged), and the
// neighbours read back whole.
TEST_F(RefOffsetTest, AWriteKilledAnywhereLeavesTheOldOrTheNewOffsets)
{
    constexpr std::int32_t kStored = 1;
    constexpr unsigned long kNeighbourApp = 4711;
    char directory[CCF::CONFIG_PATH_SIZE];
    ASSERT_TRUE(CCF::getConfigDirectory(CCF::DEVICE_RAM_DISK, CCF::DIR_SYSTEM, directory));
    const std::filesystem::path dir(directory);
    const auto neighbour = [&](unsigned long key, double value) {
        CPI::TemporaryArchiveC archive(kNeighbourApp, key, 1);
        archive << value;
        ASSERT_TRUE(archive.Store());
    };
    const auto neighbourValue = [&](unsigned long key) {
        CPI::TemporaryArchiveC archive(kNeighbourApp, key);
        double value = 0.0;
        if (archive.Load()) {
            archive >> value;
        }
        return value;
    };
    const auto same = [](const REF::OffsetsT& a, const REF::OffsetsT& b) {
        return a.lineOffset == b.lineOffset && a.arcOffset == b.arcOffset && a.shiftAlong == b.shiftAlong &&
               a.rotation == b.rotation && a.heightShift == b.heightShift;
    };
    const REF::OffsetsT fresh{-4.0, 5.5, 0.25, 1.5, 2.0};
    struct CaseT {
        const char* before;
        std::function<void()> lay;
        REF::OffsetsT old;
        bool neighbours;
    };
    const CaseT cases[] = {
        {"no archive", [] {}, {}, false},
        {"kept offsets", [] { ASSERT_TRUE(REF::StoreOffsets({1.0, 2.0, 3.0, 0.5, -1.0})); }, {1.0, 2.0, 3.0, 0.5, -1.0},
         false},
        {"another layout between neighbours",
         [&] {
             neighbour(1, 11.0);
             CPI::TemporaryArchiveC other(10010, 7, 9);
             other << 4.0;
             ASSERT_TRUE(other.Store());
             neighbour(2, 22.0);
         },
         {},
         true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.before);
        const auto prepare = [&] {
            std::filesystem::remove(dir / "temp.afg");
            c.lay();
        };
        const auto writer = [&] {
            if (REF::StoreOffsets(fresh)) {
                TestSupport::KillSweep::note(kStored, 1);
            }
        };
        const auto check = [&](const TestSupport::KillSweep::Run& run) {
            SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
            const REF::OffsetsT read = REF::LoadOffsets();
            if (run.last(kStored, 0) != 0) {
                EXPECT_TRUE(same(read, fresh)) << "acknowledged offsets are kept";
            } else {
                EXPECT_TRUE(same(read, c.old) || same(read, fresh)) << "the old or the new offsets";
            }
            if (c.neighbours) {
                EXPECT_EQ(neighbourValue(1), 11.0);
                EXPECT_EQ(neighbourValue(2), 22.0);
            }
            return !::testing::Test::HasFailure();
        };
        const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(dir).before(prepare).sweep(writer, check);
        EXPECT_NE(whole.last(kStored, 0), 0) << "the run without a kill stored";
        EXPECT_FALSE(whole.calls.empty());
    }
}

// SHIFT F2 opens the settings screen of the reference's settings, made by
// the running reference line application, without the defaults key.
TEST_F(RefOffsetTest, ShiftF2OpensTheSettingsOfTheReference)
{
    ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
    auto* app = new REF::GPS::RefLineApplC; // its definition is not made: it shows nothing of its own
    auto* step = new GUI::ControllerC;
    step->SetTxtApplicationId(10010);
    auto* page = new REF::RefOffsetControllerC(step, m_model);
    ASSERT_TRUE(step->AddController(1, page, true));
    ASSERT_TRUE(app->AddController(REF::RefLineApplC::STEP_DEFINITION, step, true));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_SHIFT, GUI::KEY_F2});
    auto* config = dynamic_cast<REF::GPS::ConfigControllerC*>(page->GetController(0));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetGpsConfigModel(), m_settings);
    EXPECT_EQ(page->GetActiveController(), config);
    const FKDef* defaults = config->GetFunctionKey(GUI::FK_F5);
    EXPECT_TRUE(defaults == nullptr || !defaults->IsDefined());
    ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
}

} // namespace RefOffsetTests
