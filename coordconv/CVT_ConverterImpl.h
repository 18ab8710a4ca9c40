#pragma once
// Implementation object of CVT::ConverterC: the conversion chain between
// WGS84 and the local systems of one coordinate system definition, with
// heights and undulations carried through every step. Triples are three
// doubles; input and output of a step may alias.

#include "CVT_Converter.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_MapProjectionImpl.h"
#include "CVT_TransformationSet.h"

#include "ODM_Position.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace CVT {

class EllipsoidImplC;
class ProjectionImplC;
class TransformationImplC;
class GeoidModelImplC;
class TESSELModelImplC;
class GeoidImplC;
class TesselImplC;
class ResidualDistributionImplC;
class CollocationParameterImplC;
class TransformationSetImplC;

class ConverterImplC : public API::ImplObjectC {
public:
    using KindT = TransformationSetC::KindT;
    using CrsT = ODM::CoordinateReferenceSystemC;
    using SystemT = CrsT::CoordSystemKindT;
    using DatumT = CrsT::GeodeticDatumKindT;
    using HeightT = CrsT::HeightKindT;

    // Reference system values.
    static constexpr int kCartesian = 1;
    static constexpr int kEllipsoidal = 2;
    static constexpr int kGrid = 3;
    static constexpr int kHeightOnly = 4;
    static constexpr int kWgs84 = 0;
    static constexpr int kLocal = 1;
    static constexpr int kMathGrid = 2;
    static constexpr int kNoHeight = 0;
    static constexpr int kEllipsoidalHeight = 1;
    static constexpr int kOrthometric = 2;

    static CrsT crs(int system, int datum, int height);

    // The states of the conversion chain, in its order.
    enum class StateT : uint8_t { Wgs84Ellipsoidal, Wgs84Cartesian, LocalCartesian, LocalEllipsoidal, LocalGrid, MathGrid };
    // A step between two states, and the steps of one route (see
    // CVT_ConverterRoutes.cpp).
    enum class StepT : uint8_t;
    struct RouteT;

    ConverterImplC();
    ConverterImplC(const ConverterImplC& other);
    ConverterImplC& operator=(const ConverterImplC& other);
    ~ConverterImplC() override;

    API::BaseC* GetApiBase() const override;

    // --- configuration
    virtual void initializeFromTransformationSet(const TransformationSetImplC& set);
    void getInitializedTrfSet(TransformationSetImplC& set) const;
    virtual void uninitialize();
    KindT getKind() const { return m_kind; }
    void setRefEllipsoid(const EllipsoidImplC* ellipsoid);
    void setProjection(const ProjectionImplC* projection);
    void setGeoidModel(const GeoidModelImplC* model);
    void setTESSELModel(const TESSELModelImplC* model);

    EllipsoidImplC* getRefEllipsoid() const { return m_ellipsoid.get(); }
    ProjectionImplC* getProjection() const { return m_projection.get(); }
    TransformationImplC* getDatumTransformation() const { return m_datum.get(); }
    TransformationImplC* getProjTransformation() const { return m_projected.get(); }
    TransformationImplC* getLocalTransformation() const { return m_local.get(); }
    GeoidModelImplC* getGeoidModel() const { return m_geoidModel.get(); }
    GeoidImplC* getGeoid() const { return m_geoid.get(); }
    TESSELModelImplC* getTESSELModel() const { return m_tesselModel.get(); }
    TesselImplC* getTESSEL() const { return m_tessel.get(); }
    ResidualDistributionImplC* getResidualDistribution() const { return m_residuals.get(); }
    CollocationParameterImplC* getCollocationParameter() const { return m_collocation.get(); }

    // --- positions
    void convert2(ODM::PositionC source, const CrsT& target, ODM::PositionC& result);
    void convert2WGS84EllipsoidalPosition(ODM::PositionC source, ODM::PositionC& result);
    void convert2WGS84CartesianPosition(ODM::PositionC source, ODM::PositionC& result);
    void convert2LocalCartesianPosition(ODM::PositionC source, ODM::PositionC& result);
    void convert2LocalEllipsoidalPosition(ODM::PositionC source, ODM::PositionC& result);
    void convert2LocalGridPosition(ODM::PositionC source, ODM::PositionC& result);
    void convert2LocalMathGridPosition(ODM::PositionC source, ODM::PositionC& result);
    void convertHeight2(const CrsT& target, ODM::PositionC& position);
    bool transform2OrthoHgt(ODM::PositionC& position);
    bool transform2EllipsHgt(ODM::PositionC& position);

    // --- triples
    void convert2(const double* in, CrsT source, float& undulation, bool& valid, CrsT& target, double* out);
    void calcUndulation(const double* point, CrsT system, float& undulation, bool& valid, bool raise = false);
    bool isConvertable2(int sourceDatum, int sourceSystem, int targetDatum, int targetSystem) const;

    // --- single steps
    void convertWGS84Ellipsoidal2WGS84Cartesian(const double* in, float& und, bool& valid, double* out);
    void convertWGS84Cartesian2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void convertLocalEllipsoidal2LocalCartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void convertLocalCartesian2LocalEllipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void convertLocalEllipsoidal2LocalGrid(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void convertLocalGrid2LocalEllipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformWGS84Cartesian2LocalCartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformLocalCartesian2WGS84Cartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformWGS84Cartesian2LocalGrid(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformLocalGrid2WGS84Cartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformLocalGrid2LocalMathGrid(const double* in, bool ortho, float und, bool valid, double* out);
    void transformLocalMathGrid2LocalGrid(const double* in, double* out);

    // --- chains between two states, along the routes of triples
    void convertLocalCartesian2LocalGrid(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void convertLocalGrid2LocalCartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformWGS84Ellipsoidal2LocalCartesian(const double* in, float& und, bool& valid, bool& ortho, double* out);
    void transformWGS84Ellipsoidal2LocalEllipsoidal(const double* in, float& und, bool& valid, bool& ortho, double* out);
    void transformWGS84Ellipsoidal2LocalGrid(const double* in, float& und, bool& valid, bool& ortho, double* out);
    void transformWGS84Ellipsoidal2LocalMathGrid(const double* in, float und, bool valid, double* out);
    void transformWGS84Cartesian2LocalEllipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformWGS84Cartesian2LocalMathGrid(const double* in, bool ortho, float und, bool valid, double* out);
    void transformLocalCartesian2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformLocalCartesian2LocalMathGrid(const double* in, bool ortho, float und, bool valid, double* out);
    void transformLocalEllipsoidal2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformLocalEllipsoidal2WGS84Cartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformLocalEllipsoidal2LocalMathGrid(const double* in, bool ortho, float und, bool valid, double* out);
    void transformLocalGrid2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformLocalMathGrid2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformLocalMathGrid2WGS84Cartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformLocalMathGrid2LocalCartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void transformLocalMathGrid2LocalEllipsoidal(const double* in, bool& ortho, float& und, bool& valid, double* out);

    // To the local grid with the geoid model (and, with `withoutProjected`,
    // the projected transformation) switched off for this one conversion;
    // both are put back also when it fails.
    void convert2LocalGridWithout(const ODM::PositionC& source, ODM::PositionC& result, bool withoutProjected);

    // Turns a cofactor matrix between the local level frame at (lat, lon)
    // and the earth-centred frame (toEarth) or back.
    static void transformQMatrix(bool toEarth, double lat, double lon, ODM::QMatrixC& q);

protected:
    // Takes the other's configuration without opening its files again: the
    // components are copied, the open geoid and grid files shared, the
    // residual distribution and collocation parameters copied.
    void shareFrom(const ConverterImplC& other);

private:
    void copyFrom(const ConverterImplC& other);
    void initGeoid();
    void initTessel();
    // Builds the residual distribution (and the collocation parameters)
    // from the pairs of the transformation the kind names.
    void initDistribution(const TransformationSetImplC& set);
    void updateUndulation(const double* point, int system, int datum, bool ortho, float& und, bool& valid);
    void lookUpUndulation(const double* point, bool orthometric, float& und, bool& valid, bool raise);
    void convertPosition2(ODM::PositionC source, ODM::PositionC& result);
    bool residualsActive(const TransformationImplC* transformation) const;
    int datumHeightKind() const;
    int projectedHeightKind() const;
    TesselImplC& tessel();
    void requireEllipsoid() const;
    // The shape of the local ellipsoid (which must be there) and the map
    // projection of the definition's projection and ellipsoid.
    const EllipsoidShapeC& localShape();
    MapProjectionImplC& mapProjection();
    bool affineDatum() const;
    void affineWgs84Cartesian2LocalGrid(const double* in, bool& ortho, float& und, bool& valid, double* out);
    void affineLocalGrid2Wgs84Cartesian(const double* in, bool& ortho, float& und, bool& valid, double* out);

    // Walks `route` on `point` (in place), starting from `source`; turns
    // `cofactors` where the route says so, unless null.
    void walk(const RouteT& route, const double* source, bool& ortho, float& und, bool& valid, double* point,
              ODM::QMatrixC* cofactors);
    // Walks the triple route between two states from `in` to `out`.
    void walkTriple(StateT from, StateT to, const double* in, bool& ortho, float& und, bool& valid, double* out);
    void runStep(StepT step, const double* source, bool& ortho, float& und, bool& valid, double* point);

    KindT m_kind{};
    std::unique_ptr<EllipsoidImplC> m_ellipsoid;
    std::unique_ptr<ProjectionImplC> m_projection;
    std::unique_ptr<TransformationImplC> m_datum;
    std::unique_ptr<TransformationImplC> m_projected;
    std::unique_ptr<TransformationImplC> m_local;
    std::unique_ptr<GeoidModelImplC> m_geoidModel;
    // Set while calcUndulation refers a looked-up undulation back to the
    // point's datum: a step of that conversion asking for the undulation
    // again (the affine datum does) keeps the one being referred instead of
    // looking it up anew, which would start the same conversion again.
    bool m_referringUndulationBack = false;
    std::unique_ptr<TESSELModelImplC> m_tesselModel;
    // Shared with the instances of the active coordinate system made from
    // this converter: they read through the same open files.
    std::shared_ptr<GeoidImplC> m_geoid;
    std::shared_ptr<TesselImplC> m_tessel;
    std::unique_ptr<ResidualDistributionImplC> m_residuals;
    std::unique_ptr<CollocationParameterImplC> m_collocation;
    // Kept from point to point while the definition stays.
    std::optional<EllipsoidShapeC> m_localShape;
    MapProjectionImplC m_map;
};

} // namespace CVT
