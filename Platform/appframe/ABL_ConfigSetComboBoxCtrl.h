#pragma once
// The choice of a configuration set on a line: the user sets the
// configurator keeps on the RAM disk, shown by name.
//
// Decisions of this stand-in:
// - The sets are read when the box is made and on Reload, in the order the
//   configurator lists them; without a configurator the list is empty. The
//   box first stands on the active user set, or on the set named with
//   SetSelectedString before.
// - GetSelectedConfigSet answers the configurator's proxy on its current
//   sets when the active set is chosen, else a fresh proxy loaded with the
//   chosen set (for a screen that shows or edits the set before it becomes
//   active); null when nothing is chosen or the set cannot be read.
// - SetSelectedConfigSetActive makes the chosen set the active user set;
//   the active one chosen again is taken as done. False when nothing is
//   chosen or the configurator refuses (it reports why on the message log).
// - The box's model is a configuration-set model of its own (made with the
//   box); a screen that opens the set management from the box hands it
//   that model. OnConfigSetManagementClosed, attached to the management
//   application's closed subject, reads the sets again (the management may
//   have added or renamed some) and, when the application closed with CONT,
//   stands on the set picked into the model and notifies the box's subject
//   with EV_SELECTED and parameter CHOICE_FROM_MANAGEMENT: a choice made
//   elsewhere (a step of the box notifies parameter 0).
#include "Ccf/CCF_ConfigBase.h"
#include "obs/OBS_Command.h"
#include "uikit/GUI_ComboBoxDyn.h"
#include "uikit/GUI_Model.h"

namespace ABL {

class ConfigSetModelC;

class ConfigSetComboBoxCtrlC : public GUI::ComboBoxDynCtrlC, public GUI::ModelHandlerC, public OBS::CommandC {
public:
    static constexpr unsigned long CHOICE_FROM_MANAGEMENT = 1;

    ConfigSetComboBoxCtrlC();

    GUI::ListIteratorC* CreateIterator() override;
    void InitIterator() override;

    // False, and the choice as it was, when no set has that name.
    bool SetSelectedString(const StringC& name);
    [[nodiscard]] CCF::ConfigSetProxyPtrT GetSelectedConfigSet();
    [[nodiscard]] bool SetSelectedConfigSetActive();
    // Null when the box was handed a model of another kind.
    ConfigSetModelC* GetConfigSetModel() const;

    // The end of a management application opened from the box: event = its
    // close code.
    void OnConfigSetManagementClosed(unsigned short code, unsigned long type);

private:
    StringC m_wanted;
};

} // namespace ABL
