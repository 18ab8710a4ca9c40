#pragma once
// The list of entries that averaging works on, with one cursor that every
// walk shares: a caller that interleaves its own walk with the average
// manager's calls restarts it. The list owns its entries.
#include "API_Base.h"

#include <cstddef>
#include <vector>

namespace ODM {

class AveragePointListEntryC;

class AveragePointListI : public API::ImplObjectC {
public:
    ~AveragePointListI() override = default;

    // Null is ignored; otherwise appended, owned from then on; the cursor
    // does not move.
    virtual void addEntry(AveragePointListEntryC* entry) = 0;
    // Cursor to the first entry; that entry or null.
    virtual AveragePointListEntryC* getFirstEntry() = 0;
    // The entry at the cursor, null past the end.
    virtual AveragePointListEntryC* getCurrentEntry() = 0;
    virtual AveragePointListEntryC* getNextEntry() = 0;
    virtual AveragePointListEntryC* getPreviousEntry() = 0;
    virtual bool isAtBegin() = 0;
    // Moves a cursor past the end back onto the last entry first.
    virtual bool isAtEnd() = 0;
    // Deletes the entry at the cursor; the following entry or null.
    virtual AveragePointListEntryC* removeCurrentEntry() = 0;
    virtual void removeAll() = 0;
    [[nodiscard]] virtual std::size_t getSize() const = 0;

    // The entries in order; a walk of the cursor, which ends past the end.
    [[nodiscard]] std::vector<AveragePointListEntryC*> entries()
    {
        std::vector<AveragePointListEntryC*> all;
        for (AveragePointListEntryC* entry = getFirstEntry(); entry != nullptr; entry = getNextEntry()) {
            all.push_back(entry);
        }
        return all;
    }
};

}  // namespace ODM
