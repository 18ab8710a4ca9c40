#pragma once
// The last choice of a menu, kept by the framework between runs: a menu
// opens on the entry chosen last (LoadLastSelected) once its choice has
// been kept (StoreLastSelected).
//
// Decisions of this stand-in:
// - One framework record of the active configuration set holds the
//   choices of every menu: (RECORD_APPLICATION, RECORD_KEY), version
//   RECORD_VERSION, a count (unsigned 16-bit) and per menu its application
//   id and key (unsigned 32-bit each) and the item id (signed 16-bit, the
//   menu's selection). Keeping a choice rewrites the record with that
//   menu's entry replaced or added; the archive's store leaves the old
//   record or the new one.
// - The menu is named by (application id, key), so menus of different
//   applications never share a choice, and no application record is
//   touched.
// - A choice that is not kept, or whose item the menu no longer offers or
//   has disabled, leaves the menu's own selection; so does a record of
//   another version or one cut short (read up to where it is whole).
// - At most MAX_MENUS menus are kept; a further one is not kept (false).
namespace GUI {
class MenuDialogC;
}

namespace ABL {

class MenuStateC {
public:
    static constexpr unsigned long RECORD_APPLICATION = 10000;
    static constexpr unsigned long RECORD_KEY = 20;
    static constexpr unsigned long RECORD_VERSION = 1;
    static constexpr unsigned short MAX_MENUS = 200;

    MenuStateC(GUI::MenuDialogC* menu, unsigned long applId, unsigned long key)
        : m_menu(menu), m_applId(applId), m_key(key)
    {
    }

    // Selects the kept choice; false when none is kept or the menu does not
    // offer it.
    bool LoadLastSelected();
    // Keeps the menu's selection; false when there is no menu or the record
    // could not be stored.
    [[nodiscard]] bool StoreLastSelected();

private:
    GUI::MenuDialogC* m_menu;
    unsigned long m_applId;
    unsigned long m_key;
};

} // namespace ABL
