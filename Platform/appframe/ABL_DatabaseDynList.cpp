#include "appframe/ABL_DatabaseDynList.h"


#include <new>

namespace ABL {

namespace {

constexpr int DATABASE_DYN_LIST_NAME_CHARACTERS = 26;

} // namespace

DatabaseDynListC::DatabaseDynListC(AppSystemInfoC::eDevicesT device, long kind, long subKind)
    : m_device(device), m_kind(kind), m_subKind(subKind)
{
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(static_cast<short>(GUI::TextCtrlC::GetMaxCharacterWidth(0) * DATABASE_DYN_LIST_NAME_CHARACTERS),
                         GUI::ListConfigColsC::AL_LEFT, COL_NAME); // the only column: never refused
    AddColConfig(columns, true);
    SetSearchMode(true);
    // The rows are there as soon as the list is.
    SetIterator(CreateIterator());
}

GUI::ListIteratorC* DatabaseDynListC::CreateIterator()
{
    return new (std::nothrow) DatabaseListIteratorC(m_device, m_kind, m_subKind);
}

} // namespace ABL
