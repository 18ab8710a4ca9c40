#pragma once
// An ordered list of filters that must all hold (AND in append order, the
// first false ends the test; an empty list passes every object). An owning
// list holds clones it made itself and deletes them; a non-owning list
// holds the caller's filters, which must outlive it.
//
// One cursor serves every walk (getFirstFilter, getNextFilter): a caller
// walking the list must not append to it in between. Copies and tests do
// not move it.
#include "ODB/Odb_Ool/ODM_AnyFilter.h"

#include <cstddef>
#include <vector>

namespace ODM {

class AnyFilterListC : public AnyFilterC {
public:
    explicit AnyFilterListC(bool ownsMembers);
    // Takes the source's owning flag: clones of its members when owning,
    // its pointers when not. The cursor stands before the first member.
    AnyFilterListC(const AnyFilterListC& other);
    // Releases the members held (as the destructor), then copies.
    AnyFilterListC& operator=(const AnyFilterListC& other);
    ~AnyFilterListC() override;

    // 20014 for null; appends the clone or the pointer at the end.
    void appendFilter(AnyFilterC* filter);
    // The first member (null for an empty list), then each next one (null
    // once past the last).
    AnyFilterC* getFirstFilter();
    AnyFilterC* getNextFilter();

    bool ownsMembers() const { return m_ownsMembers; }
    // The members in append order, without moving the cursor.
    const std::vector<AnyFilterC*>& getMembers() const { return m_members; }

    // 20003 for a null object (even for an empty list).
    [[nodiscard]] bool meets_condition(const d_ObjectC* object) const override;
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    static constexpr std::size_t c_beforeFirst = static_cast<std::size_t>(-1);

    void copyMembersOf(const AnyFilterListC& other);
    void releaseMembers();

    std::vector<AnyFilterC*> m_members;
    std::size_t m_cursor = c_beforeFirst;
    bool m_ownsMembers;
};

}  // namespace ODM
