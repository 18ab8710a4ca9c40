/*
 * Reads the features of one kind into a vector of references and moves an index over it, so
 * stepping and counting need no database access. Refresh and Search both select through Select and
 * take the result over through Take, which keeps filters and order the same for both. Reading a
 * name, filling a row, searching and deleting each run in a transaction of their own and report a
 * database error themselves. The list control creates such an iterator when it is given none and
 * turns the element an iterator stands on into a row.
 */
#include "STO_RefLineList.h"

#include "STO_DbErrorReport.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbFeatureFilter.h"
#include "Api/ODM_DbFeatureIterator.h"
#include "Api/ODM_DbFeatureSortCriterion.h"
#include "GMP_GeometryBase.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_LogManagement.h"

#include <algorithm>
#include <limits>

namespace STO {

namespace {

constexpr unsigned long LEVEL_TRACE = 100;
// The geometry-type mask bit of a polyline in the plane.
constexpr std::uint32_t GEOMETRY_POLYLINE_2D = 1u << GMP::GeometryBaseC::ePolyline2D;

// Geometry type, then feature type, then name: within one feature type and
// one geometry type, the order of the names.
ODM::DbFeatureSortCriterionC listOrder()
{
    return ODM::DbFeatureSortCriterionC(ODM::SO_Ascending, ODM::DbFeatureC::SC_GeometryType);
}

void trace(const char* file, int line, const char* what)
{
    // The text is passed as an argument of "%s", so a percent sign in it is not read as a format.
    UTL::LogManagementC::Log(file, line, LEVEL_TRACE, "%s", what);
}

} // namespace

// Constructing with a database reads the job at once, hourglass and error message included. With
// null the list starts empty at index 0.
ManageReferenceListIteratorC::ManageReferenceListIteratorC(ManageKindT kind, ODM::DbDatabaseC* database)
    : m_kind(kind)
{
    SetDatabase(database);
}

ManageReferenceListIteratorC::~ManageReferenceListIteratorC() = default;

void ManageReferenceListIteratorC::SetDatabase(ODM::DbDatabaseC* database)
{
    if (database == nullptr) {
        return;
    }
    // Set before Refresh, which reads through m_database and returns early while it is null.
    m_database = database;
    Refresh();
}

// Expects a database and a transaction already begun; Refresh and Search see to both. The filter
// list gets the addresses of the two local filters, so they have to outlive the selecting call at
// the end.
void ManageReferenceListIteratorC::Select(ODM::DbFeatureIteratorC& into)
{
    ODM::DbFeatureFilterListC filters;
    ODM::DbFeatureGeometryTypeFilterC polylines(GEOMETRY_POLYLINE_2D, false);
    ODM::DbFeatureTypeFilterC ofKind(FeatureTypeOf(m_kind), false);
    filters.AppendFilter(&polylines);
    filters.AppendFilter(&ofKind);
    ODM::DbFeatureSortCriterionC order = listOrder();
    ODM::DbFeatureExtentC(m_database, true).Select(&filters, &order, into, nullptr);
}

// Collects into a local vector first, so an error thrown halfway leaves m_features and m_at as
// they were. A null `current`, or one the selection lacks, gives index 0.
void ManageReferenceListIteratorC::Take(ODM::DbFeatureIteratorC& selection, const ODM::DbFeatureRefC& current)
{
    std::vector<ODM::DbFeatureRefC> features;
    std::size_t at = 0;
    // Search hands over a selection that stands on its match; without going back to the start, the
    // elements before the match would be lost.
    selection.Reset(false);
    ODM::DbFeatureRefC element;
    while (selection.Next(element)) {
        // Compares what the references refer to, after making sure `current` is not null. The size
        // before the push is the element's index: for A, B, C with B as current, one element is
        // stored when B comes up, so `at` becomes 1.
        if (!current.IsNull() && *element.GetImpl() == *current.GetImpl()) {
            at = features.size();
        }
        features.push_back(element);
    }
    m_features = std::move(features);
    m_at = at;
}

void ManageReferenceListIteratorC::Refresh()
{
    trace(__FILE__, __LINE__, "ManageReferenceListIteratorC::Refresh()\n");
    if (m_database == nullptr) {
        return;
    }
    const GUI::HourGlasC busy(true);
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbFeatureIteratorC selection;
        Select(selection);
        Take(selection, ODM::DbFeatureRefC());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ReportJobDbError(error, __FILE__, __LINE__); // the list stays as it was
    }
}

// With three features the last step goes from index 1 to 2. An empty list counts as at its end too
// (0 + 1 >= 0), so the index never moves there.
bool ManageReferenceListIteratorC::Advance()
{
    if (IsAtEnd()) {
        return false;
    }
    ++m_at;
    return true;
}

bool ManageReferenceListIteratorC::StepBack()
{
    // m_at is unsigned: a step back from 0 would wrap to a huge index.
    if (m_at == 0) {
        return false;
    }
    --m_at;
    return true;
}

void ManageReferenceListIteratorC::Reset(bool toEnd)
{
    // The test for an empty list keeps size() - 1 from wrapping; four features give index 3 for
    // the end.
    m_at = toEnd && !m_features.empty() ? m_features.size() - 1 : 0;
}

// The probe carries the three values the list is sorted by: geometry type, feature type and name.
// With the names A1, B2 and B7, a partial search for B stands on B2, while an exact one finds
// nothing. When nothing is found, list and position stay as they were.
bool ManageReferenceListIteratorC::Search(const StringC& name, bool partial)
{
    trace(__FILE__, __LINE__, "ManageReferenceListIteratorC::Search()\n");
    if (m_database == nullptr) {
        return false;
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbFeatureC probe;
        probe.SetFeatureId(name.c_str());
        probe.SetFeatureType(FeatureTypeOf(m_kind));
        probe.SetGeometryType(GMP::GeometryBaseC::ePolyline2D);
        ODM::DbFeatureIteratorC fresh;
        Select(fresh);
        const ODM::DbFeatureSortCriterionC order = listOrder();
        const bool found = ODM::DbFeatureExtentC(m_database, true)
                               .Find(fresh, probe, &order, partial ? ODM::CT_GreaterEqual : ODM::CT_Equal, nullptr);
        if (found) {
            const ODM::DbFeatureRefC at = fresh.GetElement();
            Take(fresh, at);
        }
        transaction.Commit();
        return found;
    } catch (const ODM::DbErrorC& error) {
        ReportJobDbError(error, __FILE__, __LINE__);
        return false;
    }
}

// The answer refers to m_text, which the next call overwrites, so a caller that keeps the name has
// to copy it.
const StringC& ManageReferenceListIteratorC::GetElementStr() const
{
    trace(__FILE__, __LINE__, "ManageReferenceListIteratorC::GetElementStr()\n");
    m_text = StringC();
    if (m_features.empty()) {
        return m_text;
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        m_text = StringC(m_features[m_at]->GetFeatureId());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ReportJobDbError(error, __FILE__, __LINE__);
        m_text = StringC();
    }
    return m_text;
}

// 70000 features are answered as 65535; the cast alone would give 4464.
unsigned short ManageReferenceListIteratorC::GetItemCount() const
{
    trace(__FILE__, __LINE__, "ManageReferenceListIteratorC::GetItemCount()\n");
    // A list shows at most 65535 rows; more are not wrapped into fewer.
    return static_cast<unsigned short>(
        std::min<std::size_t>(m_features.size(), std::numeric_limits<unsigned short>::max()));
}

bool ManageReferenceListIteratorC::Delete()
{
    trace(__FILE__, __LINE__, "ManageReferenceListIteratorC::Delete\n");
    if (m_features.empty()) {
        return true; // nothing to delete
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        // The deletion works on a copy of the reference; the listed one is erased after the
        // commit, so an error leaves list and index untouched.
        ODM::DbFeatureRefC doomed = m_features[m_at];
        doomed.DeleteObject();
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ReportJobDbError(error, __FILE__, __LINE__); // the feature stays listed
        return false;
    }
    m_features.erase(m_features.begin() + static_cast<std::ptrdiff_t>(m_at));
    // The index stays and thereby names the following feature. Deleting index 2 of three leaves
    // two, so it drops to 1; deleting the last remaining one gives 0.
    m_at = std::min(m_at, m_features.empty() ? 0 : m_features.size() - 1);
    return true;
}

ODM::DbFeatureRefC ManageReferenceListIteratorC::GetCurrentFeatureRef() const
{
    return m_features.empty() ? ODM::DbFeatureRefC() : m_features[m_at];
}

ODM::DbFeatureC* ManageReferenceListIteratorC::GetCurrentFeature() const
{
    const ODM::DbFeatureRefC current = GetCurrentFeatureRef();
    return current.IsNull() ? nullptr : current.Ptr();
}

ManageReferenceListCtrlC::ManageReferenceListCtrlC(ManageKindT kind, ODM::DbDatabaseC* database,
                                                   ManageReferenceListIteratorC* iterator)
    : m_kind(kind), m_database(database)
{
    SetIterator(iterator);
}

GUI::ListIteratorC* ManageReferenceListCtrlC::CreateIterator()
{
    return new ManageReferenceListIteratorC(m_kind, m_database);
}

// Null when the list has no iterator or one of another type.
ManageReferenceListIteratorC* ManageReferenceListCtrlC::GetReferenceIterator()
{
    return dynamic_cast<ManageReferenceListIteratorC*>(GetIterator());
}

// Fills the row from the element the given iterator stands on, which need not be the control's own
// iterator.
bool ManageReferenceListCtrlC::GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row)
{
    const auto* references = dynamic_cast<ManageReferenceListIteratorC*>(iterator);
    if (references == nullptr || row == nullptr) {
        return false;
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbFeatureC* feature = references->GetCurrentFeature();
        if (feature == nullptr) {
            return false;
        }
        // The references date from the last reading of the job, so the geometry type is asked of
        // the feature itself again, and a row is refused if it is no longer a plane polyline.
        const GMP::GeometryBaseC::TypeT geometry = feature->GetGeometryType();
        if (geometry != GMP::GeometryBaseC::ePolyline2D) {
            return false;
        }
        (void)row->SetCellStr(COL_NAME, StringC(feature->GetFeatureId())); // a fresh row takes every column
        (void)row->SetCellStr(COL_DATE, GUI::EditDateCtrlC::Date2String(feature->GetCreationTime(), false));
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ReportJobDbError(error, __FILE__, __LINE__);
    }
    return true;
}

} // namespace STO
