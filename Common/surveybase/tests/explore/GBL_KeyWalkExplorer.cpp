// The key walk explorer: random key walks from the desktop over the whole
// controller, the firmware running, every survey application plug-in loaded
// as the program loads them, message boxes on screen and answered by keys.
// A walk presses a seeded list of keys (with pauses that let time pass),
// then leaves to the desktop as a user would: ESC, CE for an entry that
// keeps ESC from leaving, the "Yes" of a box, STOP of a running occupation.
// A walk fails when a key is not handled within a minute (the loop's stack
// is reported), when the sanitisers stop the process, or when the desktop
// cannot be reached again. The firmware runs in real time beside the walk's
// manual clock, so a walk need not repeat alike on a machine under another
// load: this is a program to search with, not a test (walk.py runs seeds in
// parallel, shrink.py reduces a failing walk's keys).
//
// Without settings no walk runs. FS_KEY_WALK_SEEDS=first-last runs one walk
// a seed (an odd one on a job of points); FS_KEY_WALK_KEYS=code,code,... runs
// one walk of exactly those keys (0 is a pause of five seconds), from the
// start of the one seed given. FS_KEY_WALK_TRAIL names a file
// each walk writes its seed and every key to before pressing it, so that
// what a crashed process pressed can be read back; FS_KEY_WALK_SHOW prints
// the screen after every key.
#include "GblMeasuringFirmwareFixture.h"
#include "GblSurveyScreen.h"

#include "appframe/tests/AblPointStore.h"

#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_PluginModule.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using ScreenTest::Utf8;

constexpr uint16_t PAUSE = 0;
constexpr long PAUSE_MS = 5000;
// Time passes between any two keys, so that the screens' timers run.
constexpr long KEY_MS = 250;
constexpr auto KEY_BOUND = std::chrono::seconds(60);
constexpr int LEAVING_KEYS = 80;

struct WeightedKeyT {
    uint16_t key;
    unsigned weight;
};

// The keypad and the PC keyboard's extra keys, with how often a walk
// presses each; the OFF key would end the run.
std::vector<WeightedKeyT> keyTable()
{
    std::vector<WeightedKeyT> table{
        {GUI::KEY_ENTER, 8},        {GUI::KEY_ESC, 4},         {GUI::KEY_CE, 3},         {GUI::KEY_SHIFT, 5},
        {GUI::KEY_CURSOR_UP, 4},    {GUI::KEY_CURSOR_DOWN, 4}, {GUI::KEY_CURSOR_LEFT, 4}, {GUI::KEY_CURSOR_RIGHT, 4},
        {GUI::KEY_F1, 8},           {GUI::KEY_PROG, 3},        {GUI::KEY_USER, 3},       {GUI::KEY_CAPS, 1},
        {GUI::KEY_PLUS_MINUS, 1},   {GUI::KEY_SPACE, 1},       {GUI::KEY_DECIMAL_POINT, 1}, {PAUSE, 2},
    };
    for (uint16_t key = GUI::KEY_F2; key <= GUI::KEY_F6; ++key) {
        table.push_back({key, 4});
    }
    for (uint16_t key = GUI::KEY_F7; key <= GUI::KEY_F12; ++key) {
        table.push_back({key, 1});
    }
    for (uint16_t key = GUI::KEY_SHIFT_F7; key <= GUI::KEY_SHIFT_F12; ++key) {
        table.push_back({key, 1});
    }
    for (uint16_t key = '0'; key <= '9'; ++key) {
        table.push_back({key, 3});
    }
    for (uint16_t key : {'A', 'B', 'P', 'X'}) {
        table.push_back({key, 1});
    }
    for (uint16_t key = GUI::KEY_PAD_0; key <= GUI::KEY_PAD_9; key += 3) {
        table.push_back({key, 1});
    }
    return table;
}

// The keys of the walk of `seed`: 300 to 500 of them.
std::vector<uint16_t> walkOfSeed(unsigned seed)
{
    static const std::vector<WeightedKeyT> table = keyTable();
    unsigned total = 0;
    for (const WeightedKeyT& entry : table) {
        total += entry.weight;
    }
    std::mt19937 random(seed);
    std::vector<uint16_t> keys(300 + random() % 201);
    for (uint16_t& key : keys) {
        unsigned pick = random() % total;
        auto entry = table.begin();
        while (pick >= entry->weight) {
            pick -= entry->weight;
            ++entry;
        }
        key = entry->key;
    }
    return keys;
}

std::vector<uint16_t> parseKeys(const std::string& text)
{
    std::vector<uint16_t> keys;
    std::istringstream list(text);
    for (std::string code; std::getline(list, code, ',');) {
        keys.push_back(static_cast<uint16_t>(std::stoul(code)));
    }
    return keys;
}

// What to walk: the keys of each seed given, or the one list of keys given
// (with the start of the seed given, or of seed 0). An odd seed starts with
// a measurement job of a few points, so that the applications have points
// to work on.
struct WalkT {
    unsigned seed = 0;
    std::vector<uint16_t> keys;
    bool withPoints() const { return seed % 2 == 1; }
};

std::vector<WalkT> walksAsked()
{
    unsigned first = 0;
    unsigned last = 0;
    int read = 0;
    if (const char* seeds = std::getenv("FS_KEY_WALK_SEEDS")) {
        read = std::sscanf(seeds, "%u-%u", &first, &last);
        if (read == 1) {
            last = first;
        }
    }
    if (const char* keys = std::getenv("FS_KEY_WALK_KEYS")) {
        return {WalkT{first, parseKeys(keys)}};
    }
    std::vector<WalkT> walks;
    for (unsigned seed = first; read >= 1 && seed <= last; ++seed) {
        walks.push_back(WalkT{seed, walkOfSeed(seed)});
    }
    return walks;
}

// Appends to the trail file, unbuffered, so that a killed process leaves
// all it wrote.
class TrailC {
public:
    TrailC()
    {
        if (const char* path = std::getenv("FS_KEY_WALK_TRAIL")) {
            m_fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        }
    }
    ~TrailC()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    TrailC(const TrailC&) = delete;
    TrailC& operator=(const TrailC&) = delete;

    void write(const std::string& text) const
    {
        if (m_fd >= 0) {
            (void)!::write(m_fd, text.data(), text.size()); // a trail that cannot be written only loses the trail
        }
    }

private:
    int m_fd = -1;
};

// Reports a key that is not handled within the bound: the loop's thread
// gets SIGSEGV, whose sanitiser report shows where it stands.
class WatchdogC {
public:
    WatchdogC() : m_loop(::pthread_self()), m_thread([this] { watch(); }) {}
    ~WatchdogC()
    {
        m_done = true;
        m_thread.join();
    }
    WatchdogC(const WatchdogC&) = delete;
    WatchdogC& operator=(const WatchdogC&) = delete;

    void stepped(std::size_t step, uint16_t key)
    {
        m_key = key;
        m_step = step;
    }

private:
    void watch()
    {
        std::size_t seen = m_step;
        auto since = std::chrono::steady_clock::now();
        while (!m_done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (m_step != seen) {
                seen = m_step;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > KEY_BOUND) {
                std::fprintf(stderr, "key walk: step %zu (key %u) not handled within %lld s\n", seen,
                             static_cast<unsigned>(m_key.load()), static_cast<long long>(KEY_BOUND.count()));
                ::pthread_kill(m_loop, SIGSEGV);
                return;
            }
        }
    }

    pthread_t m_loop;
    std::atomic<std::size_t> m_step{0};
    std::atomic<uint16_t> m_key{0};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// The plug-ins the program loads, in its order; loaded by the first walk
// and held, as the program holds them, until the tests end.
class PluginsC : public ::testing::Environment {
public:
    static void Load()
    {
        static PluginsC* const plugins = [] {
            auto* environment = new PluginsC;
            ::testing::AddGlobalTestEnvironment(environment); // the framework owns it
            return environment;
        }();
        if (!plugins->m_modules.empty()) {
            return;
        }
        for (const char* name : {"stakeapp", "reflineapp", "calcapp", "roadsapp", "refplaneapp", "csysapp"}) {
            ABL::PluginModuleC& plugin = plugins->m_modules.emplace_back();
            ASSERT_TRUE(plugin.open(TestSupport::builtModule(name).string())) << plugin.lastError();
        }
    }
    void TearDown() override { m_modules.clear(); }

private:
    std::list<ABL::PluginModuleC> m_modules;
};

class KeyWalkTest : public GBL::TEST::MeasuringFirmwareTest, public ::testing::WithParamInterface<WalkT> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PluginsC::Load());
        MeasuringFirmwareTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(false); // boxes on screen, answered by the walk's keys
        GUI::DesktopC::Instance()->Reset();
        ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
        if (GetParam().withPoints()) {
            using Jobs = ABL::TEST::JobFixture;
            const ODM::DbDatabaseInfoC info = Jobs::createJob("WALK", GBL::TEST::SURVEY_JOB_DEVICE, u"WALK");
            ASSERT_TRUE(Jobs::system().ActivateMeasJob(info, GBL::TEST::SURVEY_JOB_DEVICE));
            ASSERT_TRUE(Jobs::system().ActivateDataJob(info, GBL::TEST::SURVEY_JOB_DEVICE));
            ODM::DbDatabaseC* job = Jobs::system().GetMeasJobDatabase(false);
            ASSERT_NE(job, nullptr);
            const char16_t* ids[] = {u"P1", u"P2", u"P3", u"P4", u"P5"};
            for (std::size_t i = 0; i < std::size(ids); ++i) {
                const double step = static_cast<double>(i);
                ABL::TEST::storeMeasurement(job, ids[i],
                                            ABL::TEST::measuredAt(0.8 + 1e-6 * step, 0.17 + 2e-6 * step, 400.0 + step),
                                            1.0 + step);
            }
        }
    }
    void TearDown() override
    {
        GBL::TEST::closeSurveyScreensAndJobs();
        MeasuringFirmwareTest::TearDown();
        GUI::DesktopC::Instance()->Reset();
    }

    static bool OnTheDesktop()
    {
        return GUI::PresentationLoopC::GetModalDepth() == 0 && GUI::AppMgntC::Instance()->GetActiveApp() == nullptr;
    }
    // The soft key labelled `label` (case aside), or -1.
    static int SoftKey(const GUI::ScreenTextT& screen, const char* label)
    {
        for (int i = 0; i < 6; ++i) {
            const std::string text = Utf8(screen.keys[i]);
            bool same = text.size() == std::char_traits<char>::length(label);
            for (std::size_t c = 0; same && c < text.size(); ++c) {
                same = std::toupper(static_cast<unsigned char>(text[c])) == label[c];
            }
            if (same) {
                return i;
            }
        }
        return -1;
    }
    // The next key on the way back to the desktop. In a box: its "Yes",
    // "Cont" or "OK", then its other keys, ESC and ENTER, one more each time
    // the way stays in the same place (title, box). On a screen, in turn:
    // STOP of a running occupation (or ESC), ESC, CE for an entry that keeps
    // ESC from leaving, SHIFT for the soft keys of the other level.
    uint16_t LeavingKey()
    {
        const GUI::ScreenTextT screen = GUI::DesktopC::Instance()->GetScreenText();
        const int depth = GUI::PresentationLoopC::GetModalDepth();
        const std::string place = std::to_string(depth) + Utf8(screen.title) +
                                  (depth > 0 && !screen.lines.empty() ? Utf8(screen.lines[0]) : std::string());
        m_tries = place == m_lastLeavingPlace ? m_tries + 1 : 0;
        m_lastLeavingPlace = place;
        if (depth > 0) {
            std::vector<uint16_t> ways;
            const auto softKey = [&](int index) { ways.push_back(static_cast<uint16_t>(GUI::KEY_F1 + index)); };
            for (const char* answer : {"YES", "CONT", "OK"}) {
                if (const int key = SoftKey(screen, answer); key >= 0) {
                    softKey(key);
                }
            }
            for (int key = 0; key < 6; ++key) {
                if (!screen.keys[key].empty() && std::find(ways.begin(), ways.end(), GUI::KEY_F1 + key) == ways.end()) {
                    softKey(key);
                }
            }
            ways.push_back(GUI::KEY_ESC);
            ways.push_back(GUI::KEY_ENTER);
            return ways[m_tries % ways.size()];
        }
        const int stop = SoftKey(screen, "STOP");
        const uint16_t ways[] = {stop >= 0 ? static_cast<uint16_t>(GUI::KEY_F1 + stop) : GUI::KEY_ESC, GUI::KEY_ESC,
                                 GUI::KEY_CE, GUI::KEY_SHIFT};
        return ways[m_tries % std::size(ways)];
    }

    // Presses the walk's keys one by one, each from a call queued after the
    // key before, so that a key which opens a box is followed by the next
    // inside the box's own loop; then leaves to the desktop. Time passes
    // before each key outside boxes (a box's loop lets it pass by itself
    // when idle); a box a timer opens meanwhile gets the next key.
    void Step(std::size_t step)
    {
        uint16_t key = PAUSE;
        if (step < m_keys.size()) {
            key = m_keys[step];
        } else if (OnTheDesktop()) {
            m_walked = true;
            return;
        } else if (step >= m_keys.size() + LEAVING_KEYS) {
            m_walked = true;
            m_stuck = GUI::DesktopC::Instance()->GetScreenText().Dump();
            GUI::PresentationLoopC::Quit(); // ends the boxes still open
            return;
        } else {
            key = LeavingKey();
        }
        m_watchdog->stepped(step, key);
        m_trail.write(std::to_string(key) + (step + 1 == m_keys.size() ? " |" : ",")); // "|": the walk's end
        if (GUI::PresentationLoopC::GetModalDepth() > 0) {
            Press(step, key);
            return;
        }
        bool pressed = false;
        GUI::PresentationLoopC::Post([&pressed, this, step, key] {
            if (!pressed && GUI::PresentationLoopC::GetModalDepth() > 0) { // a box of a timer
                pressed = true;
                Press(step, key);
            }
        });
        GUI::PresentationLoopC::AdvanceTime(key == PAUSE ? PAUSE_MS : KEY_MS);
        if (!pressed) {
            pressed = true;
            Press(step, key);
        }
    }
    void Press(std::size_t step, uint16_t key)
    {
        if (key != PAUSE) {
            GUI::PresentationLoopC::PostKey(key);
        }
        if (m_show) {
            GUI::PresentationLoopC::Post([step, key] {
                std::fprintf(stderr, "key walk: step %zu key %u depth %d\n%s", step, static_cast<unsigned>(key),
                             GUI::PresentationLoopC::GetModalDepth(),
                             GUI::DesktopC::Instance()->GetScreenText().Dump().c_str());
            });
        }
        GUI::PresentationLoopC::Post([this, step] { Step(step + 1); });
    }

    const bool m_show = std::getenv("FS_KEY_WALK_SHOW") != nullptr; // every screen on standard error
    std::vector<uint16_t> m_keys;
    const TrailC m_trail;
    std::optional<WatchdogC> m_watchdog; // on the loop's thread
    bool m_walked = false;
    std::string m_stuck; // the screen the way back ended on, when it did not reach the desktop
    std::string m_lastLeavingPlace;
    std::size_t m_tries = 0; // how often in a row the way back found itself in that place
};

TEST_P(KeyWalkTest, TheDesktopIsReachedAgainAfterTheKeys)
{
    const WalkT& walk = GetParam();
    m_keys = walk.keys;
    m_trail.write("seed " + std::to_string(walk.seed) + ": ");
    m_watchdog.emplace();
    GUI::PresentationLoopC::Post([this] { Step(0); });
    while (!m_walked) {
        GUI::PresentationLoopC::ProcessPending();
    }
    m_watchdog.reset();
    m_trail.write("\n");
    if (!m_stuck.empty()) {
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual); // after the quit
    }
    EXPECT_EQ(m_stuck, "") << "the screen after the walk of seed " << walk.seed << " and " << LEAVING_KEYS
                           << " keys to leave";
}

// A walk's name in failures: its seed.
void PrintTo(const WalkT& walk, std::ostream* out)
{
    *out << "seed " << walk.seed << ", " << walk.keys.size() << " keys";
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KeyWalkTest);
INSTANTIATE_TEST_SUITE_P(Walks, KeyWalkTest, ::testing::ValuesIn(walksAsked()),
                         [](const ::testing::TestParamInfo<WalkT>& info) {
                             return "seed" + std::to_string(info.param.seed);
                         });

} // namespace
