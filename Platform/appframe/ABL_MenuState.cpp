/*
 * Remembers the selected item of each menu in one list, held in a single configuration record.
 * Loading and storing both read the list through keptChoices first. Loading then looks up the
 * menu's application id and key, while storing changes or adds that entry and writes the whole
 * list back.
 */
#include "appframe/ABL_MenuState.h"

#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "uikit/GUI_TableDialog.h"

#include <vector>

namespace ABL {

namespace {

struct ChoiceT {
    unsigned long applId = 0;
    unsigned long key = 0;
    short item = 0;
};

template <class T>
bool take(CPI::ArchiveC& archive, T& value)
{
    // A read counts as failed when it leaves the read position where it was; this is how a record
    // that ends early is noticed.
    const uint32_t before = archive.GetReadPosition();
    archive >> value;
    return archive.GetReadPosition() != before;
}

// The kept choices, as far as the record is whole.
std::vector<ChoiceT> keptChoices()
{
    std::vector<ChoiceT> choices;
    CPI::ConfigSetArchiveC archive =
        ConfigSetRecord(MenuStateC::RECORD_APPLICATION, MenuStateC::RECORD_KEY, CCF::ConfigSetProxyPtrT());
    // A record that fails this check gives an empty list, so the next store writes a new record
    // holding just the storing menu.
    if (!LoadRecordOfVersion(archive, MenuStateC::RECORD_VERSION)) {
        return choices;
    }
    unsigned short count = 0;
    if (!take(archive, count)) {
        return choices;
    }
    for (unsigned short i = 0; i < count && i < MenuStateC::MAX_MENUS; ++i) {
        ChoiceT choice;
        // An entry counts once all three fields are read: with a count of 3 and a record ending
        // inside the third entry, two are returned.
        if (!take(archive, choice.applId) || !take(archive, choice.key) || !take(archive, choice.item)) {
            break;
        }
        choices.push_back(choice);
    }
    return choices;
}

} // namespace

bool MenuStateC::LoadLastSelected()
{
    if (m_menu == nullptr) {
        return false;
    }
    for (const ChoiceT& choice : keptChoices()) {
        if (choice.applId == m_applId && choice.key == m_key) {
            return m_menu->SetSelected(choice.item);
        }
    }
    return false;
}

bool MenuStateC::StoreLastSelected()
{
    if (m_menu == nullptr) {
        return false;
    }
    std::vector<ChoiceT> choices = keptChoices();
    const short item = static_cast<short>(m_menu->GetSelected());
    bool replaced = false;
    for (ChoiceT& choice : choices) {
        if (choice.applId == m_applId && choice.key == m_key) {
            choice.item = item;
            replaced = true;
        }
    }
    if (!replaced) {
        // With 200 menus kept, a known one can still change its item; a new one is refused before
        // the record is touched.
        if (choices.size() >= MAX_MENUS) {
            return false;
        }
        choices.push_back(ChoiceT{m_applId, m_key, item});
    }
    CPI::ConfigSetArchiveC archive = ConfigSetRecord(RECORD_APPLICATION, RECORD_KEY, CCF::ConfigSetProxyPtrT());
    archive.Clear();
    if (!archive.SetVersionNumber(RECORD_VERSION)) {
        return false;
    }
    archive << static_cast<unsigned short>(choices.size());
    for (const ChoiceT& choice : choices) {
        // The order and types must match the reads in keptChoices, or the record cannot be read
        // back.
        archive << choice.applId << choice.key << choice.item;
    }
    return archive.Store();
}

} // namespace ABL
