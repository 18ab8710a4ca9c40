#include "appframe/ABL_MainMenu.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_FactoryContainer.h"
#include "utilkit/UTL_TextTable.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace ABL {

namespace {

// The grouping: each group's commands in the order a surveyor looks for
// them.
constexpr long CONFIGURATION[] = {
    228, // real-time mode
    226, // rover
    224, // reference 1
    225, // reference 2
    216, // interfaces
    804, // NMEA output 1
    805, // NMEA output 2
    806, // PPS output
    208, // event input
    201, // antenna
    222, // point occupation
    223, // quality control
    235, // units and formats
    206, // display
    218, // lights and beep
    42,  // screen illumination on or off
    41,  // touch screen on or off
    219, // logging
    809, // tracking
    24,  // maximum or normal tracking
    808, // time and initial position
    221, // power up and down
    802, // tilt sensor
    807, // meteo sensor
    232, // seismic recording
    236, // external oscillator
};
constexpr long STATUS[] = {
    411, // position
    413, // satellites
    412, // real-time link
    6,   // connect or disconnect the GSM phone of the real-time link
    406, // logging
    410, // occupation
    403, // interfaces
    404, // receiver information
    407, // meteo sensor
    416, // tilt sensor
};
constexpr long JOBS[] = {
    940, // the jobs of a device: choose, delete
    941, // a new job
};

struct GroupRowT {
    unsigned short titleTok;
    std::span<const long> commands;
};
constexpr GroupRowT GROUPING[] = {{7546, CONFIGURATION}, {6068, STATUS}, {7852, JOBS}};
// "Other": the commands the grouping places nowhere.
constexpr unsigned short TOK_OTHER = 7724;

const CommandFactoryI* offered(long id)
{
    const CommandFactoryI* factory = CommandFactoryContainerC::Instance()->GetFactory(id);
    return factory != nullptr && !factory->StartsApplication() && IsMenuCommand(*factory) ? factory : nullptr;
}

bool placed(long id)
{
    return std::any_of(std::begin(GROUPING), std::end(GROUPING), [id](const GroupRowT& group) {
        return std::find(group.commands.begin(), group.commands.end(), id) != group.commands.end();
    });
}

// One group's page of commands.
class GroupMenuC : public GUI::ControllerC {
public:
    explicit GroupMenuC(const MainMenuC::GroupT& group)
        : m_commands(group.commands), m_page(new MenuPageC([this](std::size_t line) { Choose(line); }))
    {
        SetTitleTok(0, group.titleTok);
        SetFunctionKey(GUI::FK_F1, MenuContKey(this));
        for (long id : m_commands) {
            const CommandFactoryI* factory = CommandFactoryContainerC::Instance()->GetFactory(id);
            m_page->AddLine(factory != nullptr ? static_cast<unsigned short>(factory->GetApplId()) : 0,
                            factory != nullptr ? factory->GetMenuTok() : UTL::TextTableC::NO_TEXT);
        }
        (void)AddDialog(MainMenuC::DLG_GROUPS, m_page); // the first dialog: never refused
        (void)SetActiveDialog(MainMenuC::DLG_GROUPS, false); // added just above
    }

    void OnF1Pressed() override { m_page->ChooseSelected(); }

private:
    void Choose(std::size_t line)
    {
        if (GUI::ApplicationC* menu = GetAppBaseHost()) {
            (void)StartFromMenu(*menu, m_commands[line]); // a refusal showed why; the page stays
        }
    }

    std::vector<long> m_commands;
    MenuPageC* m_page;
};

} // namespace

MainMenuC::MainMenuC() : m_page(new MenuPageC([this](std::size_t line) { OpenGroup(line); }))
{
    SetCaptionTok(TOK_TITLE);
    SetFunctionKey(GUI::FK_F1, MenuContKey(this));

    for (const GroupRowT& row : GROUPING) {
        GroupT group{row.titleTok, {}};
        std::copy_if(row.commands.begin(), row.commands.end(), std::back_inserter(group.commands),
                     [](long id) { return offered(id) != nullptr; });
        m_groups.push_back(std::move(group));
    }
    GroupT other{TOK_OTHER, {}};
    for (long id : CommandFactoryContainerC::Instance()->GetKeys()) {
        if (!placed(id) && offered(id) != nullptr) {
            other.commands.push_back(id);
        }
    }
    m_groups.push_back(std::move(other));
    std::erase_if(m_groups, [](const GroupT& group) { return group.commands.empty(); });
    for (const GroupT& group : m_groups) {
        m_page->AddLine(0, group.titleTok);
    }
    (void)AddDialog(DLG_GROUPS, m_page); // the first dialog: never refused
    (void)SetActiveDialog(DLG_GROUPS, false); // added just above
}

void MainMenuC::OnF1Pressed()
{
    m_page->ChooseSelected();
}

void MainMenuC::OpenGroup(std::size_t line)
{
    auto* page = new GroupMenuC(m_groups[line]);
    if (!AddController(CTRL_GROUP, page, true)) {
        delete page;
    }
}

} // namespace ABL
