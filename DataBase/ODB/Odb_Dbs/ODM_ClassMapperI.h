#pragma once
// A class mapper moves the objects of one persistent class into the records
// of the record layer and back. The storage makes one per domain class id
// on first demand and keeps it; the object layer reads objects through it,
// the unit of work writes through it, extents get their implementation
// from it.
//
// The operations keep the order below. writeDone is the one hook after the
// writes of the unit of work (some callers know it as finishWrite or
// endBatch); it does nothing unless a mapper keeps state between writes.
#include "ODB/Odb_Ool/ODM_DomainClassID.h"

namespace ODM {

class ExtentImplI;
class ObjectIdC;
class d_ObjectC;

class ClassMapperI {
public:
    virtual ~ClassMapperI() = default;

    // Reserves `count` primary keys of the class with the storage.
    virtual void reservePrimaryKey(unsigned short count) = 0;
    // The id of a new object of the class, from a reserved key.
    [[nodiscard]] virtual ObjectIdC newObjectId() = 0;
    // Gives a reserved key that was not used back.
    virtual void freePrimaryKey(const ObjectIdC& id) = 0;
    // Writes a new object's record; its id is assigned already.
    virtual void insert(d_ObjectC* object) = 0;
    // A new object (owned by the caller, clean) from the record of `id`;
    // DbErrorC 30002 when there is none.
    [[nodiscard]] virtual d_ObjectC* read(const ObjectIdC& id) = 0;
    virtual void update(d_ObjectC* object) = 0;
    // Deletes the record of `id`; 0.
    virtual long remove(const ObjectIdC& id) = 0;
    virtual void writeDone() = 0;
    // A new extent implementation of the class (owned by the caller), or
    // null for a class without extent.
    [[nodiscard]] virtual ExtentImplI* createExtentImpl() = 0;
    [[nodiscard]] virtual DomainClassIDEnumT getClassId() = 0;
    // All records of the class as a table on standard output.
    virtual void printDBG() {}

protected:
    ClassMapperI() = default;
    ClassMapperI(const ClassMapperI&) = delete;
    ClassMapperI& operator=(const ClassMapperI&) = delete;
};

}  // namespace ODM
