#pragma once
// What the storage's unit of work asks of the two point mappers beyond a
// class mapper's operations. A new abstract point is not written by its
// mapper's insert but parked with the storage. The technical point mapper's
// insert writes it together with a new technical point that refers to it as
// one combined record and takes it off the list (how the pair is stored is
// that mapper's to decide); the unit of work writes the points left, which
// only modified technical points refer to, on their own, and refuses one
// that no technical point refers to (20026).
//
// The combined record and the new key of an abstract point that a stored
// technical point moved away from are the technical point mapper's alone:
// its insert writes the pair, and its update, when a point moved, looks the
// abstract point it left up again by point id and keeps the key it has now
// with the storage, so that later inserts and updates of points that still
// name the old key store the new one. The unit of work neither writes a
// pair (but through insertCombined) nor changes a key.
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"

struct ST4_PNTINFO;

namespace ODM {

class ST4AbstractPointMapperI : public ClassMapperI {
public:
    // Writes a new abstract point as a record of its own.
    virtual void insertPoint(d_ObjectC* abstractPoint) = 0;
    // Fills a point-info record from the point (point id, object id).
    virtual void objectToRecord(d_ObjectC* abstractPoint, ST4_PNTINFO& record) = 0;
};

class ST4TechPointMapperI : public ClassMapperI {
public:
    // Whether the last insert wrote the point's abstract point with it; the
    // end of a batch clears it.
    [[nodiscard]] virtual bool wroteCombinedRecord() const = 0;
    // Writes a new abstract point together with its technical point as one
    // record.
    virtual void insertCombined(d_ObjectC* abstractPoint, d_ObjectC* technicalPoint) = 0;
};

}  // namespace ODM
