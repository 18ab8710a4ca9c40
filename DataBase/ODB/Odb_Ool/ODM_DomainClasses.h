#pragma once
// Which implementation class each domain class id names. The typed
// templates of the object layer (references, extents, iterators, sort
// criteria, filter lists) take their class id from here, so they can be
// named for a class that is only declared; the persistent classes take
// theirs from here too. The ids themselves are in ODM_DomainClassID.h.
#include "ODB/Odb_Ool/ODM_DomainClassID.h"

namespace ODM {

class AbstractPointC;
class TechnicalPointC;
class ApplicationC;
class JobC;
class PointResultC;
class VectorC;
class RexaMeasurementC;
class InstrumentInfoC;
class RexaInstrumentSetupC;
class RexaCalibrationC;
class RexaCorrectionC;
class EllipsoidC;
class GeoidModelC;
class TESSELModelC;
class ControlPointPairC;
class TransformationC;
class TransformationSetC;
class ProjectionC;
class FeatureC;
class FeatureRelationC;
class FeatureResultC;
class RoadStationingC;
class RoadStationEquationC;
class CodeGroupC;
class CodeDescriptorC;
class CodeInstanceC;
class CodeAttributeDescriptorC;
class CodeAttributeInstanceC;
class FreeCodeC;
class GpsReferenceStationC;
class JobAttachmentC;

// The domain class id of persistent class T; a class outside the table does
// not compile.
template <class T>
struct DomainClassOfT;

#define ODM_DOMAIN_CLASS(Class, Id)                                                                  \
    template <>                                                                                      \
    struct DomainClassOfT<Class> {                                                                   \
        static constexpr DomainClassIDEnumT value = Id;                                              \
    }

ODM_DOMAIN_CLASS(AbstractPointC, DCI_AbstractPoint);
ODM_DOMAIN_CLASS(TechnicalPointC, DCI_TechnicalPoint);
ODM_DOMAIN_CLASS(ApplicationC, DCI_Application);
ODM_DOMAIN_CLASS(JobC, DCI_Job);
ODM_DOMAIN_CLASS(PointResultC, DCI_PointResult);
ODM_DOMAIN_CLASS(VectorC, DCI_Vector);
ODM_DOMAIN_CLASS(RexaMeasurementC, DCI_RexaMeasurement);
ODM_DOMAIN_CLASS(InstrumentInfoC, DCI_InstrumentInfo);
ODM_DOMAIN_CLASS(RexaInstrumentSetupC, DCI_RexaInstrumentSetup);
ODM_DOMAIN_CLASS(RexaCalibrationC, DCI_RexaCalibration);
ODM_DOMAIN_CLASS(RexaCorrectionC, DCI_RexaCorrection);
ODM_DOMAIN_CLASS(EllipsoidC, DCI_Ellipsoid);
ODM_DOMAIN_CLASS(GeoidModelC, DCI_GeoidModel);
ODM_DOMAIN_CLASS(TESSELModelC, DCI_TESSELModel);
ODM_DOMAIN_CLASS(ControlPointPairC, DCI_ControlPointPair);
ODM_DOMAIN_CLASS(TransformationC, DCI_Transformation);
ODM_DOMAIN_CLASS(TransformationSetC, DCI_TransformationSet);
ODM_DOMAIN_CLASS(ProjectionC, DCI_Projection);
ODM_DOMAIN_CLASS(FeatureC, DCI_Feature);
ODM_DOMAIN_CLASS(FeatureRelationC, DCI_FeatureRelation);
ODM_DOMAIN_CLASS(FeatureResultC, DCI_FeatureResult);
ODM_DOMAIN_CLASS(RoadStationingC, DCI_RoadStationing);
ODM_DOMAIN_CLASS(RoadStationEquationC, DCI_RoadStationEquation);
ODM_DOMAIN_CLASS(CodeGroupC, DCI_CodeGroup);
ODM_DOMAIN_CLASS(CodeDescriptorC, DCI_CodeDescriptor);
ODM_DOMAIN_CLASS(CodeInstanceC, DCI_CodeInstance);
ODM_DOMAIN_CLASS(CodeAttributeDescriptorC, DCI_CodeAttributeDescriptor);
ODM_DOMAIN_CLASS(CodeAttributeInstanceC, DCI_CodeAttributeInstance);
ODM_DOMAIN_CLASS(FreeCodeC, DCI_FreeCode);
ODM_DOMAIN_CLASS(GpsReferenceStationC, DCI_GpsReferenceStation);
ODM_DOMAIN_CLASS(JobAttachmentC, DCI_JobAttachment);

#undef ODM_DOMAIN_CLASS

}  // namespace ODM
