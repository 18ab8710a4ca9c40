/*
 * Gives clients a converter as a handle over ConverterImplC, which declares a counterpart for each
 * conversion offered here. A converter is first configured, from a transformation set or through
 * the component setters, and then used in two forms: position objects, or raw triples of doubles
 * whose height state travels beside them. In the triple form, orthometric flag, undulation and
 * validity pass from one step to the next, so a caller chaining steps hands on the values the
 * previous step left.
 */
#pragma once
// Converts positions between WGS84 and the local cartesian, ellipsoidal,
// grid and mathematical-grid systems of one coordinate system definition,
// carrying heights and geoid undulations along. Every failure is thrown as
// CVT::ErrorC; a failed conversion leaves its result equal to its source.

#include "API_Base.h"
#include "SDI_Position.h"

namespace CVT {

// Forward declarations suffice because this header uses these classes only by pointer, by
// reference or as a template argument; callers that touch a component include its own header.
class ConverterImplC;
class TransformationSetC;
class EllipsoidC;
class ProjectionC;
class GeoidModelC;
class TESSELModelC;
class TransformationC;

class ConverterC : public API::HandleT<ConverterC, ConverterImplC> {
public:
    ConverterC();
    // The parameter has the base type, so the compiler accepts any implementation object, but the
    // methods here need a ConverterImplC behind it.
    explicit ConverterC(API::ImplObjectC* impl);
    // Copies the configuration as assignment does.
    ConverterC(const ConverterC& other);
    ConverterC& operator=(const ConverterC& other);
    ~ConverterC() override;

    virtual void InitializeFromTransformationSet(const TransformationSetC& set);
    virtual void Uninitialize();

    void GetInitializedTrfSet(TransformationSetC* set) const;
    // An int rather than TransformationSetC::KindT, since a nested type of a class that is only
    // forward declared cannot be named here.
    int GetKind() const;
    void SetRefEllipsoid(const EllipsoidC* ellipsoid);
    void SetProjection(const ProjectionC* projection);
    void SetGeoidModel(const GeoidModelC* model);
    void SetTESSELModel(const TESSELModelC* model);
    // The implementation keeps each component in a unique_ptr and hands out the raw pointer, null
    // when it holds none. Fetch again after a setter, an initialization or an assignment, which
    // may replace the component.
    EllipsoidC* GetRefEllipsoid() const;
    ProjectionC* GetProjection() const;
    GeoidModelC* GetGeoidModel() const;
    TESSELModelC* GetTESSELModel() const;
    // The three transformations have getters but no setters in this interface.
    TransformationC* GetDatumTransformation() const;
    TransformationC* GetProjTransformation() const;
    TransformationC* GetLocalTransformation() const;

    void Convert2(SDI::PositionC source, const SDI::CoordinateReferenceSystemC& target, SDI::PositionC& result);
    void Convert2WGS84EllipsoidalPosition(SDI::PositionC source, SDI::PositionC& result);
    void Convert2WGS84CartesianPosition(SDI::PositionC source, SDI::PositionC& result);
    void Convert2LocalCartesianPosition(SDI::PositionC source, SDI::PositionC& result);
    void Convert2LocalEllipsoidalPosition(SDI::PositionC source, SDI::PositionC& result);
    void Convert2LocalGridPosition(SDI::PositionC source, SDI::PositionC& result);
    void Convert2LocalMathGridPosition(SDI::PositionC source, SDI::PositionC& result);
    // Changes the position in place, and takes the target first, unlike Convert2.
    void ConvertHeight2(const SDI::CoordinateReferenceSystemC& target, SDI::PositionC& position);
    bool Transform2OrthoHgt(SDI::PositionC& position);
    bool Transform2EllipsHgt(SDI::PositionC& position);

    // The target is a non-const reference: pass a variable, and do not rely on it being unchanged
    // afterwards.
    void Convert2(const double* in, SDI::CoordinateReferenceSystemC source, float& undulation, bool& valid,
                  SDI::CoordinateReferenceSystemC& target, double* out);
    // Not const, like the conversions: the implementation sets a flag while it refers an
    // undulation back to the point's datum, and keeps the ellipsoid shape and map projection
    // between points.
    void CalcUndulation(const double* in, SDI::CoordinateReferenceSystemC system, float& undulation, bool& valid);
    // Datum comes before system in both pairs, and all four are ints, so a swap compiles. WGS84
    // cartesian to local grid is (0, 1, 1, 3) in the implementation's values.
    bool IsConvertable2(int sourceDatum, int sourceSystem, int targetDatum, int targetSystem) const;

    void ConvertWGS84Ellipsoidal2WGS84Cartesian(const double* in, float& und, bool& valid, double* out);
    void ConvertWGS84Cartesian2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void ConvertLocalEllipsoidal2LocalCartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void ConvertLocalCartesian2LocalEllipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    // Not a single step in the implementation but a route along its chain of states, where local
    // ellipsoidal lies between these two.
    void ConvertLocalCartesian2LocalGrid(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void ConvertLocalGrid2LocalCartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void ConvertLocalEllipsoidal2LocalGrid(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void ConvertLocalGrid2LocalEllipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    // From WGS84 ellipsoidal the flag ortho follows valid instead of leading the height arguments.
    void TransformWGS84Ellipsoidal2LocalCartesian(const double* in, float& und, bool& valid, bool& ortho, double* out);
    void TransformWGS84Ellipsoidal2LocalEllipsoidal(const double* in, float& und, bool& valid, bool& ortho, double* out);
    void TransformWGS84Ellipsoidal2LocalGrid(const double* in, float& und, bool& valid, bool& ortho, double* out);
    // Into the mathematical grid the height arguments go by value, so the caller's own variables
    // stay as they were.
    void TransformWGS84Ellipsoidal2LocalMathGrid(const double* in, float und, bool valid, double* out);
    void TransformWGS84Cartesian2LocalCartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void TransformWGS84Cartesian2LocalEllipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    // Counted among the single steps, because an affine datum has its own direct path between
    // WGS84 cartesian and the local grid.
    void TransformWGS84Cartesian2LocalGrid(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void TransformWGS84Cartesian2LocalMathGrid(const double* in, bool ortho, float und, bool valid, double* out);
    void TransformLocalCartesian2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void TransformLocalCartesian2WGS84Cartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void TransformLocalCartesian2LocalMathGrid(const double* in, bool ortho, float und, bool valid, double* out);
    void TransformLocalEllipsoidal2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void TransformLocalEllipsoidal2WGS84Cartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void TransformLocalEllipsoidal2LocalMathGrid(const double* in, bool ortho, float und, bool valid, double* out);
    void TransformLocalGrid2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void TransformLocalGrid2WGS84Cartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void TransformLocalGrid2LocalMathGrid(const double* in, bool ortho, float und, bool valid, double* out);
    void TransformLocalMathGrid2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void TransformLocalMathGrid2WGS84Cartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void TransformLocalMathGrid2LocalCartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void TransformLocalMathGrid2LocalEllipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    // Takes no height state at all; after a trip from local grid to mathematical grid and back,
    // the caller's ortho, und and valid are still those it started with.
    void TransformLocalMathGrid2LocalGrid(const double* in, double* out);
};

} // namespace CVT
