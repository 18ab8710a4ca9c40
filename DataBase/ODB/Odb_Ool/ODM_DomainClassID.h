#pragma once
// The domain class of a persistent object: part of every object id, and the
// key by which the storage picks the class's mapper. The numbers are stored
// in every job and must not change; 0 is "no class" (a null id).
#include <cstdint>

namespace ODM {

enum DomainClassIDEnumT : std::int32_t {
    DCI_None = 0,
    DCI_AbstractPoint = 1,
    DCI_TechnicalPoint = 2,
    DCI_Application = 3,
    DCI_Job = 4,
    DCI_PointResult = 5,
    DCI_Vector = 6,
    DCI_RexaMeasurement = 7,
    DCI_InstrumentInfo = 8,
    DCI_RexaInstrumentSetup = 9,
    DCI_RexaCalibration = 10,
    DCI_RexaCorrection = 11,
    DCI_Ellipsoid = 12,
    DCI_GeoidModel = 13,
    DCI_TESSELModel = 14,
    DCI_ControlPointPair = 15,
    DCI_Transformation = 16,
    DCI_TransformationSet = 17,
    DCI_Projection = 18,
    DCI_Feature = 19,
    DCI_FeatureRelation = 20,
    DCI_FeatureResult = 21,
    DCI_RoadStationing = 22,
    DCI_RoadStationEquation = 23,
    DCI_CodeGroup = 24,
    DCI_CodeDescriptor = 25,
    DCI_CodeInstance = 26,
    DCI_CodeAttributeDescriptor = 27,
    DCI_CodeAttributeInstance = 28,
    DCI_FreeCode = 29,
    DCI_GpsReferenceStation = 30,
    DCI_JobAttachment = 31,
};

// Highest class id; there are none above it.
constexpr std::int32_t DCI_Last = DCI_JobAttachment;

}  // namespace ODM
