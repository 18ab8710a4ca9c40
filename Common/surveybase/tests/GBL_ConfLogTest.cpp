// The raw-data logging page driven by key scripts over configuration sets
// of each real-time mode: what the mode, rate and files lines show of a
// stored item and what CONT stores back, the question when a set without
// real time logs nothing, and the ranges loading keeps to.
#include "GBL_ConfLog.h"
#include "GblConfigScreenFixture.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qcf/QCF_RtmeConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GblConfLogTests {

using DataT = QCF::RawDataLogConfigC::DataT;
// SetOfMode turns these into configuration: Rover gives the set an active real-time input,
// Reference an active real-time output, and None leaves both as OtherSet supplied them.
enum class RealTimeT { Rover, Reference, None };

// The tests share one pattern: make a set, store a raw-data item in it, open the page on that set,
// press keys, then read the item back from the set. The set's proxy links the steps, so store,
// page and read-back must be given the same one.
class ConfLogTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        GBL::TEST::ConfigScreenFixture::SetUp();
        SetSensorType(3); // a rover with real time in and out
    }
    // A set of its own in the real-time mode.
    CCF::ConfigSetProxyPtrT SetOfMode(RealTimeT mode, const char* name)
    {
        // The helper returns a value, so its checks are EXPECT: gtest's ASSERT macros need a
        // function returning void. A failed activation is reported, but the test goes on with the
        // set.
        CCF::ConfigSetProxyPtrT proxy = OtherSet(name);
        if (mode == RealTimeT::Rover) {
            QCF::RtmeInConfigC in;
            EXPECT_EQ(CPI::RC_OK, in.get(proxy));
            // The vector gets its size before index 0 is used, as the item read from the set may
            // hold a different number of entries.
            in.m_vecItems.resize(1);
            in.m_vecItems[0].setActive(true);
            in.m_vecItems[0].setPort(1);
            EXPECT_EQ(CPI::RC_OK, in.activate(proxy, false));
        } else if (mode == RealTimeT::Reference) {
            QCF::RtmeOutConfigC out;
            out.m_vecItems.resize(2);
            out.m_vecItems[0].setActive(true);
            out.m_vecItems[0].setPort(2);
            EXPECT_EQ(CPI::RC_OK, out.activate(proxy, false));
        }
        return proxy;
    }
    // Reads a new item from the set, so the result is what was activated there and not what an
    // open page holds but has not stored yet.
    static DataT Stored(const CCF::ConfigSetProxyPtrT& proxy)
    {
        QCF::RawDataLogConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get(proxy));
        return item.getData();
    }
    static void Store(const CCF::ConfigSetProxyPtrT& proxy, const DataT& data)
    {
        QCF::RawDataLogConfigC item;
        item.setData(data);
        // A failing ASSERT leaves this helper alone; the calling test carries on.
        ASSERT_EQ(CPI::RC_OK, item.activate(proxy, false));
    }
    static void Open(const CCF::ConfigSetProxyPtrT& proxy)
    {
        auto* screen = new GBL::ConfLogControllerC;
        // The model gets its set before the screen opens, so that the page loads from this set.
        screen->GetConfigModelC()->SetConfigSetProxy(proxy);
        OpenScreen(screen);
    }
    // The line of the shown page (the files sub-page once open).
    static GUI::ComboLineCtrlC* Line(long id)
    {
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        GUI::ControllerC* screen = single != nullptr ? single->GetSingleController() : nullptr;
        // One level down: with the files sub-page open, its controller is the active one and the
        // lines are looked up there. The same id lookup thus serves both pages, but a line of the
        // page beneath is not searched for while the sub-page is open.
        if (screen != nullptr && screen->GetActiveController() != nullptr) {
            screen = screen->GetActiveController();
        }
        GUI::BaseDialogC* page = screen != nullptr ? screen->GetActiveDialog() : nullptr;
        // Null when no page is open, the id is not on it or the control is of another type.
        // Selected and SelectedTok turn that into a value that fails the comparison; callers that
        // use the pointer directly need the page open.
        return page != nullptr ? dynamic_cast<GUI::ComboLineCtrlC*>(page->Find(id, true)) : nullptr;
    }
    static std::string Selected(long id)
    {
        const GUI::ComboLineCtrlC* line = Line(id);
        return line != nullptr ? ScreenTest::Utf8(line->GetInputCtrl()->GetDisplayStr().View()) : "(no line)";
    }
    static unsigned short SelectedTok(long id)
    {
        const GUI::ComboLineCtrlC* line = Line(id);
        return line != nullptr ? line->GetComboBoxCtrl()->GetSelectedTok() : 0;
    }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
};

TEST_F(ConfLogTest, TheModeLineFollowsTheSetsRealTimeModeAndStoresWhatItShows)
{
    struct CaseT {
        RealTimeT realTime;
        uint8_t stored;
        const char* shown;
        uint8_t after;
    };
    // CONT stores what the line shows, even with no key pressed. A stored 3 in a set without real
    // time is shown as "Always" and comes back as 2; a reference has just "No" and "Yes", so 2 and
    // 3 come back as 1.
    const CaseT cases[] = {
        {RealTimeT::Rover, 0, "Off", 0},           {RealTimeT::Rover, 1, "Static only", 1},
        {RealTimeT::Rover, 2, "Always", 2},        {RealTimeT::Rover, 3, "No reference data", 3},
        {RealTimeT::None, 0, "Off", 0},            {RealTimeT::None, 1, "Static only", 1},
        {RealTimeT::None, 2, "Always", 2},         {RealTimeT::None, 3, "Always", 2},
        {RealTimeT::Reference, 0, "No", 0},        {RealTimeT::Reference, 1, "Yes", 1},
        {RealTimeT::Reference, 2, "Yes", 1},       {RealTimeT::Reference, 3, "Yes", 1},
    };
    ABL::MessageAnswersC::SetHeadless(true);
    int n = 0;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(c.stored) + " shown " + c.shown);
        // The counter gives each case a set of its own, mode0 to mode11, so nothing stored by one
        // case reaches the next.
        const CCF::ConfigSetProxyPtrT proxy = SetOfMode(c.realTime, ("mode" + std::to_string(n++)).c_str());
        DataT data;
        data.logMode = c.stored;
        // 20 s lies within the range that loading keeps, so the value must survive CONT even in
        // the cases where its line is invisible.
        data.logAfterTime = BSS::TIM::GpsC(0, 20000);
        Store(proxy, data);
        Open(proxy);
        EXPECT_EQ(Selected(GBL::ConfLogDlgC::LINE_MODE), c.shown);
        EXPECT_EQ(!Line(GBL::ConfLogDlgC::LINE_LOG_AFTER)->IsInvisible(), std::string(c.shown) == "No reference data");
        ABL::MessageAnswersC::Push(4); // logging off without real time: yes, so
        Press({GUI::KEY_F1});
        // Cases that ask nothing leave the pushed answer behind; without this it would answer a
        // question in a later case.
        ABL::MessageAnswersC::Clear();
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(Stored(proxy).logMode, c.after);
        EXPECT_EQ(Stored(proxy).logAfterTime.getMilliseconds(), 20000u) << "the time the page keeps";
    }
    ABL::MessageAnswersC::SetHeadless(false);
}

// A set without real time that logs nothing: CONT asks; no keeps the page
// open on the mode line with nothing stored.
TEST_F(ConfLogTest, LoggingOffWithoutRealTimeAsksBeforeStoring)
{
    const CCF::ConfigSetProxyPtrT proxy = SetOfMode(RealTimeT::None, "none");
    DataT data;
    data.logMode = 2;
    Store(proxy, data);
    Open(proxy);
    // 8 is no and 4 is yes. The answer is queued before the keys are pressed, because the question
    // comes up while F1 is being handled.
    ABL::MessageAnswersC::Push(8);
    Press({GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_LEFT, GUI::KEY_F1}); // Always -> Static only -> Off
    EXPECT_TRUE(IsOpen()) << "no: the page stays";
    EXPECT_EQ(Selected(GBL::ConfLogDlgC::LINE_MODE), "Off");
    EXPECT_EQ(Stored(proxy).logMode, 2);
    ABL::MessageAnswersC::Push(4);
    Press({GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Stored(proxy).logMode, 0);
    ABL::MessageAnswersC::Clear();
}

TEST_F(ConfLogTest, TheRateLineShowsAStoredRateAndStoresItAsBothRates)
{
    struct CaseT {
        const char* what;
        uint32_t stored;
        const char* shown;
        std::vector<uint16_t> keys;
        uint32_t after;
    };
    // A rate without a list text, such as 7000 ms, shows empty and is stored back untouched. 40 ms
    // is shown as 5.0s, so one step left stores 4000. From 300 s, one step right goes round to the
    // shortest rate, 50 ms.
    const CaseT cases[] = {
        {"1 s as it is", 1000, "1.0s", {}, 1000},
        {"1 s, one step on", 1000, "1.0s", {GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT}, 2000},
        {"7 s: no text", 7000, "", {}, 7000},
        {"40 ms: outside the list's range", 40, "5.0s", {GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT}, 4000},
        {"300 s, one step on wraps round", 300000, "300.0s", {GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT}, 50},
    };
    const CCF::ConfigSetProxyPtrT proxy = SetOfMode(RealTimeT::Rover, "rates");
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        DataT data;
        data.logMode = 2;
        // 9999 differs from all the rates in the table, so the last check can tell whether CONT
        // wrote the static rate or left it alone.
        data.staticRate = 9999;
        data.kinematicRate = c.stored;
        Store(proxy, data);
        Open(proxy);
        EXPECT_EQ(Selected(GBL::ConfLogDlgC::LINE_RATE), c.shown);
        for (const uint16_t key : c.keys) {
            // Posted ahead of F1, so the rate is changed before CONT stores it. Cursor down first
            // leaves the mode line, where the page opens.
            GUI::PresentationLoopC::PostKey(key);
        }
        Press({GUI::KEY_F1});
        EXPECT_FALSE(IsOpen());
        const DataT stored = Stored(proxy);
        EXPECT_EQ(stored.kinematicRate, c.after);
        EXPECT_EQ(stored.staticRate, c.keys.empty() ? 9999u : c.after) << "a changed rate goes into both";
    }
}

// Loading keeps each time to its line's range: log after 1 to 30000 s,
// log at least 5 to 180 min (the line's own range, also on load).
TEST_F(ConfLogTest, LoadingKeepsTheTimesToTheRangesOfTheirLines)
{
    struct CaseT {
        uint32_t logAfterMs;
        uint32_t logForMs;
        const char* logAfterShown;
        const char* logForShown;
    };
    // A time out of range becomes 5, not the nearest limit: 30001 s shows 5 and not 30000, and 181
    // min shows 5 and not 180. The limits themselves, 1 and 30000 s, 180 min, are kept.
    const CaseT cases[] = {
        {500, 120 * 60000, "5", "120"},
        {30000000, 150 * 60000, "30000", "150"},
        {30001000, 180 * 60000, "5", "180"},
        {1000, 181 * 60000, "1", "5"},
        {1000, 4 * 60000, "1", "5"},
    };
    const CCF::ConfigSetProxyPtrT proxy = SetOfMode(RealTimeT::Rover, "times");
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.logAfterMs) + " " + std::to_string(c.logForMs));
        DataT data;
        // Mode 3 on a rover is the choice that makes the log-after line visible.
        data.logMode = 3;
        data.logAfterTime = BSS::TIM::GpsC(0, c.logAfterMs);
        data.logForMinimum = BSS::TIM::GpsC(0, c.logForMs);
        Store(proxy, data);
        Open(proxy);
        EXPECT_EQ(Selected(GBL::ConfLogDlgC::LINE_LOG_AFTER), c.logAfterShown);
        EXPECT_EQ(Selected(GBL::ConfLogDlgC::LINE_LOG_FOR_MINIMUM), c.logForShown);
        // The page is closed without CONT, and the pending events are worked off before the next
        // case opens its own page.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The files sub-page: split on, two hours, delete after four weeks and two
// days; the page stores it all with CONT and shows it again.
TEST_F(ConfLogTest, TheFilesSubPageSplitsAndDeletesAsChosen)
{
    const CCF::ConfigSetProxyPtrT proxy = SetOfMode(RealTimeT::Rover, "files");
    DataT data;
    // Logging must be on, as F6 is not offered while it is off.
    data.logMode = 1;
    data.splitFiles = false;
    data.fileSplitTime = BSS::TIM::GpsC(0, 3600000);
    data.deleteFilesAfter = BSS::TIM::GpsC(0, 86400000);
    Store(proxy, data);
    Open(proxy);
    Press({GUI::KEY_F6});
    using Files = GBL::ConfLogFilesDlgC;
    const auto state = [](long id) { return Line(id)->GetCtrlState(); };
    EXPECT_EQ(state(Files::LINE_INTERVAL), GUI::BaseCtrlC::CS_Disabled) << "split no";
    EXPECT_EQ(state(Files::LINE_DELETE_AFTER), GUI::BaseCtrlC::CS_Disabled);
    EXPECT_EQ(SelectedTok(Files::LINE_INTERVAL), 8061) << "1 h";
    Press({GUI::KEY_CURSOR_LEFT}); // split yes
    EXPECT_EQ(state(Files::LINE_INTERVAL), GUI::BaseCtrlC::CS_ReadWrite);
    EXPECT_EQ(state(Files::LINE_DELETE), GUI::BaseCtrlC::CS_ReadWrite);
    EXPECT_EQ(state(Files::LINE_DELETE_AFTER), GUI::BaseCtrlC::CS_Disabled) << "delete no";
    // From the split line: down to the interval, one step right from 1 h to 2 h, down twice past a
    // line left unchanged to the delete line, then left for yes.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN,
           GUI::KEY_CURSOR_LEFT});
    EXPECT_EQ(state(Files::LINE_DELETE_AFTER), GUI::BaseCtrlC::CS_ReadWrite) << "delete yes";
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT}); // one day -> four weeks and two days
    EXPECT_EQ(SelectedTok(Files::LINE_DELETE_AFTER), 6131);
    Press({GUI::KEY_F1});
    EXPECT_TRUE(IsOpen()) << "the sub-page closed, the page stays";
    EXPECT_FALSE(Stored(proxy).splitFiles) << "nothing stored before the page's CONT";
    Press({GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    const DataT stored = Stored(proxy);
    EXPECT_TRUE(stored.splitFiles);
    EXPECT_EQ(stored.fileSplitTime.getMilliseconds(), 7200000u);
    EXPECT_FALSE(stored.splitTracks);
    EXPECT_TRUE(stored.deleteFiles);
    // The time is held as weeks plus milliseconds within the week: 4 weeks and 172800000 ms, which
    // is two days, make 30 days.
    EXPECT_EQ(stored.deleteFilesAfter.getWeek(), 4);
    EXPECT_EQ(stored.deleteFilesAfter.getMilliseconds(), 172800000u);

    struct ShownT {
        BSS::TIM::GpsC after;
        unsigned short token;
    };
    // Two days, one week and one day each have their own entry. The last case, 5 s, matches none
    // and is shown as the one-day entry.
    const ShownT shown[] = {{{4, 172800000}, 6131}, {{0, 172800000}, 8068}, {{1, 0}, 8069}, {{0, 86400000}, 8067},
                            {{0, 5000}, 8067}};
    for (const ShownT& s : shown) {
        SCOPED_TRACE(s.token);
        // Starts from the stored item and changes the time alone, so splitting and deleting stay
        // on as chosen above.
        DataT again = Stored(proxy);
        again.deleteFilesAfter = s.after;
        Store(proxy, again);
        Open(proxy);
        Press({GUI::KEY_F6});
        EXPECT_EQ(SelectedTok(Files::LINE_DELETE_AFTER), s.token);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The key's label follows the mode line as it is changed on the page; nothing is stored in
// between.
TEST_F(ConfLogTest, F6OffersTheFilesOnlyWhileLogging)
{
    const CCF::ConfigSetProxyPtrT proxy = SetOfMode(RealTimeT::Rover, "keys");
    Store(proxy, DataT());
    Open(proxy);
    // Index 5 is F6, the keys counting from 0. The lambda reads the screen anew at each call, so
    // it sees the label after the latest key press.
    const auto f6 = [] { return ScreenTest::Utf8(Screen().keys[5]); };
    EXPECT_EQ(f6(), "") << "logging off";
    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(f6(), "FILES");
    Press({GUI::KEY_CURSOR_LEFT});
    EXPECT_EQ(f6(), "");
}

} // namespace GblConfLogTests
