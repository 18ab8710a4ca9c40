#pragma once
// Segment part manager of a stored feature: its parts are objects of a data
// file the owner hands it (not the swap file), it carries the record
// identifier of its feature, and it can group part changes into a
// transaction that is committed or aborted as a whole. Identifier, file and
// transaction are not persisted.

#include "GMP_SegmentsPartManager.h"

namespace GMP {

class SegmentsPartManagerST4DataC;

class SegmentsPartManagerST4C : public SegmentsPartManagerC {
public:
    SegmentsPartManagerST4C();
    // Same identifier and file; the copy starts without a transaction.
    SegmentsPartManagerST4C(const SegmentsPartManagerST4C& other);
    SegmentsPartManagerST4C& operator=(const SegmentsPartManagerST4C& other);
    ~SegmentsPartManagerST4C() override;

    void SetID(int32_t id);
    int32_t GetID() const;
    // Also reaches every child of this class.
    [[nodiscard]] int32_t SetDataFile(const DataFileC* file);
    DataFileC* GetDataFile() const override;

    // Same identifier and the same file (or neither has one); the tables are
    // not compared. A manager of another class is not equal.
    bool IsEqualObject(const SegmentsPartManagerC* other) const override;
    [[nodiscard]] int32_t CreatePartManager(RefCountPtrC<SegmentsPartManagerC>& manager) override;
    [[nodiscard]] int32_t AddPart(SegmentsPartC& part) override;
    [[nodiscard]] int32_t InsertPart(SegmentsPartC& part, uint32_t index) override;
    // Inside a transaction the new version is stored beside the old one.
    [[nodiscard]] int32_t UpdatePart(SegmentsPartC& part) override;
    // Refused with E_NOTIMPL inside a transaction.
    [[nodiscard]] int32_t RemoveParts(uint32_t first, uint32_t count) override;
    [[nodiscard]] int32_t RemoveAllParts() override;

    [[nodiscard]] int32_t StartTransaction();
    // Drops the versions the transaction replaced.
    [[nodiscard]] int32_t CommitTransaction();
    // Drops the versions the transaction stored.
    [[nodiscard]] int32_t AbortTransaction();

private:
    [[nodiscard]] int32_t LogStored(int32_t newId, int32_t replacedId);
    // Removes, record by record, the parts named by one side of the log.
    [[nodiscard]] int32_t EndTransaction(bool commit);

    SegmentsPartManagerST4DataC* m_data;
};

} // namespace GMP
