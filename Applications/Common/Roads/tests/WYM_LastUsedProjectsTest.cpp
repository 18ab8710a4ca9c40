// The recently used projects on the simulated drives: the projects of
// both devices merged newest first by their last use, a project never
// used left out, seven lines at most, each the name and the device.
#include "ProjectFixture.h"

#include "WYM_LastUsed.h"

#include "Api/ODM_DbJob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace WymLastUsedProjectsTests {

using namespace WYM;
using WymTest::CARD;
using WymTest::MEMORY;

// Creates project databases with a chosen last use on both devices, then builds the controller,
// which has its sorted entries ready after construction. Projects must therefore exist before the
// controller does. The controller keeps every used project, and the limit of seven applies only to
// the lines of its dialog.
class LastUsedProjectsTest : public WymTest::ProjectFixture {
protected:
    // A project last used at `lastUse` (0: never).
    static void MakeProject(const char16_t* name, eDevicesT device, double lastUse)
    {
        ODM::DbDatabaseInfoC info;
        info.SetJobName(name);
        ASSERT_TRUE(CreateJobDatabase(info, device, PROJECT_SUB_KIND, "test", [&](ODM::DbDatabaseC& database) {
            database.GetJobObject()->SetName(name);
            database.GetJobObject()->SetSubKind(ODM::DbJobC::SubKindT(PROJECT_SUB_KIND));
            // The last use is stored in the job object through this setter, whatever its name
            // suggests; it is the value the order depends on.
            database.GetJobObject()->SetInterseptionCircle(lastUse);
            return true;
        }));
    }
    // Joins name and device into one string, so a single comparison covers order, name and device.
    // Any device other than CARD is written as memory.
    static std::vector<std::string> Names(const LastUsedProjectsControllerC& screen)
    {
        std::vector<std::string> names;
        for (const auto& entry : screen.GetEntries()) {
            names.push_back(WymTest::utf8(entry.name.c_str()) + (entry.device == CARD ? "/card" : "/memory"));
        }
        return names;
    }
};

// The times differ by tenths and alternate between the devices, so listing one device after the
// other would fail: 61000.7, 61000.6, 61000.5. Both 0.0 and -1.0 count as never used.
TEST_F(LastUsedProjectsTest, BothDevicesMergedNewestFirstWithoutTheNeverUsed)
{
    MakeProject(u"North", CARD, 61000.5);
    MakeProject(u"South", MEMORY, 61000.7);
    MakeProject(u"Fresh", CARD, 0.0);
    MakeProject(u"East", MEMORY, 61000.6);
    MakeProject(u"West", CARD, -1.0);
    LastUsedProjectsControllerC screen;
    EXPECT_EQ((std::vector<std::string>{"South/memory", "East/memory", "North/card"}), Names(screen));
    const std::u16string line(LastUsedProjectsControllerC::LineText(screen.GetEntries().front()).c_str());
    EXPECT_EQ(u"South (" + std::u16string(StringC(ROADS_TEXT_APP, 387).c_str()) + u")", line);
}

TEST_F(LastUsedProjectsTest, SevenLinesAtMost)
{
    for (int i = 0; i < 9; ++i) {
        // Gives P1 to P9; one digit is enough for nine projects. The last use rises with the
        // number, so P9 is the newest.
        const std::u16string name = u"P" + std::u16string(1, static_cast<char16_t>(u'1' + i));
        MakeProject(name.c_str(), CARD, 61000.0 + i);
    }
    auto* screen = new LastUsedProjectsControllerC();
    ASSERT_EQ(9u, screen->GetEntries().size());
    // Activation comes before the dialog is fetched and its lines are counted.
    screen->OnControllerActivated();
    auto* list = dynamic_cast<LastUsedDlgC*>(screen->GetDialog(LastUsedProjectsControllerC::DLG_LIST));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(LastUsedDlgC::MAX_LINES, list->GetLineCount()) << "the seven most recently used";
    EXPECT_EQ("P9", WymTest::utf8(screen->GetEntries().front().name.c_str()));
    delete screen;
}

} // namespace WymLastUsedProjectsTests
