#pragma once
// Base of every record handle: one object of the object layer behind it.
//
// A transient object (made by a record's default constructor, copy or
// Clone) belongs to its handle and dies with it. A persistent object (made
// by a Create or loaded through a reference, extent or iterator) lives in
// the storage's object cache and owns its handle: destroying such a handle
// only lets go of the object, and DeleteObject is how a caller deletes the
// record (from the database, at the commit of its transaction).
#include "API_Base.h"

namespace ODM {

class d_ObjectC;

class DbObjectC : public API::BaseC {
public:
    // Wraps `impl` and takes it over.
    explicit DbObjectC(API::ImplObjectC* impl);
    ~DbObjectC() override;

    // The record was changed: a persistent one becomes dirty in the calling
    // task's transaction. 20003 without object.
    virtual void mark_modified();
    // 0 for an object that has no id yet; 20003 without object.
    [[nodiscard]] unsigned long GetUniqueId() const;

    // Deletes the record of a persistent object (with its handle), else
    // the handle with its transient object. Null is ignored.
    static void DeleteObject(DbObjectC* object);

    // Null without object; 20003 for an object that is not persistent-able.
    [[nodiscard]] d_ObjectC* GetImpl() const;

protected:
    // Without object: the derived handle sets it.
    DbObjectC() = default;
    DbObjectC(const DbObjectC& other) : API::BaseC(other) {}
    DbObjectC& operator=(const DbObjectC&) { return *this; }

    // The object, else 20003.
    [[nodiscard]] d_ObjectC* heldObject(unsigned long line) const;
};

}  // namespace ODM
