/*
 * Gives each kind of parameter block a typed handle that keeps no parameter values itself: a
 * getter or setter obtains the block through GetImpl and forwards to it. The common base supplies
 * the kind, cloning and the checked access; DbTrfParamT adds the layer typed by block class, and
 * DbTrfHelmertT the accessors that the two Helmert handles share. The hybrid handle differs in
 * that its parts are references to other transformations.
 */
#pragma once
// The parameter blocks of transformations as handles: one class per
// transformation kind over the block of that kind. A block made by a
// constructor belongs to its handle; the block of a transformation record
// belongs to the record, and its handle (GetTransformationParameters) to
// the block. Setters change only the block they are called on, without
// checks: a record takes a copy through SetTransformationParameters, which
// also checks a hybrid's parts.
#include "API_Base.h"
#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbParamBlockT.h"
#include "ODB/Odb_Ool/ODM_TransformationParam.h"

#include <cstdint>

namespace ODM {

// Declared only, which is enough for the hybrid's signatures below. Code that calls its reference
// accessors must include ODM_DbTransformationRef.h itself.
class DbTransformationRefC;

// Lets code hold and clone a block's handle without knowing its kind. GetTransformationKind tells
// which derived handle class a caller may cast to.
class DbTransformationParamC : public API::BaseC {
public:
    using HeightKindT = TransformationParamC::HeightKindT;

    // The destructor is virtual, so a handle from Clone can be deleted through a pointer to this
    // base.
    ~DbTransformationParamC() override = default;

    // Asked of the block each time and not kept in the handle, so handle and block cannot disagree
    // about the kind.
    [[nodiscard]] TransformationKindT GetTransformationKind() const { return GetImpl()->getTransformationKind(); }
    // A new handle over a copy of the block, owned by the caller.
    [[nodiscard]] virtual DbTransformationParamC* Clone() const = 0;

    // 20003 without block.
    [[nodiscard]] TransformationParamC* GetImpl() const
    {
        // The check comes before the block is used, so reading the kind from a handle without a
        // block raises the error and does not follow a null pointer. The source name and line are
        // passed along to identify the place.
        return checkedImpl<TransformationParamC>(API::BaseC::GetImpl(), c_source, __LINE__);
    }

protected:
    // Protected, so that derived handle classes can name the same source in their own checks.
    static constexpr const char* c_source = "DataBase/Api/ODM_DbTransformationParam";

    // A block reaches the base only through a derived class, which has to pass one of the kind its
    // accessors expect.
    explicit DbTransformationParamC(API::ImplObjectC* impl) : API::BaseC(impl) {}
    // Copying at this level is ruled out because the base does not know the block's class.
    // Duplicates come from Clone; a derived class with a copy constructor has to build this base
    // from a block pointer and not from the other handle's base.
    DbTransformationParamC(const DbTransformationParamC&) = delete;
    // Assignment is ruled out for the same reason: through two base references, a 2D block could
    // otherwise meet a 3D one.
    DbTransformationParamC& operator=(const DbTransformationParamC&) = delete;
};

// The handle of the transformation kind whose block class is Block.
template <class Derived, class Block>
using DbTrfParamT = DbParamBlockT<Derived, DbTransformationParamC, Block>;

// What both Helmert kinds hold besides their axes.
template <class Derived>
class DbTrfHelmertT {
public:
    // The flags travel as one word. To change a single bit, read them, change the bit and pass the
    // whole word back: with flags 5, adding bit 2 means passing 7.
    [[nodiscard]] unsigned short GetFlags() const { return block().getFlags(); }
    void SetFlags(unsigned short flags) { block().setFlags(flags); }
    // Only X and Y are shared by both kinds; the Z counterpart is added by the 3D handle.
    [[nodiscard]] double GetRotationOriginalX() const { return block().getRotationOriginalX(); }
    void SetRotationOriginalX(double value) { block().setRotationOriginalX(value); }
    [[nodiscard]] double GetRotationOriginalY() const { return block().getRotationOriginalY(); }
    void SetRotationOriginalY(double value) { block().setRotationOriginalY(value); }
    [[nodiscard]] double GetShiftdX() const { return block().getShiftdX(); }
    void SetShiftdX(double value) { block().setShiftdX(value); }
    [[nodiscard]] double GetShiftdY() const { return block().getShiftdY(); }
    void SetShiftdY(double value) { block().setShiftdY(value); }
    // Passed through as stored. This layer neither converts nor limits it, so zero or a negative
    // scale is not refused here.
    [[nodiscard]] double GetScale() const { return block().getScale(); }
    void SetScale(double value) { block().setScale(value); }
    // SetModelKind passes on the kind alone. A caller who switches the model has to set the
    // rotation and shift values that belong to it separately.
    [[nodiscard]] TransformationModelKindT GetModelKind() const { return block().getModelKind(); }
    void SetModelKind(TransformationModelKindT kind) { block().setModelKind(kind); }

private:
    // The cast is valid only if Derived inherits from DbTrfHelmertT<Derived>, so a new Helmert
    // handle must name itself as the argument. Derived's GetImpl then makes the check, and its
    // block converts to the shared HelmertFieldsC part. The result is not const although the
    // method is: a const handle still gives write access to its block, which is what lets getters
    // and setters share this one function.
    HelmertFieldsC& block() const { return *static_cast<const Derived*>(this)->GetImpl(); }
};

// Adds no accessors, but gives blocks of kind TRF_Undefined a handle class too, so that GetApiBase
// can answer for them like for the others.
class DbUndefinedTrfParamC : public DbTrfParamT<DbUndefinedTrfParamC, UndefinedTrfParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
};

// The first base ties the handle to its block, the second adds the shared accessors. A call such
// as GetShiftdX runs through block() back into this class's GetImpl, so both bases work on the
// same block.
class DbHelmert3dTrfParamC : public DbTrfParamT<DbHelmert3dTrfParamC, Helmert3dTrfParamC>,
                             public DbTrfHelmertT<DbHelmert3dTrfParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    // Kept out of the shared Helmert accessors because the 2D handle offers no height kind.
    [[nodiscard]] HeightKindT GetHeightKind() const { return GetImpl()->getHeightKind(); }
    void SetHeightKind(HeightKindT kind) { GetImpl()->setHeightKind(kind); }
    [[nodiscard]] double GetRotationOriginalZ() const { return GetImpl()->getRotationOriginalZ(); }
    void SetRotationOriginalZ(double value) { GetImpl()->setRotationOriginalZ(value); }
    [[nodiscard]] double GetShiftdZ() const { return GetImpl()->getShiftdZ(); }
    void SetShiftdZ(double value) { GetImpl()->setShiftdZ(value); }
    // Three rotations, one for each axis, where the 2D handle has a single one; units are not
    // converted on the way.
    [[nodiscard]] double GetRotationX() const { return GetImpl()->getRotationX(); }
    void SetRotationX(double value) { GetImpl()->setRotationX(value); }
    [[nodiscard]] double GetRotationY() const { return GetImpl()->getRotationY(); }
    void SetRotationY(double value) { GetImpl()->setRotationY(value); }
    [[nodiscard]] double GetRotationZ() const { return GetImpl()->getRotationZ(); }
    void SetRotationZ(double value) { GetImpl()->setRotationZ(value); }
};

class DbHelmert2dTrfParamC : public DbTrfParamT<DbHelmert2dTrfParamC, Helmert2dTrfParamC>,
                             public DbTrfHelmertT<DbHelmert2dTrfParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    // The only value this handle adds to the shared accessors; it has no height kind and no Z
    // values.
    [[nodiscard]] double GetRotation() const { return GetImpl()->getRotation(); }
    void SetRotation(double value) { GetImpl()->setRotation(value); }
};

// Each setter writes one value, so a block being refilled holds a mix of old and new coefficients
// between calls. Fill a block of your own completely first, then give it to the record in one
// step.
class DbAffine2dTrfParamC : public DbTrfParamT<DbAffine2dTrfParamC, Affine2dTrfParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    [[nodiscard]] double GetX0() const { return GetImpl()->getX0(); }
    void SetX0(double value) { GetImpl()->setX0(value); }
    [[nodiscard]] double GetY0() const { return GetImpl()->getY0(); }
    void SetY0(double value) { GetImpl()->setY0(value); }
    [[nodiscard]] double GetA0() const { return GetImpl()->getA0(); }
    void SetA0(double value) { GetImpl()->setA0(value); }
    [[nodiscard]] double GetA1() const { return GetImpl()->getA1(); }
    void SetA1(double value) { GetImpl()->setA1(value); }
    [[nodiscard]] double GetA2() const { return GetImpl()->getA2(); }
    void SetA2(double value) { GetImpl()->setA2(value); }
    [[nodiscard]] double GetB0() const { return GetImpl()->getB0(); }
    void SetB0(double value) { GetImpl()->setB0(value); }
    [[nodiscard]] double GetB1() const { return GetImpl()->getB1(); }
    void SetB1(double value) { GetImpl()->setB1(value); }
    [[nodiscard]] double GetB2() const { return GetImpl()->getB2(); }
    void SetB2(double value) { GetImpl()->setB2(value); }
};

// Not built on DbTrfHelmertT, so the flags accessors are its own, although they have the same
// names and type as the Helmert ones.
class DbApprox1dTrfParamC : public DbTrfParamT<DbApprox1dTrfParamC, Approx1dTrfParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    [[nodiscard]] unsigned short GetFlags() const { return GetImpl()->getFlags(); }
    void SetFlags(unsigned short flags) { GetImpl()->setFlags(flags); }
    [[nodiscard]] HeightKindT GetHeightKind() const { return GetImpl()->getHeightKind(); }
    void SetHeightKind(HeightKindT kind) { GetImpl()->setHeightKind(kind); }
    [[nodiscard]] double GetX0() const { return GetImpl()->getX0(); }
    void SetX0(double value) { GetImpl()->setX0(value); }
    [[nodiscard]] double GetY0() const { return GetImpl()->getY0(); }
    void SetY0(double value) { GetImpl()->setY0(value); }
    [[nodiscard]] double GetParA() const { return GetImpl()->getParA(); }
    void SetParA(double value) { GetImpl()->setParA(value); }
    [[nodiscard]] double GetParB() const { return GetImpl()->getParB(); }
    void SetParB(double value) { GetImpl()->setParB(value); }
    [[nodiscard]] double GetParC() const { return GetImpl()->getParC(); }
    void SetParC(double value) { GetImpl()->setParC(value); }
};

// A location transformation and a height transformation; which references
// a transformation accepts is checked when the block is given to it.
class DbHybrid3dTrfParamC : public DbTrfParamT<DbHybrid3dTrfParamC, Hybrid3dTrfParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    // New references (null when none is set).
    [[nodiscard]] DbTransformationRefC GetLocationTransformation() const;
    // The part is handed over as a reference; its parameters are not copied into this block.
    void SetLocationTransformation(const DbTransformationRefC& transformation);
    // The handle returned is separate from the block: assigning another transformation to it
    // leaves the hybrid as it was. Use SetHeightTransformation to change the part.
    [[nodiscard]] DbTransformationRefC GetHeightTransformation() const;
    void SetHeightTransformation(const DbTransformationRefC& transformation);
    // The hybrid's own height kind, read from this block and not derived from the height
    // transformation.
    [[nodiscard]] HeightKindT GetHeightKind() const { return GetImpl()->getHeightKind(); }
    void SetHeightKind(HeightKindT kind) { GetImpl()->setHeightKind(kind); }
};

class DbAffineCol3dTrfParamC : public DbTrfParamT<DbAffineCol3dTrfParamC, AffineCol3dTrfParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    // Not shared through a common base: each handle with a height kind forwards to its own block
    // class.
    [[nodiscard]] HeightKindT GetHeightKind() const { return GetImpl()->getHeightKind(); }
    void SetHeightKind(HeightKindT kind) { GetImpl()->setHeightKind(kind); }
    [[nodiscard]] double GetX0() const { return GetImpl()->getX0(); }
    void SetX0(double value) { GetImpl()->setX0(value); }
    [[nodiscard]] double GetY0() const { return GetImpl()->getY0(); }
    void SetY0(double value) { GetImpl()->setY0(value); }
    [[nodiscard]] double GetZ0() const { return GetImpl()->getZ0(); }
    void SetZ0(double value) { GetImpl()->setZ0(value); }
    // The first digit runs from 1 to 3 and the second from 1 to 2, so code that fills a 3 by 3
    // matrix has to supply the third column itself.
    [[nodiscard]] double GetA11() const { return GetImpl()->getA11(); }
    void SetA11(double value) { GetImpl()->setA11(value); }
    [[nodiscard]] double GetA12() const { return GetImpl()->getA12(); }
    void SetA12(double value) { GetImpl()->setA12(value); }
    [[nodiscard]] double GetA21() const { return GetImpl()->getA21(); }
    void SetA21(double value) { GetImpl()->setA21(value); }
    [[nodiscard]] double GetA22() const { return GetImpl()->getA22(); }
    void SetA22(double value) { GetImpl()->setA22(value); }
    [[nodiscard]] double GetA31() const { return GetImpl()->getA31(); }
    void SetA31(double value) { GetImpl()->setA31(value); }
    [[nodiscard]] double GetA32() const { return GetImpl()->getA32(); }
    void SetA32(double value) { GetImpl()->setA32(value); }
    [[nodiscard]] double GetPhi0() const { return GetImpl()->getPhi0(); }
    void SetPhi0(double value) { GetImpl()->setPhi0(value); }
    [[nodiscard]] double GetLambda0() const { return GetImpl()->getLambda0(); }
    void SetLambda0(double value) { GetImpl()->setLambda0(value); }
    [[nodiscard]] double GetSigXY() const { return GetImpl()->getSigXY(); }
    void SetSigXY(double value) { GetImpl()->setSigXY(value); }
    [[nodiscard]] double GetSigH() const { return GetImpl()->getSigH(); }
    void SetSigH(double value) { GetImpl()->setSigH(value); }
    [[nodiscard]] double GetCharDist() const { return GetImpl()->getCharDist(); }
    void SetCharDist(double value) { GetImpl()->setCharDist(value); }
    // The counts are unsigned: a negative int passed to a setter wraps around, -1 arriving as
    // 4294967295.
    [[nodiscard]] std::uint32_t GetNumberObservations() const { return GetImpl()->getNumberObservations(); }
    void SetNumberObservations(std::uint32_t count) { GetImpl()->setNumberObservations(count); }
    // Set independently of GetNumberObservations. Nothing here compares the two, so a caller who
    // changes one has to keep the other consistent.
    [[nodiscard]] std::uint32_t GetNumberPosObservations() const { return GetImpl()->getNumberPosObservations(); }
    void SetNumberPosObservations(std::uint32_t count) { GetImpl()->setNumberPosObservations(count); }
};

}  // namespace ODM
