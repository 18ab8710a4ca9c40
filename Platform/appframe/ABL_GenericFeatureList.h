#pragma once
// The features of one feature type of a job as a list: the iterator over
// them and the dynamic list that shows them. Applications derive their own
// list of one kind of feature (reference planes, road layers ...) from the
// list control and fill its columns in GetRow.
//
// Decisions of this stand-in:
// - The iterator keeps the job's features of its type as references,
//   ordered by feature id, read when it is made and on Refresh; it stands
//   on one of them while there are any. Refresh stays on the feature it
//   stood on when that is still there, else on the first.
// - The element text is the feature id; the unique text is the same (ids
//   are unique within a job).
// - Search compares feature ids exactly (partial: the id starts with the
//   text, case ignored) among the features read.
// - Delete removes the current feature in a transaction of its own and
//   stands on the one that follows (or the new last).
// - A job-database error is handed to ABL::TransactionManagerC::HandleError
//   with report set (the error box): the list stays as it was, a delete
//   answers false, a text is empty.
// - GetFeatureRelationCount counts the relations whose parent is the
//   feature, in the caller's transaction; the job database's errors reach
//   the caller.
// - SetDatabase lists the features of another job (its own iterator anew).
// - The list owns its iterator, as every dynamic list does; a screen that
//   must show the same current feature as another list works on a Clone and
//   hands the current feature back (SearchUnique) when it closes.
#include "Api/ODM_DbFeatureRef.h"
#include "uikit/GUI_List.h"
#include "utilkit/String.h"

#include <cstddef>
#include <vector>

namespace ODM {
class DbDatabaseC;
class DbFeatureC;
}

namespace ABL {

class GenericFeatureListIteratorC : public GUI::ListIteratorC {
public:
    GenericFeatureListIteratorC(unsigned char featureType, ODM::DbDatabaseC* database);

    [[nodiscard]] unsigned char GetFeatureType() const { return m_type; }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    void Refresh();

    bool Advance() override;
    bool StepBack() override;
    void Reset(bool toEnd) override;
    bool IsAtBegin() const override { return m_at == 0; }
    bool IsAtEnd() const override { return m_at + 1 >= m_features.size(); }
    [[nodiscard]] bool Search(const StringC& text, bool partial) override;
    [[nodiscard]] bool SearchUnique(const StringC& unique) override { return Search(unique, false); }
    const StringC& GetElementStr() const override;
    const StringC& GetUniqueStr() const override { return GetElementStr(); }
    unsigned short GetItemCount() const override;
    ListIteratorC* Clone() const override { return new GenericFeatureListIteratorC(*this); }
    bool IsDeletable() const override { return true; }
    [[nodiscard]] bool Delete() override;
    bool IsEmpty() const override { return m_features.empty(); }

    // The current feature; null when the list is empty.
    [[nodiscard]] ODM::DbFeatureRefC GetCurrentFeatureRef() const;
    // Its record, loaded in the caller's transaction; null for none.
    [[nodiscard]] ODM::DbFeatureC* GetCurrentFeature() const;
    // The number of child relations of `feature` in `database`.
    [[nodiscard]] static unsigned long GetFeatureRelationCount(ODM::DbDatabaseC* database,
                                                               const ODM::DbFeatureRefC& feature);

private:
    unsigned char m_type;
    ODM::DbDatabaseC* m_database;
    std::vector<ODM::DbFeatureRefC> m_features;
    std::vector<StringC> m_names;
    std::size_t m_at = 0;
    mutable StringC m_text;
};

class GenericFeatureListCtrlC : public GUI::ListDynCtrlC {
public:
    // On `iterator` (taken over), or a new one of `featureType` on
    // `database` when it is null.
    GenericFeatureListCtrlC(unsigned char featureType, ODM::DbDatabaseC* database,
                            GenericFeatureListIteratorC* iterator);

    GUI::ListIteratorC* CreateIterator() override;
    [[nodiscard]] GenericFeatureListIteratorC* GetFeatureIterator();
    void SetDatabase(ODM::DbDatabaseC* database);
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    // The selected feature; null when the list is empty.
    [[nodiscard]] ODM::DbFeatureRefC GetSelectedFeatureRef();

private:
    unsigned char m_type;
    ODM::DbDatabaseC* m_database;
};

} // namespace ABL
