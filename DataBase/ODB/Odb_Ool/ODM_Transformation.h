#pragma once
// A coordinate transformation of a job (datum, projected or local): a
// name, a modification time the caller keeps, a status word, exactly one
// parameter block of one transformation kind, and the set of the control
// point pairs it was determined from (the pairs refer to it; it does not
// delete them). The block is owned alone, as a projection owns its block.
//
// A hybrid block names two transformations that must lie in the
// transformation's job and in one job with each other: a block that does
// not is refused (20015) before anything changes - by the constructor, the
// parameter setter and assignment alike, so the previous block stays.
// Copies made in another job drop the hybrid references into the first.
#include "ODB/Odb_Ool/ODM_ControlPointPairSet.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_TransformationParam.h"

#include "ODM_WString.h"

#include <cstdint>
#include <memory>

namespace ODM {

class TransformationC : public PersistentObjectT<TransformationC> {
public:
    static constexpr unsigned MAX_NAME_LENGTH = 32;

    // An undefined block.
    TransformationC();
    // A name over MAX_NAME_LENGTH characters: 20027; a hybrid block across
    // jobs: 20015; no object either way. A null block gives an undefined one.
    TransformationC(const char16_t* name, double modificationTime, uint8_t status,
                    const TransformationParamC* parameters);
    // As the mapper loads it; the mapper keeps its own block.
    TransformationC(const ObjectIdC& storedId, const char16_t* name, double modificationTime, uint8_t status,
                    const TransformationParamC* parameters);
    TransformationC(const TransformationC& other);
    // Copies name, time, status and a clone of the block; 20015 for a hybrid
    // block across jobs, nothing changed; marks a stored target modified.
    // Id, state and the pair set stay the target's.
    TransformationC& operator=(const TransformationC& other);
    ~TransformationC() override;

    const char16_t* getName() const { return m_name.wcstr(); }
    // Over MAX_NAME_LENGTH characters: 20027, nothing changed.
    void setName(const char16_t* name);
    double getModificationTime() const { return m_modificationTime; }
    void setModificationTime(double time);
    uint8_t getStatus() const { return m_status; }
    void modifyStatus(uint8_t set, uint8_t clear);
    // The transformation's own block; never null while it is whole.
    TransformationParamC* getTransformationParameters() const { return m_parameters.get(); }
    // Holds a clone of `parameters`, an undefined block for null; 20015 for
    // a hybrid block across jobs, nothing changed.
    void setTransformationParameters(const TransformationParamC* parameters);
    TransformationKindT getTransformationKind() const { return m_parameters->getTransformationKind(); }
    ControlPointPairSetC* getControlPointPairSet() { return &m_controlPointPairs; }

    void release_owned_parts() override;
    void sync_references() override;

private:
    // A clone of `parameters` (undefined for null) that this transformation
    // may hold: a hybrid one is tested first.
    [[nodiscard]] std::unique_ptr<TransformationParamC> blockToHold(const TransformationParamC* parameters) const;

    WStringC<MAX_NAME_LENGTH> m_name;
    double m_modificationTime = 0.0;
    uint8_t m_status = 0;
    std::unique_ptr<TransformationParamC> m_parameters;
    ControlPointPairSetC m_controlPointPairs{this};
};

}  // namespace ODM
