/*
 * Fills a combo box with the names of the configurator's user sets and turns the chosen name into
 * a proxy or an activation. CreateIterator takes a snapshot of the list, and InitIterator picks
 * the starting place: the name kept in m_wanted, else the active set. The record functions are
 * handed the selected name, not a position, so they look the set up again at that moment. When the
 * set management closes, the list is reloaded before the model's pick is searched, so a set added
 * there can be found.
 */
#include "appframe/ABL_ConfigSetComboBoxCtrl.h"

#include "appframe/ABL_ConfigPanelFlow.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "uikit/GUI_AppBase.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <vector>

namespace ABL {

namespace {

// The stored user sets, each shown and found by its name.
class ConfigSetListIteratorC : public GUI::ListIteratorC {
public:
    explicit ConfigSetListIteratorC(const CCF::ConfigSetListC& list)
    {
        for (size_t i = 0; i < list.size(); ++i) {
            m_sets.push_back({StringC(list[i].getName())});
        }
    }

    bool Advance() override { return step(1); }
    bool StepBack() override { return step(-1); }
    // An empty list is put at 0 in both directions, as size() - 1 would wrap around there.
    void Reset(bool toEnd) override { m_at = toEnd && !m_sets.empty() ? m_sets.size() - 1 : 0; }
    bool IsAtBegin() const override { return m_at == 0; }
    // Adding to m_at instead of subtracting from the size keeps this right for an empty list,
    // which is at its begin and its end at once.
    bool IsAtEnd() const override { return m_at + 1 >= m_sets.size(); }
    [[nodiscard]] bool Search(const StringC& text, bool partial) override
    {
        const auto found = std::find_if(m_sets.begin(), m_sets.end(), [&](const SetT& set) {
            if (!partial) {
                return set.name == text;
            }
            // A partial match compares as many leading characters as were typed: "AB" finds "ABC",
            // since its first two characters agree and 3 >= 2. The length test keeps a name
            // shorter than the text from matching.
            return StringC(set.name.View().substr(0, text.GetLength())).Compare(text, false) == 0 &&
                   set.name.GetLength() >= text.GetLength();
        });
        if (found == m_sets.end()) {
            // A failed search leaves the position where it was, and InitIterator relies on this
            // for its fallback.
            return false;
        }
        m_at = static_cast<size_t>(found - m_sets.begin());
        return true;
    }
    [[nodiscard]] bool SearchUnique(const StringC& unique) override { return Search(unique, false); }
    // The result is a reference, so an empty list needs a member string to refer to.
    const StringC& GetElementStr() const override { return m_sets.empty() ? m_none : m_sets[m_at].name; }
    const StringC& GetUniqueStr() const override { return GetElementStr(); }
    unsigned short GetItemCount() const override { return static_cast<unsigned short>(m_sets.size()); }
    ListIteratorC* Clone() const override { return new ConfigSetListIteratorC(*this); }

private:
    struct SetT {
        StringC name;
    };

    bool step(int direction)
    {
        // Signed arithmetic lets a step back from 0 give -1, which is refused below; in size_t it
        // would become a huge position.
        const long next = static_cast<long>(m_at) + direction;
        if (next < 0 || next >= static_cast<long>(m_sets.size())) {
            return false;
        }
        m_at = static_cast<size_t>(next);
        return true;
    }

    std::vector<SetT> m_sets;
    size_t m_at = 0;
    StringC m_none;
};

CCF::InfoConfigC activeInfo(CCF::CommonConfiguratorC& configurator)
{
    CCF::InfoConfigC info;
    CCF::USR::CommonUserConfigSetC* set = nullptr;
    configurator.getCommonConfigSet(set);
    // Without an active user set the info goes back just as it was constructed.
    if (set != nullptr) {
        set->getInfoConfig(info);
    }
    return info;
}

} // namespace

ConfigSetComboBoxCtrlC::ConfigSetComboBoxCtrlC()
{
    (void)SetModel(new ConfigSetModelC); // any model is taken
}

GUI::ListIteratorC* ConfigSetComboBoxCtrlC::CreateIterator()
{
    CCF::ConfigSetListC list;
    if (CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator()) {
        configurator->getConfigSetList(CCF::DEVICE_RAM_DISK, list);
    }
    return new ConfigSetListIteratorC(list);
}

void ConfigSetComboBoxCtrlC::InitIterator()
{
    GUI::ListIteratorC* sets = GetIterator();
    // A wanted name that is no longer in the list falls through to the active set.
    if (!m_wanted.IsEmpty() && sets->Search(m_wanted, false)) {
        return;
    }
    if (CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator()) {
        // A list without the active set stays on its first.
        (void)sets->Search(StringC(activeInfo(*configurator).getName()), false);
    }
}

bool ConfigSetComboBoxCtrlC::SetSelectedString(const StringC& name)
{
    if (!SetSelectedStr(name, false)) {
        return false;
    }
    // Kept only after the box accepted the name, so a refused name does not displace the earlier
    // one that InitIterator looks for.
    m_wanted = name;
    return true;
}

CCF::ConfigSetProxyPtrT ConfigSetComboBoxCtrlC::GetSelectedConfigSet()
{
    return IsEmpty() ? CCF::ConfigSetProxyPtrT() : ConfigSetProxyByName(GetSelectedStr().View());
}

bool ConfigSetComboBoxCtrlC::SetSelectedConfigSetActive()
{
    return !IsEmpty() && ActivateConfigSetByName(GetSelectedStr().View());
}

ConfigSetModelC* ConfigSetComboBoxCtrlC::GetConfigSetModel() const
{
    return dynamic_cast<ConfigSetModelC*>(GetModel());
}

void ConfigSetComboBoxCtrlC::OnConfigSetManagementClosed(unsigned short code, unsigned long)
{
    (void)Reload(); // without configurator the list is empty: nothing to stand on
    const ConfigSetModelC* model = GetConfigSetModel();
    // The reload above has run whatever the close code; only the taking over of the model's pick
    // depends on CONT.
    if (code != GUI::EC_KEY_CONT || model == nullptr || model->GetSelectedInfoConfig().IsEmpty()) {
        return;
    }
    // A pick that the reloaded list does not hold changes nothing and is not announced.
    if (SetSelectedString(model->GetSelectedInfoConfig())) {
        GetSubject()->Notify(EV_SELECTED, CHOICE_FROM_MANAGEMENT);
    }
}

} // namespace ABL
