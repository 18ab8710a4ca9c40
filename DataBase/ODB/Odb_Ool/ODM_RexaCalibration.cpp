/*
 * Carries a persistent calibration record through copying, loading, changing and reference upkeep.
 * The setters pass the member and the new value to base-class helpers, while assignment announces
 * the change once and then writes the members directly.
 */
#include "ODB/Odb_Ool/ODM_RexaCalibration.h"

namespace ODM {

namespace {

constexpr const char* kRexaCalibrationSource = "DataBase/ODB/Odb_Ool/ODM_RexaCalibration";

}  // namespace

RexaCalibrationC::RexaCalibrationC(const RexaCalibrationC& other)
    : PersistentObjectT(other), m_data(other.m_data), m_instrumentInfo(keptForCopy(other.m_instrumentInfo))
{
}

RexaCalibrationC::RexaCalibrationC(const ObjectIdC& storedId, const RexaCalibrationDataC& data,
                                   const d_RefC<InstrumentInfoC>& instrumentInfo)
    : PersistentObjectT(storedId), m_data(data), m_instrumentInfo(instrumentInfo)
{
}

RexaCalibrationC& RexaCalibrationC::operator=(const RexaCalibrationC& other)
{
    if (&other != this) {
        // Receives the incoming reference before any member is written, so a refusal here leaves
        // the target's values as they were.
        beginAssignment({&other.m_instrumentInfo}, kRexaCalibrationSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_data = other.m_data;
        m_instrumentInfo = other.m_instrumentInfo;
    }
    return *this;
}

RexaCalibrationC::~RexaCalibrationC()
{
    // Called from this destructor because m_data and m_instrumentInfo still exist here; by the
    // time the base destructor runs they are gone.
    record_before_image();
}

void RexaCalibrationC::setRexaCalibrationData(const RexaCalibrationDataC& data)
{
    assignValue(m_data, data);
}

void RexaCalibrationC::setInstrumentInfo(const d_RefC<InstrumentInfoC>& instrumentInfo)
{
    assignReference(m_instrumentInfo, instrumentInfo, "", kRexaCalibrationSource, __LINE__);
}

void RexaCalibrationC::release_owned_parts()
{
    m_instrumentInfo.clear();
}

bool RexaCalibrationC::sync_references()
{
    return d_Ref_AnyC::sync_object_ids({&m_instrumentInfo});
}

}  // namespace ODM
