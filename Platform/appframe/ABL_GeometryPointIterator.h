#pragma once
// A list cursor over the points of a multipoint whose vertices stand for
// job points: each vertex's id is the unique id of its technical point,
// and the element text of a vertex is that point's id (read from the job).
// The screens that define a geometry by job points (a reference plane's
// definition points) list and edit the points through it.
//
// Decisions of this stand-in:
// - The cursor does not own the multipoint or the job. It stands on one
//   vertex while the multipoint has any (index 0 after Reset(false)).
// - The element text is read when asked for, in the task's active
//   transaction or a read transaction of its own; a vertex whose point is
//   gone or unreadable shows the empty text. The unique text is the vertex
//   id in decimal.
// - Search compares point ids exactly (partial: the id starts with the
//   text, case ignored); SearchUnique the vertex id's decimal.
// - InsertPoint appends a vertex for the job point (empty coordinates: the
//   owner fills them in when it reads the points), enabled, and stands on
//   it. CheckIfPointAlreadyInList asks for a vertex of the point's unique
//   id. Delete removes the current vertex and stands on the one that
//   followed, or on the new last one.
// - The vertex operations change the vertex under the cursor only; they
//   answer false without one. SetCurrentVertex keeps the vertex's enabled
//   flag and gives it the multipoint's spatial reference (the caller's
//   coordinates and id are taken), so points mapped in several ways (a
//   height of another kind) share one set.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "uikit/GUI_List.h"

#include <cstdint>

namespace GMP {
class MultipointC;
class Point3DC;
}

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class GeometryPointIteratorC : public GUI::ListIteratorC {
public:
    GeometryPointIteratorC(GMP::MultipointC* points, ODM::DbDatabaseC* database);

    [[nodiscard]] GMP::MultipointC* GetMultipoint() const { return m_points; }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    // The vertex under the cursor; -1 for none.
    [[nodiscard]] long GetCurrentIndex() const;
    [[nodiscard]] const GMP::Point3DC* GetCurrentVertex() const;
    [[nodiscard]] bool IsCurrentEnabled() const;
    // The job point of the current vertex; null for none.
    [[nodiscard]] ODM::DbTechnicalPointRefC GetCurrentPointRef() const;
    [[nodiscard]] ODM::DbTechnicalPointRefC GetPointRefAt(uint32_t index) const;
    [[nodiscard]] bool SetCurrentVertex(const GMP::Point3DC& point);
    [[nodiscard]] bool EnableCurrent(bool enable);
    [[nodiscard]] bool InsertPoint(const ODM::DbTechnicalPointRefC& point);
    [[nodiscard]] bool CheckIfPointAlreadyInList(const ODM::DbTechnicalPointRefC& point) const;
    // Stands on vertex `index`; false (unmoved) when there is none.
    [[nodiscard]] bool MoveTo(uint32_t index);

    bool Advance() override;
    bool StepBack() override;
    void Reset(bool toEnd) override;
    bool IsAtBegin() const override { return m_at == 0; }
    bool IsAtEnd() const override;
    [[nodiscard]] bool Search(const StringC& text, bool partial) override;
    [[nodiscard]] bool SearchUnique(const StringC& unique) override;
    const StringC& GetElementStr() const override;
    const StringC& GetUniqueStr() const override;
    unsigned short GetItemCount() const override;
    ListIteratorC* Clone() const override { return new GeometryPointIteratorC(*this); }
    bool IsDeletable() const override { return true; }
    [[nodiscard]] bool Delete() override;

private:
    [[nodiscard]] StringC PointIdAt(uint32_t index) const;

    GMP::MultipointC* m_points;
    ODM::DbDatabaseC* m_database;
    uint32_t m_at = 0;
    mutable StringC m_element;
    mutable StringC m_unique;
};

} // namespace ABL
