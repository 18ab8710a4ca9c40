/*
 * Implements both halves of the Rexa records: the ODM classes hold the fields, and the SDI handles
 * create such an object and forward calls to it. Constructors, comparisons and field accessors
 * come from expanding each record's field table with different helper macros, which keeps
 * parameters, initialisers and arguments in one order. A call runs from the SDI handle through
 * GetImpl() to the ODM object, while GetApiBase() leads from an ODM object back to a handle of the
 * matching SDI type.
 */
#include "SDI_RexaData.h"

#include "API_HandleT.h"

namespace ODM {

// --- RexaMeasDataC ----------------------------------------------------------

RexaMeasDataC::RexaMeasDataC(API::BaseC* handle)
{
    // Ties the new object to a handle that already exists; the fields keep the defaults of their
    // member declarations.
    SetApiBase(handle);
}

// No comma stands before the table because the name already leads the list: FIRST is given
// SDI_PARAM, which brings its own leading comma.
RexaMeasDataC::RexaMeasDataC(const char16_t* reflectorName SDI_REXA_MEAS_FIELDS(SDI_PARAM, SDI_PARAM, SDI_PARAM))
    : m_reflectorName(reflectorName) SDI_REXA_MEAS_FIELDS(SDI_INIT, SDI_INIT, SDI_INIT)
{
}

bool RexaMeasDataC::isEqual(const RexaMeasDataC& o) const
{
    return m_reflectorName == o.m_reflectorName SDI_REXA_MEAS_FIELDS(SDI_EQUAL, SDI_EQUAL, SDI_EQUAL);
}

API::BaseC* RexaMeasDataC::GetApiBase() const
{
    return lazyApiBase<SDI::RexaMeasDataC>();
}

// --- RexaSetupDataC ---------------------------------------------------------

RexaSetupDataC::RexaSetupDataC(API::BaseC* handle)
{
    SetApiBase(handle);
}

RexaSetupDataC::RexaSetupDataC(SDI_REXA_SETUP_FIELDS(SDI_PARAM_FIRST, SDI_PARAM, SDI_PARAM))
    : SDI_REXA_SETUP_FIELDS(SDI_INIT_FIRST, SDI_INIT, SDI_INIT)
{
}

bool RexaSetupDataC::isEqual(const RexaSetupDataC& o) const
{
    // The leading true gives the chain a left operand, as each expanded field starts with &&.
    // Comparison stops at the first difference, and CreationTime takes part, so setups alike
    // except for clearly different creation times are unequal.
    return true SDI_REXA_SETUP_FIELDS(SDI_EQUAL, SDI_EQUAL, SDI_EQUAL);
}

API::BaseC* RexaSetupDataC::GetApiBase() const
{
    return lazyApiBase<SDI::RexaSetupDataC>();
}

// --- RexaCorrectionDataC ----------------------------------------------------

RexaCorrectionDataC::RexaCorrectionDataC(API::BaseC* handle)
{
    SetApiBase(handle);
}

RexaCorrectionDataC::RexaCorrectionDataC(SDI_REXA_CORRECTION_FIELDS(SDI_PARAM_FIRST, SDI_PARAM, SDI_PARAM))
    : SDI_REXA_CORRECTION_FIELDS(SDI_INIT_FIRST, SDI_INIT, SDI_INIT)
{
}

bool RexaCorrectionDataC::isEqual(const RexaCorrectionDataC& o) const
{
    return true SDI_REXA_CORRECTION_FIELDS(SDI_EQUAL, SDI_EQUAL, SDI_EQUAL);
}

API::BaseC* RexaCorrectionDataC::GetApiBase() const
{
    return lazyApiBase<SDI::RexaCorrectionDataC>();
}

// --- RexaCalibrationDataC ---------------------------------------------------

RexaCalibrationDataC::RexaCalibrationDataC(API::BaseC* handle)
{
    SetApiBase(handle);
}

RexaCalibrationDataC::RexaCalibrationDataC(SDI_REXA_CALIBRATION_FIELDS(SDI_PARAM_FIRST, SDI_PARAM, SDI_PARAM))
    : SDI_REXA_CALIBRATION_FIELDS(SDI_INIT_FIRST, SDI_INIT, SDI_INIT)
{
}

bool RexaCalibrationDataC::isEqual(const RexaCalibrationDataC& o) const
{
    return true SDI_REXA_CALIBRATION_FIELDS(SDI_EQUAL, SDI_EQUAL, SDI_EQUAL);
}

API::BaseC* RexaCalibrationDataC::GetApiBase() const
{
    return lazyApiBase<SDI::RexaCalibrationDataC>();
}

} // namespace ODM

// Explicit instantiation needs the HandleT definitions and has to stand in a namespace enclosing
// API, hence global scope between the two halves.
template class API::HandleT<SDI::RexaMeasDataC, ODM::RexaMeasDataC>;
template class API::HandleT<SDI::RexaSetupDataC, ODM::RexaSetupDataC>;
template class API::HandleT<SDI::RexaCorrectionDataC, ODM::RexaCorrectionDataC>;
template class API::HandleT<SDI::RexaCalibrationDataC, ODM::RexaCalibrationDataC>;

namespace SDI {

// Status bits arrive as unsigned long and SDI_ARG_BITS casts them to the enum type the ODM
// constructor takes. The new object goes straight to the HandleT base; no pointer to it is kept
// here.
RexaMeasDataC::RexaMeasDataC(const char16_t* reflectorName SDI_REXA_MEAS_FIELDS(SDI_PARAM, SDI_PARAM, SDI_PARAM_BITS))
    : HandleT(new ODM::RexaMeasDataC(reflectorName SDI_REXA_MEAS_FIELDS(SDI_ARG, SDI_ARG, SDI_ARG_BITS)))
{
}

const char16_t* RexaMeasDataC::GetReflectorName() const { return GetImpl()->getReflectorName(); }
void RexaMeasDataC::SetReflectorName(const char16_t* name) { GetImpl()->setReflectorName(name); }
bool RexaMeasDataC::IsEqual(const RexaMeasDataC& o) const { return GetImpl()->isEqual(*o.GetImpl()); }
#define SDI_RECORD_CLASS RexaMeasDataC
// SDI_RECORD_CLASS must name the handle while the table expands. The generated getters use a
// trailing return type so that nested types such as EDMKindT are looked up inside the class.
SDI_REXA_MEAS_FIELDS(SDI_FORWARD_FIELD, SDI_FORWARD_FIELD, SDI_FORWARD_STATUS)
#undef SDI_RECORD_CLASS

RexaSetupDataC::RexaSetupDataC(SDI_REXA_SETUP_FIELDS(SDI_PARAM_FIRST, SDI_PARAM, SDI_PARAM_BITS))
    : HandleT(new ODM::RexaSetupDataC(SDI_REXA_SETUP_FIELDS(SDI_ARG_FIRST, SDI_ARG, SDI_ARG_BITS)))
{
}

bool RexaSetupDataC::IsEqual(const RexaSetupDataC& o) const { return GetImpl()->isEqual(*o.GetImpl()); }
#define SDI_RECORD_CLASS RexaSetupDataC
SDI_REXA_SETUP_FIELDS(SDI_FORWARD_FIELD, SDI_FORWARD_FIELD, SDI_FORWARD_STATUS)
#undef SDI_RECORD_CLASS

RexaCorrectionDataC::RexaCorrectionDataC(SDI_REXA_CORRECTION_FIELDS(SDI_PARAM_FIRST, SDI_PARAM, SDI_PARAM_BITS))
    : HandleT(new ODM::RexaCorrectionDataC(SDI_REXA_CORRECTION_FIELDS(SDI_ARG_FIRST, SDI_ARG, SDI_ARG_BITS)))
{
}

bool RexaCorrectionDataC::IsEqual(const RexaCorrectionDataC& o) const { return GetImpl()->isEqual(*o.GetImpl()); }
// For example, 25 ppm gives 1.000025 and 0 ppm gives exactly 1.
double RexaCorrectionDataC::ConvertPPMToScaleFactor(double ppm) { return 1.0 + ppm * 1e-6; }
// A scale of 0.9996 gives about -400 ppm. Subtracting 1 first cancels leading digits, so a round
// trip may differ slightly from the starting value.
double RexaCorrectionDataC::ConvertScaleFactorToPPM(double scale) { return (scale - 1.0) * 1e6; }
#define SDI_RECORD_CLASS RexaCorrectionDataC
SDI_REXA_CORRECTION_FIELDS(SDI_FORWARD_FIELD, SDI_FORWARD_FIELD, SDI_FORWARD_STATUS)
#undef SDI_RECORD_CLASS

RexaCalibrationDataC::RexaCalibrationDataC(SDI_REXA_CALIBRATION_FIELDS(SDI_PARAM_FIRST, SDI_PARAM, SDI_PARAM))
    : HandleT(new ODM::RexaCalibrationDataC(SDI_REXA_CALIBRATION_FIELDS(SDI_ARG_FIRST, SDI_ARG, SDI_ARG)))
{
}

bool RexaCalibrationDataC::IsEqual(const RexaCalibrationDataC& o) const { return GetImpl()->isEqual(*o.GetImpl()); }
#define SDI_RECORD_CLASS RexaCalibrationDataC
SDI_REXA_CALIBRATION_FIELDS(SDI_FORWARD_FIELD, SDI_FORWARD_FIELD, SDI_FORWARD_STATUS)
#undef SDI_RECORD_CLASS

} // namespace SDI
