#pragma once
// The record-backed extent implementation: every selection of a class is
// an iterator over the class's records that its family builds
// (createIterator) from the filter and the sort criterion; counting and
// testing walk such an iterator. Every operation but clone and is_empty
// takes the storage mutex and needs an active transaction of the calling
// task (20047), in which the extent's database is enlisted.
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ExtentImplI.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"
#include "ODB/Odb_Ool/ODM_AnySortCriterion.h"
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ODM {

class ST4StorageC;
class d_Ref_AnyC;
class d_TransactionC;

// The record-layer storage the database is open in (20039 when it is not
// open, 20038 for a storage of another kind).
[[nodiscard]] ST4StorageC& st4StorageOf(const DatabaseRefC& database);
// 20047 without an active transaction of the calling task; enlists the
// database in it (its storage transaction begins with its first use) and
// answers it.
d_TransactionC& enlistInCurrentTransaction(const DatabaseRefC& database);

class ST4ExtentBaseImplC : public ExtentImplI {
public:
    // The number of objects: a count of the unfiltered iteration.
    [[nodiscard]] std::uint32_t cardinality() override;
    [[nodiscard]] bool is_empty() override { return cardinality() == 0; }
    [[nodiscard]] IteratorImplI* select(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                        DbAbortTesterI* abort) override;
    [[nodiscard]] std::uint32_t count(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                      DbAbortTesterI* abort) override;

protected:
    ST4ExtentBaseImplC(short projectHandle, const DatabaseRefC& database)
        : m_database(database), m_projectHandle(projectHandle)
    {
    }
    ST4ExtentBaseImplC(const ST4ExtentBaseImplC&) = default;

    // A new iterator implementation over the objects that pass `filter`
    // (null: all) in the order of `sort` (null: the class's first key,
    // ascending), standing on the first of them. Called under the storage
    // mutex in an active transaction.
    [[nodiscard]] virtual std::unique_ptr<IteratorImplI> createIterator(const AnyFilterC* filter,
                                                                        const AnySortCriterionC* sort,
                                                                        DbAbortTesterI* abort) = 0;
    // The number of records of the type (ST4_GetNumRec), under the storage
    // mutex in an active transaction.
    [[nodiscard]] std::uint32_t countRecords(ST4_RECTYPE type);
    // Enlists the database in the calling task's transaction (20047 without
    // an active one); the global transformation set (project handle 0) makes
    // its storage's work directory the record layer's first.
    void checkTransaction() const;
    // The find of a family: stands `iterator` (ImplT, an iterator this
    // family made; else 20009) on the record of `object` under the key of
    // the criterion's sort key (none: 20003) by `comparison`, under the
    // storage mutex in an active transaction.
    template <class ImplT>
    [[nodiscard]] bool findWith(IteratorImplI* iterator, d_ObjectC* object, const AnySortCriterionC* sort,
                                int comparison, ST4_KEYTYPE (*toKeyType)(std::int32_t))
    {
        ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
        checkTransaction();
        if (sort == nullptr) {
            DbErrorC::throwSpecializedError(20003, "", "", c_source, __LINE__);
        }
        auto* impl = dynamic_cast<ImplT*>(iterator);
        if (impl == nullptr) {
            DbErrorC::throwSpecializedError(20009, "", "", c_source, __LINE__);
        }
        return impl->FW_find(object, toKeyType(sort->getSortKey()), sort->getSortOrder(), comparison);
    }
    [[noreturn]] void throwReadError(short code, const std::string& message, unsigned long line) const;
    [[nodiscard]] ST4StorageC& storage() const { return st4StorageOf(m_database); }

    DatabaseRefC m_database;
    short m_projectHandle;

private:
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4ExtentBaseImpl";
};

}  // namespace ODM
