/*
 * Computes a hidden point from one or two auxiliary points plus the measured bearings, distances
 * or chainage and offset held in the model. CalculateHiddenPoint runs the steps in a fixed order:
 * check the inputs, reduce the points into a plane, turn the bearings, decide on heights, solve,
 * then convert the result back and store it. One plane object serves both the reduction and the
 * way back. The steps share the model, into which they also write the height flags and check
 * values, and the message and focus line that a refusal leaves for the caller.
 */
#include "GBL_HPntCalculation.h"

#include "CVT_Error.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "appframe/ABL_ShowMessage.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_MessageDialog.h"

#include <numbers>

namespace GBL {

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;
using PosT = SDI::PositionC;

constexpr double H_PNT_CALCULATION_TWO_PI = 2.0 * std::numbers::pi;
// Height kind zero marks a position without a height, both when inputs are tested and when a
// height is deliberately taken away.
constexpr CrsT::HeightKindT NO_HEIGHT{0};
// Quality of a computed point: horizontal and, with a height, 3-D status.
constexpr unsigned long QUALITY_PLANE = 3;
constexpr unsigned long QUALITY_WITH_HEIGHT = 7;
// The height message: an information with one acknowledge answer.
constexpr long BOX_INFO = 0;
constexpr long H_PNT_CALCULATION_ANSWER_ACKNOWLEDGE = 2;

// The arithmetic reports success by three codes, and the caller must not treat the plane-only code
// as a failure.
bool succeeded(long code)
{
    return code == MAT::RC_OK || code == MAT::RC_PLANE || code == MAT::RC_PLANE_AND_HEIGHT;
}

long sourceOf(HiddenPtMethodT method)
{
    switch (method) {
    case HPM_BearingDistance: return HPntCalculationC::SOURCE_BEARING_DISTANCE;
    case HPM_DoubleBearing: return HPntCalculationC::SOURCE_DOUBLE_BEARING;
    case HPM_DoubleDistance: return HPntCalculationC::SOURCE_DOUBLE_DISTANCE;
    case HPM_ChainageOffset: return HPntCalculationC::SOURCE_CHAINAGE_OFFSET;
    case HPM_BackwardBearingDistance: return HPntCalculationC::SOURCE_BACKWARD_BEARING_DISTANCE;
    }
    // Reached only for a value outside the five methods, which then gets source 0.
    return 0;
}

void classify(PosT& p, long coordClass, long source)
{
    p.SetCoordinateClass(PosT::CoordinateClassEnumT{static_cast<int32_t>(coordClass)});
    p.SetCoordinateSubClass(PosT::CoordinateSubClassEnumT{HPntCalculationC::COORD_SUB_CLASS});
    p.SetInstrumentGroup(PosT::InstrumentGroupKindT{HPntCalculationC::INSTRUMENT_GROUP});
    p.SetCoordinateSourcePos(PosT::CoordinateSourceEnumT{static_cast<int32_t>(source)});
    p.SetCoordinateSourceHgt(PosT::CoordinateSourceEnumT{static_cast<int32_t>(source)});
}

// A configurator that is not available counts as no real-time input.
bool realTimeInput()
{
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    return configurator != nullptr && configurator->isRtmeInConfigured();
}

} // namespace

// Records the message and line before showing the message, and returns false so that callers can
// refuse and leave in one statement.
bool HPntCalculationC::refuse(unsigned long message, long focusLine)
{
    m_message = message;
    m_focusLine = focusLine;
    (void)ABL::ShowMessage(ABL::MsgDefC(message, 0)); // an information: one answer
    return false;
}

unsigned long HPntCalculationC::ConversionMessage(long errorKind)
{
    switch (errorKind) {
    case CVT::ErrorC::kOutsideProjection: return MSG_OUTSIDE_PROJECTION;
    case CVT::ErrorC::kOutsideGeoid: return MSG_OUTSIDE_GEOID;
    case CVT::ErrorC::kOutsideTessel: return MSG_OUTSIDE_GRID_FILE;
    default: return MSG_NO_LOCAL_GRID;
    }
}

unsigned long HPntCalculationC::ResultMessage(long code)
{
    switch (code) {
    case MAT::RC_OUTSIDE_PROJECTION: return MSG_OUTSIDE_PROJECTION;
    case MAT::RC_OUTSIDE_GEOID: return MSG_OUTSIDE_GEOID;
    case MAT::RC_OUTSIDE_GRID_FILE: return MSG_OUTSIDE_GRID_FILE;
    default: return MSG_NOT_COMPUTABLE;
    }
}

bool HPntCalculationC::toPlane(HPntPlaneC& plane, PosT& point, long focusLine)
{
    HPntPlaneC::RefusalT refusal = HPntPlaneC::PR_None;
    long errorKind = 0;
    if (plane.Reduce(point, refusal, errorKind)) {
        return true;
    }
    // The error kind is only consulted when the refusal was a conversion error; any other refusal
    // is reported as a missing local grid.
    return refuse(refusal == HPntPlaneC::PR_Conversion ? ConversionMessage(errorKind) : MSG_NO_LOCAL_GRID, focusLine);
}

// Decides which auxiliary points contribute a height, leaving the answer in the useHeight flags of
// the sets for solve to read. Returns false only when a height difference was entered for a point
// that has no height to apply it to.
bool HPntCalculationC::decideHeights(const PosT& a, const PosT& b, bool& withHeight)
{
    HiddenPtSetT& setA = m_model.GetSet(0);
    HiddenPtSetT& setB = m_model.GetSet(1);
    // Both flags are cleared first, so no early return leaves one standing from an earlier
    // calculation.
    setA.useHeight = false;
    setB.useHeight = false;
    withHeight = true;
    if (!m_model.GetConfigModel()->IsComputeHeights()) {
        withHeight = false;
        return true;
    }
    const bool heightA = a.GetCRS().GetHeightKind() != NO_HEIGHT;
    const bool heightB = b.GetCRS().GetHeightKind() != NO_HEIGHT;
    const bool twoPoints = UsesPointB(m_model.GetMethod());
    // B is looked at only for two-point methods. A point without a height is acceptable as long as
    // no height difference was entered for it.
    if ((!heightA && setA.heightDiffValid) || (twoPoints && !heightB && setB.heightDiffValid)) {
        m_message = MSG_HEIGHT_MISSING;
        m_focusLine = LINE_NONE;
        (void)ABL::ShowMessage(ABL::MsgDefC(BOX_INFO, MSG_HEIGHT_MISSING, 0, TOK_HEIGHT_MISSING_ITEM,
                                            UTL::TextTableC::NO_TEXT,
                                            H_PNT_CALCULATION_ANSWER_ACKNOWLEDGE)); // acknowledged only
        return false;
    }
    // With a single point, withHeight stays true even without a height difference; solve checks
    // the difference itself.
    if (!twoPoints) {
        setA.useHeight = true;
        return true;
    }
    // A point counts only with both a height and a valid difference. If A has both and B has a
    // height but no difference, the result takes its height from A alone; if neither qualifies,
    // only the plane position is computed.
    setA.useHeight = heightA && setA.heightDiffValid;
    setB.useHeight = heightB && setB.heightDiffValid;
    withHeight = setA.useHeight || setB.useHeight;
    return true;
}

// Solves in the plane and returns the arithmetic's code. The points come by value because their
// height kind may be removed below without touching the caller's copies.
long HPntCalculationC::solve(double bearing1, double bearing2, PosT a, PosT b, bool withHeight, PosT& p)
{
    const HiddenPtConfigModelC& config = *m_model.GetConfigModel();
    const HiddenPtSetT& setA = m_model.GetSet(0);
    const HiddenPtSetT& setB = m_model.GetSet(1);
    // Instrument and target heights count only where the configuration
    // asks for them.
    const long offsetKind = config.IsComputeHeights() ? config.GetHeightOffsetKind() : 0;
    // Offset kind 0 uses neither height, 2 uses both, and any other value uses the instrument
    // height alone.
    const double i1 = offsetKind != 0 ? setA.instrumentHeight : 0.0;
    const double i2 = offsetKind != 0 ? setB.instrumentHeight : 0.0;
    const double t1 = offsetKind == 2 ? setA.targetHeight : 0.0;
    const double t2 = offsetKind == 2 ? setB.targetHeight : 0.0;
    HiddenPtChecksT& checks = m_model.GetChecks();
    const HiddenPtMethodT method = m_model.GetMethod();

    if (!UsesPointB(method)) {
        return MAT::CalcHiddenPoint(p, a, bearing1, setA.horizDistance,
                                    method == HPM_BackwardBearingDistance ? 1 : 0,
                                    withHeight && setA.heightDiffValid, setA.heightDiff, i1, t1);
    }
    long code = MAT::RC_NO_SOLUTION;
    double o1 = 0.0, o2 = 0.0, o3 = 0.0, o4 = 0.0;
    if (method == HPM_DoubleBearing) {
        code = MAT::CalcHiddenPoint(p, o1, o2, o3, o4, a, b, bearing1, bearing2);
    } else if (method == HPM_DoubleDistance) {
        code = MAT::CalcHiddenPoint(p, o1, o2, o3, o4, a, b, setA.horizDistance, setB.horizDistance,
                                    config.GetLineSide() == 1 ? MAT::LOC_LEFT : MAT::LOC_RIGHT);
    } else {
        // Line side 1 negates the offset: 2.5 is passed on as -2.5.
        const double offset = config.GetLineSide() == 1 ? -m_model.GetOffset() : m_model.GetOffset();
        double chainage = m_model.GetChainage();
        if (config.GetChainageOrigin() == 1) {
            double bearing = 0.0, grade = 0.0, slope = 0.0, lengthAB = 0.0, dh = 0.0;
            // Chainage origin 1 counts from B, while the solver expects it from A. With A and B
            // 100 apart, an entered 30 becomes 70.
            const long inverse = MAT::Inverse(bearing, grade, slope, lengthAB, dh, a, b, MAT::DIST_GRID, 0.0, 0.0, 0);
            if (inverse != MAT::RC_PLANE && inverse != MAT::RC_PLANE_AND_HEIGHT) {
                return MAT::RC_NO_SOLUTION;
            }
            chainage = lengthAB - chainage;
        }
        code = MAT::CalcHiddenPoint(p, o1, o2, o3, a, b, chainage, offset);
    }
    if (!succeeded(code)) {
        return code;
    }
    if (withHeight) {
        // Only the points whose height takes part give one.
        if (!setA.useHeight) {
            a.GetCRS().SetHeightKind(NO_HEIGHT);
        }
        if (!setB.useHeight) {
            b.GetCRS().SetHeightKind(NO_HEIGHT);
        }
        // This code replaces that of the plane solution, so a failure in the height step fails the
        // whole calculation.
        code = MAT::CalcHiddenPointHeight(p, config.GetHgtStdDeviation(), &a, setA.heightDiffValid ? setA.heightDiff : 0.0,
                                          i1, t1, &b, setB.heightDiffValid ? setB.heightDiff : 0.0, i2, t2);
    }
    // The first output is the distance AB for every two-point method, but the meaning of the
    // others depends on the method, hence the branches.
    checks.distanceAB = o1;
    if (method == HPM_DoubleDistance) {
        checks.chainageA = o2;
        checks.chainageB = o3;
        checks.offset = o4;
        return code;
    }
    checks.distanceA = o2;
    checks.distanceB = o3;
    if (method == HPM_DoubleBearing) {
        double gamma = 0.0;
        // Adds back the convergence at A, the reverse of the subtraction applied to the measured
        // bearings.
        if (MAT::CalcMeridianConvergence(a, gamma)) {
            o4 += gamma;
            (void)MAT::AdjustAngle(o4, 0.0, H_PNT_CALCULATION_TWO_PI); // reduced in place
        }
        checks.angle = o4;
    } else {
        PosT base(p);
        double along = 0.0, off = 0.0, length = 0.0, bearing = 0.0;
        // The base point is a by-product: if it cannot be computed, the code of the solved point
        // is still returned.
        if (MAT::CalcLineBase(base, along, off, length, bearing, a, b, p, MAT::DIST_GRID) == MAT::RC_OK) {
            m_model.SetBasePoint(base);
        }
    }
    return code;
}

bool HPntCalculationC::keepUnsolvedForPostProcessing(const PosT& a, const PosT& b) const
{
    return m_model.GetMethod() == HPM_DoubleDistance && a.GetCoordinateClass() == COORD_CLASS_POSTPROCESSING &&
           b.GetCoordinateClass() == COORD_CLASS_POSTPROCESSING && !realTimeInput();
}

// Converts the solved point to WGS84, classifies it and stores it in the model. A conversion error
// leaves before SetHiddenPoint, so the previous hidden point remains.
bool HPntCalculationC::finish(HPntPlaneC& plane, PosT& p)
{
    try {
        PosT wgs84(p);
        plane.ToWgs84(wgs84);
        if (m_model.GetMethod() == HPM_ChainageOffset) {
            PosT base(m_model.GetBasePoint());
            plane.ToWgs84(base);
            m_model.SetBasePoint(base);
        }
        p = wgs84;
    } catch (const CVT::ErrorC& error) {
        return refuse(ConversionMessage(error.GetKind()), LINE_POINT_A);
    }
    classify(p, COORD_CLASS, sourceOf(m_model.GetMethod()));
    const HiddenPtConfigModelC& config = *m_model.GetConfigModel();
    // The position variance is split equally between the two horizontal axes: a deviation of 0.02
    // gives 0.0004, thus 0.0002 on each. The height variance is the full square.
    const auto horizontal = static_cast<float>(config.GetPosStdDeviation() * config.GetPosStdDeviation() * 0.5);
    const bool height = p.GetCRS().GetHeightKind() != NO_HEIGHT;
    const auto vertical =
        height ? static_cast<float>(config.GetHgtStdDeviation() * config.GetHgtStdDeviation()) : 0.0F;
    p.SetQuality(SDI::CoordinateQualityC(1.0F, SDI::QMatrixC(horizontal, 0.0F, 0.0F, horizontal, 0.0F, vertical),
                                         height ? QUALITY_WITH_HEIGHT : QUALITY_PLANE));
    m_model.SetHiddenPoint(p);
    return true;
}

bool HPntCalculationC::CalculateHiddenPoint()
{
    m_message = 0;
    m_focusLine = LINE_NONE;
    const HiddenPtMethodT method = m_model.GetMethod();
    PosT a, b;
    StringC idA, idB;
    m_model.GetPoint(HiddenPtModelC::PT_AuxA, idA, a);
    m_model.GetPoint(HiddenPtModelC::PT_AuxB, idB, b);
    if (idA.IsEmpty()) {
        return refuse(MSG_POINT_MISSING, LINE_POINT_A);
    }
    // B is asked for before it is reduced: a missing point is named as such.
    const bool twoPoints = UsesPointB(method);
    if (twoPoints && idB.IsEmpty()) {
        return refuse(MSG_POINT_MISSING, LINE_POINT_B);
    }

    HPntPlaneC plane(m_model);
    // Evaluation stops at the first refusal, so the user sees one message even if both points
    // fail.
    if (!toPlane(plane, a, LINE_POINT_A) || (twoPoints && !toPlane(plane, b, LINE_POINT_B))) {
        return false;
    }
    double bearing1 = m_model.GetSet(0).bearing;
    double bearing2 = m_model.GetSet(1).bearing;
    // Only methods with a measured bearing are turned. A true bearing of 1.50 with a convergence
    // of 0.02 becomes the grid bearing 1.48; for two bearings each uses the convergence at its own
    // point.
    if (method != HPM_DoubleDistance && method != HPM_ChainageOffset) {
        bearing1 -= plane.Convergence(a);
    }
    if (method == HPM_DoubleBearing) {
        bearing2 -= plane.Convergence(b);
    }

    bool withHeight = true;
    if (!decideHeights(a, b, withHeight)) {
        return false;
    }
    PosT p(a);
    const long code = solve(bearing1, bearing2, a, b, withHeight, p);
    if (succeeded(code)) {
        return finish(plane, p);
    }
    switch (code) {
    case MAT::RC_NO_SOLUTION:
        if (keepUnsolvedForPostProcessing(a, b)) {
            // Both auxiliary points still await their post-processing: the
            // point is kept without coordinates, to be computed with them.
            PosT unsolved;
            // This path skips finish, since there are no coordinates to convert and no quality to
            // state.
            classify(unsolved, COORD_CLASS, SOURCE_DOUBLE_DISTANCE);
            unsolved.SetCRS(CrsT(CrsT::CoordSystemKindT{0}, CrsT::GeodeticDatumKindT{0}, NO_HEIGHT));
            m_model.SetHiddenPoint(unsolved);
            return true;
        }
        return refuse(MSG_NO_SOLUTION, LINE_NONE);
    case MAT::RC_SAME_POSITION: return refuse(MSG_SAME_POSITION, LINE_NONE);
    case MAT::RC_QUESTIONABLE:
        m_message = MSG_QUESTIONABLE;
        // Answering no sends the focus to the method line; otherwise the point is accepted and the
        // message cleared, as after any success.
        if (ABL::ShowMessage(ABL::MsgDefC(GUI::MessageDialogC::MT_Query, MSG_QUESTIONABLE, 0, 0, 0, 12)) ==
            GUI::MessageDialogC::MBR_NO) {
            m_focusLine = LINE_METHOD;
            return false;
        }
        m_message = 0;
        return finish(plane, p);
    default: return refuse(ResultMessage(code), LINE_NONE);
    }
}

} // namespace GBL
