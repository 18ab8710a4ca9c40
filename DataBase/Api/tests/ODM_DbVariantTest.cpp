/*
 * Checks the plain values of a variant: strings, numbers, flags and the handle that has no value
 * at all. The assertions at the top settle at compile time which two-argument constructors exist.
 * The tests then fill a variant through a constructor or a typed setter and read it with the
 * getter of the same or of another type. Refusals are compared by error number, which dbErrorOf
 * takes from the call it runs, and no job is needed.
 */
#include "Api/ODM_DbVariant.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

namespace {

using ODM::DbVariantC;
using ODM::VariantC;
using OdmTest::dbErrorOf;

// A flag is made from a bool only: a long given to the two-argument form
// would otherwise become the flag 1.
static_assert(std::is_constructible_v<DbVariantC, VariantC::ValueTypeT, bool>);
// int, long and double convert to bool implicitly, so the flag constructor has to rule them out
// itself. A number goes through the three-argument form, together with its quantity.
static_assert(!std::is_constructible_v<DbVariantC, VariantC::ValueTypeT, int>);
static_assert(!std::is_constructible_v<DbVariantC, VariantC::ValueTypeT, long>);
static_assert(!std::is_constructible_v<DbVariantC, VariantC::ValueTypeT, double>);
// A quantity as second argument stays allowed: it makes a value of the given type that starts at
// zero, as the VT_Double case below shows.
static_assert(std::is_constructible_v<DbVariantC, VariantC::ValueTypeT, VariantC::PhysicalQuantityKindT>);

TEST(DbVariantTest, StringsAreTakenUpToTheirTerminatorAndCopiedOutWithTheirLength)
{
    DbVariantC wide;
    // The length given is only an upper limit: the terminator after "abc" ends the string long
    // before it.
    wide.SetWStringVal(u"abc", 0xFFFFFFFF);
    EXPECT_EQ(wide.GetValueType(), VariantC::VT_WString);
    // Three characters take 6 of the 10 bytes, which leaves 4 for type, quantity and count.
    EXPECT_EQ(wide.GetPayloadSize(), 10u) << "type, quantity, count and three 16-bit characters";
    unsigned length = 99;
    EXPECT_EQ(std::u16string(wide.GetWStringVal(&length)), u"abc");
    EXPECT_EQ(length, 3u);

    // Here the length is the smaller limit and cuts "abcdef" to "abcd".
    DbVariantC narrow(VariantC::VT_ASCIIString, "abcdef", 4);
    char buffer[8];
    // The filler shows which bytes the copy wrote: the checks read one character past the expected
    // text and must find '#' there.
    std::memset(buffer, '#', sizeof buffer);
    // The count works both ways: it brings in the room in the buffer and takes back the full
    // length of the string. A caller sees a cut when the returned count is larger than the room it
    // gave.
    unsigned count = 4;
    narrow.CopyASCIIStringVal(buffer, count);
    EXPECT_EQ(std::string(buffer, 5), "abcd#") << "as long as the string: no terminator";
    EXPECT_EQ(count, 4u);
    std::memset(buffer, '#', sizeof buffer);
    count = 2;
    narrow.CopyASCIIStringVal(buffer, count);
    EXPECT_EQ(std::string(buffer, 3), "ab#") << "two characters and nothing past the buffer";
    EXPECT_EQ(count, 4u) << "the string's length, above the buffer: it was cut";

    // On a wrong type the string getter returns null and a length of 0, whereas the number getters
    // raise 20021.
    EXPECT_EQ(narrow.GetWStringVal(&length), nullptr) << "not a wide string";
    EXPECT_EQ(length, 0u);

    const std::string longest(255, 'x');
    // 255 characters are the most a string can have; the 256 below raise 20022.
    narrow.SetASCIIStringVal(longest.c_str(), 0xFFFFFFFF);
    const std::string tooLong(256, 'y');
    EXPECT_EQ(dbErrorOf([&] { narrow.SetASCIIStringVal(tooLong.c_str(), 0xFFFFFFFF); }), 20022u);
    // With room for 300 the 255 characters are followed by a terminator, which the check relies on
    // when it reads the buffer as a C string.
    count = 300;
    char copied[300];
    narrow.CopyASCIIStringVal(copied, count);
    EXPECT_EQ(std::string(copied), longest) << "a refused string leaves the old one";
}

TEST(DbVariantTest, TypesAreCheckedOnConstructionAndOnEveryGetter)
{
    // The cast gets a number past the compiler that is no value type, so the constructor has to
    // check it at run time.
    EXPECT_EQ(dbErrorOf([] { DbVariantC(static_cast<VariantC::ValueTypeT>(14), VariantC::PQ_None); }), 20025u);
    EXPECT_EQ(dbErrorOf([] { DbVariantC(VariantC::VT_WString, static_cast<unsigned char>(1), VariantC::PQ_None); }),
              20025u)
        << "a number is never held as a string";
    const DbVariantC small(VariantC::VT_UChar, static_cast<unsigned char>(7), VariantC::PQ_Length);
    EXPECT_EQ(small.GetUCharVal(), 7);
    EXPECT_EQ(small.GetPhysicalQuantity(), VariantC::PQ_Length);
    // Getters do not widen: 7 would fit into a long, yet only the getter of the held type may read
    // it. Even char and unsigned char are kept apart.
    EXPECT_EQ(dbErrorOf([&] { (void)small.GetLongVal(); }), 20021u);
    EXPECT_EQ(dbErrorOf([&] { (void)small.GetCharVal(); }), 20021u);
    const DbVariantC empty(VariantC::VT_Double, VariantC::PQ_None);
    EXPECT_EQ(empty.GetDoubleVal(), 0.0);
}

TEST(DbVariantTest, EqualityNeedsTypeQuantityAndValue)
{
    DbVariantC signedValue;
    signedValue.SetLongVal(5);
    DbVariantC unsignedValue;
    unsignedValue.SetULongVal(5);
    EXPECT_FALSE(signedValue == unsignedValue) << "same bits, another type";
    DbVariantC copy(signedValue);
    EXPECT_TRUE(copy == signedValue);
    copy.SetPhysicalQuantity(VariantC::PQ_Time);
    EXPECT_FALSE(copy == signedValue);
    // So a comparison with a default-made variant cannot be used to test for emptiness.
    EXPECT_FALSE(DbVariantC() == DbVariantC()) << "empty values equal nothing";

    DbVariantC text(VariantC::VT_WString, u"one", 0xFFFFFFFF);
    DbVariantC other;
    other = text;
    // The source is changed after the assignment: if both shared one buffer, the other variant
    // would now read "two".
    text.SetWStringVal(u"two", 0xFFFFFFFF);
    EXPECT_EQ(std::u16string(other.GetWStringVal(nullptr)), u"one") << "an assigned string is a copy";
}

TEST(DbVariantTest, AHandleWithoutValueRaises20003)
{
    // Making such a handle raises nothing; the error comes with the first call that needs the
    // value.
    const DbVariantC none(static_cast<API::ImplObjectC*>(nullptr));
    std::string text;
    EXPECT_EQ(dbErrorOf([&] { (void)none.GetValueType(); }, &text), 20003u);
    EXPECT_NE(text.find("API-Wrapper-Class: in GetImpl(void)-Function: cannot 'dynamic_cast' from OO-Layer-Object"),
              std::string::npos)
        << text;
}

} // namespace
