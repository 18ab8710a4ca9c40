#pragma once
// The averaging list: entries in the order they were added, one cursor
// (past the end in a new list). A list is not copied.
#include "Api/ODM_DbAveragePointList.h"
#include "ODB/Odb_Ool/ODM_SimpleAveragePointList.h"

namespace ODM {

class DbSimpleAveragePointListC : public DbAveragePointListI {
public:
    DbSimpleAveragePointListC();
    // Wraps `impl` and takes it over.
    explicit DbSimpleAveragePointListC(API::ImplObjectC* impl);
    ~DbSimpleAveragePointListC() override = default;

    void AddEntry(DbAveragePointListEntryC* entry) override;
    DbAveragePointListEntryC* GetFirstEntry() override;
    DbAveragePointListEntryC* GetCurrentEntry() override;
    DbAveragePointListEntryC* GetNextEntry() override;
    DbAveragePointListEntryC* GetPreviousEntry() override;
    bool IsAtBegin() override;
    bool IsAtEnd() override;
    DbAveragePointListEntryC* RemoveCurrentEntry() override;
    void RemoveAll() override;
    [[nodiscard]] unsigned long GetSize() const override;
    [[nodiscard]] AveragePointListI* GetImplVirtual() const override;

protected:
    DbSimpleAveragePointListC(const DbSimpleAveragePointListC&) = delete;
    DbSimpleAveragePointListC& operator=(const DbSimpleAveragePointListC&) = delete;
};

}  // namespace ODM
