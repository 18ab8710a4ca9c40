#pragma once
// The points of a point list (PointListIteratorC) as the elements of a
// screen list or a chooser line: each element shows the point's id and is
// named exactly by the point's unique id.
//
// Decisions of this stand-in:
// - The ids are read once, when the elements are made (Read), in the
//   calling task's active transaction or a read transaction of its own; the
//   job database's errors (ODM::DbErrorC) reach the caller. The elements
//   keep the references, so a later change of the job shows only in a list
//   read again.
// - With `withNone` the first element is the empty choice: no text, no
//   unique text, a null reference.
// - The unique text of a point is its unique id in decimal; Search compares
//   the shown ids (exactly, or their beginning), SearchUnique the unique
//   texts.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "uikit/GUI_List.h"

#include <cstddef>
#include <vector>

namespace ABL {

class PointListIteratorC;

class JobPointListIteratorC : public GUI::ListIteratorC {
public:
    struct ElementT {
        StringC id;
        StringC unique;
        ODM::DbTechnicalPointRefC point;
    };

    // Every point of `points` from its first, in its order; `points` is
    // left standing on its first point.
    [[nodiscard]] static std::vector<ElementT> Read(PointListIteratorC& points, bool withNone);
    // The unique text that names `point` (empty for a null reference).
    [[nodiscard]] static StringC UniqueOf(const ODM::DbTechnicalPointRefC& point);

    explicit JobPointListIteratorC(std::vector<ElementT> elements) : m_elements(std::move(elements)) {}

    bool Advance() override;
    bool StepBack() override;
    void Reset(bool toEnd) override;
    bool IsAtBegin() const override { return m_at == 0; }
    bool IsAtEnd() const override { return m_elements.empty() || m_at + 1 == m_elements.size(); }
    [[nodiscard]] bool Search(const StringC& text, bool partial) override;
    [[nodiscard]] bool SearchUnique(const StringC& unique) override;
    const StringC& GetElementStr() const override;
    const StringC& GetUniqueStr() const override;
    unsigned short GetItemCount() const override { return static_cast<unsigned short>(m_elements.size()); }
    ListIteratorC* Clone() const override { return new JobPointListIteratorC(*this); }

    // The point the iterator stands on; null for the empty choice and an
    // empty list.
    [[nodiscard]] ODM::DbTechnicalPointRefC GetPoint() const;
    // The position the iterator stands on (0 the first).
    [[nodiscard]] std::size_t GetPosition() const { return m_at; }

private:
    std::vector<ElementT> m_elements;
    std::size_t m_at = 0;
};

} // namespace ABL
