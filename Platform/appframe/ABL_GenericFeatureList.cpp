/*
 * Holds a snapshot of one type's features in two parallel vectors, references and ids, which share
 * the index m_at. Refresh fills both vectors in a read transaction, and moving and searching then
 * change the index without touching the job. Delete removes the feature from the job first and
 * from the vectors afterwards. The list control builds such an iterator from its stored type and
 * database, and makes a new one when the database changes.
 */
#include "appframe/ABL_GenericFeatureList.h"

#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbFeatureFilter.h"
#include "Api/ODM_DbFeatureRelationExtent.h"
#include "Api/ODM_DbFeatureRelationFilter.h"
#include "Api/ODM_DbFeatureIterator.h"
#include "Api/ODM_DbFeatureSortCriterion.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include <algorithm>
#include <limits>

namespace ABL {

GenericFeatureListIteratorC::GenericFeatureListIteratorC(unsigned char featureType, ODM::DbDatabaseC* database)
    : m_type(featureType), m_database(database)
{
    Refresh();
}

void GenericFeatureListIteratorC::Refresh()
{
    if (m_database == nullptr) {
        return;
    }
    // Taken before the read, because m_features is replaced below; it is null when the list was
    // empty, as on the call from the constructor.
    const ODM::DbFeatureRefC current = GetCurrentFeatureRef();
    TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        ODM::DbFeatureFilterListC filters;
        ODM::DbFeatureTypeFilterC ofType(m_type, false);
        filters.AppendFilter(&ofType);
        ODM::DbFeatureSortCriterionC order(ODM::SO_Ascending, ODM::DbFeatureC::SC_FeatureId);
        ODM::DbFeatureIteratorC selection;
        ODM::DbFeatureExtentC(m_database, true).Select(&filters, &order, selection, nullptr);
        // The new list grows in locals and reaches the members after the commit, so an error at
        // any step leaves the old list and position intact.
        std::vector<ODM::DbFeatureRefC> features;
        std::vector<StringC> names;
        std::size_t at = 0;
        selection.Reset(false);
        ODM::DbFeatureRefC element;
        while (selection.Next(element)) {
            // Compares the objects referred to and not their ids, so a renamed feature stays
            // current even if it sorts elsewhere. The size before the push is the element's index:
            // if A of A, B, C is gone and C was current, one entry is stored when C comes up and
            // at becomes 1.
            if (!current.IsNull() && *element.GetImpl() == *current.GetImpl()) {
                at = features.size();
            }
            names.emplace_back(element->GetFeatureId());
            features.push_back(element);
        }
        transaction.Commit();
        m_features = std::move(features);
        m_names = std::move(names);
        m_at = at;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true); // the list stays as it was
    }
}

bool GenericFeatureListIteratorC::Advance()
{
    if (IsAtEnd()) {
        return false;
    }
    ++m_at;
    return true;
}

bool GenericFeatureListIteratorC::StepBack()
{
    if (m_at == 0) {
        return false;
    }
    --m_at;
    return true;
}

void GenericFeatureListIteratorC::Reset(bool toEnd)
{
    // The test for empty keeps size() - 1 from wrapping round to a huge index.
    m_at = toEnd && !m_features.empty() ? m_features.size() - 1 : 0;
}

// Takes the first match in id order; on a miss the position does not move.
bool GenericFeatureListIteratorC::Search(const StringC& text, bool partial)
{
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        const StringC& name = m_names[i];
        // The length is checked first, so an id shorter than the text cannot match; "ro" finds
        // "Road 1" because this comparison ignores case.
        const bool starts = name.GetLength() >= text.GetLength() &&
                            StringC(name.View().substr(0, text.GetLength())).Compare(text, false) == 0;
        if (partial ? starts : name == text) {
            m_at = i;
            return true;
        }
    }
    return false;
}

const StringC& GenericFeatureListIteratorC::GetElementStr() const
{
    // The caller gets a reference to this one buffer, so the next call overwrites the text it
    // refers to.
    m_text = m_names.empty() ? StringC() : m_names[m_at];
    return m_text;
}

unsigned short GenericFeatureListIteratorC::GetItemCount() const
{
    // Clamped because a plain cast would wrap: 70000 features give 65535 here and not 4464.
    return static_cast<unsigned short>(
        std::min<std::size_t>(m_features.size(), std::numeric_limits<unsigned short>::max()));
}

bool GenericFeatureListIteratorC::Delete()
{
    if (m_features.empty()) {
        return false;
    }
    TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbFeatureRefC doomed = m_features[m_at];
        doomed.DeleteObject();
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true); // the feature stays listed
        return false;
    }
    // Both vectors lose the same index, which keeps each name beside its feature.
    m_features.erase(m_features.begin() + static_cast<std::ptrdiff_t>(m_at));
    m_names.erase(m_names.begin() + static_cast<std::ptrdiff_t>(m_at));
    // The index now names the feature that followed. After the last one is deleted it steps back:
    // with five features and m_at 4, four remain and min(4, 3) gives 3.
    m_at = std::min(m_at, m_features.empty() ? 0 : m_features.size() - 1);
    return true;
}

ODM::DbFeatureRefC GenericFeatureListIteratorC::GetCurrentFeatureRef() const
{
    return m_features.empty() ? ODM::DbFeatureRefC() : m_features[m_at];
}

ODM::DbFeatureC* GenericFeatureListIteratorC::GetCurrentFeature() const
{
    const ODM::DbFeatureRefC current = GetCurrentFeatureRef();
    return current.IsNull() ? nullptr : current.Ptr();
}

GenericFeatureListCtrlC::GenericFeatureListCtrlC(unsigned char featureType, ODM::DbDatabaseC* database,
                                                 GenericFeatureListIteratorC* iterator)
    : m_type(featureType), m_database(database)
{
    SetIterator(iterator);
}

GUI::ListIteratorC* GenericFeatureListCtrlC::CreateIterator()
{
    return new GenericFeatureListIteratorC(m_type, m_database);
}

GenericFeatureListIteratorC* GenericFeatureListCtrlC::GetFeatureIterator()
{
    // Null when the list runs on an iterator of another type, so callers must test the result as
    // GetSelectedFeatureRef does.
    return dynamic_cast<GenericFeatureListIteratorC*>(GetIterator());
}

void GenericFeatureListCtrlC::SetDatabase(ODM::DbDatabaseC* database)
{
    // Stored before the iterator is replaced, because CreateIterator reads m_database.
    m_database = database;
    SetIterator(nullptr); // a new iterator of the job's features
}

ODM::DbFeatureRefC GenericFeatureListCtrlC::GetSelectedFeatureRef()
{
    const GenericFeatureListIteratorC* features = GetFeatureIterator();
    return features != nullptr ? features->GetCurrentFeatureRef() : ODM::DbFeatureRefC();
}

unsigned long GenericFeatureListIteratorC::GetFeatureRelationCount(ODM::DbDatabaseC* database,
                                                                   const ODM::DbFeatureRefC& feature)
{
    // Without a database or a feature the answer is 0 and the job is not queried, so 0 alone does
    // not prove that a feature without children was found.
    if (database == nullptr || feature.IsNull()) {
        return 0;
    }
    ODM::DbFeatureRelationParentFilterC children(feature, true);
    return ODM::DbFeatureRelationExtentC(database, true).Count(&children, nullptr, nullptr);
}

} // namespace ABL
