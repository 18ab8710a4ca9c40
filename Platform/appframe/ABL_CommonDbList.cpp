/*
 * Reads the names of one family of coordinate-system records and offers them in a combo box. The
 * iterator copies the names into memory within one transaction, behind a none entry at index 0,
 * and then moves over that copy without touching the database. The line fills its box from the
 * iterator with item ids equal to the iterator's indexes, so id 0 means none. A changed database
 * or filter shows only after the iterator's Refresh and then the line's fill.
 */
#include "appframe/ABL_CommonDbList.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_CoordSysRecords.h"
#include "appframe/ABL_SharedTexts.h"
#include "appframe/ABL_TransactionManager.h"
#include "utilkit/UTL_LogManagement.h"

#include "Api/ODM_DbEllipsoidExtent.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbGeoidModelExtent.h"
#include "Api/ODM_DbProjectionExtent.h"
#include "Api/ODM_DbProjectionFilter.h"
#include "Api/ODM_DbTESSELModelExtent.h"
#include "Api/ODM_DbTransformationExtent.h"
#include "Api/ODM_DbTransformationFilter.h"
#include "Api/ODM_DbTransformationSetExtent.h"

namespace ABL {

namespace {


// Appends to the names already there, in ascending name order with or without a filter. Parked
// records are left out.
template <class Kind>
void appendNames(const ODM::DbDatabaseC* database, typename Kind::Filter* filter, std::vector<StringC>& names)
{
    typename Kind::Extent extent(database, true);
    typename Kind::SortCriterion byName(ODM::SO_Ascending, Kind::Record::SC_Name);
    typename Kind::Iterator iterator;
    if (filter != nullptr) {
        extent.Select(filter, &byName, iterator, nullptr);
    } else {
        extent.SetupIterator(&byName, iterator);
    }
    for (; iterator.Not_done(); iterator.Advance()) {
        const typename Kind::Ref record = iterator.GetElement();
        if (!IsParkedRecord(record->GetName(), record->GetUniqueId())) {
            names.emplace_back(record->GetName());
        }
    }
}

} // namespace

CommonDbListIteratorC::CommonDbListIteratorC(long family) : m_family(family)
{
    Refresh();
}

void CommonDbListIteratorC::SetFilter(ODM::DbTransformationFilterC* filter)
{
    // The pointer is kept and used again by each later Refresh; null lifts the restriction. It
    // affects only the transformation family.
    m_transformationFilter = filter;
    Refresh();
}

void CommonDbListIteratorC::SetFilter(ODM::DbProjectionFilterC* filter)
{
    m_projectionFilter = filter;
    Refresh();
}

void CommonDbListIteratorC::Refresh()
{
    // The list is still empty when the constructor calls this, so there is no entry to index yet.
    const StringC current = m_names.empty() ? StringC() : m_names[m_index];
    m_names.assign(1, StringC(0, TOK_NONE));
    m_index = 0;
    m_lastError.clear();
    ODM::DbDatabaseC* database = AppSystemInfoC::Instance()->GetCoordSysDatabase();
    if (database == nullptr) {
        m_lastError = AppSystemInfoC::Instance()->GetLastJobError();
        UTL::LogManagementC::Log(__FILE__, __LINE__, 100, "No coordinate-system database: %s\n", m_lastError.c_str());
        return;
    }
    try {
        TransactionManagerC transaction;
        transaction.Begin(false, true);
        readNames(database);
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        // Drops names appended before the error, so a failed read leaves the none entry alone and
        // not a partial list.
        m_names.resize(1);
        m_lastError = error.what();
        UTL::LogManagementC::Log(__FILE__, __LINE__, 100, "Coordinate-system database not read: %s\n",
                                 m_lastError.c_str());
    }
    if (!current.IsEmpty()) {
        (void)Search(current, false); // not there any more: the none entry
    }
}

void CommonDbListIteratorC::readNames(const ODM::DbDatabaseC* database)
{
    switch (m_family) {
    case COMBO_LINE_COORD_SYSTEM: appendNames<ODM::DbTransformationSetKindT>(database, nullptr, m_names); break;
    case COMBO_LINE_TESSEL_MODEL: appendNames<ODM::DbTESSELModelKindT>(database, nullptr, m_names); break;
    case COMBO_LINE_ELLIPSOID: appendNames<ODM::DbEllipsoidKindT>(database, nullptr, m_names); break;
    case COMBO_LINE_GEOID_MODEL: appendNames<ODM::DbGeoidModelKindT>(database, nullptr, m_names); break;
    case COMBO_LINE_PROJECTION:
        appendNames<ODM::DbProjectionKindT>(database, m_projectionFilter, m_names);
        break;
    case COMBO_LINE_TRANSFORMATION:
        appendNames<ODM::DbTransformationKindT>(database, m_transformationFilter, m_names);
        break;
    default: break;
    }
}

bool CommonDbListIteratorC::Advance()
{
    if (IsAtEnd()) {
        return false;
    }
    ++m_index;
    return true;
}

bool CommonDbListIteratorC::StepBack()
{
    if (IsAtBegin()) {
        return false;
    }
    --m_index;
    return true;
}

void CommonDbListIteratorC::Reset(bool toEnd)
{
    // The none entry is always present after construction, so size() - 1 cannot wrap around.
    m_index = toEnd ? m_names.size() - 1 : 0;
}

// Takes the first match from the top, the none entry included; a miss leaves the position as it
// was. With entries none, Alpha, Beta, a partial search for "Be" stops at index 2, while an empty
// partial text matches index 0.
bool CommonDbListIteratorC::Search(const StringC& text, bool partial)
{
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        const bool hit = partial ? m_names[i].View().starts_with(text.View()) : m_names[i] == text;
        if (hit) {
            m_index = i;
            return true;
        }
    }
    return false;
}

CommonDbListLineC::CommonDbListLineC(long family) : GUI::ComboLineCtrlC(IC_ComboBox), m_iterator(family)
{
    fill(StringC());
}

void CommonDbListLineC::SetFilter(ODM::DbTransformationFilterC* filter)
{
    // Taken before fill empties the box, since the selection is read from the box's items.
    const StringC keep = GetSelectedName();
    m_iterator.SetFilter(filter);
    fill(keep);
}

void CommonDbListLineC::SetFilter(ODM::DbProjectionFilterC* filter)
{
    const StringC keep = GetSelectedName();
    m_iterator.SetFilter(filter);
    fill(keep);
}

void CommonDbListLineC::Refresh()
{
    const StringC keep = GetSelectedName();
    m_iterator.Refresh();
    fill(keep);
}

// Rebuilds the box and selects `keep` again, or none when that name is empty or gone.
void CommonDbListLineC::fill(const StringC& keep)
{
    GUI::ComboBoxCtrlC* box = GetComboBoxCtrl();
    box->RemoveAllItems();
    m_iterator.Reset(false);
    long id = 0;
    do {
        (void)box->AddItemStr(m_iterator.GetElementStr(), id++); // new ids
    } while (m_iterator.Advance());
    if (keep.IsEmpty() || !SelectName(keep)) {
        SelectNone();
    }
}

bool CommonDbListLineC::SelectName(const StringC& name)
{
    // A match at the none entry is refused, so its text cannot be selected as a record name. A
    // successful search also moves the iterator to that name.
    if (name.IsEmpty() || !m_iterator.Search(name, false) || m_iterator.IsNoneEntry()) {
        return false;
    }
    // Starts at 1 to skip the none entry; ids run without gaps up to the item count.
    for (long id = 1; id < GetComboBoxCtrl()->GetItemCount(); ++id) {
        if (GetComboBoxCtrl()->GetItemStr(static_cast<int>(id)) == name) {
            return GetComboBoxCtrl()->SetSelectedId(id);
        }
    }
    return false;
}

void CommonDbListLineC::SelectNone()
{
    (void)GetComboBoxCtrl()->SetSelectedId(0); // always offered
}

StringC CommonDbListLineC::GetSelectedName() const
{
    const long id = GetComboBoxCtrl()->GetSelectedId();
    // None gives an empty name, which fill turns back into the none selection.
    return id > 0 ? GetComboBoxCtrl()->GetItemStr(static_cast<int>(id)) : StringC();
}

} // namespace ABL
