/*
 * Checks projections, transformations, transformation sets and their control point pairs in a
 * world of two jobs. References are mostly built from bare ids, by here() for the first job and
 * elsewhere() for the second, so the rule that an object in a job refers to its own job can be
 * tried without creating the targets. Tables of lambdas run the same steps over many classes: make
 * an owner, change or copy it, then compare fields or a text made from them. A projection or
 * transformation clones the parameter block it is given, which is why the tests may pass local and
 * temporary blocks. The last fixture works on committed objects and follows a transformation's
 * pair set down to the storage calls.
 */
#include "ODM_CrossJobCopyCheck.h"
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"
#include "ODM_SetterLimitCheck.h"

#include "ODB/Odb_Ool/ODM_ControlPointPair.h"
#include "ODB/Odb_Ool/ODM_ControlPointPairFilter.h"
#include "ODB/Odb_Ool/ODM_Projection.h"
#include "ODB/Odb_Ool/ODM_ProjectionFilter.h"
#include "ODB/Odb_Ool/ODM_Transformation.h"
#include "ODB/Odb_Ool/ODM_TransformationFilter.h"
#include "ODB/Odb_Ool/ODM_TransformationSet.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

using HeightKindT = TransformationParamC::HeightKindT;

// Supplies ids, references and stored objects for the two jobs. Objects made by the stored
// factories carry an id of the first job, m_database, and start as Stored.
class CoordinateSystemTest : public OdmTest::TwoJobsFixture {
protected:
    // The class id comes from the type through DomainClassOfT, so the typed reference and its id
    // cannot disagree. Nothing is looked up here; the target need not exist.
    template <class T>
    d_RefC<T> here(uint32_t uniqueId) const
    {
        return d_RefC<T>(ObjectIdC(m_database->get_database_ref(), DomainClassOfT<T>::value, uniqueId));
    }
    // With the same type and uniqueId this differs from here() in the job alone, so a refusal of
    // one and not of the other comes from the job.
    template <class T>
    d_RefC<T> elsewhere(uint32_t uniqueId) const
    {
        return d_RefC<T>(ObjectIdC(m_other->get_database_ref(), DomainClassOfT<T>::value, uniqueId));
    }
    // The default 7 gives the stored factories and the tests the same id, which lets a test
    // compare target->get_object_id() with storedId<T>() after an assignment.
    template <class T>
    ObjectIdC storedId(uint32_t uniqueId = 7) const
    {
        return here<T>(uniqueId).get_object_id();
    }
    // The block may be a local of the caller, because the projection keeps a clone of it.
    std::unique_ptr<ProjectionC> storedProjection(const ProjectionParamC* block = nullptr) const
    {
        return std::make_unique<ProjectionC>(storedId<ProjectionC>(), u"P", 1.0, 0, block);
    }
    // Without a block the kind is TRF_Undefined, which the assignment test reads back after a
    // refused change.
    std::unique_ptr<TransformationC> storedTransformation(const TransformationParamC* block = nullptr) const
    {
        return std::make_unique<TransformationC>(storedId<TransformationC>(), u"T", 1.0, 0, block);
    }
    // The references all start null, so one that is found set later was written by the call under
    // test.
    std::unique_ptr<TransformationSetC> storedSet() const
    {
        return std::make_unique<TransformationSetC>(
            storedId<TransformationSetC>(), TransformationSetC::KindT{0}, d_RefC<EllipsoidC>(), d_RefC<GeoidModelC>(),
            d_RefC<TESSELModelC>(), d_RefC<ProjectionC>(), d_RefC<TransformationC>(), d_RefC<TransformationC>(),
            d_RefC<TransformationC>(), u"S", 0, TransformationSetC::GeodeticDatumKindT{1}, 0.0,
            TransformationSetC::ResidualDistributionKindT{0});
    }
    // Starts with no transformation and status 0, so the text of an unchanged pair begins with a
    // unique id of 0.
    std::unique_ptr<ControlPointPairC> storedPair() const
    {
        return std::make_unique<ControlPointPairC>(storedId<ControlPointPairC>(), d_RefC<TransformationC>(), 0,
                                                   TransformationControlPointC(), TransformationControlPointC(),
                                                   CoordinatePointC());
    }
    // Filling a hybrid block checks no jobs, so parts from two jobs can be combined here. The
    // check comes when the block is handed to a transformation.
    Hybrid3dTrfParamC hybridOf(const d_RefC<TransformationC>& location, const d_RefC<TransformationC>& height) const
    {
        Hybrid3dTrfParamC hybrid;
        hybrid.setLocationTransformation(location);
        hybrid.setHeightTransformation(height);
        return hybrid;
    }
};

// Narrows unit by unit, which fits the ASCII names used in these tests.
std::string coordinateSystemText(const char16_t* text)
{
    const std::u16string wide = text;
    return std::string(wide.begin(), wide.end());
}

// The result is a double so that a reference can stand in a list of numeric fields. A 32-bit id
// fits a double exactly, and a null reference reads as 0.
double uniqueIdOf(const d_Ref_AnyC& reference)
{
    return reference.get_object_id().get_unique_id();
}

// A projection or transformation as copy construction, clone and
// assignment (to a target of another kind) make it.
template <class Owner>
std::vector<std::unique_ptr<d_ObjectC>> threeCopiesOf(const d_ObjectC& source)
{
    const auto& typed = dynamic_cast<const Owner&>(source);
    std::vector<std::unique_ptr<d_ObjectC>> copies;
    // The order copy, clone, assignment must stay as it is: the test labels the results by
    // position.
    copies.emplace_back(new Owner(typed));
    copies.emplace_back(typed.clone());
    // A default made target holds an undefined block. For the rows with a real block, assignment
    // therefore has to replace the block by one of another class and cannot just copy fields
    // across.
    auto target = std::make_unique<Owner>();
    *target = typed;
    copies.push_back(std::move(target));
    return copies;
}

// The inner cast throws std::bad_cast if the owner holds a block of another class, so a copy that
// lost the block's real type fails here. The reference belongs to the projection, which must
// outlive its use.
template <class Block>
const Block& projectionBlock(const d_ObjectC& owner)
{
    return dynamic_cast<const Block&>(*dynamic_cast<const ProjectionC&>(owner).getProjectionParameters());
}

// Does for transformations what projectionBlock() does for projections, with the same failure on a
// wrong class and the same tie to the owner's lifetime.
template <class Block>
const Block& transformationBlock(const d_ObjectC& owner)
{
    return dynamic_cast<const Block&>(*dynamic_cast<const TransformationC&>(owner).getTransformationParameters());
}

// Every field of every block kind: a new block's values, a block filled
// with values of its own, and that block held by copies, clones and
// assignment targets of its owner, field by field.
TEST_F(CoordinateSystemTest, EveryParameterBlockSurvivesCopyCloneAndAssignmentFieldByField)
{
    using FieldsT = std::vector<double>;
    // makeOwner(false) gives an owner with an untouched block and makeOwner(true) one with its
    // fields set. fields flattens the block into numbers, in the same order as defaults, so one
    // vector comparison covers the whole block.
    struct CaseT {
        const char* name;
        std::function<std::unique_ptr<d_ObjectC>(bool filled)> makeOwner;
        std::function<FieldsT(const d_ObjectC&)> fields;
        FieldsT defaults;
        std::function<std::vector<std::unique_ptr<d_ObjectC>>(const d_ObjectC&)> copies;
    };
    // The row lambdas pass a block that dies when they return. This works because the constructor
    // clones it before the owner is handed back.
    auto projection = [](const ProjectionParamC& block) { return std::make_unique<ProjectionC>(u"P", 0.0, 0, &block); };
    auto transformation = [](const TransformationParamC& block) {
        return std::make_unique<TransformationC>(u"T", 0.0, 0, &block);
    };
    // Two different ids, 3 and 4, so a copy that exchanged location and height would be noticed.
    const d_RefC<TransformationC> location = here<TransformationC>(3);
    const d_RefC<TransformationC> height = here<TransformationC>(4);
    // The first number of each list is the block's kind: 0 to 11 for the projection rows, 0 to 6
    // for the transformation rows. The steps 1.5, 2.5, 3.5 give the floating point fields of a
    // block different values, so two exchanged fields show up. A new field needs an entry in the
    // setter part, in the list of fields and in the defaults, each at the same position.
    const CaseT cases[] = {
        {"undefined projection", [&](bool) { return projection(UndefinedPrjParamC()); },
         [](const d_ObjectC& o) {
             // The undefined block has no fields to read, so the row checks just the kind, asked
             // from the projection itself.
             return FieldsT{double(dynamic_cast<const ProjectionC&>(o).getProjectionKind())};
         },
         {0}, threeCopiesOf<ProjectionC>},
        {"transverse Mercator",
         [&](bool filled) {
             TransverseMercatorPrjParamC b;
             if (filled) {
                 // Scale starts at 0 and not at 1, as the defaults of this row show, so a caller
                 // who wants a scale of 1 has to set it.
                 b.setFalseE(1.5), b.setFalseN(2.5), b.setPhi0(3.5), b.setLambda0(4.5), b.setScale0(5.5);
                 b.setZoneWidth(6.5);
             }
             return projection(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = projectionBlock<TransverseMercatorPrjParamC>(o);
             return FieldsT{double(b.getProjectionKind()), b.getFalseE(), b.getFalseN(), b.getPhi0(),
                            b.getLambda0(),                b.getScale0(), b.getZoneWidth()};
         },
         {1, 0, 0, 0, 0, 0, 0}, threeCopiesOf<ProjectionC>},
        {"UTM",
         [&](bool filled) {
             UtmPrjParamC b;
             if (filled) {
                 // The filled block reads {2, 32, 1} against the defaults {2, 0, 0}.
                 b.setZoneNumber(32), b.setHemisphere(UtmPrjParamC::HemisphereT{1});
             }
             return projection(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = projectionBlock<UtmPrjParamC>(o);
             return FieldsT{double(b.getProjectionKind()), double(b.getZoneNumber()), double(b.getHemisphere())};
         },
         {2, 0, 0}, threeCopiesOf<ProjectionC>},
        {"Lambert",
         [&](bool filled) {
             LambertPrjParamC b;
             if (filled) {
                 // This block has one parallel, set by setPhi(), beside the origin latitude from
                 // setPhi0(). With 3.5 and 5.5 a mix-up of the two would show.
                 b.setFalseE(1.5), b.setFalseN(2.5), b.setPhi0(3.5), b.setLambda0(4.5), b.setPhi(5.5);
                 b.setScale(6.5);
             }
             return projection(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = projectionBlock<LambertPrjParamC>(o);
             return FieldsT{double(b.getProjectionKind()), b.getFalseE(), b.getFalseN(), b.getPhi0(),
                            b.getLambda0(),                b.getPhi(),    b.getScale()};
         },
         {3, 0, 0, 0, 0, 0, 0}, threeCopiesOf<ProjectionC>},
        {"customized",
         [&](bool filled) {
             // This block gets its value through the constructor. The second 4 in the defaults is
             // therefore the number passed for the unfilled case, not a value the class picks; the
             // filled case passes 9.
             return projection(CustomizedPrjParamC(CustomizedPrjParamC::CustomizedPrjKindT{filled ? 9 : 4}));
         },
         [](const d_ObjectC& o) {
             const auto& b = projectionBlock<CustomizedPrjParamC>(o);
             return FieldsT{double(b.getProjectionKind()), double(b.getCustPrjKind())};
         },
         {4, 4}, threeCopiesOf<ProjectionC>},
        {"oblique Mercator",
         [&](bool filled) {
             ObliqueMercatorPrjParamC b;
             if (filled) {
                 b.setFalseE(1.5), b.setFalseN(2.5), b.setPhi0(3.5), b.setLambda0(4.5), b.setAngle(5.5);
                 // The angle choice is an enumeration value of 2, compared after conversion to
                 // double like the numbers beside it.
                 b.setScale(6.5), b.setAngleChoice(ObliqueMercatorPrjParamC::AngleChoiceT{2});
             }
             return projection(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = projectionBlock<ObliqueMercatorPrjParamC>(o);
             return FieldsT{double(b.getProjectionKind()), b.getFalseE(), b.getFalseN(), b.getPhi0(), b.getLambda0(),
                            b.getAngle(), b.getScale(), double(b.getAngleChoice())};
         },
         {5, 0, 0, 0, 0, 0, 0, 0}, threeCopiesOf<ProjectionC>},
        {"Cassini-Soldner",
         [&](bool filled) {
             CassiniSoldnerPrjParamC b;
             if (filled) {
                 b.setFalseE(1.5), b.setFalseN(2.5), b.setPhi0(3.5), b.setLambda0(4.5);
             }
             return projection(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = projectionBlock<CassiniSoldnerPrjParamC>(o);
             return FieldsT{double(b.getProjectionKind()), b.getFalseE(), b.getFalseN(), b.getPhi0(), b.getLambda0()};
         },
         {6, 0, 0, 0, 0}, threeCopiesOf<ProjectionC>},
        {"Mercator",
         [&](bool filled) {
             MercatorPrjParamC b;
             if (filled) {
                 // There is no origin latitude in this block, so the list is shorter; the central
                 // meridian keeps the 4.5 it has in the other rows.
                 b.setFalseE(1.5), b.setFalseN(2.5), b.setLambda0(4.5);
             }
             return projection(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = projectionBlock<MercatorPrjParamC>(o);
             return FieldsT{double(b.getProjectionKind()), b.getFalseE(), b.getFalseN(), b.getLambda0()};
         },
         {7, 0, 0, 0}, threeCopiesOf<ProjectionC>},
        {"Lambert two parallels",
         [&](bool filled) {
             Lambert2PrjParamC b;
             if (filled) {
                 // The two parallels get 5.5 and 6.5, so a copy that swapped them or wrote one
                 // into both would differ.
                 b.setFalseE(1.5), b.setFalseN(2.5), b.setPhi0(3.5), b.setLambda0(4.5), b.setPhi1(5.5);
                 b.setPhi2(6.5);
             }
             return projection(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = projectionBlock<Lambert2PrjParamC>(o);
             return FieldsT{double(b.getProjectionKind()), b.getFalseE(), b.getFalseN(), b.getPhi0(),
                            b.getLambda0(),                b.getPhi1(),   b.getPhi2()};
         },
         {8, 0, 0, 0, 0, 0, 0}, threeCopiesOf<ProjectionC>},
        {"polar stereographic",
         [&](bool filled) {
             PolarStereographicPrjParamC b;
             if (filled) {
                 b.setFalseE(1.5), b.setFalseN(2.5), b.setPhi0(3.5), b.setLambda0(4.5), b.setScale(5.5);
             }
             return projection(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = projectionBlock<PolarStereographicPrjParamC>(o);
             return FieldsT{double(b.getProjectionKind()), b.getFalseE(), b.getFalseN(), b.getPhi0(), b.getLambda0(),
                            b.getScale()};
         },
         {9, 0, 0, 0, 0, 0}, threeCopiesOf<ProjectionC>},
        {"rectified skewed orthomorphic",
         [&](bool filled) {
             RectifiedSkewedOrthoPrjParamC b;
             if (filled) {
                 b.setFalseE(1.5), b.setFalseN(2.5), b.setPhi0(3.5), b.setLambda0(4.5), b.setAngle(5.5);
                 b.setScale(6.5), b.setAngleChoice(RectifiedSkewedOrthoPrjParamC::AngleChoiceT{3});
                 // Rectify is on in a new block, the 1 that ends the defaults. It has to be filled
                 // with false, since true would look the same as a field that was never copied.
                 b.setRectify(false);
             }
             return projection(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = projectionBlock<RectifiedSkewedOrthoPrjParamC>(o);
             return FieldsT{double(b.getProjectionKind()), b.getFalseE(), b.getFalseN(), b.getPhi0(), b.getLambda0(),
                            b.getAngle(), b.getScale(), double(b.getAngleChoice()), double(b.getRectify())};
         },
         {10, 0, 0, 0, 0, 0, 0, 0, 1}, threeCopiesOf<ProjectionC>},
        {"double stereographic",
         [&](bool filled) {
             DoubleStereographicPrjParamC b;
             if (filled) {
                 b.setFalseE(1.5), b.setFalseN(2.5), b.setPhi0(3.5), b.setLambda0(4.5), b.setScale(5.5);
             }
             return projection(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = projectionBlock<DoubleStereographicPrjParamC>(o);
             return FieldsT{double(b.getProjectionKind()), b.getFalseE(), b.getFalseN(), b.getPhi0(), b.getLambda0(),
                            b.getScale()};
         },
         {11, 0, 0, 0, 0, 0}, threeCopiesOf<ProjectionC>},
        {"undefined transformation", [&](bool) { return transformation(UndefinedTrfParamC()); },
         [](const d_ObjectC& o) {
             // As with the undefined projection, the kind is the sole thing to compare and is read
             // from the transformation.
             return FieldsT{double(dynamic_cast<const TransformationC&>(o).getTransformationKind())};
         },
         {0}, threeCopiesOf<TransformationC>},
        {"Helmert 3D",
         [&](bool filled) {
             Helmert3dTrfParamC b;
             if (filled) {
                 // 0xbeef has bits in both of its bytes, so a copy that kept only the low eight
                 // would read 0xef and fail. Height kind 3 differs from the default 1 of this
                 // block and from the default 2 of the later ones.
                 b.setFlags(0xbeef), b.setHeightKind(HeightKindT{3}), b.setRotationOriginalX(1.5);
                 b.setRotationOriginalY(2.5), b.setRotationOriginalZ(3.5), b.setShiftdX(4.5), b.setShiftdY(5.5);
                 b.setShiftdZ(6.5), b.setRotationX(7.5), b.setRotationY(8.5), b.setRotationZ(9.5), b.setScale(10.5);
                 b.setModelKind(TransformationModelKindT{4});
             }
             return transformation(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = transformationBlock<Helmert3dTrfParamC>(o);
             return FieldsT{double(b.getTransformationKind()), double(b.getFlags()), double(b.getHeightKind()),
                            b.getRotationOriginalX(), b.getRotationOriginalY(), b.getRotationOriginalZ(),
                            b.getShiftdX(), b.getShiftdY(), b.getShiftdZ(), b.getRotationX(), b.getRotationY(),
                            b.getRotationZ(), b.getScale(), double(b.getModelKind())};
         },
         {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, threeCopiesOf<TransformationC>},
        {"Helmert 2D",
         [&](bool filled) {
             Helmert2dTrfParamC b;
             if (filled) {
                 // The planar variant has one rotation and no height kind, so its list has no
                 // entry for the latter; the kind number 2 is followed directly by the flags.
                 b.setFlags(0xbeef), b.setRotationOriginalX(1.5), b.setRotationOriginalY(2.5), b.setShiftdX(3.5);
                 b.setShiftdY(4.5), b.setRotation(5.5), b.setScale(6.5), b.setModelKind(TransformationModelKindT{4});
             }
             return transformation(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = transformationBlock<Helmert2dTrfParamC>(o);
             return FieldsT{double(b.getTransformationKind()), double(b.getFlags()), b.getRotationOriginalX(),
                            b.getRotationOriginalY(), b.getShiftdX(), b.getShiftdY(), b.getRotation(), b.getScale(),
                            double(b.getModelKind())};
         },
         {2, 0, 0, 0, 0, 0, 0, 0, 0}, threeCopiesOf<TransformationC>},
        {"affine 2D",
         [&](bool filled) {
             Affine2dTrfParamC b;
             if (filled) {
                 // X0 and Y0 come before the six coefficients, and the list of fields below keeps
                 // to that order.
                 b.setX0(1.5), b.setY0(2.5), b.setA0(3.5), b.setA1(4.5), b.setA2(5.5), b.setB0(6.5);
                 b.setB1(7.5), b.setB2(8.5);
             }
             return transformation(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = transformationBlock<Affine2dTrfParamC>(o);
             return FieldsT{double(b.getTransformationKind()), b.getX0(), b.getY0(), b.getA0(), b.getA1(), b.getA2(),
                            b.getB0(), b.getB1(), b.getB2()};
         },
         {3, 0, 0, 0, 0, 0, 0, 0, 0}, threeCopiesOf<TransformationC>},
        {"approximation 1D",
         [&](bool filled) {
             Approx1dTrfParamC b;
             if (filled) {
                 // A new block of this class starts with height kind 2, where the Helmert 3D block
                 // starts with 1.
                 b.setFlags(0xbeef), b.setHeightKind(HeightKindT{3}), b.setX0(1.5), b.setY0(2.5), b.setParA(3.5);
                 b.setParB(4.5), b.setParC(5.5);
             }
             return transformation(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = transformationBlock<Approx1dTrfParamC>(o);
             return FieldsT{double(b.getTransformationKind()), double(b.getFlags()), double(b.getHeightKind()),
                            b.getX0(), b.getY0(), b.getParA(), b.getParB(), b.getParC()};
         },
         {4, 0, 2, 0, 0, 0, 0, 0}, threeCopiesOf<TransformationC>},
        {"hybrid 3D",
         [&](bool filled) {
             Hybrid3dTrfParamC b;
             if (filled) {
                 // The two references are compared by unique id: the filled block reads {5, 3, 4,
                 // 3} and a new one {5, 0, 0, 2}, with 0 for a null reference. The jobs do not
                 // enter this comparison; other tests look at them.
                 b.setLocationTransformation(location), b.setHeightTransformation(height);
                 b.setHeightKind(HeightKindT{3});
             }
             return transformation(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = transformationBlock<Hybrid3dTrfParamC>(o);
             return FieldsT{double(b.getTransformationKind()), uniqueIdOf(b.getLocationTransformation()),
                            uniqueIdOf(b.getHeightTransformation()), double(b.getHeightKind())};
         },
         {5, 0, 0, 2}, threeCopiesOf<TransformationC>},
        {"affine collocation 3D",
         [&](bool filled) {
             AffineCol3dTrfParamC b;
             if (filled) {
                 b.setHeightKind(HeightKindT{3}), b.setX0(1.5), b.setY0(2.5), b.setZ0(3.5), b.setA11(4.5);
                 b.setA12(5.5), b.setA21(6.5), b.setA22(7.5), b.setA31(8.5), b.setA32(9.5), b.setPhi0(10.5);
                 b.setLambda0(11.5), b.setSigXY(12.5), b.setSigH(13.5), b.setCharDist(14.5);
                 // The two counts are whole numbers, 15 and 16, and survive the conversion to
                 // double exactly.
                 b.setNumberObservations(15), b.setNumberPosObservations(16);
             }
             return transformation(b);
         },
         [](const d_ObjectC& o) {
             const auto& b = transformationBlock<AffineCol3dTrfParamC>(o);
             return FieldsT{double(b.getTransformationKind()), double(b.getHeightKind()), b.getX0(), b.getY0(),
                            b.getZ0(), b.getA11(), b.getA12(), b.getA21(), b.getA22(), b.getA31(), b.getA32(),
                            b.getPhi0(), b.getLambda0(), b.getSigXY(), b.getSigH(), b.getCharDist(),
                            double(b.getNumberObservations()), double(b.getNumberPosObservations())};
         },
         {6, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, threeCopiesOf<TransformationC>},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison of doubles is right here, because the values are stored and copied but
        // never computed.
        EXPECT_EQ(c.fields(*c.makeOwner(false)), c.defaults);
        const std::unique_ptr<d_ObjectC> source = c.makeOwner(true);
        const FieldsT filled = c.fields(*source);
        // The undefined rows list the kind alone, so filling changes nothing and the two lists are
        // equal.
        if (filled.size() > 1) {
            EXPECT_NE(filled, c.defaults) << "every field filled";
        }
        // The labels follow the order in which threeCopiesOf() fills its vector.
        const char* const ways[] = {"copy", "clone", "assignment"};
        std::vector<std::unique_ptr<d_ObjectC>> copies = c.copies(*source);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            SCOPED_TRACE(ways[i]);
            EXPECT_EQ(c.fields(*copies[i]), filled);
        }
    }
}

// The projection holds a clone: what the caller does with its own block
// afterwards, and a null block, leave it as it should.
TEST_F(CoordinateSystemTest, AProjectionHoldsItsOwnBlock)
{
    TransverseMercatorPrjParamC mine;
    mine.setFalseE(500000.0);
    ProjectionC projection;
    EXPECT_EQ(projection.getProjectionKind(), PRJ_Undefined);
    projection.setProjectionParameters(&mine);
    // Changing the caller's block after the call must not reach the projection, which goes on
    // reading 500000. Had it kept the pointer, it would now read 1.
    mine.setFalseE(1.0);
    EXPECT_NE(projection.getProjectionParameters(), &mine);
    EXPECT_DOUBLE_EQ(projectionBlock<TransverseMercatorPrjParamC>(projection).getFalseE(), 500000.0);
    // A null block is replaced by an undefined one, so the getter still returns a block and its
    // callers can read the kind without a null check.
    projection.setProjectionParameters(nullptr);
    EXPECT_EQ(projection.getProjectionKind(), PRJ_Undefined);
    EXPECT_NE(projection.getProjectionParameters(), nullptr);

    projection.modifyStatus(0x02, 0);
    // Bits are set before others are cleared: 0x02 with 0x05 is 0x07, and without 0x04 it is 0x03.
    // Bit 0x04 is named in both arguments and ends up cleared.
    projection.modifyStatus(0x05, 0x04);
    EXPECT_EQ(projection.getStatus(), 0x03);
}

// Names: 32 characters are taken by every constructor; 33, or several
// hundred, refused with 20027 and no object.
TEST_F(CoordinateSystemTest, ConstructorsTakeNamesOfThirtyTwoCharacters)
{
    const std::u16string name32(32, u'n');
    const std::u16string name33(33, u'n');
    // A name far past the limit must get the same error as one that is a single character too
    // long, so the length has to be known before characters are copied.
    const std::u16string name400(400, u'n');
    using MakeT = std::function<void(const char16_t*)>;
    // Each entry builds a temporary and drops it at once, because just the outcome of the
    // constructor matters. The forms with a stored id follow the same limit as the ones without.
    const std::pair<const char*, MakeT> makers[] = {
        {"projection", [](const char16_t* name) { ProjectionC(name, 0.0, 0, nullptr); }},
        {"stored projection",
         [&](const char16_t* name) { ProjectionC(storedId<ProjectionC>(), name, 0.0, 0, nullptr); }},
        {"transformation", [](const char16_t* name) { TransformationC(name, 0.0, 0, nullptr); }},
        {"stored transformation",
         [&](const char16_t* name) { TransformationC(storedId<TransformationC>(), name, 0.0, 0, nullptr); }},
        {"transformation set",
         [](const char16_t* name) {
             TransformationSetC(TransformationSetC::KindT{1}, name, 0, TransformationSetC::GeodeticDatumKindT{1},
                                0.0, TransformationSetC::ResidualDistributionKindT{0});
         }},
    };
    for (const auto& [what, maker] : makers) {
        SCOPED_TRACE(what);
        const MakeT& make = maker;  // a lambda may not capture a structured binding
        // The longest allowed name must go through. 0 means that no error was reported, and no
        // transaction is open, so constructing with a stored id does not need one.
        EXPECT_EQ(dbErrorOf([&] { make(name32.c_str()); }), 0u);
        EXPECT_EQ(dbErrorOf([&] { make(name33.c_str()); }), 20027u);
        EXPECT_EQ(dbErrorOf([&] { make(name400.c_str()); }), 20027u);
    }
}

// An object passes when the positive bits are all set and none of the negative ones is. With
// 0x03/0x00, status 0x01 fails because 0x02 is missing, whereas the status filter for control
// point pairs would be content with one of the two bits.
TEST_F(CoordinateSystemTest, TheStatusFiltersWantEveryPositiveBitAndNoNegativeOne)
{
    struct CaseT {
        uint8_t positive;
        uint8_t negative;
        uint8_t status;
        bool passes;
    };
    const CaseT cases[] = {
        {0x01, 0x02, 0x01, true}, {0x01, 0x02, 0x05, true}, {0x01, 0x02, 0x03, false}, {0x01, 0x02, 0x00, false},
        {0x03, 0x00, 0x01, false}, {0x03, 0x00, 0x07, true}, {0x00, 0x00, 0x00, true}, {0x00, 0x00, 0xff, true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.positive) + "/" + std::to_string(c.negative) + " on " +
                     std::to_string(c.status));
        ProjectionC projection;
        // A new object has no status bits, so setting c.status and clearing nothing gives exactly
        // that status.
        projection.modifyStatus(c.status, 0);
        TransformationC transformation;
        transformation.modifyStatus(c.status, 0);
        const PrjStatusFilterC projections(c.positive, c.negative);
        const TrfStatusFilterC transformations(c.positive, c.negative);
        // Both filters run over the same table, so projections and transformations are held to one
        // rule.
        EXPECT_EQ(projections.meets_condition(&projection), c.passes);
        EXPECT_EQ(transformations.meets_condition(&transformation), c.passes);
        // The clone is owned by the caller and has to carry both masks. It is asked through the
        // d_ObjectC overload, the way code that knows just AnyFilterC would ask it.
        const std::unique_ptr<AnyFilterC> copy(projections.clone());
        EXPECT_EQ(copy->meets_condition(static_cast<const d_ObjectC*>(&projection)), c.passes);
    }
    const PrjStatusFilterC projections(0, 0);
    const TrfStatusFilterC transformations(0, 0);
    // Masks of 0/0 would accept each status in the table, but a null object is an error of its
    // own, 20003, and not a failed match.
    EXPECT_EQ(dbErrorOf([&] { (void)projections.meets_condition(static_cast<const ProjectionC*>(nullptr)); }), 20003u);
    EXPECT_EQ(dbErrorOf([&] { (void)transformations.meets_condition(static_cast<const TransformationC*>(nullptr)); }),
              20003u);
    TransformationC transformation;
    // An object of the wrong class can come in through the base class overload. It gives 20005,
    // which differs from the 20003 for null, and is not quietly treated as a mismatch.
    EXPECT_EQ(dbErrorOf([&] { (void)projections.meets_condition(static_cast<const d_ObjectC*>(&transformation)); }),
              20005u);
}

// The filter looks the kind up in its list, and exclusion mode turns the answer round. An empty
// list therefore passes nothing in the normal mode and everything tried here in exclusion mode.
TEST_F(CoordinateSystemTest, TheKindFilterPassesTheListedKindsOrTheOthers)
{
    TransformationC undefined;
    // The temporary block lives until the end of this statement, long enough for the
    // transformation to clone it.
    TransformationC helmert(u"H", 0.0, 0, std::make_unique<Helmert3dTrfParamC>().get());
    TransformationC affine(u"A", 0.0, 0, std::make_unique<Affine2dTrfParamC>().get());
    struct CaseT {
        const char* name;
        std::vector<TransformationKindT> kinds;
        bool exclusion;
        bool undefinedPasses, helmertPasses, affinePasses;
    };
    const CaseT cases[] = {
        {"Helmert 3D", {TRF_Helmert3d}, false, false, true, false},
        {"all but Helmert 3D", {TRF_Helmert3d}, true, true, false, true},
        {"two kinds, one twice", {TRF_Affine2d, TRF_Undefined, TRF_Affine2d}, false, true, false, true},
        {"empty list", {}, false, false, false, false},
        {"empty list excluding", {}, true, true, true, true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        TrfKindFilterC filter;
        // The mode is set before the kinds are appended. It belongs to the filter as a whole, not
        // to the single entries.
        filter.setExclusionMode(c.exclusion);
        for (TransformationKindT kind : c.kinds) {
            filter.appendTransformationKind(kind);
        }
        // Duplicates are kept: the row that appends TRF_Affine2d twice expects a count of 3,
        // though the repeat has no effect on what passes.
        EXPECT_EQ(filter.getCount(), c.kinds.size());
        EXPECT_EQ(filter.meets_condition(&undefined), c.undefinedPasses);
        EXPECT_EQ(filter.meets_condition(&helmert), c.helmertPasses);
        const std::unique_ptr<AnyFilterC> copy(filter.clone());
        // The affine transformation is tested through the clone, so the clone must carry over both
        // the list of kinds and the mode.
        EXPECT_EQ(copy->meets_condition(static_cast<const d_ObjectC*>(&affine)), c.affinePasses);
    }
    TrfKindFilterC filter(TRF_Helmert3d, false);
    EXPECT_EQ(filter.getTransformationKindAt(0), TRF_Helmert3d);
    // The index is signed, so the count is converted to match. With one kind in the list, 0 is the
    // one valid index, and -1 and 1 lie just outside it on either side.
    const int32_t count = static_cast<int32_t>(filter.getCount());
    EXPECT_EQ(dbErrorOf([&] { (void)filter.getTransformationKindAt(-1); }), 20031u);
    EXPECT_EQ(dbErrorOf([&] { (void)filter.getTransformationKindAt(count); }), 20031u);
    // After clearing, the filter is back to an empty list in the normal mode, so the Helmert
    // transformation it was made for no longer passes.
    filter.clearTransformationKinds();
    EXPECT_EQ(filter.getCount(), 0u);
    EXPECT_FALSE(filter.meets_condition(&helmert));
    EXPECT_EQ(dbErrorOf([&] { (void)filter.meets_condition(static_cast<const TransformationC*>(nullptr)); }), 20003u);
}

// A hybrid block's two transformations lie in the transformation's job and
// in one job with each other; a transient transformation takes any job but
// not two. A refused block leaves the previous one in place, unmarked.
TEST_F(CoordinateSystemTest, AHybridBlockMustKeepToOneJob)
{
    // Four blocks: both parts here, both elsewhere, one part in each job, and one part left null.
    // None of them is refused while it is being filled.
    const Hybrid3dTrfParamC inFirst = hybridOf(here<TransformationC>(3), here<TransformationC>(4));
    const Hybrid3dTrfParamC inSecond = hybridOf(elsewhere<TransformationC>(3), elsewhere<TransformationC>(4));
    const Hybrid3dTrfParamC split = hybridOf(here<TransformationC>(3), elsewhere<TransformationC>(4));
    const Hybrid3dTrfParamC oneSide = hybridOf(here<TransformationC>(3), d_RefC<TransformationC>());

    TransformationC transient;
    // A transient transformation has no job of its own to compare with, so a block that lies
    // wholly in the second job is accepted.
    transient.setTransformationParameters(&inSecond);
    EXPECT_EQ(transient.getTransformationKind(), TRF_Hybrid3d);
    // The two parts disagree with each other, which is refused even without a job on the owner's
    // side, by the setter and below by the constructor.
    EXPECT_EQ(dbErrorOf([&] { transient.setTransformationParameters(&split); }), 20015u);
    EXPECT_EQ(dbErrorOf([&] { TransformationC(u"T", 0.0, 0, &split); }), 20015u);

    // The stored transformation starts with a Helmert block, so a refused call that had already
    // dropped or replaced the old block would show in the kind.
    const Helmert3dTrfParamC previous;
    std::unique_ptr<TransformationC> stored = storedTransformation(&previous);
    d_TransactionC transaction;
    transaction.begin();
    // The first block is consistent in itself but lies in the wrong job; the second has just its
    // height part there. Both must be found before the old block is given up and before the object
    // is marked.
    for (const Hybrid3dTrfParamC* refused : {&inSecond, &split}) {
        EXPECT_EQ(dbErrorOf([&] { stored->setTransformationParameters(refused); }), 20015u);
        EXPECT_EQ(stored->getTransformationKind(), TRF_Helmert3d) << "the previous block stays";
        EXPECT_EQ(stored->get_state(), d_ObjectC::Stored);
    }
    // A null part belongs to no job and so cannot conflict. The next call replaces this block, and
    // the height id 4 read back can come from the second one alone, since here the height is null.
    stored->setTransformationParameters(&oneSide);
    stored->setTransformationParameters(&inFirst);
    EXPECT_EQ(uniqueIdOf(transformationBlock<Hybrid3dTrfParamC>(*stored).getHeightTransformation()), 4.0);
    EXPECT_EQ(stored->get_state(), d_ObjectC::Modified);
    transaction.abort();
}

// Assignment marks a stored target modified (so the change is written),
// keeps its id and its own pair set, and refuses references into another
// job - hybrid parts and set references alike - changing nothing.
TEST_F(CoordinateSystemTest, AssignmentMarksTheTargetAndRefusesForeignReferences)
{
    // One transaction spans the three blocks below, because assigning to a stored object is a
    // change like a setter call. Each target is destroyed at the end of its block, before the
    // abort.
    d_TransactionC transaction;
    transaction.begin();
    {
        std::unique_ptr<ProjectionC> target = storedProjection();
        // The source is transient and carries a block of a kind the target does not have yet, so
        // name and kind both have to change.
        const ProjectionC source(u"Source", 2.0, 0x04, std::make_unique<UtmPrjParamC>().get());
        *target = source;
        EXPECT_EQ(coordinateSystemText(target->getName()), "Source");
        EXPECT_EQ(target->getProjectionKind(), PRJ_Utm);
        // The id is not part of what is assigned: the target stays the same stored object and
        // takes over just the contents.
        EXPECT_EQ(target->get_object_id(), storedId<ProjectionC>());
        EXPECT_EQ(target->get_state(), d_ObjectC::Modified);
    }
    {
        std::unique_ptr<TransformationC> target = storedTransformation();
        // The source is transient, so it may hold a hybrid block of the other job. The conflict
        // arises when it is assigned to a target in the first job.
        TransformationC source(u"Source", 2.0, 0x04, nullptr);
        const Hybrid3dTrfParamC foreign = hybridOf(elsewhere<TransformationC>(3), d_RefC<TransformationC>());
        source.setTransformationParameters(&foreign);
        EXPECT_EQ(dbErrorOf([&] { *target = source; }), 20015u);
        // The name is still T, so the block has to be checked before the first attribute is
        // copied. Otherwise a refusal would leave a half assigned object.
        EXPECT_EQ(coordinateSystemText(target->getName()), "T");
        EXPECT_EQ(target->getTransformationKind(), TRF_Undefined);
        EXPECT_EQ(target->get_state(), d_ObjectC::Stored);
        // With the location part in the target's own job, the same source is accepted.
        const Hybrid3dTrfParamC local = hybridOf(here<TransformationC>(3), d_RefC<TransformationC>());
        source.setTransformationParameters(&local);
        *target = source;
        EXPECT_EQ(target->getTransformationKind(), TRF_Hybrid3d);
        EXPECT_EQ(target->get_object_id(), storedId<TransformationC>());
        // The pair set selects by its owner, so it must not be taken from the source; the target
        // would then list another transformation's pairs.
        EXPECT_EQ(target->getControlPointPairSet()->getOwner(), target.get());
        EXPECT_EQ(target->get_state(), d_ObjectC::Modified);
    }
    {
        std::unique_ptr<TransformationSetC> target = storedSet();
        TransformationSetC source;
        // The projection would be acceptable and the local transformation is not. As the target's
        // projection is still null after the refusal, the references have to be checked together
        // before one of them is written.
        source.setProjection(here<ProjectionC>(3));
        source.setLocalTransformation(elsewhere<TransformationC>(4));
        EXPECT_EQ(dbErrorOf([&] { *target = source; }), 20015u);
        EXPECT_TRUE(target->getProjection().is_null());
        EXPECT_EQ(target->get_state(), d_ObjectC::Stored);
        // Once the foreign reference is replaced, the assignment goes through and brings over both
        // references, with ids 3 and 4.
        source.setLocalTransformation(here<TransformationC>(4));
        *target = source;
        EXPECT_EQ(uniqueIdOf(target->getProjection()), 3.0);
        EXPECT_EQ(uniqueIdOf(target->getLocalTransformation()), 4.0);
        EXPECT_EQ(target->get_state(), d_ObjectC::Modified);
    }
    transaction.abort();

    // A transient target takes references of any job, as its setters do.
    TransformationSetC transientTarget;
    // Both sets are transient, and the transaction has already been aborted: objects outside a job
    // can be changed without one.
    TransformationSetC source;
    source.setGeoidModel(elsewhere<GeoidModelC>(5));
    transientTarget = source;
    EXPECT_EQ(transientTarget.getGeoidModel().get_object_id(), elsewhere<GeoidModelC>(5).get_object_id());
}

TEST_F(CoordinateSystemTest, ANewTransformationSetHasItsDefaults)
{
    const TransformationSetC set;
    EXPECT_EQ(set.getKind(), TransformationSetC::KindT{0});
    // The target datum starts at 1, while the other two kinds checked here start at 0.
    EXPECT_EQ(set.getTargetDatum(), TransformationSetC::GeodeticDatumKindT{1});
    EXPECT_EQ(set.getResidualDistributionKind(), TransformationSetC::ResidualDistributionKindT{0});
    // The getters return references of different types. Storing them as d_Ref_AnyC lets one loop
    // check that each is null.
    const d_Ref_AnyC references[] = {set.getReferenceEllipsoid(),  set.getGeoidModel(),
                                     set.getTESSELModel(),         set.getProjection(),
                                     set.getDatumTransformation(), set.getProjectedTransformation(),
                                     set.getLocalTransformation()};
    for (const d_Ref_AnyC& reference : references) {
        EXPECT_TRUE(reference.is_null());
    }
}

// Each class made in one job and copied into the other: the references
// into the first job are dropped, the rest copied; copied within the job
// or cloned it keeps them all.
TEST_F(CoordinateSystemTest, CopiesIntoAnotherJobDropReferencesIntoTheFirst)
{
    // Each row has a name, a factory that gets the database to create in, a function that copies,
    // and a function that lists the references to be watched. The references are built with
    // here(), so they point into the first job.
    const OdmTest::CrossJobCopyCaseT cases[] = {
        {"control point pair",
         [&](d_DatabaseC* database) {
             // The reference is set after construction, when the pair already belongs to the
             // database it was allocated in, so it has to lie in that job.
             auto* pair = new (database, "ControlPointPairC") ControlPointPairC();
             pair->setTransformation(here<TransformationC>(3));
             pair->modifyStatus(0x05, 0);
             return pair;
         },
         OdmTest::copyConstructed<ControlPointPairC>("ControlPointPairC"),
         [](const d_ObjectC& o) {
             return std::vector<d_Ref_AnyC>{dynamic_cast<const ControlPointPairC&>(o).getTransformation()};
         }, nullptr},
        {"projection",
         [&](d_DatabaseC* database) {
             // A projection holds no references, so its list is empty and just its other contents
             // are of interest.
             return new (database, "ProjectionC") ProjectionC(u"P", 1.0, 0x05, nullptr);
         },
         OdmTest::copyConstructed<ProjectionC>("ProjectionC"), [](const d_ObjectC&) { return std::vector<d_Ref_AnyC>{}; }, nullptr},
        {"hybrid transformation",
         [&](d_DatabaseC* database) {
             // The block is a local of this lambda; the constructor clones it, so it may go away
             // when the lambda returns.
             const Hybrid3dTrfParamC hybrid = hybridOf(here<TransformationC>(3), here<TransformationC>(4));
             return new (database, "TransformationC") TransformationC(u"T", 1.0, 0x05, &hybrid);
         },
         OdmTest::copyConstructed<TransformationC>("TransformationC"),
         [](const d_ObjectC& o) {
             // The references sit inside the parameter block and not in the transformation itself.
             // A copy into another job therefore has to go through the cloned block and clear them
             // there.
             const auto& block = transformationBlock<Hybrid3dTrfParamC>(o);
             return std::vector<d_Ref_AnyC>{block.getLocationTransformation(), block.getHeightTransformation()};
         }, nullptr},
        {"transformation set",
         [&](d_DatabaseC* database) {
             auto* set = new (database, "TransformationSetC") TransformationSetC();
             set->modifyStatus(0x05, 0);
             // The references get the unique ids 1 to 7, so each can be told apart from the
             // others. A new reference attribute must be added both here and in the list below to
             // be covered.
             set->setReferenceEllipsoid(here<EllipsoidC>(1));
             set->setGeoidModel(here<GeoidModelC>(2));
             set->setTESSELModel(here<TESSELModelC>(3));
             set->setProjection(here<ProjectionC>(4));
             set->setDatumTransformation(here<TransformationC>(5));
             set->setProjectedTransformation(here<TransformationC>(6));
             set->setLocalTransformation(here<TransformationC>(7));
             return set;
         },
         OdmTest::copyConstructed<TransformationSetC>("TransformationSetC"),
         [](const d_ObjectC& o) {
             const auto& set = dynamic_cast<const TransformationSetC&>(o);
             return std::vector<d_Ref_AnyC>{set.getReferenceEllipsoid(),     set.getGeoidModel(),
                                            set.getTESSELModel(),            set.getProjection(),
                                            set.getDatumTransformation(),    set.getProjectedTransformation(),
                                            set.getLocalTransformation()};
         }, nullptr},
    };
    for (const OdmTest::CrossJobCopyCaseT& c : cases) {
        OdmTest::expectCrossJobCopy(c, *m_database, *m_other);
    }
}

// Every refused setter of these classes - a text over its limit, a
// reference into another job, any setter of a stored object outside a
// transaction - leaves the object as it was and unmarked.
TEST_F(CoordinateSystemTest, RefusedSettersLeaveTheObjectUnchangedAndUnmarked)
{
    // These helpers give the rows typed access to an object passed as d_ObjectC. They throw
    // std::bad_cast if a row combines a maker with the wrong class.
    auto projection = [](d_ObjectC& o) -> ProjectionC& { return dynamic_cast<ProjectionC&>(o); };
    auto transformation = [](d_ObjectC& o) -> TransformationC& { return dynamic_cast<TransformationC&>(o); };
    auto set = [](d_ObjectC& o) -> TransformationSetC& { return dynamic_cast<TransformationSetC&>(o); };
    auto pair = [](d_ObjectC& o) -> ControlPointPairC& { return dynamic_cast<ControlPointPairC&>(o); };
    // The show functions turn an object into text so that it can be compared before and after the
    // refused call. The text must contain the attribute a row tries to change; here the kind
    // stands for the parameter block.
    auto showProjection = [](const d_ObjectC& o) {
        const auto& p = dynamic_cast<const ProjectionC&>(o);
        return coordinateSystemText(p.getName()) + "/" + std::to_string(p.getStatus()) + "/" +
               std::to_string(p.getProjectionKind());
    };
    auto showTransformation = [](const d_ObjectC& o) {
        const auto& t = dynamic_cast<const TransformationC&>(o);
        return coordinateSystemText(t.getName()) + "/" + std::to_string(t.getStatus()) + "/" +
               std::to_string(t.getTransformationKind());
    };
    auto showSet = [](const d_ObjectC& o) {
        const auto& s = dynamic_cast<const TransformationSetC&>(o);
        std::string text = coordinateSystemText(s.getName()) + "/" + std::to_string(s.getKind());
        // The getters return different types, so each result is converted to d_Ref_AnyC to form
        // one list. A fresh storedSet() reads S/0 followed by seven times /0; an ellipsoid wrongly
        // taken over would turn the first of these seven into /1.
        for (const d_Ref_AnyC& reference :
             {d_Ref_AnyC(s.getReferenceEllipsoid()), d_Ref_AnyC(s.getGeoidModel()), d_Ref_AnyC(s.getTESSELModel()),
              d_Ref_AnyC(s.getProjection()), d_Ref_AnyC(s.getDatumTransformation()),
              d_Ref_AnyC(s.getProjectedTransformation()), d_Ref_AnyC(s.getLocalTransformation())}) {
            text += "/" + std::to_string(reference.get_object_id().get_unique_id());
        }
        return text;
    };
    // The first ordinate of the residual is included because one of the rows tries to set the
    // residual to 1, 2, 3.
    auto showPair = [](const d_ObjectC& o) {
        const auto& p = dynamic_cast<const ControlPointPairC&>(o);
        return std::to_string(p.getTransformation().get_object_id().get_unique_id()) + "/" +
               std::to_string(p.getStatus()) + "/" + std::to_string(p.getDestinationResidual().getOrd1());
    };
    const std::u16string name33(33, u'n');
    // The height part is null, so the location in the other job is the one reason for refusing
    // this block.
    const Hybrid3dTrfParamC foreignHybrid = hybridOf(elsewhere<TransformationC>(3), d_RefC<TransformationC>());
    const Helmert2dTrfParamC helmert;
    // The makers return the base pointer that the table expects, and each call gives a new stored
    // object, so no row sees what another one did.
    auto makeProjection = [&] { return std::unique_ptr<d_ObjectC>(storedProjection()); };
    auto makeTransformation = [&] { return std::unique_ptr<d_ObjectC>(storedTransformation()); };
    auto makeSet = [&] { return std::unique_ptr<d_ObjectC>(storedSet()); };
    auto makePair = [&] { return std::unique_ptr<d_ObjectC>(storedPair()); };
    // The flag after the error number is false in just those rows that expect 20047, the change of
    // a stored object outside a transaction. Their new values are valid in themselves, for example
    // a UTM block or a residual, so the missing transaction is the one thing that can cause the
    // refusal.
    const OdmTest::RefusedChangeCaseT cases[] = {
        {"projection name", 20027, true, makeProjection,
         [&](d_ObjectC& o) { projection(o).setName(name33.c_str()); }, showProjection},
        {"projection outside a transaction", 20047, false, makeProjection,
         [&](d_ObjectC& o) { projection(o).setProjectionParameters(std::make_unique<UtmPrjParamC>().get()); },
         showProjection},
        {"transformation name", 20027, true, makeTransformation,
         [&](d_ObjectC& o) { transformation(o).setName(name33.c_str()); }, showTransformation},
        {"transformation hybrid block", 20015, true, makeTransformation,
         [&](d_ObjectC& o) { transformation(o).setTransformationParameters(&foreignHybrid); }, showTransformation},
        {"transformation outside a transaction", 20047, false, makeTransformation,
         [&](d_ObjectC& o) { transformation(o).setTransformationParameters(&helmert); }, showTransformation},
        {"set name", 20027, true, makeSet, [&](d_ObjectC& o) { set(o).setName(name33.c_str()); }, showSet},
        {"set ellipsoid", 20015, true, makeSet,
         [&](d_ObjectC& o) { set(o).setReferenceEllipsoid(elsewhere<EllipsoidC>(1)); }, showSet},
        {"set geoid model", 20015, true, makeSet,
         [&](d_ObjectC& o) { set(o).setGeoidModel(elsewhere<GeoidModelC>(2)); }, showSet},
        {"set grid model", 20015, true, makeSet,
         [&](d_ObjectC& o) { set(o).setTESSELModel(elsewhere<TESSELModelC>(3)); }, showSet},
        {"set projection", 20015, true, makeSet,
         [&](d_ObjectC& o) { set(o).setProjection(elsewhere<ProjectionC>(4)); }, showSet},
        {"set datum transformation", 20015, true, makeSet,
         [&](d_ObjectC& o) { set(o).setDatumTransformation(elsewhere<TransformationC>(5)); }, showSet},
        {"set projected transformation", 20015, true, makeSet,
         [&](d_ObjectC& o) { set(o).setProjectedTransformation(elsewhere<TransformationC>(6)); }, showSet},
        {"set local transformation", 20015, true, makeSet,
         [&](d_ObjectC& o) { set(o).setLocalTransformation(elsewhere<TransformationC>(7)); }, showSet},
        {"set outside a transaction", 20047, false, makeSet,
         [&](d_ObjectC& o) { set(o).setKind(TransformationSetC::KindT{4}); }, showSet},
        {"pair transformation", 20015, true, makePair,
         [&](d_ObjectC& o) { pair(o).setTransformation(elsewhere<TransformationC>(3)); }, showPair},
        {"pair outside a transaction", 20047, false, makePair,
         [&](d_ObjectC& o) { pair(o).setDestinationResidual(CoordinatePointC(1.0, 2.0, 3.0)); }, showPair},
    };
    for (const OdmTest::RefusedChangeCaseT& c : cases) {
        OdmTest::expectRefused(c);
    }
}

// Over the in-memory job: a stored transformation's set lists and counts
// its own pairs, narrowed by a caller's filter; a second parent filter is
// refused; a transformation outside the job has none and asks nothing.
class ControlPointPairSetTest : public OdmTest::ObjectLayerFixture {
protected:
    // The base class sets up the storage first. Copies of transformations and pairs are kept so
    // that a later transaction can find what an earlier one committed.
    void SetUp() override
    {
        ObjectLayerFixture::SetUp();
        storage().keepCopiesOf({DCI_Transformation, DCI_ControlPointPair});
    }
    // Runs the selection and collects the unique ids in a set, so the comparison does not depend
    // on the order in which pairs arrive. A null filter asks for the owner's pairs without
    // narrowing them.
    static std::set<uint32_t> selected(const ControlPointPairSetC& set, FilterC<ControlPointPairC>* filter)
    {
        d_IteratorC<d_RefC<ControlPointPairC>> iterator;
        set.select(filter, nullptr, iterator);
        std::set<uint32_t> uniqueIds;
        d_RefC<ControlPointPairC> element;
        while (iterator.next(element)) {
            uniqueIds.insert(element.get_object_id().get_unique_id());
        }
        return uniqueIds;
    }
    // storage() is not const, hence the cast; the list of calls is read and not changed.
    std::size_t storageCalls() const
    {
        return const_cast<ControlPointPairSetTest*>(this)->storage().calls().size();
    }
};

// Commits two transformations with four pairs, then reads them back in a second transaction
// through the set of the first one.
TEST_F(ControlPointPairSetTest, ATransformationsSetListsItsOwnPairs)
{
    std::set<uint32_t> firstPairs;
    std::set<uint32_t> firstPairsWithBit;
    {
        d_TransactionC transaction;
        transaction.begin();
        auto* first = new (m_database.get(), "TransformationC") TransformationC(u"first", 0.0, 0, nullptr);
        auto* second = new (m_database.get(), "TransformationC") TransformationC(u"second", 0.0, 0, nullptr);
        // A checkpoint writes what was done so far and keeps the transaction open. The
        // transformations are thus written before the pairs refer to them.
        transaction.checkpoint();
        std::vector<ControlPointPairC*> pairs;
        // Three pairs belong to the first transformation, with status 1, 2 and 3, and one to the
        // second with status 1. The foreign pair has bit 0x01 too, so a status filter that forgot
        // the owner would count 3 where 2 is right.
        for (auto [owner, status] : {std::pair{first, 0x01u}, std::pair{first, 0x02u}, std::pair{second, 0x01u},
                                     std::pair{first, 0x03u}}) {
            auto* pair = new (m_database.get(), "ControlPointPairC") ControlPointPairC();
            pair->setTransformation(d_RefC<TransformationC>(owner));
            pair->modifyStatus(status, 0);
            pairs.push_back(pair);
        }
        transaction.checkpoint();
        // The unique ids are read after the second checkpoint has written the pairs. Just these
        // numbers leave the block; the pointers are not used after the commit.
        firstPairs = {pairs[0]->get_unique_id(), pairs[1]->get_unique_id(), pairs[3]->get_unique_id()};
        firstPairsWithBit = {pairs[0]->get_unique_id(), pairs[3]->get_unique_id()};
        transaction.commit();
    }

    d_TransactionC transaction;
    transaction.begin();
    // Unique id 1 relies on the first transformation being the first one created in this job. The
    // reference is opened here, so the object comes from what was committed above.
    TransformationC* first = d_RefC<TransformationC>(ObjectIdC(m_database->get_database_ref(), DCI_Transformation, 1)).get();
    // An ASSERT ends the test at this point, because the next line goes through the pointer.
    ASSERT_NE(first, nullptr);
    ControlPointPairSetC& set = *first->getControlPointPairSet();
    EXPECT_EQ(selected(set, nullptr), firstPairs);
    EXPECT_EQ(set.cardinality(), 3u);
    // The storage remembers just its latest sort key, so this has to follow the count directly. It
    // shows that counting asks with the key c_countKey.
    EXPECT_EQ(storage().lastSortKey(), ControlPointPairSetC::c_countKey);
    EXPECT_FALSE(set.isEmpty());

    CtrlPntPairStatusFilterC bitOne(0x01, 0);
    // The caller's filter is combined with the owner's condition: the pairs with status 1 and 3
    // remain, the one with status 2 drops out, and the second transformation's pair stays out.
    EXPECT_EQ(selected(set, &bitOne), firstPairsWithBit);
    EXPECT_EQ(set.count(&bitOne), 2u);
    EXPECT_EQ(storage().lastSortKey(), ControlPointPairSetC::c_countKey);
    // A filter list that holds just bitOne has to give the same 2 as bitOne alone.
    FilterListC<ControlPointPairC, FT_ControlPointPairList> callersList(false);
    callersList.appendFilter(&bitOne);
    EXPECT_EQ(set.count(&callersList), 2u) << "a caller's list is merged";

    // This parent filter names the very transformation that owns the set, so it would change
    // nothing in the result. It is refused all the same, by counting and by selecting, since the
    // set brings a parent filter of its own.
    CtrlPntPairParentFilterC secondParent{d_RefC<TransformationC>(first)};
    EXPECT_EQ(dbErrorOf([&] { (void)set.count(&secondParent); }), 20023u);
    EXPECT_EQ(dbErrorOf([&] { (void)selected(set, &secondParent); }), 20023u);
    transaction.abort();

    TransformationC transient;
    // The number of calls is noted first, because a count of 0 alone could also come from a query
    // that found nothing.
    const std::size_t before = storageCalls();
    // This runs after the abort, with no transaction open. A transient transformation has no
    // stored pairs, so its set can answer 0 and an empty selection by itself.
    EXPECT_EQ(transient.getControlPointPairSet()->count(&bitOne), 0u);
    EXPECT_TRUE(selected(*transient.getControlPointPairSet(), nullptr).empty());
    EXPECT_EQ(storageCalls(), before) << "no storage was asked";
}

}  // namespace
