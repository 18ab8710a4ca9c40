/*
 * Tests the pairing of API handles with implementation objects, then the position, quality and
 * rectangle values built on it. A counting implementation class shows when objects are created and
 * destroyed, which covers copying, adoption and disconnection. The later tests rely on the same
 * value behaviour: getters give access to the embedded part, while copies are independent.
 */
#include "ODM_Position.h"
#include "SDI_Position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

using SDI::CoordinateReferenceSystemC;
using SDI::PositionC;

// Counts live implementation objects of a test-only type, so ownership can be
// checked without relying on the sanitizer alone.
struct Counter {
    static inline int alive = 0;
};

// The handle names the implementation as a template argument before that class is defined, and the
// implementation in turn needs the complete handle for lazyApiBase.
class CountedImpl;

class CountedHandle : public API::HandleT<CountedHandle, CountedImpl> {
public:
    using HandleT::HandleT;
};

class CountedImpl : public API::ImplObjectC {
public:
    CountedImpl() { ++Counter::alive; }
    CountedImpl(const CountedImpl& o) : API::ImplObjectC(o), value(o.value) { ++Counter::alive; }
    // Only the value is copied. No object is created, so the count stays, and the base part of the
    // target is left alone.
    CountedImpl& operator=(const CountedImpl& o)
    {
        value = o.value;
        return *this;
    }
    ~CountedImpl() override { --Counter::alive; }
    API::BaseC* GetApiBase() const override { return lazyApiBase<CountedHandle>(); }
    int value = 0;
};

} // namespace

#include "API_HandleT.h"
// The instantiation needs CountedImpl to be complete, so it comes after the class. It also has to
// stand outside the unnamed namespace, because an explicit instantiation must be placed in a
// namespace that encloses the template's own.
template class API::HandleT<CountedHandle, CountedImpl>;

namespace {

TEST(HandleOwnership, HandleAndImplementationDestroyEachOtherExactlyOnce)
{
    Counter::alive = 0;
    {
        CountedHandle a;
        EXPECT_EQ(Counter::alive, 1);
        CountedHandle b(a);
        EXPECT_EQ(Counter::alive, 2);
        EXPECT_NE(a.GetImpl(), b.GetImpl());
        b.GetImpl()->value = 7;
        // Assignment copies the value into the implementation a already has, so the later change
        // of b to 8 is not seen through a.
        a = b;
        a = std::as_const(a); // assigned to itself
        EXPECT_EQ(a.GetImpl()->value, 7);
        b.GetImpl()->value = 8;
        EXPECT_EQ(a.GetImpl()->value, 7);
    }
    EXPECT_EQ(Counter::alive, 0);

    // An implementation object made by the library owns its lazily made handle.
    auto* impl = new CountedImpl();
    // The first call creates the handle and later calls return the same one. It goes away with the
    // implementation, so the pointer must not be used after the delete.
    API::BaseC* first = impl->GetApiBase();
    EXPECT_EQ(first, impl->GetApiBase());
    delete impl;
    EXPECT_EQ(Counter::alive, 0);
}

TEST(HandleOwnership, AdoptingAndDisconnecting)
{
    Counter::alive = 0;
    auto* impl = new CountedImpl();
    impl->GetApiBase(); // a library-made handle
    {
        // Adopting destroys the earlier handle; the object is ours alone now.
        CountedHandle adopter(impl);
        EXPECT_EQ(adopter.GetImpl(), impl);
        EXPECT_EQ(impl->GetApiBase(), &adopter);

        // Cuts the link between the two objects. From here the implementation has no owner and
        // must be deleted by hand, and the handle returns null.
        impl->Disconnect();
        EXPECT_EQ(adopter.GetImpl(), nullptr);
        delete impl; // leaves the former handle alive
        EXPECT_EQ(Counter::alive, 0);
    } // destroying the former handle destroys nothing else
    EXPECT_EQ(Counter::alive, 0);
}

TEST(Position, SubValueGettersAreLiveReferencesAndCopiesAreIndependent)
{
    PositionC p;
    p.GetCoords().SetOrd1(5.0);
    EXPECT_EQ(p.GetCoords().GetOrd1(), 5.0);
    // Repeated calls return the same object, so a reference that was obtained earlier keeps
    // showing the current value.
    EXPECT_EQ(&p.GetCoords(), &p.GetCoords());

    SDI::CoordinatePointC copy(p.GetCoords());
    copy.SetOrd1(6.0);
    EXPECT_EQ(p.GetCoords().GetOrd1(), 5.0);

    PositionC q(p);
    q.GetCRS().SetSystemKind(CoordinateReferenceSystemC::CoordSystemKindT{2});
    EXPECT_EQ(p.GetCRS().GetSystemKind(), 0);
    EXPECT_EQ(p.GetCoordinateClass(), 50);
}

TEST(Position, DimensionsFollowSystemAndHeightKind)
{
    struct Case {
        int system;
        int height;
        unsigned short dims;
    };
    // System 1 has three dimensions even without a height kind. Systems 2 and 3 have two, plus one
    // when the height kind is not 0. System 4 has the height alone, so 1 or 0, and the unknown
    // system 9 gives 0.
    const Case cases[] = {{0, 0, 0}, {1, 0, 3}, {2, 0, 2}, {2, 1, 3}, {3, 0, 2}, {3, 2, 3}, {4, 1, 1}, {4, 0, 0}, {9, 1, 0}};
    for (const auto& c : cases) {
        PositionC p;
        p.GetCRS().SetSystemKind(CoordinateReferenceSystemC::CoordSystemKindT(c.system));
        p.GetCRS().SetHeightKind(CoordinateReferenceSystemC::HeightKindT(c.height));
        EXPECT_EQ(p.GetNumOfDimensions(), c.dims) << c.system << "/" << c.height;
    }
}

TEST(Position, CoordinateQualityRules)
{
    // The diagonal of the matrix is 4, 9 and 16, given as a row-wise upper triangle. The squares
    // and distinct sums make it visible which elements enter a result.
    const SDI::QMatrixC q(4.0f, 0.0f, 0.0f, 9.0f, 0.0f, 16.0f);
    auto make = [&](int system, unsigned long status) {
        return PositionC(CoordinateReferenceSystemC(CoordinateReferenceSystemC::CoordSystemKindT(system),
                                                    CoordinateReferenceSystemC::GeodeticDatumKindT{0},
                                                    CoordinateReferenceSystemC::HeightKindT{1}),
                         SDI::CoordinatePointC(), SDI::CoordinateQualityC(2.0f, q, status), SDI::UndulationMementoC());
    };
    struct Case {
        int system;
        unsigned long status;
        unsigned short type;
        bool oneD;
        bool ok;
        float cq;
    };
    // Results are 2.0 times the root of the chosen diagonal elements: type 1 uses 16, type 2 uses
    // 4 + 9 and type 3 all three. The one-dimensional form takes 4 or 9 for types 1 and 2. Each
    // element used needs its status bit, so 0x3 fails where the third is needed. System 1 allows
    // only the full type 3.
    const Case cases[] = {
        {3, 0x7, 1, false, true, 8.0f},
        {3, 0x7, 2, false, true, 2.0f * std::sqrt(13.0f)},
        {3, 0x7, 3, false, true, 2.0f * std::sqrt(29.0f)},
        {3, 0x3, 1, false, false, 0.0f},
        {3, 0x1, 2, false, false, 0.0f},
        {1, 0x7, 3, false, true, 2.0f * std::sqrt(29.0f)},
        {1, 0x7, 1, false, false, 0.0f},
        {1, 0x7, 2, false, false, 0.0f},
        {3, 0x7, 1, true, true, 4.0f},
        {3, 0x7, 2, true, true, 6.0f},
        {3, 0x5, 2, true, false, 0.0f},
        {3, 0x7, 4, true, false, 0.0f},
        {1, 0x7, 1, true, false, 0.0f},
    };
    for (const auto& c : cases) {
        const PositionC p = make(c.system, c.status);
        // The start value of -1 proves that a failed calculation sets the output to 0 instead of
        // leaving it.
        float cq = -1.0f;
        const bool ok = c.oneD ? p.CalculateCQ_1D(c.type, cq) : p.CalculateCQ(c.type, cq);
        EXPECT_EQ(ok, c.ok) << c.system << " " << c.status << " " << c.type << " " << c.oneD;
        EXPECT_FLOAT_EQ(cq, c.cq);
    }

    PositionC fresh;
    float cq = -1.0f;
    EXPECT_FALSE(fresh.CalculateCQ(3, cq));
    EXPECT_EQ(cq, 0.0f);

    SDI::CoordinateQualityC quality;
    // Only the low eight bits of the status are kept.
    quality.SetStatus(0x1FF);
    EXPECT_EQ(quality.GetStatus(), 0xFFu);
}

TEST(Position, EqualityIsTolerantOnlyForFloatingPointFields)
{
    PositionC a;
    a.GetCoords().SetOrd1(1.0);
    PositionC b(a);
    // The neighbouring double is within the tolerance and counts as equal.
    b.GetCoords().SetOrd1(std::nextafter(1.0, 2.0));
    EXPECT_TRUE(a.IsEqual(b));

    // Doubles near 1e6 are about 1.2e-10 apart, so a difference of 1e-6 spans thousands of steps
    // and is a real change.
    a.GetCoords().SetOrd1(1e6);
    b.GetCoords().SetOrd1(1e6 + 1e-6);
    EXPECT_FALSE(a.IsEqual(b));

    PositionC c;
    PositionC d;
    // A default position has class 50; neighbouring class values are compared exactly.
    d.SetCoordinateClass(PositionC::CoordinateClassEnumT{51});
    EXPECT_FALSE(c.IsEqual(d));

    SDI::UndulationMementoC u1(1.0f, CoordinateReferenceSystemC::GeodeticDatumKindT{0}, true);
    SDI::UndulationMementoC u2(1.0f, CoordinateReferenceSystemC::GeodeticDatumKindT{0}, false);
    EXPECT_FALSE(u1.IsEqual(u2));
}

TEST(Rectangle, CornersAreEmbeddedValues)
{
    // The bottom left corner comes first and the top right second, which is why Ord2 of the latter
    // is 5.
    SDI::RectangleC r(CoordinateReferenceSystemC(), SDI::CoordinatePointC(1, 2, 3), SDI::CoordinatePointC(4, 5, 6));
    EXPECT_EQ(r.GetTopRight().GetOrd2(), 5.0);
    r.GetBottomLeft().SetOrd3(9.0);
    SDI::RectangleC copy(r);
    EXPECT_EQ(copy.GetBottomLeft().GetOrd3(), 9.0);
}

} // namespace
