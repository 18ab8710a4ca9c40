#pragma once
// The table of a device's jobs of one kind and sub kind: one row per job,
// showing its job name, read from a DatabaseListIteratorC of its own.
//
// Decisions of this stand-in:
// - The jobs are read when the list is made (and again through
//   CreateIterator when the list is given a null iterator).
// - One column, the job name, as wide as the screen's lines; typed
//   characters search the names.
// - DeleteSelectedItem removes the selected job's database from the device
//   (never a job the process holds open: false then, the reason is
//   AppSystemInfoC::GetLastJobError); the list's subject tells the row that
//   is selected afterwards.
#include "appframe/ABL_DatabaseListIterator.h"

#include "uikit/GUI_List.h"

namespace ABL {

class DatabaseDynListC : public GUI::ListDynCtrlC {
public:
    static constexpr long COL_NAME = 0;

    DatabaseDynListC(AppSystemInfoC::eDevicesT device, long kind, long subKind);

    [[nodiscard]] AppSystemInfoC::eDevicesT GetDevice() const { return m_device; }
    GUI::ListIteratorC* CreateIterator() override;

private:
    AppSystemInfoC::eDevicesT m_device;
    long m_kind;
    long m_subKind;
};

} // namespace ABL
