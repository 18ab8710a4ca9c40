/*
 * Keeps filters in append order and passes an object only if no member rejects it. The owning flag
 * governs lifetime: appending, copying and releasing each branch on it, so a member is either a
 * clone the list deletes or a caller's pointer it leaves alone.
 */
#include "ODB/Odb_Ool/ODM_AnyFilterList.h"

#include "Api/ODM_DbError.h"

#include <memory>

namespace ODM {

namespace {

constexpr const char* kAnyFilterListSource = "DataBase/ODB/Odb_Ool/ODM_AnyFilterList";

} // namespace

AnyFilterListC::AnyFilterListC(bool ownsMembers) : AnyFilterC(FT_AnyFilterList, true), m_ownsMembers(ownsMembers)
{
}

AnyFilterListC::AnyFilterListC(const AnyFilterListC& other) : AnyFilterC(other), m_ownsMembers(other.m_ownsMembers)
{
    copyMembersOf(other);
}

AnyFilterListC& AnyFilterListC::operator=(const AnyFilterListC& other)
{
    // Without this test a self-assignment would release the very members it is about to copy.
    if (&other != this) {
        // The release must run under the old owning flag; with the other list's flag it could
        // delete a caller's filters or leak this list's clones.
        releaseMembers();
        AnyFilterC::operator=(other);
        m_ownsMembers = other.m_ownsMembers;
        copyMembersOf(other);
    }
    return *this;
}

AnyFilterListC::~AnyFilterListC()
{
    releaseMembers();
}

void AnyFilterListC::copyMembersOf(const AnyFilterListC& other)
{
    m_cursor = c_beforeFirst;
    if (!m_ownsMembers) {
        m_members = other.m_members;
        return;
    }
    // Every clone is made before the list takes any, so a clone that fails
    // leaves nothing behind.
    std::vector<std::unique_ptr<AnyFilterC>> clones;
    clones.reserve(other.m_members.size());
    for (const AnyFilterC* member : other.m_members) {
        clones.emplace_back(member->clone());
    }
    // With the room reserved, push_back cannot throw, so no clone is lost after release() has
    // given it up.
    m_members.reserve(clones.size());
    for (std::unique_ptr<AnyFilterC>& clone : clones) {
        m_members.push_back(clone.release());
    }
}

void AnyFilterListC::releaseMembers()
{
    if (m_ownsMembers) {
        for (AnyFilterC* member : m_members) {
            delete member;
        }
    }
    m_members.clear();
    m_cursor = c_beforeFirst;
}

void AnyFilterListC::appendFilter(AnyFilterC* filter)
{
    if (filter == nullptr) {
        DbErrorC::throwSpecializedError(20014, "", "", kAnyFilterListSource, __LINE__);
    }
    if (!m_ownsMembers) {
        m_members.push_back(filter);
        return;
    }
    std::unique_ptr<AnyFilterC> copy(filter->clone());
    // The clone stays guarded until the vector holds it; if push_back throws, it is deleted.
    m_members.push_back(copy.get());
    copy.release();
}

AnyFilterC* AnyFilterListC::getFirstFilter()
{
    m_cursor = 0;
    return m_members.empty() ? nullptr : m_members.front();
}

AnyFilterC* AnyFilterListC::getNextFilter()
{
    // The start value is the largest size_t, not a position. With two members, successive calls
    // give member 0, member 1, then null, the cursor resting at 2.
    if (m_cursor == c_beforeFirst) {
        return getFirstFilter();
    }
    if (m_cursor < m_members.size()) {
        ++m_cursor;
    }
    return m_cursor < m_members.size() ? m_members[m_cursor] : nullptr;
}

bool AnyFilterListC::meets_condition(const d_ObjectC* object) const
{
    if (object == nullptr) {
        DbErrorC::throwSpecializedError(20003, "AnyFilterListC::meets_condition\n", "", kAnyFilterListSource,
                                        __LINE__);
    }
    for (const AnyFilterC* member : m_members) {
        if (!member->meets_condition(object)) {
            return false;
        }
    }
    return true;
}

AnyFilterC* AnyFilterListC::clone() const
{
    return new AnyFilterListC(*this);
}

} // namespace ODM
