/*
 * Carries coordinates between WGS84, a local datum and a local math grid, chaining
 * cartesian/ellipsoidal conversion, datum transformation, map projection and a local
 * transformation. The implementation holds its own copies of the definitions and derives from them
 * the loaded geoid, the correction grid, the residual distribution and the collocation, so the
 * definitions must be in place before these are built. Beside the coordinates, the steps hand on
 * three running values: whether the height is orthometric, the undulation, and whether that
 * undulation is valid. Ellipsoidal height equals orthometric height plus undulation, and the
 * undulation belongs to one datum, so a datum change has to refer it anew. The handle class at the
 * end unwraps its arguments and forwards to the implementation.
 */
#include "CVT_Converter.h"

#include "API_HandleT.h"
#include "CVT_CollocationParameterImpl.h"
#include "CVT_ConverterImpl.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidImpl.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_Error.h"
#include "CVT_GeoidImpl.h"
#include "CVT_GeoidModel.h"
#include "CVT_GeoidModelImpl.h"
#include "CVT_ImplOf.h"
#include "CVT_MapProjectionImpl.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionImpl.h"
#include "CVT_ResidualDistributionImpl.h"
#include "CVT_TESSELModel.h"
#include "CVT_TESSELModelImpl.h"
#include "CVT_TesselImpl.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationImpl.h"
#include "CVT_TransformationParamImpl.h"
#include "CVT_TransformationSetImpl.h"
#include "CVT_TransformerImpl.h"

#include <cmath>
#include <cstring>

// The explicit instantiation emits the handle template's members here, where ConverterImplC is a
// complete type through its header.
template class API::HandleT<CVT::ConverterC, CVT::ConverterImplC>;

namespace CVT {

namespace {

// Being noreturn, it lets a caller use a pointer straight after the check that calls it. The
// numeric kinds used below are 10 for a missing ellipsoid or a wrong transformation type, 12 for a
// missing projection, 13 and 14 for a wrong datum or system reached, 15 for heights and 16 for
// undulations.
[[noreturn]] void failConversion(long kind, const char* text)
{
    ErrorC::throwSpecializedError(kind, text, false);
}

constexpr const char* kNoEllipsoid = "No local ellipsoid -> Calc not possible";

// Uses memmove because the steps pass caller-supplied arrays, and input and output may be the same
// one.
void copy3(const double* in, double* out)
{
    std::memmove(out, in, 3 * sizeof(double));
}

// Null stays null, so an optional part that is absent in the source is absent in the copy too;
// otherwise the converter gets an object of its own.
template <class Impl>
std::unique_ptr<Impl> copyOf(const Impl* value)
{
    return value != nullptr ? std::make_unique<Impl>(*value) : nullptr;
}

} // namespace

ConverterImplC::CrsT ConverterImplC::crs(int system, int datum, int height)
{
    return CrsT(SystemT(system), DatumT(datum), HeightT(height));
}

ConverterImplC::ConverterImplC() = default;

// Can throw, because copyFrom opens the geoid and grid files again.
ConverterImplC::ConverterImplC(const ConverterImplC& other) : API::ImplObjectC(other)
{
    copyFrom(other);
}

ConverterImplC& ConverterImplC::operator=(const ConverterImplC& other)
{
    // Without this test a self-assignment would reload the model files and rebuild the residuals
    // for nothing.
    if (this != &other) {
        copyFrom(other);
    }
    return *this;
}

ConverterImplC::~ConverterImplC()
{
    uninitialize();
}

API::BaseC* ConverterImplC::GetApiBase() const
{
    return lazyApiBase<ConverterC>();
}

// --- configuration

void ConverterImplC::copyFrom(const ConverterImplC& other)
{
    // Makes an independent converter: definitions are copied, while the geoid, grid and residuals
    // are built again from them. shareFrom is the cheaper variant that takes over the loaded
    // files.
    m_kind = other.m_kind;
    m_ellipsoid = copyOf(other.m_ellipsoid.get());
    m_projection = copyOf(other.m_projection.get());
    m_datum = copyOf(other.m_datum.get());
    m_projected = copyOf(other.m_projected.get());
    m_local = copyOf(other.m_local.get());
    m_geoidModel = copyOf(other.m_geoidModel.get());
    m_tesselModel = copyOf(other.m_tesselModel.get());
    // These two calls follow the copies above because initTessel hands the ellipsoid and the datum
    // transformation to the grid.
    initGeoid();
    initTessel();
    TransformationSetImplC set;
    getInitializedTrfSet(set);
    // getInitializedTrfSet does not fill in the distribution kind, so it is taken from the other
    // converter here. Without it the new residuals would be built with whatever kind a fresh set
    // has.
    set.residualDistributionKind = other.m_residuals != nullptr ? other.m_residuals->kind : ResDistNone;
    initDistribution(set);
}

void ConverterImplC::shareFrom(const ConverterImplC& other)
{
    // Copies the definitions like copyFrom, but takes over the derived objects as they are, so no
    // file is opened and no residual is calculated again.
    m_kind = other.m_kind;
    m_ellipsoid = copyOf(other.m_ellipsoid.get());
    m_projection = copyOf(other.m_projection.get());
    m_datum = copyOf(other.m_datum.get());
    m_projected = copyOf(other.m_projected.get());
    m_local = copyOf(other.m_local.get());
    m_geoidModel = copyOf(other.m_geoidModel.get());
    m_tesselModel = copyOf(other.m_tesselModel.get());
    // Geoid and grid are shared by both converters from here on, whereas the residuals and the
    // collocation below are copied.
    m_geoid = other.m_geoid;
    m_tessel = other.m_tessel;
    m_residuals = copyOf(other.m_residuals.get());
    m_collocation = copyOf(other.m_collocation.get());
}

void ConverterImplC::initializeFromTransformationSet(const TransformationSetImplC& set)
{
    // Parts are copied out of the set, so later changes to the set do not reach this converter. A
    // geoid or TESSEL model in the set whose file cannot be opened ends this call with an
    // exception.
    m_kind = set.kind;
    m_ellipsoid = copyOf(set.referenceEllipsoid());
    m_projection = copyOf(set.projection());
    m_datum = copyOf(set.datumTransformation());
    m_projected = copyOf(set.projectedTransformation());
    m_local = copyOf(set.localTransformation());
    m_geoidModel = copyOf(set.geoidModel());
    m_tesselModel = copyOf(set.tesselModel());
    initGeoid();
    initTessel();
    initDistribution(set);
}

void ConverterImplC::initDistribution(const TransformationSetImplC& set)
{
    // A distribution object is created for every kind, even when no transformation supplies
    // control points; the pairs are then empty and residualsActive keeps the steps from using it.
    m_residuals = std::make_unique<ResidualDistributionImplC>();
    const TransformationImplC* source = nullptr;
    // The kind decides which transformation's control points carry the residuals: the datum
    // transformation for 2 and 6, the projected one for 3 to 5, the local one for 7 and 8. For
    // kind 4, for example, the pairs of m_projected are used, and stay empty if there is none.
    switch (m_kind) {
    case 2:
    case 6:
        source = m_datum.get();
        break;
    case 3:
    case 4:
    case 5:
        source = m_projected.get();
        break;
    case 7:
    case 8:
        source = m_local.get();
        break;
    default:
        break;
    }
    ControlPointPairSetImplC pairs;
    if (source != nullptr) {
        pairs = source->pairs;
    }
    // The distribution receives this converter itself, so definitions, geoid and grid must already
    // be installed when this runs.
    m_residuals->initialize(set, *this, pairs);
    // Non-empty pairs imply that source is not null, which is what permits the dereference below.
    // Kinds 5 and 6 are the ones that get a collocation.
    if (!pairs.pairs.empty() && (m_kind == 5 || m_kind == 6)) {
        m_collocation = std::make_unique<CollocationParameterImplC>();
        m_collocation->initialisizeFromControlPoints(*source, pairs);
    }
}

void ConverterImplC::getInitializedTrfSet(TransformationSetImplC& set) const
{
    // The inverse of initializeFromTransformationSet for the definitions. Absent parts are passed
    // as null, and the residual distribution kind is left untouched, so a caller that needs it has
    // to set it.
    set.kind = m_kind;
    set.setReferenceEllipsoid(m_ellipsoid.get());
    set.setProjection(m_projection.get());
    set.setDatumTransformation(m_datum.get());
    set.setProjectedTransformation(m_projected.get());
    set.setLocalTransformation(m_local.get());
    set.setGeoidModel(m_geoidModel.get());
    set.setTESSELModel(m_tesselModel.get());
}

void ConverterImplC::uninitialize()
{
    // Drops definitions and derived objects but leaves m_kind as it was. Afterwards the steps that
    // need an ellipsoid or a projection fail with kind 10 or 12 until the converter is configured
    // again.
    m_ellipsoid.reset();
    m_projection.reset();
    m_datum.reset();
    m_projected.reset();
    m_local.reset();
    m_geoidModel.reset();
    m_tesselModel.reset();
    m_geoid.reset();
    m_tessel.reset();
    m_residuals.reset();
    m_collocation.reset();
}

void ConverterImplC::setRefEllipsoid(const EllipsoidImplC* ellipsoid)
{
    // Null removes the ellipsoid. localShape notices a change by itself because it compares axis
    // and flattening on each call.
    m_ellipsoid = copyOf(ellipsoid);
}

void ConverterImplC::setProjection(const ProjectionImplC* projection)
{
    m_projection = copyOf(projection);
}

void ConverterImplC::setGeoidModel(const GeoidModelImplC* model)
{
    m_geoidModel = copyOf(model);
    // initGeoid returns early without a model and leaves m_geoid alone, so the loaded geoid has to
    // be dropped here. convert2LocalGridWithout relies on this to switch the geoid off.
    if (m_geoidModel == nullptr) {
        m_geoid.reset();
    }
    initGeoid();
}

void ConverterImplC::setTESSELModel(const TESSELModelImplC* model)
{
    m_tesselModel = copyOf(model);
    // As with the geoid, initTessel does nothing without a model, so the old grid must be released
    // here.
    if (m_tesselModel == nullptr) {
        m_tessel.reset();
    }
    initTessel();
}

void ConverterImplC::initGeoid()
{
    // Having no model is a valid configuration, not an error. With a model, the method ends either
    // with a loaded geoid or with an exception and neither geoid nor model, so later steps do not
    // meet a model whose file failed to load.
    if (m_geoidModel == nullptr) {
        return;
    }
    m_geoid.reset();
    if (m_geoidModel->fileName.get()[0] != '\0') {
        auto geoid = std::make_unique<GeoidImplC>();
        try {
            geoid->openGeoidFile(m_geoidModel->fileName.get(), "rb");
            geoid->readGeoidFileBody();
            // Published after the body has been read, so m_geoid does not come to hold a half-read
            // file. If reading throws, the local pointer still owns the object and the handler can
            // close it.
            m_geoid = std::move(geoid);
        } catch (const ErrorC&) {
            geoid->closeGeoidFile();
            m_geoidModel.reset();
        }
    } else {
        m_geoidModel.reset();
    }
    // An empty file name and a failed open or read meet here, so the caller sees the same error
    // for both; the error caught above is replaced by it.
    if (m_geoid == nullptr) {
        failConversion(ErrorC::kGeoidFailure, "No Geoid File");
    }
}

void ConverterImplC::initTessel()
{
    // Follows the pattern of initGeoid: no model is fine, while a model whose file cannot be used
    // is dropped and reported.
    if (m_tesselModel == nullptr) {
        return;
    }
    m_tessel.reset();
    if (m_tesselModel->fileName.get()[0] != '\0') {
        auto grid = std::make_unique<TesselImplC>();
        try {
            grid->openTesselFile(m_tesselModel->fileName.get(), "rb");
            grid->setTesselActive();
            // Model kind 1 is given the ellipsoid and the datum transformation, which therefore
            // have to be set before the grid is opened.
            if (m_tesselModel->modelKind == 1) {
                grid->setRefEllipsoid(m_ellipsoid.get());
                grid->setDatumTrafo(m_datum.get());
            }
            m_tessel = std::move(grid);
        } catch (const ErrorC&) {
            grid->closeTesselFile();
            m_tesselModel.reset();
        }
    } else {
        m_tesselModel.reset();
    }
    // As in initGeoid, a missing name and a failed open are reported alike.
    if (m_tessel == nullptr) {
        failConversion(ErrorC::kTesselFailure, "No TESSEL File");
    }
}

// --- helpers of the steps

void ConverterImplC::requireEllipsoid() const
{
    if (m_ellipsoid == nullptr) {
        failConversion(10, kNoEllipsoid);
    }
}

TesselImplC& ConverterImplC::tessel()
{
    // Turns a missing grid into a conversion error, so the steps can use the reference without a
    // test of their own.
    if (m_tessel == nullptr) {
        failConversion(ErrorC::kTesselFailure, "No TESSEL File");
    }
    return *m_tessel;
}

const EllipsoidShapeC& ConverterImplC::localShape()
{
    // Keeps the shape between calls and rebuilds it when axis or flattening differ from the stored
    // numbers, compared exactly. A rebuild ends the life of the object behind earlier references,
    // so do not hold one across a change of ellipsoid.
    requireEllipsoid();
    if (!m_localShape || m_localShape->a != m_ellipsoid->semiMajorAxis || m_localShape->f != m_ellipsoid->flattening) {
        m_localShape.emplace(m_ellipsoid->semiMajorAxis, m_ellipsoid->flattening);
    }
    return *m_localShape;
}

MapProjectionImplC& ConverterImplC::mapProjection()
{
    if (m_map.projection() != m_projection.get() || m_map.ellipsoid() != m_ellipsoid.get()) {
        m_map.setDefinition(m_projection.get(), m_ellipsoid.get());
    }
    return m_map;
}

bool ConverterImplC::residualsActive(const TransformationImplC* transformation) const
{
    // Tells whether a distribution was chosen and this transformation has control points. It does
    // not check that the residuals were built from this very transformation, which is why the
    // datum and projection steps also test m_kind.
    return m_residuals != nullptr && m_residuals->kind != ResDistNone && transformation != nullptr &&
           !transformation->pairs.pairs.empty();
}

int ConverterImplC::datumHeightKind() const
{
    // Gives the kind of height the datum parameters work with on the local side. The steps compare
    // it with their ortho flag to decide whether a height must be turned by the undulation first.
    if (m_datum != nullptr) {
        const TransformationParamImplC& p = m_datum->parameters();
        if (p.GetKind() == TrfHelmert3d) {
            return static_cast<const Helmert3dTrfParamImplC&>(p).heightKind;
        }
        if (p.GetKind() == TrfAffineCol3d) {
            return static_cast<const AffineCol3dTrfParamImplC&>(p).heightKind;
        }
    }
    return kEllipsoidalHeight; // a default 3D Helmert parameter set
}

int ConverterImplC::projectedHeightKind() const
{
    // Needs m_projected, so callers test it first. Kinds other than the two below carry no height
    // kind and count as ellipsoidal.
    const TransformationParamImplC& p = m_projected->parameters();
    if (p.GetKind() == TrfApprox1d) {
        return static_cast<const Approx1dTrfParamImplC&>(p).heightKind;
    }
    if (p.GetKind() == TrfHybrid3d) {
        return static_cast<const Hybrid3dTrfParamImplC&>(p).heightKind;
    }
    return kEllipsoidalHeight;
}

void ConverterImplC::lookUpUndulation(const double* point, bool orthometric, float& und, bool& valid, bool raise)
{
    try {
        // Thrown inside the try block on purpose of flow: a missing geoid takes the same path as a
        // failed lookup and clears the undulation.
        if (m_geoid == nullptr) {
            failConversion(ErrorC::kGeoidFailure, "No Geoid File");
        }
        und = m_geoid->getUndulation(orthometric, point);
        valid = true;
    } catch (const ErrorC&) {
        // The outputs are cleared before the rethrow, so a caller that handles the exception does
        // not go on with the previous undulation.
        und = 0.0f;
        valid = false;
        if (raise) {
            throw;
        }
    }
}

void ConverterImplC::updateUndulation(const double* point, int system, int datum, bool ortho, float& und, bool& valid)
{
    // Replaces an undulation that is already valid by the geoid's value at this point, provided
    // the model is defined on exactly this datum and system. Finding a first value is the task of
    // calcUndulation. A failed lookup does not throw here, but it makes the undulation invalid for
    // the following steps.
    if (m_geoidModel == nullptr || !valid || m_geoidModel->datumKind != datum || m_geoidModel->systemKind != system) {
        return;
    }
    lookUpUndulation(point, ortho, und, valid, false);
}

void ConverterImplC::calcUndulation(const double* point, CrsT system, float& und, bool& valid, bool raise)
{
    // The flag is set while this method converts back at its end. The steps of that conversion may
    // call calcUndulation again, and without the test they would recurse.
    if (m_geoidModel == nullptr || m_referringUndulationBack) {
        return;
    }
    // Reduces the model to a system that can be converted to: systems other than ellipsoidal count
    // as grid, and datums other than WGS84 as local. The height kind follows the system,
    // ellipsoidal height for ellipsoidal and orthometric height for grid.
    const int geoSystem = m_geoidModel->systemKind == kEllipsoidal ? kEllipsoidal : kGrid;
    const int geoHeight = geoSystem == kEllipsoidal ? kEllipsoidalHeight : kOrthometric;
    const int geoDatum = m_geoidModel->datumKind == kWgs84 ? kWgs84 : kLocal;
    const double p[3] = {point[0], point[1], point[2]};
    double t[3] = {p[0], p[1], p[2]};
    CrsT converted = system;
    // The point is already in the model's own system, so the geoid can be asked without a
    // conversion.
    if (system.getDatumKind() == m_geoidModel->datumKind && system.getSystemKind() == m_geoidModel->systemKind) {
        lookUpUndulation(p, system.getHeightKind() == kOrthometric, und, valid, raise);
    } else {
        // Converted without the model: the conversion must not look up
        // undulations of its own.
        std::unique_ptr<GeoidModelImplC> model = std::move(m_geoidModel);
        if (!isConvertable2(system.getDatumKind(), system.getSystemKind(), geoDatum, geoSystem)) {
            // The model must go back on each way out of this branch; with m_geoidModel left empty
            // the converter would silently stop using its geoid.
            m_geoidModel = std::move(model);
            und = 0.0f;
            valid = false;
        } else {
            converted = crs(geoSystem, geoDatum, geoHeight);
            try {
                convert2(p, system, und, valid, converted, t);
            } catch (const ErrorC&) {
                // Put back before the exception leaves, for the same reason.
                m_geoidModel = std::move(model);
                throw;
            }
            m_geoidModel = std::move(model);
            // convert2 may change the target it is given, so the system actually reached is tested
            // before the geoid is asked at that point.
            if (m_geoidModel->datumKind == converted.getDatumKind() &&
                m_geoidModel->systemKind == converted.getSystemKind()) {
                lookUpUndulation(t, converted.getHeightKind() == kOrthometric, und, valid, raise);
            }
        }
    }
    // Refer the undulation to the point's own datum.
    if (system.getDatumKind() == geoDatum || !valid) {
        return;
    }
    const int pointHeight = system.getHeightKind();
    bool backConvert = false;
    double orthometricHeight = 0.0;
    if (converted.getHeightKind() == kEllipsoidalHeight) {
        // The point's orthometric height holds in both datums, so with the undulation found it
        // gives the WGS84 ellipsoidal height directly. For p[2] = 255 and und = 45, t[2] becomes
        // 300, which is then converted back to the point's datum.
        if (geoDatum == kWgs84 && pointHeight == kOrthometric) {
            t[2] = p[2] + und;
            backConvert = true;
        } else {
            orthometricHeight = t[2] - und;
        }
    } else {
        // The converted height is already orthometric; the point's own value is preferred where it
        // is orthometric too, as it has not passed through a conversion.
        orthometricHeight = pointHeight == kOrthometric ? p[2] : t[2];
        if (geoSystem == kEllipsoidal) {
            // The back conversion starts from ellipsoidal coordinates, so the height is raised by
            // the undulation and the height kind is changed to match.
            t[2] = orthometricHeight + und;
            converted.setHeightKind(HeightT(kEllipsoidalHeight));
        }
    }
    // For an ellipsoidal point height no back conversion is needed. Say a local point has p[2] =
    // 250 and comes out at 300 in WGS84 with an undulation of 45: the orthometric height is 255,
    // and the undulation in the local datum is 250 - 255 = -5.
    if (!backConvert && pointHeight == kEllipsoidalHeight) {
        und = static_cast<float>(p[2] - orthometricHeight);
        return;
    }
    // Converts back for the sake of the undulation, which the datum step refers to the point's
    // datum on the way; the coordinates are discarded. The target is a copy because convert2 may
    // change it.
    CrsT back = system;
    double discarded[3];
    m_referringUndulationBack = true;
    try {
        convert2(t, converted, und, valid, back, discarded);
    } catch (...) {
        m_referringUndulationBack = false;
        throw;
    }
    m_referringUndulationBack = false;
}

// --- ellipsoidal and cartesian steps

void ConverterImplC::convertWGS84Ellipsoidal2WGS84Cartesian(const double* in, float& und, bool& valid, double* out)
{
    // The input is copied so that in and out may be the same array. The height is taken as
    // ellipsoidal, hence the fixed false for the lookup and no ortho parameter.
    const double p[3] = {in[0], in[1], in[2]};
    updateUndulation(p, kEllipsoidal, kWgs84, false, und, valid);
    EllipsoidShapeC::wgs84().toCartesian(p, out);
}

void ConverterImplC::convertWGS84Cartesian2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid,
                                                            double* out)
{
    const double p[3] = {in[0], in[1], in[2]};
    EllipsoidShapeC::wgs84().toEllipsoidal(p, out);
    // Looked up at the ellipsoidal position just calculated, before the height is touched, so that
    // the height added below is the one for this very point.
    updateUndulation(out, kEllipsoidal, kWgs84, ortho, und, valid);
    // With ortho set, the cartesian input was built from an orthometric height, so the height that
    // comes out is still orthometric: 255 with an undulation of 45 becomes 300.
    if (ortho && valid) {
        out[2] += und;
    }
    // Cleared even without a valid undulation, unlike in the two local counterparts: a WGS84
    // height leaves this step marked as ellipsoidal.
    ortho = false;
}

void ConverterImplC::convertLocalEllipsoidal2LocalCartesian(const double* in, bool& ortho, float& und, bool& valid,
                                                            double* out)
{
    requireEllipsoid();
    double e[3] = {in[0], in[1], in[2]};
    updateUndulation(e, kEllipsoidal, kLocal, ortho, und, valid);
    // Without a valid undulation the orthometric height goes into the cartesian coordinates
    // unchanged and ortho stays set, which tells a later step that the height still has to be
    // turned.
    if (ortho && valid) {
        e[2] += und;
        ortho = false;
    }
    localShape().toCartesian(e, out);
}

void ConverterImplC::convertLocalCartesian2LocalEllipsoidal(const double* in, bool& ortho, float& und, bool& valid,
                                                            double* out)
{
    requireEllipsoid();
    const double p[3] = {in[0], in[1], in[2]};
    localShape().toEllipsoidal(p, out);
    updateUndulation(out, kEllipsoidal, kLocal, ortho, und, valid);
    // Reverses the case left open by convertLocalEllipsoidal2LocalCartesian: a height still marked
    // orthometric is raised once an undulation is known.
    if (ortho && valid) {
        out[2] += und;
        ortho = false;
    }
}

// --- datum step

void ConverterImplC::transformWGS84Cartesian2LocalCartesian(const double* input, bool& ortho, float& und, bool& valid,
                                                            double* out)
{
    // No datum transformation is allowed and means that the two datums coincide; the affine kind
    // has its own steps further down, leading straight to the grid.
    if (m_datum != nullptr && m_datum->kind() != TrfHelmert3d) {
        failConversion(10, "Wrong Transformation Type -> Calc not possible");
    }
    // The input is needed again after out has been written, for the grid corrections and the
    // undulation, so it is copied in case both are the same array.
    const double in[3] = {input[0], input[1], input[2]};
    const int heightKind = datumHeightKind();
    if (m_datum != nullptr) {
        TransformerImplC transformer(m_datum.get());
        if (m_kind == 2 && residualsActive(m_datum.get())) {
            transformer.applyFwdIncResid(in, m_residuals.get(), out);
        } else {
            transformer.applyForward(in, out);
        }
    } else {
        copy3(in, out);
    }
    // Model kind 1 corrects cartesian coordinates after the datum transformation. With bit 4 of
    // coordType set, the grid is entered at the WGS84 position and its correction is added;
    // otherwise it is entered at the local result and the correction is subtracted.
    if (m_tesselModel != nullptr && m_tesselModel->modelKind == 1) {
        TesselImplC& grid = tessel();
        double c[3] = {0, 0, 0};
        if ((grid.field.header.coordType & 4) != 0) {
            // A copy goes into the helper conversion, which would otherwise clear ortho while the
            // position is needed just for the grid lookup.
            bool flag = ortho;
            double w[3];
            convertWGS84Cartesian2WGS84Ellipsoidal(in, flag, und, valid, w);
            grid.interpoFwd(w, c);
            for (int i = 0; i < 3; ++i) {
                out[i] += c[i];
            }
        } else {
            grid.interpoBck(out, c);
            for (int i = 0; i < 3; ++i) {
                out[i] -= c[i];
            }
        }
    }
    // Model kind 2 corrects ellipsoidal coordinates. It starts from the WGS84 input, not from out,
    // so its result takes the place of what the datum transformation wrote there.
    if (m_tesselModel != nullptr && m_tesselModel->modelKind == 2) {
        TesselImplC& grid = tessel();
        double e[3];
        convertWGS84Cartesian2WGS84Ellipsoidal(in, ortho, und, valid, e);
        double c[3] = {0, 0, 0};
        const double sign = (grid.field.header.coordType & 4) != 0 ? 1.0 : -1.0;
        if (sign > 0) {
            grid.interpoFwd(e, c);
        } else {
            grid.interpoBck(e, c);
        }
        for (int i = 0; i < 3; ++i) {
            e[i] += sign * c[i];
        }
        requireEllipsoid();
        // The corrected coordinates belong to the local datum, hence the local ellipsoid here
        // although they came from the WGS84 one.
        localShape().toCartesian(e, out);
    }
    // The undulation, referred from WGS84 to the local datum.
    const auto localHeight = [&](const double* local) {
        double h[3];
        // For kinds 3 and 4 the height is taken after the projection step, so that a height change
        // made by the projected transformation is included. The undulation passed in is invalid,
        // which keeps that step from turning the height.
        if (m_kind == 3 || m_kind == 4) {
            bool flag = false;
            float u = 0.0f;
            bool v = false;
            convertLocalCartesian2LocalGrid(local, flag, u, v, h);
        } else {
            localShape().toEllipsoidal(local, h);
        }
        return h[2];
    };
    // A geoid on the local datum can be asked at the result itself; otherwise a WGS84 undulation
    // has to be carried over below.
    if (m_geoidModel != nullptr && m_geoidModel->datumKind == kLocal) {
        calcUndulation(out, crs(kCartesian, kLocal, heightKind), und, valid, false);
    } else if ((m_geoidModel != nullptr) || (valid && heightKind == kEllipsoidalHeight)) {
        const bool byGrid = m_geoidModel != nullptr;
        // A copy again, because ortho is still needed and the conversion clears its argument.
        bool flag = ortho;
        double w[3];
        convertWGS84Cartesian2WGS84Ellipsoidal(in, flag, und, valid, w);
        if (valid && m_ellipsoid != nullptr) {
            // The orthometric height is the same in both datums, which links the two undulations.
            // With a WGS84 height of 300 and an undulation of 45 it is 255; if the local height is
            // 250, the local undulation becomes -5.
            const double orthometricHeight = w[2] - und;
            double h;
            if (byGrid) {
                h = localHeight(out);
            } else {
                double e[3];
                localShape().toEllipsoidal(out, e);
                h = e[2];
            }
            und = static_cast<float>(h - orthometricHeight);
            valid = true;
        }
    }
    // From here on the height is of the kind the datum parameters deliver. Without a datum
    // transformation the flag keeps its incoming meaning.
    if (m_datum != nullptr) {
        ortho = heightKind == kOrthometric;
    }
}

void ConverterImplC::transformLocalCartesian2WGS84Cartesian(const double* input, bool& ortho, float& und, bool& valid,
                                                            double* out)
{
    if (m_datum != nullptr && m_datum->kind() != TrfHelmert3d) {
        failConversion(10, "Wrong Transformation Type. Calculation not possible");
    }
    // The untouched input is kept for the undulation lookup further down, while c is corrected
    // step by step. Grid corrections come first and the datum transformation second, the reverse
    // of the forward step.
    const double in[3] = {input[0], input[1], input[2]};
    double c[3] = {in[0], in[1], in[2]};
    if (m_tesselModel != nullptr) {
        TesselImplC& grid = tessel();
        // The bit selects the same side as in the forward step, so here the correction is
        // subtracted where it was added there, and added where it was subtracted.
        const bool wgs84Side = (grid.field.header.coordType & 4) != 0;
        double b[3] = {0, 0, 0};
        if (m_tesselModel->modelKind == 1) {
            if (wgs84Side) {
                grid.interpoBck(c, b);
                for (int i = 0; i < 3; ++i) {
                    c[i] -= b[i];
                }
            } else {
                // A copy keeps ortho from being cleared by a conversion made for the grid lookup.
                bool flag = ortho;
                double e[3];
                convertLocalCartesian2LocalEllipsoidal(c, flag, und, valid, e);
                grid.interpoFwd(e, b);
                for (int i = 0; i < 3; ++i) {
                    c[i] += b[i];
                }
            }
        } else if (m_tesselModel->modelKind == 2) {
            double e[3];
            convertLocalCartesian2LocalEllipsoidal(c, ortho, und, valid, e);
            if (wgs84Side) {
                grid.interpoBck(e, b);
                for (int i = 0; i < 3; ++i) {
                    e[i] -= b[i];
                }
            } else {
                grid.interpoFwd(e, b);
                for (int i = 0; i < 3; ++i) {
                    e[i] += b[i];
                }
            }
            // After the correction the ellipsoidal coordinates belong to WGS84, so they return to
            // cartesian form on the WGS84 ellipsoid.
            convertWGS84Ellipsoidal2WGS84Cartesian(e, und, valid, c);
        }
    }
    const int heightKind = datumHeightKind();
    if (m_datum == nullptr) {
        copy3(c, out);
    } else {
        // The parameters expect orthometric heights but the cartesian point holds an ellipsoidal
        // one. A height cannot be changed in cartesian form, so the point takes a detour over
        // ellipsoidal coordinates, where 300 with an undulation of 45 becomes 255.
        if (heightKind == kOrthometric && !ortho && valid) {
            requireEllipsoid();
            const EllipsoidShapeC& local = localShape();
            double e[3];
            local.toEllipsoidal(c, e);
            e[2] -= und;
            local.toCartesian(e, c);
        }
        TransformerImplC transformer(m_datum.get());
        if ((m_kind == 2 || m_kind == 6) && residualsActive(m_datum.get())) {
            transformer.applyBwdIncResid(c, m_residuals.get(), out);
        } else {
            transformer.applyBackward(c, out);
        }
    }
    if (m_geoidModel != nullptr && !valid && m_geoidModel->datumKind == kLocal) {
        // A failed lookup raises an error just when the input's height kind differs from that of
        // the parameters; if both agree, the result did not depend on the undulation.
        const bool agrees = ortho == (heightKind == kOrthometric);
        calcUndulation(in, crs(kCartesian, kLocal, ortho ? kOrthometric : kEllipsoidalHeight), und, valid, !agrees);
    }
    if (valid) {
        requireEllipsoid();
        double e[3];
        localShape().toEllipsoidal(c, e);
        // Carries the undulation to WGS84 by way of the common orthometric height: a local height
        // of 250 with an undulation of -5 gives 255, and a WGS84 height of 300 then gives 45.
        const double orthometricHeight = e[2] - und;
        double w[3];
        convertWGS84Cartesian2WGS84Ellipsoidal(out, ortho, und, valid, w);
        und = static_cast<float>(w[2] - orthometricHeight);
        valid = true;
    }
}

// --- projection step

void ConverterImplC::convertLocalEllipsoidal2LocalGrid(const double* input, bool& ortho, float& und, bool& valid,
                                                       double* out)
{
    // Projects first, then brings the height to the kind the datum parameters use, applies the
    // projected transformation and finally aims at an orthometric height. Grid positions thus
    // leave with orthometric height whenever an undulation is known.
    if (m_projection == nullptr) {
        failConversion(12, "No map projection -> Calc not possible");
    }
    requireEllipsoid();
    const double in[3] = {input[0], input[1], input[2]};
    updateUndulation(in, kEllipsoidal, kLocal, ortho, und, valid);
    double g[3];
    mapProjection().geo2Grid(in[0], in[1], g[0], g[1]);
    // The projection works on the horizontal position alone, so the height is carried over by
    // hand.
    g[2] = in[2];
    if (m_datum != nullptr && valid) {
        const int heightKind = datumHeightKind();
        if (heightKind == kEllipsoidalHeight && ortho) {
            g[2] += und;
            ortho = false;
        } else if (heightKind == kOrthometric && !ortho) {
            g[2] -= und;
            ortho = true;
        }
    }
    if (m_projected != nullptr) {
        TransformerImplC transformer(m_projected.get());
        if (m_kind >= 3 && m_kind <= 5 && residualsActive(m_projected.get())) {
            transformer.applyFwdIncResid(g, m_residuals.get(), out);
        } else {
            transformer.applyForward(g, out);
        }
        const TransformationKindT kind = m_projected->kind();
        // These two kinds have a height kind of their own, which the result now follows. Other
        // kinds leave the flag as it was.
        if (kind == TrfHybrid3d || kind == TrfApprox1d) {
            ortho = projectedHeightKind() != kEllipsoidalHeight;
        }
    } else {
        copy3(g, out);
    }
    if (m_tesselModel != nullptr && m_tesselModel->modelKind == 3) {
        TesselImplC& grid = tessel();
        double c[3] = {0, 0, 0};
        grid.interpoFwd(g, c);
        for (int i = 0; i < 3; ++i) {
            out[i] = g[i] + c[i];
        }
    }
    // Asked again at the final grid position, since a geoid defined on the grid could not be used
    // earlier in this step.
    updateUndulation(out, kGrid, kLocal, ortho, und, valid);
    // Without a valid undulation the height stays ellipsoidal and ortho stays false, so the caller
    // can see that it was not turned.
    if (valid && !ortho) {
        out[2] -= und;
        ortho = true;
    }
}

void ConverterImplC::convertLocalGrid2LocalEllipsoidal(const double* in, bool& ortho, float& und, bool& valid,
                                                       double* out)
{
    if (m_projection == nullptr) {
        failConversion(12, "No map projection -> Calc not possible");
    }
    requireEllipsoid();
    // Works on a copy that is changed in place: height kind, grid correction and projected
    // transformation are undone in this order before the inverse projection.
    double b[3] = {in[0], in[1], in[2]};
    updateUndulation(b, kGrid, kLocal, ortho, und, valid);
    // Just these two transformation kinds depend on the kind of height, so the height is turned to
    // what their parameters expect: 255 orthometric with an undulation of 45 goes in as 300 for
    // ellipsoidal parameters.
    if (m_projected != nullptr && valid &&
        (m_projected->kind() == TrfApprox1d || m_projected->kind() == TrfHybrid3d)) {
        const int heightKind = projectedHeightKind();
        if (heightKind == kEllipsoidalHeight && ortho) {
            b[2] += und;
            ortho = false;
        } else if (heightKind != kEllipsoidalHeight && !ortho) {
            b[2] -= und;
            ortho = true;
        }
    }
    if (m_tesselModel != nullptr && m_tesselModel->modelKind == 3) {
        TesselImplC& grid = tessel();
        double c[3] = {0, 0, 0};
        grid.interpoBck(b, c);
        for (int i = 0; i < 3; ++i) {
            b[i] -= c[i];
        }
    }
    if (m_projected != nullptr) {
        TransformerImplC transformer(m_projected.get());
        if (m_kind >= 3 && m_kind <= 5 && residualsActive(m_projected.get())) {
            transformer.applyBwdIncResid(b, m_residuals.get(), b);
        } else {
            transformer.applyBackward(b, b);
        }
        // The backward transformation leaves the height in the kind the datum parameters use, or
        // ellipsoidal without a datum transformation. The flag must follow, because the turn at
        // the end depends on it.
        ortho = m_datum != nullptr && datumHeightKind() != kEllipsoidalHeight;
    }
    mapProjection().grid2Geo(b[0], b[1], out[0], out[1]);
    out[2] = b[2];
    updateUndulation(out, kEllipsoidal, kLocal, ortho, und, valid);
    // Ellipsoidal output gets an ellipsoidal height if an undulation is known; otherwise ortho
    // remains set for the next step.
    if (valid && ortho) {
        out[2] += und;
        ortho = false;
    }
}

// --- the affine datum transformation with collocation, straight between WGS84
// cartesian and the local grid

void ConverterImplC::affineWgs84Cartesian2LocalGrid(const double* input, bool& ortho, float& und, bool& valid,
                                                    double* out)
{
    // Requires a datum transformation and does not test for it. No ellipsoid or projection takes
    // part, which is why isConvertable2 accepts an affine datum transformation alone between WGS84
    // and the grid.
    TransformerImplC transformer(m_datum.get());
    if (m_collocation != nullptr) {
        // The collocation has to be in the transformer before it is applied; without one the
        // transformer is used as constructed.
        transformer.collocation = *m_collocation;
    }
    if (m_kind == 6 && residualsActive(m_datum.get())) {
        transformer.applyFwdIncResid(input, m_residuals.get(), out);
    } else {
        transformer.applyForward(input, out);
    }
    const int heightKind = datumHeightKind();
    // The incoming flag is overwritten: the height that comes out is of the kind the parameters
    // were set up for, whatever the input was.
    ortho = heightKind != kEllipsoidalHeight;
    // The result is a local grid position, so the undulation is determined there, and a failed
    // lookup merely leaves it invalid.
    calcUndulation(out, crs(kGrid, kLocal, heightKind), und, valid, false);
    if (valid && !ortho) {
        out[2] -= und;
        ortho = true;
    }
}

void ConverterImplC::affineLocalGrid2Wgs84Cartesian(const double* in, bool& ortho, float& und, bool& valid,
                                                    double* out)
{
    TransformerImplC transformer(m_datum.get());
    if (m_collocation != nullptr) {
        transformer.collocation = *m_collocation;
    }
    double b[3] = {in[0], in[1], in[2]};
    updateUndulation(b, kGrid, kLocal, ortho, und, valid);
    const int heightKind = datumHeightKind();
    // Brings the height to the kind the parameters expect. Without a valid undulation it goes in
    // as it is.
    if (valid) {
        if (!ortho && heightKind != kEllipsoidalHeight) {
            b[2] -= und;
            ortho = true;
        } else if (ortho && heightKind == kEllipsoidalHeight) {
            b[2] += und;
            ortho = false;
        }
    }
    if (m_kind == 6 && residualsActive(m_datum.get())) {
        transformer.applyBwdIncResid(b, m_residuals.get(), out);
    } else {
        transformer.applyBackward(b, out);
    }
    // The undulation belongs to the local datum and is not referred to WGS84 here, so it must not
    // be used with the result.
    valid = false;
}

// --- local step

void ConverterImplC::transformLocalGrid2LocalMathGrid(const double* in, bool ortho, float und, bool valid, double* out)
{
    // The flag and the undulation are passed by value, so what is looked up or turned here stays
    // inside this step.
    double b[3] = {in[0], in[1], in[2]};
    updateUndulation(b, kGrid, kLocal, ortho, und, valid);
    // The local transformation is fed an orthometric height where the undulation allows it;
    // otherwise the ellipsoidal height goes in unchanged.
    if (valid && !ortho) {
        b[2] -= und;
    }
    if (m_local != nullptr) {
        TransformerImplC transformer(m_local.get());
        if (residualsActive(m_local.get())) {
            transformer.applyFwdIncResid(b, m_residuals.get(), out);
        } else {
            transformer.applyForward(b, out);
        }
    } else {
        copy3(b, out);
    }
}

void ConverterImplC::transformLocalMathGrid2LocalGrid(const double* in, double* out)
{
    // Without a local transformation the math grid equals the local grid. No height is turned on
    // the way back, so this step takes no undulation.
    if (m_local == nullptr) {
        copy3(in, out);
        return;
    }
    TransformerImplC transformer(m_local.get());
    if (residualsActive(m_local.get())) {
        transformer.applyBwdIncResid(in, m_residuals.get(), out);
    } else {
        transformer.applyBackward(in, out);
    }
}

// --- cofactor matrices

void ConverterImplC::transformQMatrix(bool toEarth, double lat, double lon, ODM::QMatrixC& q)
{
    // Rows of r are the north, east and up directions at the given position, in earth-fixed axes;
    // lat and lon are in radians. At lat = 0 and lon = 0 north is the third earth axis, so going
    // to the local frame the first diagonal element becomes the former q33.
    const double sp = std::sin(lat), cp = std::cos(lat), sl = std::sin(lon), cl = std::cos(lon);
    const double r[3][3] = {{-sp * cl, -sp * sl, cp}, {-sl, cl, 0.0}, {cp * cl, cp * sl, sp}};
    // The matrix is symmetric and stored as six elements, so the lower triangle is filled in from
    // the upper one.
    const double m[3][3] = {{q.getElem11(), q.getElem12(), q.getElem13()},
                            {q.getElem12(), q.getElem22(), q.getElem23()},
                            {q.getElem13(), q.getElem23(), q.getElem33()}};
    // Both work arrays must start at zero because the loops add into them.
    double t[3][3] = {};
    double o[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                // toEarth: Rᵀ M R, otherwise R M Rᵀ.
                t[i][j] += toEarth ? r[k][i] * m[k][j] : r[i][k] * m[k][j];
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                o[i][j] += toEarth ? t[i][k] * r[k][j] : t[i][k] * r[j][k];
            }
        }
    }
    // The product is symmetric again, so its upper triangle is enough. The calculation runs in
    // double and is narrowed to float here.
    q = ODM::QMatrixC(static_cast<float>(o[0][0]), static_cast<float>(o[0][1]), static_cast<float>(o[0][2]),
                      static_cast<float>(o[1][1]), static_cast<float>(o[1][2]), static_cast<float>(o[2][2]));
}

// --- what can be converted

bool ConverterImplC::isConvertable2(int sourceDatum, int sourceSystem, int targetDatum, int targetSystem) const
{
    // Answers from the parts that are present, without converting anything. A missing Helmert
    // datum transformation does not count against a path, since the datum step then copies the
    // coordinates.
    const bool e = m_ellipsoid != nullptr;
    const bool p = m_projection != nullptr;
    const bool l = m_local != nullptr;
    // An affine datum transformation leads straight from WGS84 to the local grid and so replaces
    // ellipsoid and projection on that path.
    const bool d6 = m_datum != nullptr && m_datum->kind() == TrfAffineCol3d;
    const bool localTarget = targetDatum == kLocal;
    const bool mathTarget = targetDatum == kMathGrid;
    // The range test relies on the enumeration order, with the ellipsoidal system lying between
    // cartesian and grid.
    if (localTarget && (targetSystem < kCartesian || targetSystem > kGrid)) {
        return false;
    }
    if (targetDatum != kWgs84 && !localTarget && !mathTarget) {
        return false;
    }
    if (sourceDatum == kWgs84) {
        if (targetDatum == kWgs84) {
            return true;
        }
        if (mathTarget) {
            return (e && p && l) || (d6 && l);
        }
        return targetSystem == kGrid ? (e && p) || d6 : e;
    }
    // Sources on the math grid are answered with false, as are unknown datums.
    if (sourceDatum != kLocal) {
        return false;
    }
    switch (sourceSystem) {
    case kCartesian:
    case kEllipsoidal:
        if (targetDatum == kWgs84) {
            return e;
        }
        if (mathTarget) {
            return e && p && l;
        }
        if (targetSystem == kGrid) {
            return e && p;
        }
        // Staying in the same system needs nothing; between cartesian and ellipsoidal the
        // ellipsoid is needed.
        return targetSystem == sourceSystem ? true : e;
    case kGrid:
        if (targetDatum == kWgs84) {
            return (e && p) || d6;
        }
        if (mathTarget) {
            return l;
        }
        return targetSystem == kGrid ? true : e && p;
    default:
        return false;
    }
}

void ConverterImplC::convert2(ODM::PositionC source, const CrsT& target, ODM::PositionC& result)
{
    // The result carries the wanted system into convertPosition2, which may leave another one
    // there; hence the checks that follow. The source is passed by value, so it may be the same
    // position as the result.
    result.setCRS(target);
    convertPosition2(source, result);
    if (result.getCRS().getDatumKind() != target.getDatumKind()) {
        failConversion(13, "Wrong datum kind");
    }
    if (result.getCRS().getSystemKind() != target.getSystemKind()) {
        failConversion(14, "Wrong system kind");
    }
    // Marks a WGS84 ellipsoidal height as ellipsoidal without changing its value, matching the
    // WGS84 steps, which clear their ortho flag.
    if (target.getSystemKind() == kEllipsoidal && target.getDatumKind() == kWgs84 &&
        result.getCRS().getHeightKind() != kNoHeight) {
        result.getCRS().setHeightKind(HeightT(kEllipsoidalHeight));
    }
    // Heights are turned last, once the position is in the target system. A target without height
    // kind accepts whatever kind came out.
    if (target.getHeightKind() != kNoHeight && target.getHeightKind() != result.getCRS().getHeightKind()) {
        convertHeight2(target, result);
    }
}

// Unlike convert2, these methods neither check the system that was reached nor turn the height
// afterwards, so callers have to look at the result's own system.
#define CVT_FIXED_TARGET(Name, system, datum, height)                                \
    void ConverterImplC::Name(ODM::PositionC source, ODM::PositionC& result)         \
    {                                                                                \
        result.setCRS(crs(system, datum, height));                                   \
        convertPosition2(source, result);                                            \
    }

// The cartesian and ellipsoidal targets ask for ellipsoidal height, the two grid targets for
// orthometric height.
CVT_FIXED_TARGET(convert2WGS84EllipsoidalPosition, kEllipsoidal, kWgs84, kEllipsoidalHeight)
CVT_FIXED_TARGET(convert2WGS84CartesianPosition, kCartesian, kWgs84, kEllipsoidalHeight)
CVT_FIXED_TARGET(convert2LocalCartesianPosition, kCartesian, kLocal, kEllipsoidalHeight)
CVT_FIXED_TARGET(convert2LocalEllipsoidalPosition, kEllipsoidal, kLocal, kEllipsoidalHeight)
CVT_FIXED_TARGET(convert2LocalGridPosition, kGrid, kLocal, kOrthometric)
CVT_FIXED_TARGET(convert2LocalMathGridPosition, kGrid, kMathGrid, kOrthometric)

#undef CVT_FIXED_TARGET

void ConverterImplC::convertHeight2(const CrsT& target, ODM::PositionC& position)
{
    CrsT& own = position.getCRS();
    if (target.getHeightKind() == kNoHeight || own.getHeightKind() == kNoHeight) {
        failConversion(15, "Wrong height kind");
    }
    // A bare height has no horizontal position at which a geoid could be asked, so the undulation
    // stored with it must be valid and of the same datum.
    if (own.getSystemKind() == kHeightOnly) {
        if (own.getHeightKind() == target.getHeightKind()) {
            return;
        }
        const ODM::UndulationMementoC& memento = position.getUndulationMemento();
        if (!memento.isValid()) {
            failConversion(16, "Undulation not valid");
        }
        if (memento.getGeodeticDatum() != own.getDatumKind()) {
            failConversion(16, "Undulation has wrong datum");
        }
        ODM::CoordinatePointC& c = position.getCoords();
        // An ellipsoidal 300 with an undulation of 45 becomes an orthometric 255, and the other
        // branch reverses this.
        if (target.getHeightKind() == kOrthometric) {
            c.setOrd3(c.getOrd3() - memento.getUndulation());
            own.setHeightKind(HeightT(kOrthometric));
        } else {
            c.setOrd3(c.getOrd3() + memento.getUndulation());
            own.setHeightKind(HeightT(kEllipsoidalHeight));
        }
        return;
    }
    // Positions with coordinates go through turnHeight, which can look the undulation up.
    const bool done = target.getHeightKind() == kOrthometric ? transform2OrthoHgt(position)
                                                              : transform2EllipsHgt(position);
    if (!done) {
        failConversion(15, "Wrong height kind");
    }
}

namespace {

// Turns the height of a position by its undulation (to orthometric when
// `orthometric`), looking the undulation up where the converter can.
bool turnHeight(ConverterImplC& converter, ODM::PositionC& position, bool orthometric)
{
    ODM::CoordinateReferenceSystemC& crs = position.getCRS();
    const int height = crs.getHeightKind();
    // Cartesian coordinates have no separate height, and the math grid is not handled here; the
    // position is left as it was.
    if (crs.getSystemKind() == ConverterImplC::kCartesian || crs.getDatumKind() == ConverterImplC::kMathGrid ||
        height == ConverterImplC::kNoHeight) {
        return false;
    }
    const int wanted = orthometric ? ConverterImplC::kOrthometric : ConverterImplC::kEllipsoidalHeight;
    if (height == wanted) {
        return true;
    }
    const ODM::CoordinatePointC& c = position.getCoords();
    const double point[3] = {c.getOrd1(), c.getOrd2(), c.getOrd3()};
    const ODM::UndulationMementoC& memento = position.getUndulationMemento();
    float und = memento.getUndulation();
    // An undulation stored for another datum counts as missing, because it would shift the height
    // by the difference between the datums.
    bool valid = memento.isValid() && memento.getGeodeticDatum() == crs.getDatumKind();
    // Asks for errors to be raised, so a failed geoid lookup leaves as an exception. A plain false
    // below means that no undulation was available, for example without a geoid model. The
    // position has not been changed up to this point in either case.
    converter.calcUndulation(point, crs, und, valid, true);
    if (!valid) {
        return false;
    }
    position.setUndulationMemento(
        ODM::UndulationMementoC(und, ConverterImplC::CrsT::GeodeticDatumKindT(ConverterImplC::kLocal), true));
    position.getCoords().setOrd3(orthometric ? point[2] - und : point[2] + und);
    crs.setHeightKind(ConverterImplC::HeightT(wanted));
    return true;
}

} // namespace

bool ConverterImplC::transform2OrthoHgt(ODM::PositionC& position)
{
    return turnHeight(*this, position, true);
}

bool ConverterImplC::transform2EllipsHgt(ODM::PositionC& position)
{
    return turnHeight(*this, position, false);
}

void ConverterImplC::convert2LocalGridWithout(const ODM::PositionC& source, ODM::PositionC& result,
                                              bool withoutProjected)
{
    // The model is copied because setGeoidModel(nullptr) destroys the original, while the
    // projected transformation can simply be moved aside. Both are members the steps read
    // directly, so the converter must not be used elsewhere during this call.
    std::unique_ptr<GeoidModelImplC> model = copyOf(m_geoidModel.get());
    std::unique_ptr<TransformationImplC> projected = withoutProjected ? std::move(m_projected) : nullptr;
    setGeoidModel(nullptr);
    const auto restore = [&] {
        if (withoutProjected) {
            // Goes back before the geoid, since setGeoidModel opens and reads the geoid file again
            // and can throw.
            m_projected = std::move(projected);
        }
        if (model != nullptr) {
            setGeoidModel(model.get());
        }
    };
    try {
        convert2LocalGridPosition(source, result);
    } catch (const ErrorC&) {
        restore();
        throw;
    }
    restore();
}

// --- handle

ConverterC::ConverterC() = default;
ConverterC::ConverterC(API::ImplObjectC* impl) : HandleT(impl) {}
ConverterC::ConverterC(const ConverterC& other) = default;
ConverterC& ConverterC::operator=(const ConverterC& other) = default;
ConverterC::~ConverterC() = default;

void ConverterC::InitializeFromTransformationSet(const TransformationSetC& set)
{
    GetImpl()->initializeFromTransformationSet(*set.GetImpl());
}

void ConverterC::Uninitialize()
{
    GetImpl()->uninitialize();
}

void ConverterC::GetInitializedTrfSet(TransformationSetC* set) const
{
    // The set must not be null, as it is dereferenced without a test.
    GetImpl()->getInitializedTrfSet(*set->GetImpl());
}

int ConverterC::GetKind() const
{
    return GetImpl()->getKind();
}

namespace {

// Maps an absent part to a null pointer, so callers of the getters below must test the result. The
// cast relies on the implementation's GetApiBase returning the matching handle class.
template <class Handle, class Impl>
Handle* handleOrNull(Impl* impl)
{
    return impl != nullptr ? static_cast<Handle*>(impl->GetApiBase()) : nullptr;
}

} // namespace

void ConverterC::SetRefEllipsoid(const EllipsoidC* ellipsoid)
{
    GetImpl()->setRefEllipsoid(implOf(ellipsoid));
}

void ConverterC::SetProjection(const ProjectionC* projection)
{
    GetImpl()->setProjection(implOf(projection));
}

void ConverterC::SetGeoidModel(const GeoidModelC* model)
{
    GetImpl()->setGeoidModel(implOf(model));
}

void ConverterC::SetTESSELModel(const TESSELModelC* model)
{
    GetImpl()->setTESSELModel(implOf(model));
}

EllipsoidC* ConverterC::GetRefEllipsoid() const
{
    return handleOrNull<EllipsoidC>(GetImpl()->getRefEllipsoid());
}

ProjectionC* ConverterC::GetProjection() const
{
    return handleOrNull<ProjectionC>(GetImpl()->getProjection());
}

GeoidModelC* ConverterC::GetGeoidModel() const
{
    return handleOrNull<GeoidModelC>(GetImpl()->getGeoidModel());
}

TESSELModelC* ConverterC::GetTESSELModel() const
{
    return handleOrNull<TESSELModelC>(GetImpl()->getTESSELModel());
}

TransformationC* ConverterC::GetDatumTransformation() const
{
    return handleOrNull<TransformationC>(GetImpl()->getDatumTransformation());
}

TransformationC* ConverterC::GetProjTransformation() const
{
    return handleOrNull<TransformationC>(GetImpl()->getProjTransformation());
}

TransformationC* ConverterC::GetLocalTransformation() const
{
    return handleOrNull<TransformationC>(GetImpl()->getLocalTransformation());
}

void ConverterC::Convert2(SDI::PositionC source, const SDI::CoordinateReferenceSystemC& target, SDI::PositionC& result)
{
    GetImpl()->convert2(*source.GetImpl(), *target.GetImpl(), *result.GetImpl());
}

// The coordinate system the result has on entry does not matter, because the implementation sets
// the target system before converting.
#define CVT_POSITION_OP(Name, impl)                                              \
    void ConverterC::Name(SDI::PositionC source, SDI::PositionC& result)         \
    {                                                                            \
        GetImpl()->impl(*source.GetImpl(), *result.GetImpl());                   \
    }

CVT_POSITION_OP(Convert2WGS84EllipsoidalPosition, convert2WGS84EllipsoidalPosition)
CVT_POSITION_OP(Convert2WGS84CartesianPosition, convert2WGS84CartesianPosition)
CVT_POSITION_OP(Convert2LocalCartesianPosition, convert2LocalCartesianPosition)
CVT_POSITION_OP(Convert2LocalEllipsoidalPosition, convert2LocalEllipsoidalPosition)
CVT_POSITION_OP(Convert2LocalGridPosition, convert2LocalGridPosition)
CVT_POSITION_OP(Convert2LocalMathGridPosition, convert2LocalMathGridPosition)

#undef CVT_POSITION_OP

void ConverterC::ConvertHeight2(const SDI::CoordinateReferenceSystemC& target, SDI::PositionC& position)
{
    GetImpl()->convertHeight2(*target.GetImpl(), *position.GetImpl());
}

bool ConverterC::Transform2OrthoHgt(SDI::PositionC& position)
{
    return GetImpl()->transform2OrthoHgt(*position.GetImpl());
}

bool ConverterC::Transform2EllipsHgt(SDI::PositionC& position)
{
    return GetImpl()->transform2EllipsHgt(*position.GetImpl());
}

void ConverterC::Convert2(const double* in, SDI::CoordinateReferenceSystemC source, float& undulation, bool& valid,
                          SDI::CoordinateReferenceSystemC& target, double* out)
{
    // The target is passed by reference and may come back changed, so read it again to learn which
    // system the coordinates in out belong to.
    GetImpl()->convert2(in, *source.GetImpl(), undulation, valid, *target.GetImpl(), out);
}

void ConverterC::CalcUndulation(const double* in, SDI::CoordinateReferenceSystemC system, float& undulation,
                                bool& valid)
{
    // With raising switched off, a failed lookup is reported through valid. An exception can still
    // come from converting the point to the geoid's system.
    GetImpl()->calcUndulation(in, *system.GetImpl(), undulation, valid, false);
}

bool ConverterC::IsConvertable2(int sourceDatum, int sourceSystem, int targetDatum, int targetSystem) const
{
    return GetImpl()->isConvertable2(sourceDatum, sourceSystem, targetDatum, targetSystem);
}

// The flag, the undulation and its validity go in and come back updated, so the results of one
// step can be passed directly to the next.
#define CVT_STEP(Name, impl)                                                                  \
    void ConverterC::Name(const double* in, bool& ortho, float& und, bool& valid, double* out) \
    {                                                                                         \
        GetImpl()->impl(in, ortho, und, valid, out);                                          \
    }
// For steps that end on the math grid: the running values are taken by value, and the caller's
// copies stay as they were.
#define CVT_STEP_BY_VALUE(Name, impl)                                                      \
    void ConverterC::Name(const double* in, bool ortho, float und, bool valid, double* out) \
    {                                                                                      \
        GetImpl()->impl(in, ortho, und, valid, out);                                       \
    }
// Here ortho comes after valid. Both are bool references, so swapped arguments would still
// compile; keep the order in step with the implementation.
#define CVT_STEP_FROM_WGS84(Name, impl)                                                       \
    void ConverterC::Name(const double* in, float& und, bool& valid, bool& ortho, double* out) \
    {                                                                                         \
        GetImpl()->impl(in, und, valid, ortho, out);                                          \
    }

CVT_STEP(ConvertWGS84Cartesian2WGS84Ellipsoidal, convertWGS84Cartesian2WGS84Ellipsoidal)
CVT_STEP(ConvertLocalEllipsoidal2LocalCartesian, convertLocalEllipsoidal2LocalCartesian)
CVT_STEP(ConvertLocalCartesian2LocalEllipsoidal, convertLocalCartesian2LocalEllipsoidal)
CVT_STEP(ConvertLocalCartesian2LocalGrid, convertLocalCartesian2LocalGrid)
CVT_STEP(ConvertLocalGrid2LocalCartesian, convertLocalGrid2LocalCartesian)
CVT_STEP(ConvertLocalEllipsoidal2LocalGrid, convertLocalEllipsoidal2LocalGrid)
CVT_STEP(ConvertLocalGrid2LocalEllipsoidal, convertLocalGrid2LocalEllipsoidal)
CVT_STEP_FROM_WGS84(TransformWGS84Ellipsoidal2LocalCartesian, transformWGS84Ellipsoidal2LocalCartesian)
CVT_STEP_FROM_WGS84(TransformWGS84Ellipsoidal2LocalEllipsoidal, transformWGS84Ellipsoidal2LocalEllipsoidal)
CVT_STEP_FROM_WGS84(TransformWGS84Ellipsoidal2LocalGrid, transformWGS84Ellipsoidal2LocalGrid)
CVT_STEP(TransformWGS84Cartesian2LocalCartesian, transformWGS84Cartesian2LocalCartesian)
CVT_STEP(TransformWGS84Cartesian2LocalEllipsoidal, transformWGS84Cartesian2LocalEllipsoidal)
CVT_STEP(TransformWGS84Cartesian2LocalGrid, transformWGS84Cartesian2LocalGrid)
CVT_STEP_BY_VALUE(TransformWGS84Cartesian2LocalMathGrid, transformWGS84Cartesian2LocalMathGrid)
CVT_STEP(TransformLocalCartesian2WGS84Ellipsoidal, transformLocalCartesian2WGS84Ellipsoidal)
CVT_STEP(TransformLocalCartesian2WGS84Cartesian, transformLocalCartesian2WGS84Cartesian)
CVT_STEP_BY_VALUE(TransformLocalCartesian2LocalMathGrid, transformLocalCartesian2LocalMathGrid)
CVT_STEP(TransformLocalEllipsoidal2WGS84Ellipsoidal, transformLocalEllipsoidal2WGS84Ellipsoidal)
CVT_STEP(TransformLocalEllipsoidal2WGS84Cartesian, transformLocalEllipsoidal2WGS84Cartesian)
CVT_STEP_BY_VALUE(TransformLocalEllipsoidal2LocalMathGrid, transformLocalEllipsoidal2LocalMathGrid)
CVT_STEP(TransformLocalGrid2WGS84Ellipsoidal, transformLocalGrid2WGS84Ellipsoidal)
CVT_STEP(TransformLocalGrid2WGS84Cartesian, transformLocalGrid2WGS84Cartesian)
CVT_STEP_BY_VALUE(TransformLocalGrid2LocalMathGrid, transformLocalGrid2LocalMathGrid)
CVT_STEP(TransformLocalMathGrid2WGS84Ellipsoidal, transformLocalMathGrid2WGS84Ellipsoidal)
CVT_STEP(TransformLocalMathGrid2WGS84Cartesian, transformLocalMathGrid2WGS84Cartesian)
CVT_STEP(TransformLocalMathGrid2LocalCartesian, transformLocalMathGrid2LocalCartesian)
CVT_STEP(TransformLocalMathGrid2LocalEllipsoidal, transformLocalMathGrid2LocalEllipsoidal)

#undef CVT_STEP
#undef CVT_STEP_BY_VALUE
#undef CVT_STEP_FROM_WGS84

void ConverterC::ConvertWGS84Ellipsoidal2WGS84Cartesian(const double* in, float& und, bool& valid, double* out)
{
    // Takes no ortho flag, because the implementation treats a WGS84 ellipsoidal height as
    // ellipsoidal.
    GetImpl()->convertWGS84Ellipsoidal2WGS84Cartesian(in, und, valid, out);
}

void ConverterC::TransformWGS84Ellipsoidal2LocalMathGrid(const double* in, float und, bool valid, double* out)
{
    GetImpl()->transformWGS84Ellipsoidal2LocalMathGrid(in, und, valid, out);
}

void ConverterC::TransformLocalMathGrid2LocalGrid(const double* in, double* out)
{
    GetImpl()->transformLocalMathGrid2LocalGrid(in, out);
}

} // namespace CVT
