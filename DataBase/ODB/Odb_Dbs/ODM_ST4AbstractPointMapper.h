#pragma once
// The class mapper of abstract points (the record of one point id). A new
// abstract point is parked with the storage by insert; the unit of work
// writes it with the first technical point that refers to it, or alone
// through insertPoint. Points are read through the point coordinate view,
// whose image begins with the point info, so a cached image of either size
// is accepted. Abstract points have no extent of their own: they are
// reached through their technical points.
#include "ODB/Odb_Dbs/ODM_ST4MapperBase.h"
#include "ODB/Odb_Dbs/ODM_ST4PointMappers.h"

namespace ODM {

class ST4AbstractPointMapperC : public ST4MapperBaseT<ST4AbstractPointMapperI> {
public:
    explicit ST4AbstractPointMapperC(ST4StorageC& storage) : ST4MapperBaseT(storage, DCI_AbstractPoint) {}

    // Parks the point with the storage; no record is written here.
    void insert(d_ObjectC* object) override;
    [[nodiscard]] d_ObjectC* read(const ObjectIdC& id) override;
    // Rewrites the point info, or deletes the point when its status bit 0
    // is set.
    void update(d_ObjectC* object) override;
    long remove(const ObjectIdC& id) override;
    [[nodiscard]] ExtentImplI* createExtentImpl() override { return nullptr; }

    void insertPoint(d_ObjectC* abstractPoint) override;
    // 20027 for a point id over 48 bytes of UTF-8.
    void objectToRecord(d_ObjectC* abstractPoint, ST4_PNTINFO& record) override;
};

}  // namespace ODM
