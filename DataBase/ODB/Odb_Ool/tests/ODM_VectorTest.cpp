/*
 * Checks when two vectors count as equal and when a horizontal distance counts as set. Float
 * fields may differ by one representable step but not by three, which the first test tries for
 * each listed field with each base value. Equality takes in the points only if the second argument
 * asks for it.
 */
#include "ODB/Odb_Ool/ODM_Vector.h"

#include "ODB/Odb_Ool/ODM_ObjectId.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace ODM;

// Float neighbours from numpy (float32 steps up from the base):
//   x = np.float32(BASE); for i in range(STEPS): x = np.nextafter(x, np.float32(np.inf))
// printed with '%.9g' (enough digits to give back the same float). One step
// apart is within the float tolerance; three steps apart is beyond it.
struct FloatStepRowT {
    const char* command;
    float base;
    float stepped;
    bool equal;
};

constexpr FloatStepRowT kFloatSteps[] = {
    {"BASE=1.5 STEPS=1", 1.5f, 1.50000012f, true},
    {"BASE=1.5 STEPS=3", 1.5f, 1.50000036f, false},
    {"BASE=-250.25 STEPS=1", -250.25f, -250.249985f, true},
    {"BASE=-250.25 STEPS=3", -250.25f, -250.249954f, false},
    {"BASE=0.001 STEPS=1", 0.001f, 0.00100000016f, true},
    {"BASE=0.001 STEPS=3", 0.001f, 0.0010000004f, false},
};

TEST(VectorTest, FloatValuesOneStepApartAreEqualSeveralStepsApartNot)
{
    using SetterT = std::function<void(VectorC&, float)>;
    struct FieldT {
        const char* name;
        SetterT set;
    };
    const FieldT fields[] = {
        {"percentage", [](VectorC& v, float f) { v.setPercentage(f); }},
        {"H", [](VectorC& v, float f) { v.setH(f); }},
        {"V", [](VectorC& v, float f) { v.setV(f); }},
        {"bearing float", [](VectorC& v, float f) {
             // The bearing is set as a whole, so it is read first and just its fraction replaced.
             VectorC::BearingC bearing = v.getBearing();
             bearing.fraction = f;
             v.setBearing(bearing);
         }},
    };
    for (const FieldT& field : fields) {
        for (const FloatStepRowT& row : kFloatSteps) {
            SCOPED_TRACE(std::string(field.name) + ": " + row.command);
            VectorC a(u"V1");
            VectorC b(u"V1");
            field.set(a, row.base);
            field.set(b, row.stepped);
            // Both directions are tried, since a tolerance taken relative to one side could make
            // the result depend on the order.
            EXPECT_EQ(a.isEqual(b, true), row.equal);
            EXPECT_EQ(b.isEqual(a, true), row.equal);
        }
    }
}

TEST(VectorTest, EqualityComparesPointsOnlyWhenAsked)
{
    VectorC a(u"V1");
    VectorC b(a);
    const DatabaseRefC noJob;
    // Just the base point differs from here on, until the new id makes the vectors differ without
    // the points too.
    b.setBasePoint(d_RefC<TechnicalPointC>(ObjectIdC(noJob, DCI_TechnicalPoint, 3)));
    EXPECT_FALSE(a.isEqual(b, true));
    EXPECT_TRUE(a.isEqual(b, false));
    b.setVectorId(u"V2");
    EXPECT_FALSE(a.isEqual(b, false));
}

TEST(VectorTest, AHorizontalDistanceCountsOnlyWithAMode)
{
    VectorC vector;
    vector.setHorizDistance(12.5);
    EXPECT_FALSE(vector.hasHorizDistance());
    // Setting the mode alone makes the earlier 12.5 count; the distance need not be set again.
    vector.setHorizDistMode(2);
    EXPECT_TRUE(vector.hasHorizDistance());
    EXPECT_FALSE(vector.hasBasePoint());
}

}  // namespace
