#pragma once
// The child features of one parent feature of a job, through their feature
// relations, as a list: the iterator over the relations and the dynamic
// list that shows them. Road layers list their stringlines this way, and
// mark one as the centreline (role 4) or keep one off the layer's surface
// (role 8, excluded).
//
// Decisions of this stand-in:
// - The relations are read, in the job's order of their unique ids, when
//   the iterator is made and on Refresh (which stays on the relation it
//   stood on when that is still there); the element text is the child's
//   feature id, the unique text the relation's unique id.
// - SetAsCenterline gives the current relation role 4 and takes it from
//   every other relation of the parent; FlipExcludedFlag switches role 8 of
//   the current relation. Each writes in a transaction of its own, or in
//   the task's active one, and answers false on a job-database error (told
//   through ABL::TransactionManagerC::HandleError with the error box).
// - HasChainageInformation: a road stationing record of the job has the
//   current child as its polyline.
// - Reads run in the task's active transaction or a read transaction of
//   their own; a read error leaves the list empty (told as above).
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbFeatureRelationRef.h"
#include "uikit/GUI_List.h"
#include "utilkit/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class GenericFeatureRelationIteratorC : public GUI::ListIteratorC {
public:
    static constexpr std::uint32_t ROLE_CENTERLINE = 4;
    static constexpr std::uint32_t ROLE_EXCLUDED = 8;

    GenericFeatureRelationIteratorC(const ODM::DbFeatureRefC& parent, ODM::DbDatabaseC* database);

    void Refresh();
    // The child in `role` of the first relation that has it; null for none.
    [[nodiscard]] ODM::DbFeatureRefC GetSingleChildFeatureByRoll(std::uint32_t role) const;
    [[nodiscard]] ODM::DbFeatureRelationRefC GetCurrentRelation() const;
    [[nodiscard]] bool IsCenterline() const;
    [[nodiscard]] bool IsExcluded() const;
    [[nodiscard]] bool HasChainageInformation() const;
    [[nodiscard]] bool SetAsCenterline();
    [[nodiscard]] bool FlipExcludedFlag();

    bool Advance() override;
    bool StepBack() override;
    void Reset(bool toEnd) override;
    bool IsAtBegin() const override { return m_at == 0; }
    bool IsAtEnd() const override { return m_at + 1 >= m_relations.size(); }
    [[nodiscard]] bool Search(const StringC& text, bool partial) override;
    [[nodiscard]] bool SearchUnique(const StringC& unique) override;
    const StringC& GetElementStr() const override;
    const StringC& GetUniqueStr() const override;
    unsigned short GetItemCount() const override;
    ListIteratorC* Clone() const override { return new GenericFeatureRelationIteratorC(*this); }
    bool IsEmpty() const override { return m_relations.empty(); }

private:
    struct RelationT {
        ODM::DbFeatureRelationRefC relation;
        StringC childName;
        StringC unique;
        std::uint32_t roles = 0;
    };
    // Reads the relations again; false on a job-database error.
    bool read();

    ODM::DbFeatureRefC m_parent;
    ODM::DbDatabaseC* m_database;
    std::vector<RelationT> m_relations;
    std::size_t m_at = 0;
};

class GenericFeatureRelationCtrlC : public GUI::ListDynCtrlC {
public:
    GenericFeatureRelationCtrlC() = default;

    // Lists the children of `parent` in `database` from now on.
    void SetParentFeature(ODM::DbDatabaseC* database, const ODM::DbFeatureRefC& parent);
    GUI::ListIteratorC* CreateIterator() override;
    [[nodiscard]] GenericFeatureRelationIteratorC* GetRelationIterator();

private:
    ODM::DbDatabaseC* m_database = nullptr;
    ODM::DbFeatureRefC m_parent;
};

} // namespace ABL
