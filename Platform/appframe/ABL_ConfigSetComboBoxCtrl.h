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
#include "Ccf/CCF_ConfigBase.h"
#include "uikit/GUI_ComboBoxDyn.h"

namespace CCF {
class InfoConfigC;
}

namespace ABL {

class ConfigSetComboBoxCtrlC : public GUI::ComboBoxDynCtrlC {
public:
    GUI::ListIteratorC* CreateIterator() override;
    void InitIterator() override;

    // False, and the choice as it was, when no set has that name.
    bool SetSelectedString(const StringC& name);
    [[nodiscard]] CCF::ConfigSetProxyPtrT GetSelectedConfigSet();
    [[nodiscard]] bool SetSelectedConfigSetActive();

private:
    // The chosen set (null without one or without configurator) and
    // whether it is the active one.
    const CCF::InfoConfigC* chosen(bool& active);

    StringC m_wanted;
};

} // namespace ABL
