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
#include "ODB/Odb_Ool/ODM_ParameterisedObject.h"
#include "ODB/Odb_Ool/ODM_TransformationParam.h"

#include <cstdint>
#include <memory>

namespace ODM {

class TransformationC : public ParameterisedObjectT<TransformationC, TransformationParamC, UndefinedTrfParamC> {
public:
    static constexpr const char* c_source = "DataBase/ODB/Odb_Ool/ODM_Transformation";
    // The storage sorts transformations by its own order (0) or by name (1).
    static constexpr int32_t c_sortKeyCount = 2;

    // An undefined block.
    TransformationC() = default;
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

    // The transformation's own block; never null while it is whole.
    TransformationParamC* getTransformationParameters() const { return heldBlock(); }
    // Holds a clone of `parameters`, an undefined block for null; 20015 for
    // a hybrid block across jobs, nothing changed.
    void setTransformationParameters(const TransformationParamC* parameters) { replaceBlock(blockToHold(parameters)); }
    TransformationKindT getTransformationKind() const { return heldBlock()->getTransformationKind(); }
    ControlPointPairSetC* getControlPointPairSet() { return &m_controlPointPairs; }

    void release_owned_parts() override;
    bool sync_references() override;

private:
    // A clone of `parameters` (undefined for null) that this transformation
    // may hold: a hybrid one is tested first.
    [[nodiscard]] std::unique_ptr<TransformationParamC> blockToHold(const TransformationParamC* parameters) const;

    ControlPointPairSetC m_controlPointPairs{this};
};

}  // namespace ODM
