/*
 * Gives typed access to projection parameters without keeping a copy in the handle: each accessor
 * goes through GetImpl to the block. A common base carries the kind, the clone and the checked
 * access, and DbPrjParamT ties a handle class to its block class. The origin and skew templates
 * add the fields that several kinds share; they hold no data and reach the block through the
 * derived handle.
 */
#pragma once
// The parameter blocks of map projections as handles: one class per
// projection kind over the block of that kind. A block made by a
// constructor belongs to its handle; the block of a projection record
// belongs to the record, and its handle (GetProjectionParameters) to the
// block. Setters change only the block they are called on: a record takes
// a copy through SetProjectionParameters.
#include "API_Base.h"
#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbParamBlockT.h"
#include "ODB/Odb_Ool/ODM_ProjectionParam.h"

#include <cstdint>

namespace ODM {

// Abstract, so that a projection can take and hand out parameters without naming their kind;
// GetProjectionKind tells which derived handle to cast to.
class DbProjectionParamC : public API::BaseC {
public:
    ~DbProjectionParamC() override = default;

    [[nodiscard]] ProjectionKindT GetProjectionKind() const { return GetImpl()->getProjectionKind(); }
    // A new handle over a copy of the block, owned by the caller.
    [[nodiscard]] virtual DbProjectionParamC* Clone() const = 0;

    // 20003 without block.
    [[nodiscard]] ProjectionParamC* GetImpl() const
    {
        return checkedImpl<ProjectionParamC>(API::BaseC::GetImpl(), c_source, __LINE__);
    }

protected:
    // Handed to checkedImpl together with the line number.
    static constexpr const char* c_source = "DataBase/Api/ODM_DbProjectionParam";

    explicit DbProjectionParamC(API::ImplObjectC* impl) : API::BaseC(impl) {}
    // The base does not know the class of the block, so it cannot copy one; Clone makes the copy
    // in the class of the kind.
    DbProjectionParamC(const DbProjectionParamC&) = delete;
    DbProjectionParamC& operator=(const DbProjectionParamC&) = delete;
};

// The handle of the projection kind whose block class is Block.
template <class Derived, class Block>
using DbPrjParamT = DbParamBlockT<Derived, DbProjectionParamC, Block>;

// The false and natural origin most kinds begin with.
template <class Derived>
class DbPrjOriginT {
public:
    [[nodiscard]] double GetFalseE() const { return block().getFalseE(); }
    void SetFalseE(double value) { block().setFalseE(value); }
    [[nodiscard]] double GetFalseN() const { return block().getFalseN(); }
    void SetFalseN(double value) { block().setFalseN(value); }
    [[nodiscard]] double GetPhi0() const { return block().getPhi0(); }
    void SetPhi0(double value) { block().setPhi0(value); }
    [[nodiscard]] double GetLambda0() const { return block().getLambda0(); }
    void SetLambda0(double value) { block().setLambda0(value); }

private:
    // Derived must be the class that inherits this template, or the static_cast is undefined. Its
    // block class must have PrjOriginFieldsC as an accessible base, which the compiler checks only
    // once an accessor is used. The constness of the handle does not extend to the block, so a
    // const method can return it for writing.
    PrjOriginFieldsC& block() const { return *static_cast<const Derived*>(this)->GetImpl(); }
};

// The skew of the oblique kinds.
template <class Derived>
class DbPrjSkewT {
public:
    using AngleChoiceT = PrjSkewFieldsC::AngleChoiceT;

    [[nodiscard]] double GetAngle() const { return block().getAngle(); }
    void SetAngle(double value) { block().setAngle(value); }
    [[nodiscard]] double GetScale() const { return block().getScale(); }
    void SetScale(double value) { block().setScale(value); }
    [[nodiscard]] AngleChoiceT GetAngleChoice() const { return block().getAngleChoice(); }
    void SetAngleChoice(AngleChoiceT value) { block().setAngleChoice(value); }

private:
    // Works as in DbPrjOriginT, for the block's PrjSkewFieldsC base. A kind with both templates
    // inherits two functions of this name: each template finds its own, but an unqualified call in
    // the kind's class would be ambiguous.
    PrjSkewFieldsC& block() const { return *static_cast<const Derived*>(this)->GetImpl(); }
};

// The kind a projection holds when it is given null parameters. It is a block like the others,
// without fields to offer here, so GetProjectionParameters has a handle to return in that case
// too.
class DbUndefinedPrjParamC : public DbPrjParamT<DbUndefinedPrjParamC, UndefinedPrjParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
};

class DbTransverseMercatorPrjParamC : public DbPrjParamT<DbTransverseMercatorPrjParamC, TransverseMercatorPrjParamC>,
                                      public DbPrjOriginT<DbTransverseMercatorPrjParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    // The name differs from the GetScale of other kinds, so code written for those does not
    // compile against this one.
    [[nodiscard]] double GetScale0() const { return GetImpl()->getScale0(); }
    void SetScale0(double value) { GetImpl()->setScale0(value); }
    [[nodiscard]] double GetZoneWidth() const { return GetImpl()->getZoneWidth(); }
    void SetZoneWidth(double value) { GetImpl()->setZoneWidth(value); }
};

// Has no origin accessors, because in UTM the zone and hemisphere fix the origin: zone 32 has its
// central meridian at 6 * 32 - 183 = 9 degrees east, and the false northing is 0 m in the north
// and 10000000 m in the south.
class DbUtmPrjParamC : public DbPrjParamT<DbUtmPrjParamC, UtmPrjParamC> {
public:
    // 0 northern, 1 southern hemisphere.
    using HemisphereT = UtmPrjParamC::HemisphereT;

    using DbParamBlockT::DbParamBlockT;
    [[nodiscard]] std::uint16_t GetZoneNumber() const { return GetImpl()->getZoneNumber(); }
    // UTM numbers its zones from 1 to 60; the value goes to the block as given.
    void SetZoneNumber(std::uint16_t value) { GetImpl()->setZoneNumber(value); }
    [[nodiscard]] HemisphereT GetHemisphere() const { return GetImpl()->getHemisphere(); }
    void SetHemisphere(HemisphereT value) { GetImpl()->setHemisphere(value); }
};

// Offers one Phi and a scale beside the origin, where DbLambert2PrjParamC offers Phi1 and Phi2 and
// no scale.
class DbLambertPrjParamC : public DbPrjParamT<DbLambertPrjParamC, LambertPrjParamC>,
                           public DbPrjOriginT<DbLambertPrjParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    [[nodiscard]] double GetPhi() const { return GetImpl()->getPhi(); }
    void SetPhi(double value) { GetImpl()->setPhi(value); }
    [[nodiscard]] double GetScale() const { return GetImpl()->getScale(); }
    void SetScale(double value) { GetImpl()->setScale(value); }
};

// Declares its constructors instead of inheriting them, since its block is made from a
// country-specific kind.
class DbCustomizedPrjParamC : public DbPrjParamT<DbCustomizedPrjParamC, CustomizedPrjParamC> {
public:
    using CustomizedPrjKindT = CustomizedPrjParamC::CustomizedPrjKindT;

    // A block of that country-specific kind.
    explicit DbCustomizedPrjParamC(CustomizedPrjKindT kind = CustomizedPrjKindT{0})
        : DbParamBlockT(new CustomizedPrjParamC(kind))
    {
    }
    // Needed beside the constructor above to wrap a block that exists already, such as that of a
    // record.
    explicit DbCustomizedPrjParamC(API::ImplObjectC* impl) : DbParamBlockT(impl) {}
    // Not to be confused with GetProjectionKind, which selects the handle class: blocks of
    // different country-specific kinds all share this one.
    [[nodiscard]] CustomizedPrjKindT GetCustPrjKind() const { return GetImpl()->getCustPrjKind(); }
    void SetCustPrjKind(CustomizedPrjKindT value) { GetImpl()->setCustPrjKind(value); }
};

// The scale comes with the skew fields, so this class declares none of its own.
class DbObliqueMercatorPrjParamC : public DbPrjParamT<DbObliqueMercatorPrjParamC, ObliqueMercatorPrjParamC>,
                                   public DbPrjOriginT<DbObliqueMercatorPrjParamC>,
                                   public DbPrjSkewT<DbObliqueMercatorPrjParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
};

class DbCassiniSoldnerPrjParamC : public DbPrjParamT<DbCassiniSoldnerPrjParamC, CassiniSoldnerPrjParamC>,
                                  public DbPrjOriginT<DbCassiniSoldnerPrjParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
};

// Writes its accessors out instead of taking DbPrjOriginT, which would bring Phi0 along; this kind
// offers none.
class DbMercatorPrjParamC : public DbPrjParamT<DbMercatorPrjParamC, MercatorPrjParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    [[nodiscard]] double GetFalseE() const { return GetImpl()->getFalseE(); }
    void SetFalseE(double value) { GetImpl()->setFalseE(value); }
    [[nodiscard]] double GetFalseN() const { return GetImpl()->getFalseN(); }
    void SetFalseN(double value) { GetImpl()->setFalseN(value); }
    [[nodiscard]] double GetLambda0() const { return GetImpl()->getLambda0(); }
    void SetLambda0(double value) { GetImpl()->setLambda0(value); }
};

// Phi1 and Phi2 are set one at a time, so the block holds a mixed pair between the two calls. A
// record sees neither step when both are set on a separate block that is then passed to
// SetProjectionParameters.
class DbLambert2PrjParamC : public DbPrjParamT<DbLambert2PrjParamC, Lambert2PrjParamC>,
                            public DbPrjOriginT<DbLambert2PrjParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    [[nodiscard]] double GetPhi1() const { return GetImpl()->getPhi1(); }
    void SetPhi1(double value) { GetImpl()->setPhi1(value); }
    [[nodiscard]] double GetPhi2() const { return GetImpl()->getPhi2(); }
    void SetPhi2(double value) { GetImpl()->setPhi2(value); }
};

class DbPolarStereographicPrjParamC : public DbPrjParamT<DbPolarStereographicPrjParamC, PolarStereographicPrjParamC>,
                                      public DbPrjOriginT<DbPolarStereographicPrjParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    [[nodiscard]] double GetScale() const { return GetImpl()->getScale(); }
    void SetScale(double value) { GetImpl()->setScale(value); }
};

// Has the same origin and skew accessors as DbObliqueMercatorPrjParamC and adds the rectify flag.
class DbRectifiedSkewedOrthoPrjParamC
    : public DbPrjParamT<DbRectifiedSkewedOrthoPrjParamC, RectifiedSkewedOrthoPrjParamC>,
      public DbPrjOriginT<DbRectifiedSkewedOrthoPrjParamC>,
      public DbPrjSkewT<DbRectifiedSkewedOrthoPrjParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    [[nodiscard]] bool GetRectify() const { return GetImpl()->getRectify(); }
    void SetRectify(bool value) { GetImpl()->setRectify(value); }
};

// Offers the same accessors as the polar stereographic handle, but the two classes are unrelated
// siblings: neither can be cast to the other.
class DbDoubleStereographicPrjParamC
    : public DbPrjParamT<DbDoubleStereographicPrjParamC, DoubleStereographicPrjParamC>,
      public DbPrjOriginT<DbDoubleStereographicPrjParamC> {
public:
    using DbParamBlockT::DbParamBlockT;
    [[nodiscard]] double GetScale() const { return GetImpl()->getScale(); }
    void SetScale(double value) { GetImpl()->setScale(value); }
};

}  // namespace ODM
