/*
 * Lists the children of one parent through a cached copy of its relations: the reference, child
 * name, unique id as text and role bits. Moving, searching and the role queries work on this
 * cache, while the chainage test and the role changes go to the job in a transaction. After a role
 * change, successful or not, the cache is read again and the position is found by the relation's
 * unique id. The list control keeps the parent and database from which its iterators are made.
 */
#include "appframe/ABL_GenericFeatureRelation.h"

#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureRelation.h"
#include "Api/ODM_DbFeatureRelationExtent.h"
#include "Api/ODM_DbFeatureRelationFilter.h"
#include "Api/ODM_DbFeatureRelationIterator.h"
#include "Api/ODM_DbFeatureRelationSortCriterion.h"
#include "Api/ODM_DbRoadStationing.h"
#include "Api/ODM_DbRoadStationingExtent.h"
#include "Api/ODM_DbRoadStationingIterator.h"
#include "Api/ODM_DbRoadStationingSortCriterion.h"
#include "utilkit/UTL_Format.h"

namespace ABL {

namespace {

// Gives GetElementStr and GetUniqueStr something lasting to refer to when the list is empty.
const StringC c_noRelation;

} // namespace

GenericFeatureRelationIteratorC::GenericFeatureRelationIteratorC(const ODM::DbFeatureRefC& parent,
                                                                 ODM::DbDatabaseC* database)
    : m_parent(parent), m_database(database)
{
    (void)read(); // told; the list stays empty
}

bool GenericFeatureRelationIteratorC::read()
{
    // Cleared before the early return, so a missing database or parent gives an empty list and
    // still counts as success.
    m_relations.clear();
    m_at = 0;
    if (m_database == nullptr || m_parent.IsNull()) {
        return true;
    }
    TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        ODM::DbFeatureRelationParentFilterC children(m_parent, true);
        ODM::DbFeatureRelationSortCriterionC byId(ODM::SO_Ascending, ODM::DbFeatureRelationC::SC_UniqueId);
        ODM::DbFeatureRelationIteratorC relations;
        ODM::DbFeatureRelationExtentC(m_database, true).Select(&children, &byId, relations, nullptr);
        ODM::DbFeatureRelationRefC relation;
        while (relations.Next(relation)) {
            // The child's name is copied while the transaction is open, so that later moves and
            // searches need no access to the job.
            const ODM::DbFeatureRefC child = relation->GetChildFeature();
            RelationT entry;
            entry.relation = relation;
            // A relation whose child is null or has no id stays in the list under an empty name.
            entry.childName = StringC(!child.IsNull() && child->GetFeatureId() != nullptr ? child->GetFeatureId() : u"");
            entry.unique.Format(u"%lu", relation->GetUniqueId());
            entry.roles = relation->GetRolesOfChildFlag();
            m_relations.push_back(entry);
        }
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        // Drops the relations read before the error, so a partial list is not shown as if it were
        // complete.
        m_relations.clear();
        transaction.HandleError(error, true);
        return false;
    }
}

void GenericFeatureRelationIteratorC::Refresh()
{
    // This must be a copy: GetUniqueStr refers to a string inside m_relations, which read()
    // clears.
    const StringC standingOn = GetUniqueStr();
    (void)read();
    // A relation that is gone matches nothing, and the first one becomes current.
    if (!SearchUnique(standingOn)) {
        m_at = 0;
    }
}

ODM::DbFeatureRefC GenericFeatureRelationIteratorC::GetSingleChildFeatureByRoll(std::uint32_t role) const
{
    for (const RelationT& entry : m_relations) {
        // The role is tested as a bit mask, so one common bit is enough: asking for 12 also finds
        // a relation that has just 4.
        if ((entry.roles & role) != 0) {
            return entry.relation->GetChildFeature();
        }
    }
    return ODM::DbFeatureRefC();
}

ODM::DbFeatureRelationRefC GenericFeatureRelationIteratorC::GetCurrentRelation() const
{
    return m_relations.empty() ? ODM::DbFeatureRelationRefC() : m_relations[m_at].relation;
}

bool GenericFeatureRelationIteratorC::IsCenterline() const
{
    // Answers from the roles of the last read; a change made elsewhere shows after Refresh.
    return !m_relations.empty() && (m_relations[m_at].roles & ROLE_CENTERLINE) != 0;
}

bool GenericFeatureRelationIteratorC::IsExcluded() const
{
    return !m_relations.empty() && (m_relations[m_at].roles & ROLE_EXCLUDED) != 0;
}

bool GenericFeatureRelationIteratorC::HasChainageInformation() const
{
    if (m_relations.empty()) {
        return false;
    }
    TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        ODM::DbRoadStationingExtentC stationings(m_database, true);
        ODM::DbRoadStationingSortCriterionC byPolyline(ODM::SO_Ascending, ODM::DbRoadStationingC::SC_PolylineSegment);
        ODM::DbRoadStationingC pattern;
        // The current child's polyline is the one field set in the search pattern.
        pattern.SetPolyline(m_relations[m_at].relation->GetChildFeature());
        ODM::DbRoadStationingIteratorC found;
        stationings.SetupIterator(&byPolyline, found);
        const bool has = stationings.Find(found, pattern, &byPolyline, ODM::CT_Equal, nullptr);
        transaction.Commit();
        return has;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
}

// Decides what to write from the cached roles, with all changes in one transaction, so the old
// centreline is not cleared without the new one being set.
bool GenericFeatureRelationIteratorC::SetAsCenterline()
{
    if (m_relations.empty()) {
        return false;
    }
    TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        for (std::size_t i = 0; i < m_relations.size(); ++i) {
            const bool centreline = i == m_at;
            // Writes just the relations whose bit differs from what is wanted. With roles 4, 0 and
            // 8 and the third current, the first loses bit 4, the second is left alone and the
            // third becomes 12.
            if (centreline != ((m_relations[i].roles & ROLE_CENTERLINE) != 0)) {
                m_relations[i].relation->ModifyRolesOfChildFlag(centreline ? ROLE_CENTERLINE : 0,
                                                               centreline ? 0 : ROLE_CENTERLINE);
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        // The cache is read again after a failure too, so the roles shown are those the job holds.
        Refresh();
        return false;
    }
    Refresh();
    return true;
}

bool GenericFeatureRelationIteratorC::FlipExcludedFlag()
{
    if (m_relations.empty()) {
        return false;
    }
    TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        const bool excluded = (m_relations[m_at].roles & ROLE_EXCLUDED) != 0;
        // The first argument is the bits to set, the second the bits to clear. Roles 12 become 4
        // and the next call makes them 12 again, so the centreline bit is not affected.
        m_relations[m_at].relation->ModifyRolesOfChildFlag(excluded ? 0 : ROLE_EXCLUDED, excluded ? ROLE_EXCLUDED : 0);
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        Refresh();
        return false;
    }
    Refresh();
    return true;
}

bool GenericFeatureRelationIteratorC::Advance()
{
    // Written with + 1 on the left because size() - 1 would wrap on an empty list.
    if (m_at + 1 >= m_relations.size()) {
        return false;
    }
    ++m_at;
    return true;
}

bool GenericFeatureRelationIteratorC::StepBack()
{
    if (m_at == 0) {
        return false;
    }
    --m_at;
    return true;
}

void GenericFeatureRelationIteratorC::Reset(bool toEnd)
{
    m_at = toEnd && !m_relations.empty() ? m_relations.size() - 1 : 0;
}

// Several relations can have the same child name; the first one in unique id order wins. Use
// SearchUnique to reach a particular relation. A miss leaves the position as it was.
bool GenericFeatureRelationIteratorC::Search(const StringC& text, bool partial)
{
    for (std::size_t i = 0; i < m_relations.size(); ++i) {
        const StringC& name = m_relations[i].childName;
        const bool matches = partial ? name.GetLength() >= text.GetLength() &&
                                           StringC(name.View().substr(0, text.GetLength())).Compare(text, false) == 0
                                     : name == text;
        if (matches) {
            m_at = i;
            return true;
        }
    }
    return false;
}

bool GenericFeatureRelationIteratorC::SearchUnique(const StringC& unique)
{
    for (std::size_t i = 0; i < m_relations.size(); ++i) {
        // Compares text, so the relation with id 7 is found by "7" but not by "007".
        if (m_relations[i].unique == unique) {
            m_at = i;
            return true;
        }
    }
    return false;
}

const StringC& GenericFeatureRelationIteratorC::GetElementStr() const
{
    // The reference points into m_relations and holds until the next read, so copy the text before
    // calling Refresh or a role change.
    return m_relations.empty() ? c_noRelation : m_relations[m_at].childName;
}

const StringC& GenericFeatureRelationIteratorC::GetUniqueStr() const
{
    return m_relations.empty() ? c_noRelation : m_relations[m_at].unique;
}

unsigned short GenericFeatureRelationIteratorC::GetItemCount() const
{
    return static_cast<unsigned short>(m_relations.size());
}

void GenericFeatureRelationCtrlC::SetParentFeature(ODM::DbDatabaseC* database, const ODM::DbFeatureRefC& parent)
{
    // Both members must be set before SetIterator, because CreateIterator builds the new iterator
    // from them.
    m_database = database;
    m_parent = parent;
    SetIterator(nullptr); // the children of the new parent
}

GUI::ListIteratorC* GenericFeatureRelationCtrlC::CreateIterator()
{
    return new GenericFeatureRelationIteratorC(m_parent, m_database);
}

GenericFeatureRelationIteratorC* GenericFeatureRelationCtrlC::GetRelationIterator()
{
    // Gives null if the control holds an iterator of another type.
    return dynamic_cast<GenericFeatureRelationIteratorC*>(GetIterator());
}

} // namespace ABL
