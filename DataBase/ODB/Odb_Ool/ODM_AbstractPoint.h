#pragma once
// The record of one point id in a job. Every measured or computed point of
// that id (technical point) refers to it; it carries the id, a status word
// the layer does not interpret, and the code instances attached to the
// point as a whole. It is stored only together with a technical point that
// refers to it.
#include "ODB/Odb_Ool/ODM_CodeInstanceSet.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODM_WString.h"
#include "SDI_Position.h"

#include <cstdint>

namespace ODM {

class QualityClassFilterC;

class AbstractPointC : public PersistentObjectT<AbstractPointC> {
public:
    static constexpr unsigned MAX_POINT_ID_SIZE = 16;

    AbstractPointC() = default;
    // An id over MAX_POINT_ID_SIZE characters: 20027, no object; null is empty.
    explicit AbstractPointC(const char16_t* pointId);
    // Id and status; the copy's code instance set is its own (empty until
    // code instances name the copy as their owner).
    AbstractPointC(const AbstractPointC& other);
    // As the mapper loads it: an id over the limit is taken as empty.
    AbstractPointC(const ObjectIdC& storedId, const char16_t* pointId, uint16_t status);
    AbstractPointC& operator=(const AbstractPointC&) = delete;
    ~AbstractPointC() override;

    const char16_t* getPointId() const { return m_wstrPointId.wcstr(); }
    void setPointId(const char16_t* pointId);
    uint16_t getStatus() const { return m_status; }
    void modifyStatus(uint16_t set, uint16_t clear);
    // Same id and status.
    [[nodiscard]] bool isEqual(const AbstractPointC& other) const;
    CodeInstanceSetC* getCodeInstanceSet() { return &m_codeInstanceSet; }
    // This layer picks no main point among the technical points of an id:
    // both answer a null reference, whatever they are given.
    [[nodiscard]] d_RefC<TechnicalPointC> getCurrentMainPoint(const QualityClassFilterC* filter) const;
    [[nodiscard]] d_RefC<TechnicalPointC> getCurrentMainPoint(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT datum,
                                                              const QualityClassFilterC* filter) const;

    void release_owned_parts() override;
    bool sync_references() override { return true; }

private:
    WStringC<MAX_POINT_ID_SIZE> m_wstrPointId;
    uint16_t m_status = 0;
    CodeInstanceSetC m_codeInstanceSet{this, CodeInstanceC::COT_AbstractPoint};
};

}  // namespace ODM
