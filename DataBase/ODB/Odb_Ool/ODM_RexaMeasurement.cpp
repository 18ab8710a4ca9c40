/*
 * Ties one observation's values to five references and an optional result block that it owns. The
 * references and values are handled here, while the block is copied, replaced, released and
 * synchronised through the OwnedGenericResultsT base. Operations on the whole object therefore
 * have two halves, one for the members and one for the block, and both must be carried out.
 */
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"

#include "ODB/Odb_Ool/ODM_GenericResult.h"

#include <memory>

namespace ODM {

namespace {

constexpr const char* kRexaMeasurementSource = "DataBase/ODB/Odb_Ool/ODM_RexaMeasurement";

}  // namespace

// The block has no entry of its own in this list: OwnedGenericResultsT(other) looks after it, so
// dropping that initialiser would lose the block from the copy.
RexaMeasurementC::RexaMeasurementC(const RexaMeasurementC& other)
    : PersistentObjectT(other),
      OwnedGenericResultsT(other),
      m_resultTechPoint(keptForCopy(other.m_resultTechPoint)),
      m_setup(keptForCopy(other.m_setup)),
      m_calibration(keptForCopy(other.m_calibration)),
      m_application(keptForCopy(other.m_application)),
      m_correction(keptForCopy(other.m_correction)),
      m_data(other.m_data),
      m_purpose(other.m_purpose)
{
}

// Ownership of the raw `block` pointer passes to the measurement, so the caller must not delete it
// afterwards. A null pointer means there is no block.
RexaMeasurementC::RexaMeasurementC(const ObjectIdC& storedId, const d_RefC<TechnicalPointC>& resultTechPoint,
                                   const d_RefC<RexaInstrumentSetupC>& setup,
                                   const d_RefC<RexaCalibrationC>& calibration,
                                   const d_RefC<ApplicationC>& application,
                                   const d_RefC<RexaCorrectionC>& correction, const RexaMeasDataC& data,
                                   MeasurementPurposeKindT purpose, GenericResultC* block)
    : PersistentObjectT(storedId),
      m_resultTechPoint(resultTechPoint),
      m_setup(setup),
      m_calibration(calibration),
      m_application(application),
      m_correction(correction),
      m_data(data),
      m_purpose(purpose)
{
    replaceBlock(std::unique_ptr<GenericResultC>(block));
}

RexaMeasurementC& RexaMeasurementC::operator=(const RexaMeasurementC& other)
{
    if (&other != this) {
        // The block is copied before the target is touched. If the copy fails, for instance on its
        // size, the target has been neither announced as modified nor partly overwritten, and its
        // old block is still in place.
        std::unique_ptr<GenericResultC> block = copyOfBlock(other);
        beginAssignment({&other.m_resultTechPoint, &other.m_setup, &other.m_calibration, &other.m_application,
                         &other.m_correction},
                        kRexaMeasurementSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_resultTechPoint = other.m_resultTechPoint;
        m_setup = other.m_setup;
        m_calibration = other.m_calibration;
        m_application = other.m_application;
        m_correction = other.m_correction;
        m_data = other.m_data;
        m_purpose = other.m_purpose;
        // The prepared copy goes in last, by move, which leaves the local pointer empty so that
        // the block has a single owner.
        replaceBlock(std::move(block));
    }
    return *this;
}

RexaMeasurementC::~RexaMeasurementC()
{
    record_before_image();
}

void RexaMeasurementC::setResultTechPoint(const d_RefC<TechnicalPointC>& point)
{
    assignReference(m_resultTechPoint, point, "", kRexaMeasurementSource, __LINE__);
}

void RexaMeasurementC::setRexaInstrumentSetup(const d_RefC<RexaInstrumentSetupC>& setup)
{
    assignReference(m_setup, setup, "", kRexaMeasurementSource, __LINE__);
}

void RexaMeasurementC::setRexaCalibration(const d_RefC<RexaCalibrationC>& calibration)
{
    assignReference(m_calibration, calibration, "", kRexaMeasurementSource, __LINE__);
}

void RexaMeasurementC::setApplication(const d_RefC<ApplicationC>& application)
{
    assignReference(m_application, application, "", kRexaMeasurementSource, __LINE__);
}

void RexaMeasurementC::setRexaCorrection(const d_RefC<RexaCorrectionC>& correction)
{
    assignReference(m_correction, correction, "", kRexaMeasurementSource, __LINE__);
}

void RexaMeasurementC::setRexaMeasData(const RexaMeasDataC& data)
{
    assignValue(m_data, data);
}

void RexaMeasurementC::setMeasurementPurpose(MeasurementPurposeKindT purpose)
{
    assignValue(m_purpose, purpose);
}

void RexaMeasurementC::release_owned_parts()
{
    m_resultTechPoint.clear();
    m_setup.clear();
    m_calibration.clear();
    m_application.clear();
    m_correction.clear();
    releaseBlocks();
}

void RexaMeasurementC::mark_clean()
{
    // The block's modification marks are kept apart from the measurement's own, so both have to be
    // cleared; the base call alone would leave the block's marks standing.
    clearBlocksModified();
    PersistentObjectT::mark_clean();
}

bool RexaMeasurementC::sync_references()
{
    bool numbered = d_Ref_AnyC::sync_object_ids({&m_resultTechPoint, &m_setup, &m_calibration, &m_application, &m_correction});
    // Called as a separate statement so that the block is synchronised even when the references
    // gave false; joining the calls with && would skip it. True for the references and false for
    // the block gives false, and so does the reverse.
    if (!syncBlockReferences()) {
        numbered = false;
    }
    return numbered;
}

}  // namespace ODM
