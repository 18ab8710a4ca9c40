#include "appframe/ABL_ProgramMenu.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_SurveyApplication.h"
#include "appframe/ABL_SurveyExecuteTester.h"
#include "uikit/GUI_AppMgnt.h"

#include <algorithm>

namespace ABL {

namespace {

// Application numbers start here; the lines below them follow.
constexpr long FIRST_APPLICATION_NUMBER = 10000;

using SurveyCommandC = ApplicationCommandC<SurveyApplicationC, SurveyApplicationC::APPLICATION_TYPE, SurveyExecuteTesterC>;
static_assert(ProgramMenuC::LINE_SURVEY == SurveyApplicationC::APPLICATION_TYPE);

} // namespace

ProgramMenuC::ProgramMenuC() : m_page(new MenuPageC([this](std::size_t line) { Choose(line); }))
{
    SetCaptionTok(TOK_TITLE);
    SetFunctionKey(GUI::FK_F1, MenuContKey(this));

    if (SurveyApplicationC::IsPresent()) {
        m_commands.push_back(LINE_SURVEY);
        m_page->AddLine(0, SurveyApplicationC::TOK_SURVEY);
    }
    const CommandFactoryContainerC* registry = CommandFactoryContainerC::Instance();
    std::vector<long> ids = registry->GetKeys();
    std::stable_partition(ids.begin(), ids.end(), [](long id) { return id >= FIRST_APPLICATION_NUMBER; });
    for (long id : ids) {
        const CommandFactoryI* factory = registry->GetFactory(id);
        if (factory == nullptr || !factory->StartsApplication() || !IsMenuCommand(*factory)) {
            continue;
        }
        m_commands.push_back(id);
        m_page->AddLine(static_cast<unsigned short>(factory->GetApplId()), factory->GetMenuTok());
    }
    (void)AddDialog(DLG_MENU, m_page); // the first dialog: never refused
    (void)SetActiveDialog(DLG_MENU, false); // added just above
}

void ProgramMenuC::OnF1Pressed()
{
    m_page->ChooseSelected();
}

void ProgramMenuC::Choose(std::size_t line)
{
    const long id = m_commands[line];
    GUI::AppMgntC* apps = GUI::AppMgntC::Instance();
    if (GUI::ApplicationC* running = apps->GetApplication(id); running != nullptr && running != this) {
        // Shown again on top, as it was left.
        if (apps->RemoveApp(running) && apps->AddApplication(running)) {
            (void)Close(GUI::EC_KEY_CONT, false); // beneath it; refused only when closed already
        }
        return;
    }
    if (id != LINE_SURVEY) {
        (void)StartFromMenu(*this, id); // a refusal showed why; the menu stays
        return;
    }
    SurveyCommandC survey;
    (void)StartFromMenu(*this, survey); // as above
}

} // namespace ABL
