#pragma once
// The reference lines or the reference arcs of a job as a list: the
// iterator over them and the two-column list (name, creation date) that
// shows them.
//
// The iterator keeps the selection of its last refresh (the features of
// one type with a one-segment polyline geometry, ordered by geometry type,
// feature type and name) as references and stands on one of them. It
// counts only those, up to the 65535 a list can show; every iterator
// answers its element's name in a text of its own. A search looks in the
// job as it is now (the name equal, or the first name not before the text
// when partial) and, when it finds one, takes the fresh selection over.
// Every database error is logged and shown as the job database's error,
// and the operation answers nothing found, nothing deleted or no text.
#include "STO_RefLineAccessors.h"

#include "Api/ODM_DbFeatureRef.h"
#include "uikit/GUI_List.h"
#include "utilkit/String.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace ODM {
class DbDatabaseC;
class DbFeatureC;
class DbFeatureFilterListC;
class DbFeatureIteratorC;
}

namespace STO {

class ManageReferenceListIteratorC : public GUI::ListIteratorC {
public:
    ManageReferenceListIteratorC(ManageKindT kind, ODM::DbDatabaseC* database);
    ManageReferenceListIteratorC(const ManageReferenceListIteratorC&) = default;
    ManageReferenceListIteratorC& operator=(const ManageReferenceListIteratorC&) = delete;
    ~ManageReferenceListIteratorC() override;

    // A null database changes nothing; any other is read at once.
    void SetDatabase(ODM::DbDatabaseC* database);
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    [[nodiscard]] ManageKindT GetManageKind() const { return m_kind; }
    // Reads the job's lines or arcs again and stands on the first.
    void Refresh();

    bool Advance() override;
    bool StepBack() override;
    void Reset(bool toEnd) override;
    bool IsAtBegin() const override { return m_at == 0; }
    bool IsAtEnd() const override { return m_at + 1 >= m_features.size(); }
    // Comparison "equal" when `partial` is false, "not before" when true.
    [[nodiscard]] bool Search(const StringC& name, bool partial) override;
    [[nodiscard]] bool SearchUnique(const StringC& name) override { return Search(name, false); }
    const StringC& GetElementStr() const override;
    const StringC& GetUniqueStr() const override { return GetElementStr(); }
    unsigned short GetItemCount() const override;
    ListIteratorC* Clone() const override { return new ManageReferenceListIteratorC(*this); }
    bool IsDeletable() const override { return true; }
    // Deletes the current feature (its record with it; the points it names
    // stay) in a transaction of its own and stands on the one that follows.
    [[nodiscard]] bool Delete() override;
    bool IsEmpty() const override { return m_features.empty(); }

    // The current element; null when the list is empty.
    [[nodiscard]] ODM::DbFeatureRefC GetCurrentFeatureRef() const;
    // Its feature, or null.
    [[nodiscard]] ODM::DbFeatureC* GetCurrentFeature() const;

private:
    // The job's features of the kind, under the list's filters and order.
    void Select(ODM::DbFeatureIteratorC& into);
    // Takes the selection over, standing on `current` when it is there.
    void Take(ODM::DbFeatureIteratorC& selection, const ODM::DbFeatureRefC& current);

    ManageKindT m_kind;
    ODM::DbDatabaseC* m_database = nullptr;
    std::vector<ODM::DbFeatureRefC> m_features;
    std::size_t m_at = 0;
    mutable StringC m_text;
};

class ManageReferenceListCtrlC : public GUI::ListDynCtrlC {
public:
    enum ColumnT : long { COL_NAME = 0, COL_DATE = 1 };

    // A null iterator makes the list create its own.
    ManageReferenceListCtrlC(ManageKindT kind, ODM::DbDatabaseC* database, ManageReferenceListIteratorC* iterator);

    GUI::ListIteratorC* CreateIterator() override;
    bool GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row) override;

    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    [[nodiscard]] ManageReferenceListIteratorC* GetReferenceIterator();

private:
    ManageKindT m_kind;
    ODM::DbDatabaseC* m_database;
};

} // namespace STO
