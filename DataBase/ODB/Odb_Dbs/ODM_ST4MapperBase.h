#pragma once
// What every class mapper of the record-layer storage does alike: the
// storage that made it (not owned), its class, and the primary keys of the
// class reserved, handed out and given back through the storage.
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_MapperChecker.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Ool/ODM_ObjectId.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"

#include <typeinfo>

namespace ODM {

template <class InterfaceT>
class ST4MapperBaseT : public InterfaceT {
public:
    void reservePrimaryKey(unsigned short count) override
    {
        MapperCheckerC::checkWriteAccess(m_storage);
        m_storage.reservePrimaryKey(m_classId, count);
    }
    [[nodiscard]] ObjectIdC newObjectId() override
    {
        MapperCheckerC::checkWriteAccess(m_storage);
        return ObjectIdC(m_storage.getDatabaseRef(), m_classId, m_storage.getReservedPrimaryKey(m_classId));
    }
    // Only a key of the class, and never 0, goes back.
    void freePrimaryKey(const ObjectIdC& id) override
    {
        if (id.has_class_id(m_classId) && !id.is_null()) {
            m_storage.freeReservedPrimaryKey(m_classId, id.get_unique_id());
        }
    }
    void writeDone() override {}
    [[nodiscard]] DomainClassIDEnumT getClassId() override { return m_classId; }

protected:
    ST4MapperBaseT(ST4StorageC& storage, DomainClassIDEnumT classId) : m_storage(storage), m_classId(classId) {}

    // `object` as the mapper's class ObjectT: 20003 for null, 20005 for
    // another class; the error names `source` and `line`. An object made as
    // an ObjectT, as every object a commit hands over, is known by its type
    // alone; any other takes the full cast.
    template <class ObjectT>
    [[nodiscard]] static ObjectT& objectOfClass(d_ObjectC* object, const char* source, unsigned long line)
    {
        if (object == nullptr) {
            DbErrorC::throwSpecializedError(20003, "", "", source, line);
        }
        if (typeid(*object) == typeid(ObjectT)) [[likely]] {
            return static_cast<ObjectT&>(*object);
        }
        auto* typed = dynamic_cast<ObjectT*>(object);
        if (typed == nullptr) {
            DbErrorC::throwSpecializedError(20005, "", "", source, line);
        }
        return *typed;
    }

    ST4StorageC& m_storage;
    const DomainClassIDEnumT m_classId;
};

}  // namespace ODM
