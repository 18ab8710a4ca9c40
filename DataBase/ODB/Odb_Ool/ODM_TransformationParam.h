#pragma once
// The parameter blocks of coordinate transformations, one class per
// transformation kind. The kind numbers are stored with every
// transformation and must not change. The hybrid kind is made of two other
// transformations of the same job, held as references; whether they are
// is tested when the block is handed to a transformation.
#include "ODB/Odb_Ool/ODM_ParamBlock.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "SDI_Position.h"

#include <cstdint>

namespace ODM {

enum TransformationKindT : int32_t {
    TRF_Undefined = 0,
    TRF_Helmert3d = 1,
    TRF_Helmert2d = 2,
    TRF_Affine2d = 3,
    TRF_Approx1d = 4,
    TRF_Hybrid3d = 5,
    TRF_AffineCol3d = 6,
};

// Stored as given; the layer gives the values no meaning.
enum TransformationModelKindT : int32_t {};

class TransformationParamC : public ParamRootT<TransformationParamC, TransformationKindT> {
public:
    using HeightKindT = SDI::CoordinateReferenceSystemC::HeightKindT;

    TransformationKindT getTransformationKind() const { return kind(); }

    // The bound handle, else a new one of the kind's handle class, owned by
    // the block (made with the public handles).
    API::BaseC* GetApiBase() const override;

protected:
    using ParamRootT::ParamRootT;
};

// What both Helmert kinds hold besides their axes.
class HelmertFieldsC {
    ODM_PARAM_FIELD(uint16_t, Flags, 0)
    ODM_PARAM_FIELD(double, RotationOriginalX, 0.0)
    ODM_PARAM_FIELD(double, RotationOriginalY, 0.0)
    ODM_PARAM_FIELD(double, ShiftdX, 0.0)
    ODM_PARAM_FIELD(double, ShiftdY, 0.0)
    ODM_PARAM_FIELD(double, Scale, 0.0)
    ODM_PARAM_FIELD(TransformationModelKindT, ModelKind, TransformationModelKindT{0})
};

class UndefinedTrfParamC : public ParamBlockT<UndefinedTrfParamC, TransformationParamC, TRF_Undefined> {};

class Helmert3dTrfParamC
    : public ParamBlockT<Helmert3dTrfParamC, TransformationParamC, TRF_Helmert3d, HelmertFieldsC> {
    ODM_PARAM_FIELD(HeightKindT, HeightKind, HeightKindT{1})
    ODM_PARAM_FIELD(double, RotationOriginalZ, 0.0)
    ODM_PARAM_FIELD(double, ShiftdZ, 0.0)
    ODM_PARAM_FIELD(double, RotationX, 0.0)
    ODM_PARAM_FIELD(double, RotationY, 0.0)
    ODM_PARAM_FIELD(double, RotationZ, 0.0)
};

class Helmert2dTrfParamC
    : public ParamBlockT<Helmert2dTrfParamC, TransformationParamC, TRF_Helmert2d, HelmertFieldsC> {
    ODM_PARAM_FIELD(double, Rotation, 0.0)
};

class Affine2dTrfParamC : public ParamBlockT<Affine2dTrfParamC, TransformationParamC, TRF_Affine2d> {
    ODM_PARAM_FIELD(double, X0, 0.0)
    ODM_PARAM_FIELD(double, Y0, 0.0)
    ODM_PARAM_FIELD(double, A0, 0.0)
    ODM_PARAM_FIELD(double, A1, 0.0)
    ODM_PARAM_FIELD(double, A2, 0.0)
    ODM_PARAM_FIELD(double, B0, 0.0)
    ODM_PARAM_FIELD(double, B1, 0.0)
    ODM_PARAM_FIELD(double, B2, 0.0)
};

class Approx1dTrfParamC : public ParamBlockT<Approx1dTrfParamC, TransformationParamC, TRF_Approx1d> {
    ODM_PARAM_FIELD(uint16_t, Flags, 0)
    ODM_PARAM_FIELD(HeightKindT, HeightKind, HeightKindT{2})
    ODM_PARAM_FIELD(double, X0, 0.0)
    ODM_PARAM_FIELD(double, Y0, 0.0)
    ODM_PARAM_FIELD(double, ParA, 0.0)
    ODM_PARAM_FIELD(double, ParB, 0.0)
    ODM_PARAM_FIELD(double, ParC, 0.0)
};

class Hybrid3dTrfParamC : public ParamBlockT<Hybrid3dTrfParamC, TransformationParamC, TRF_Hybrid3d> {
public:
    d_RefC<TransformationC> getLocationTransformation() const { return m_locationTransformation; }
    void setLocationTransformation(const d_RefC<TransformationC>& transformation)
    {
        m_locationTransformation = transformation;
    }
    d_RefC<TransformationC> getHeightTransformation() const { return m_heightTransformation; }
    void setHeightTransformation(const d_RefC<TransformationC>& transformation)
    {
        m_heightTransformation = transformation;
    }
    // Takes the ids of the referenced objects stored since they were set;
    // false while one has none yet.
    bool syncReferenceIds()
    {
        return d_Ref_AnyC::sync_object_ids({&m_locationTransformation, &m_heightTransformation});
    }

private:
    d_RefC<TransformationC> m_locationTransformation;
    d_RefC<TransformationC> m_heightTransformation;

    ODM_PARAM_FIELD(HeightKindT, HeightKind, HeightKindT{2})
};

class AffineCol3dTrfParamC : public ParamBlockT<AffineCol3dTrfParamC, TransformationParamC, TRF_AffineCol3d> {
    ODM_PARAM_FIELD(HeightKindT, HeightKind, HeightKindT{2})
    ODM_PARAM_FIELD(double, X0, 0.0)
    ODM_PARAM_FIELD(double, Y0, 0.0)
    ODM_PARAM_FIELD(double, Z0, 0.0)
    ODM_PARAM_FIELD(double, A11, 0.0)
    ODM_PARAM_FIELD(double, A12, 0.0)
    ODM_PARAM_FIELD(double, A21, 0.0)
    ODM_PARAM_FIELD(double, A22, 0.0)
    ODM_PARAM_FIELD(double, A31, 0.0)
    ODM_PARAM_FIELD(double, A32, 0.0)
    ODM_PARAM_FIELD(double, Phi0, 0.0)
    ODM_PARAM_FIELD(double, Lambda0, 0.0)
    ODM_PARAM_FIELD(double, SigXY, 0.0)
    ODM_PARAM_FIELD(double, SigH, 0.0)
    ODM_PARAM_FIELD(double, CharDist, 0.0)
    ODM_PARAM_FIELD(uint32_t, NumberObservations, 0)
    ODM_PARAM_FIELD(uint32_t, NumberPosObservations, 0)
};

}  // namespace ODM
