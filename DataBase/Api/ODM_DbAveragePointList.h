#pragma once
// The list of measurements that averaging works on, with one cursor that
// every walk shares. The list owns its entries: an entry handed to AddEntry
// (made with new) is destroyed with the list or when it is removed, and
// its handle with it.
#include "Api/ODM_DbAveragePointListEntry.h"
#include "ODB/Odb_Ool/ODM_AveragePointList.h"

#include "API_Base.h"

namespace ODM {

class DbAveragePointListI : public API::BaseC {
public:
    ~DbAveragePointListI() override = default;

    // Null is ignored; the cursor does not move.
    virtual void AddEntry(DbAveragePointListEntryC* entry) = 0;
    // The cursor to the first entry; that entry, null for an empty list.
    virtual DbAveragePointListEntryC* GetFirstEntry() = 0;
    // The entry at the cursor, null past the end.
    virtual DbAveragePointListEntryC* GetCurrentEntry() = 0;
    // One on unless past the end; the entry there, null past the end.
    virtual DbAveragePointListEntryC* GetNextEntry() = 0;
    // One back unless on the first; the entry there.
    virtual DbAveragePointListEntryC* GetPreviousEntry() = 0;
    // True for an empty list.
    virtual bool IsAtBegin() = 0;
    // A cursor past the end first goes back to the last entry; true for an
    // empty list.
    virtual bool IsAtEnd() = 0;
    // Destroys the entry at the cursor; the following entry, null past the
    // end.
    virtual DbAveragePointListEntryC* RemoveCurrentEntry() = 0;
    virtual void RemoveAll() = 0;
    [[nodiscard]] virtual unsigned long GetSize() const = 0;
    // 20003 without list object.
    [[nodiscard]] virtual AveragePointListI* GetImplVirtual() const = 0;

protected:
    explicit DbAveragePointListI(API::ImplObjectC* impl) : API::BaseC(impl) {}
};

}  // namespace ODM
