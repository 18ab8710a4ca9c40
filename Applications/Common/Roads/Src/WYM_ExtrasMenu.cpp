/*
 * Builds a menu from the commands listed by the active set-out method and returns the choice as
 * the controller's close code. Item numbers are command ids less XC_PLACEHOLDER, so 5004 becomes
 * item 4 and closing adds the 5000 back. The dialog fills itself in OnInitDialog, restores the
 * last choice when activated and stores it when hidden. The controller observes the dialog and
 * closes on a choice.
 */
#include "WYM_ExtrasMenu.h"

#include "WYM_ConfigContainer.h"
#include "WYM_ExtrasCommands.h"
#include "WYM_MenuConfig.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SlopeSetoutMethod.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MenuState.h"

#include <memory>

namespace WYM {

namespace {

constexpr unsigned short EXTRAS_MENU_EVENT = 7;
constexpr unsigned short PLACEHOLDER_TEXT = 236;
constexpr unsigned short EXTRAS_CAPTION = 265;

// Loading and storing must build the same key: type 3 gives 5 in both places.
unsigned long lastChoiceKey() { return static_cast<unsigned long>(ConfigContainerC::Instance()->GetActiveSetoutType() + 2); }

} // namespace

ExtrasMenuDlgC::ExtrasMenuDlgC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetCaptionTok(EXTRAS_CAPTION);
    SetId(DIALOG_ID);
}

void ExtrasMenuDlgC::OnInitDialog()
{
    SetTitleStr(GetDialogTitleStr(DIALOG_ID));
    SetHelpStr(GetDialogHelpStr(DIALOG_ID));
    const SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod();
    const MenuConfigC* config = method != nullptr ? method->GetExtraMenuConfig() : nullptr;
    // Without a method or a configuration the loop does not run, and the menu comes up with no
    // items.
    for (unsigned short i = 0; config != nullptr && i < config->GetItemCount(); ++i) {
        const long command = config->GetItem(i)->id;
        const long item = command - XC_PLACEHOLDER;
        // A placeholder becomes a disabled line with item number 0, which no real command uses
        // since their ids start at 5001.
        if (command == XC_PLACEHOLDER) {
            (void)AddItemTok(PLACEHOLDER_TEXT, ROADS_TEXT_APP, 0);
            (void)DisableMenuItem(0);
            continue;
        }
        ABL::CommandFactoryI* factory = ABL::CommandFactoryContainerC::Instance()->GetFactory(command);
        if (factory == nullptr || !factory->IsAvailable()) {
            (void)DisableMenuItem(item); // not listed: nothing to disable
            continue;
        }
        (void)AddItemTok(factory->GetMenuTok(), static_cast<unsigned short>(factory->GetApplId()), item);
        // Created only to obtain its tester and never run from here. The tester is declared after
        // it and is therefore destroyed first in each pass.
        std::unique_ptr<UTL::CommandI> commandObject(factory->CreateCommandObject());
        std::unique_ptr<UTL::ExecuteTesterI> tester =
            commandObject != nullptr ? commandObject->CreateExecuteTester() : nullptr;
        // Stays false when there is no command object or no tester, so such an item is listed but
        // disabled.
        bool enabled = false;
        if (tester != nullptr) {
            // Has to precede CanExecute, or each refused command would show its message while the
            // menu is being built.
            tester->SetMessagesDisabled(true);
            enabled = tester->CanExecute();
        }
        if (!enabled) {
            (void)DisableMenuItem(item); // listed just above: never refused
        }
    }
    GUI::MenuDialogC::OnInitDialog();
}

void ExtrasMenuDlgC::OnDialogActivated()
{
    (void)ABL::MenuStateC(this, ROADS_TEXT_APP, lastChoiceKey()).LoadLastSelected(); // none kept: the first item
    GUI::MenuDialogC::OnDialogActivated();
}

void ExtrasMenuDlgC::OnShown(bool shown)
{
    // Stores only on hiding, when the selection is the one the user left.
    if (!shown) {
        (void)ABL::MenuStateC(this, GetTxtApplicationId(), lastChoiceKey()).StoreLastSelected(); // a choice not kept only costs the next preselection
    }
    GUI::MenuDialogC::OnShown(shown);
}

ExtrasMenuControllerC::ExtrasMenuControllerC() : m_menuObserver(&ExtrasMenuControllerC::OnMenuChoice, this)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
}

void ExtrasMenuControllerC::OnInitController()
{
    auto* menu = new ExtrasMenuDlgC();
    // Once accepted, the dialog belongs to the controller; a refused one is deleted below. The
    // observer is attached only after acceptance, so it never watches a deleted dialog.
    if (AddDialog(ExtrasMenuDlgC::DIALOG_ID, menu, true)) {
        m_menuObserver.Attach(menu->GetSubject());
        (void)SetActiveDialog(ExtrasMenuDlgC::DIALOG_ID, true); // the one dialog: never refused
    } else {
        delete menu;
    }
    GUI::ControllerC::OnInitController();
}

void ExtrasMenuControllerC::OnMenuChoice(unsigned short event, unsigned long item)
{
    if (event != EXTRAS_MENU_EVENT) {
        return;
    }
    // Item 5 is the one choice that acts before the menu closes: the slope is taken at the moment
    // of choosing. Without a slope method nothing is taken.
    if (item == XC_CURRENT_SLOPE - XC_PLACEHOLDER) {
        auto* slope = dynamic_cast<SlopeSetoutMethodC*>(ConfigContainerC::Instance()->GetActiveSetoutMethod());
        if (slope == nullptr) {
            return; // the menu stays open
        }
        slope->TakeCurrentSlope();
    }
    (void)Close(XC_PLACEHOLDER + static_cast<long>(item), false);
}

} // namespace WYM
