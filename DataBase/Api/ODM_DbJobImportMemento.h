#pragma once
// What one job import copied: the map from the objects of the source
// database to their copies in the destination. An object already mapped is
// not copied again by an import with the same memento.
#include "API_Base.h"

namespace ODM {

class DbRefAnyC;
class JobImportMementoC;

class DbJobImportMementoC : public API::BaseC {
public:
    DbJobImportMementoC();
    DbJobImportMementoC(const DbJobImportMementoC& other);
    DbJobImportMementoC& operator=(const DbJobImportMementoC& other);
    ~DbJobImportMementoC() override = default;

    // The copy of `source`, or a null reference for an object this memento
    // did not import.
    void MapReference(const DbRefAnyC& source, DbRefAnyC& destination) const;

    // 20003 without memento object.
    [[nodiscard]] JobImportMementoC* GetImpl() const;
};

}  // namespace ODM
