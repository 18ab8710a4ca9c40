/*
 * Checks GenericResultAccessorC, the handle through which callers write and read the variants of a
 * generic result block. The tests take a handle through its states: without a block, with a block
 * it made itself, with a block given from outside, and with a block that belongs to an
 * application, point or measurement. Who frees the block differs between these states, so many
 * checks compare block pointers or leave the proof to the leak check. Owner tests read the block
 * back through the owner's own peek method, to see that accessor and owner share one block.
 * Refused calls are compared by error number through dbErrorOf.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_GenericResultAccessor.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

class GenericResultAccessorTest : public OdmTest::ObjectLayerFixture {
protected:
    // Gives the application an object id in the fixture's database, so that it starts as a stored
    // object. The marking test needs this, as it watches the state move between Stored and
    // Modified.
    std::unique_ptr<ApplicationC> storedAccessorApplication() const
    {
        return std::make_unique<ApplicationC>(ObjectIdC(m_database->get_database_ref(), DCI_Application, 7), u"cogo",
                                              1, ApplicationC::ApplDomainKindT{1}, 10021, 0, 0, 0.0, 0.0, nullptr,
                                              nullptr, ObjectIdC(), ObjectIdC());
    }
};

// Without a block every value operation is refused, also after a detach.
TEST_F(GenericResultAccessorTest, ValueOperationsNeedABlock)
{
    struct OperationT {
        const char* name;
        // std::function lets lambdas with and without captures stand in one table, so that each
        // operation runs against the same two accessors without a block.
        std::function<void(GenericResultAccessorC&)> run;
    };
    const VariantC value(VariantC::VT_Long, 1);
    // The enumeration calls write a key here, so the buffer must have the full kKeyBufferSize even
    // though these calls are expected to fail.
    char key[GenericResultC::kKeyBufferSize] = {};
    VariantC out;
    const OperationT operations[] = {
        {"setVariant", [&](GenericResultAccessorC& a) { a.setVariant("k", value); }},
        {"getVariant", [&](GenericResultAccessorC& a) { (void)a.getVariant("k", out); }},
        {"getFirstVariant", [&](GenericResultAccessorC& a) { (void)a.getFirstVariant(key, out); }},
        {"getNextVariant", [&](GenericResultAccessorC& a) { (void)a.getNextVariant(key, out); }},
        {"getPayLoadSize", [](GenericResultAccessorC& a) { (void)a.getPayLoadSize(); }},
        {"getCapacity", [](GenericResultAccessorC& a) { (void)a.getCapacity(); }},
        {"getSizeOfPair", [&](GenericResultAccessorC& a) { (void)a.getSizeOfPair("k", value); }},
    };
    // Declared outside the loop because every round attaches it again. Detaching gives back its
    // address but passes on no duty to free it, as the block lives on the stack.
    GenericResultC held("held", 100);
    for (const OperationT& operation : operations) {
        SCOPED_TRACE(operation.name);
        GenericResultAccessorC fresh;
        EXPECT_EQ(dbErrorOf([&] { operation.run(fresh); }), 20003u);
        GenericResultAccessorC detached(&held);
        EXPECT_EQ(detached.detach(), &held);
        EXPECT_EQ(dbErrorOf([&] { operation.run(detached); }), 20003u);
    }
}

// A made block is the accessor's until it is detached: the first detach
// hands it over, the second has nothing left.
TEST_F(GenericResultAccessorTest, CreateThenTwoDetachGiveTheBlockThenNull)
{
    GenericResultAccessorC accessor;
    accessor.create();
    accessor.setVariant("v", VariantC(VariantC::VT_Long, 3));
    // The unique_ptr takes over the block here, since after detach the accessor no longer frees
    // it. Without an owner at this place the block would leak.
    const std::unique_ptr<GenericResultC> block(accessor.detach());
    ASSERT_NE(block, nullptr);
    // create() takes no name and no size, so the block has an empty result type and the default
    // capacity.
    EXPECT_STREQ(block->getResultType(), "");
    EXPECT_EQ(block->getCapacity(), GenericResultC::kDefaultCapacity);
    VariantC value;
    ASSERT_TRUE(block->getVariant("v", value));
    EXPECT_EQ(value.getLongVal(), 3);
    EXPECT_EQ(accessor.detach(), nullptr);
}

// A made block nobody took is freed, not lost, when the accessor makes or
// attaches another or goes away (the leak check of the test run sees it);
// a block attached from outside is never the accessor's to free.
TEST_F(GenericResultAccessorTest, AMadeBlockNobodyTookIsFreed)
{
    // Declared outside the inner scope so that it outlives the accessors and can be read after
    // they are gone.
    GenericResultC outside("outside", GenericResultC::kDefaultCapacity);
    {
        GenericResultAccessorC accessor;
        accessor.create();
        accessor.setVariant("a", VariantC(VariantC::VT_Long, 1));
        // The block with "a" was not detached, so this call has to free it before making the next
        // one.
        accessor.create();
        // Frees the second made block and then only points at the outside one. From here on the
        // accessor must not delete what it holds.
        accessor.attach(&outside);
        accessor.setVariant("b", VariantC(VariantC::VT_Long, 2));
        // Copy and assignment happen while the accessor holds the outside block. Neither copy may
        // free it: it lives on the stack, and deleting it would be undefined behaviour.
        GenericResultAccessorC viewer(accessor);
        viewer = accessor;
        // Moves from the outside block back to a made one, so the outside block must be left
        // alone. At the end of the scope accessor and copy each have a made block to free.
        accessor.create();
        GenericResultAccessorC copy(accessor);
        EXPECT_EQ(copy.getCapacity(), GenericResultC::kDefaultCapacity) << "a copy has an equal made block";
    }
    VariantC value;
    EXPECT_TRUE(outside.getVariant("b", value)) << "the block attached from outside lives on";
}

// A copy or an assignment of an accessor whose made block nobody took yet
// gets an equal block of its own: it outlives the original, and the
// copy's detach hands out a block the original does not free as well.
TEST_F(GenericResultAccessorTest, ACopyOfAMadeBlockIsTheCopysOwn)
{
    struct CopyT {
        const char* name;
        std::function<std::unique_ptr<GenericResultAccessorC>(const GenericResultAccessorC&)> make;
    };
    const CopyT copies[] = {
        {"copy construction", [](const GenericResultAccessorC& o) { return std::make_unique<GenericResultAccessorC>(o); }},
        {"assignment over an attached accessor",
         [](const GenericResultAccessorC& o) {
             auto copy = std::make_unique<GenericResultAccessorC>();
             // Gives the target a made block of its own first, so the assignment has to free that
             // one before it takes the copy of the other block.
             copy->create();
             *copy = o;
             return copy;
         }},
    };
    for (const CopyT& kind : copies) {
        SCOPED_TRACE(kind.name);
        auto original = std::make_unique<GenericResultAccessorC>();
        original->create();
        original->setVariant("v", VariantC(VariantC::VT_Long, 3));
        const std::unique_ptr<GenericResultAccessorC> copy = kind.make(*original);
        // Written after the copy was made, so "w" may show up only in the copy's block. If both
        // shared one block, the original would have it too.
        copy->setVariant("w", VariantC(VariantC::VT_Long, 4));
        // The original's block is taken out and the original destroyed before the copy is read.
        // The copy must therefore live without the original.
        const std::unique_ptr<GenericResultC> takenFromOriginal(original->detach());
        original.reset();
        VariantC value;
        ASSERT_FALSE(takenFromOriginal->getVariant("w", value)) << "the copy wrote into the original's block";
        ASSERT_TRUE(copy->getVariant("v", value));
        EXPECT_EQ(value.getLongVal(), 3);
        const std::unique_ptr<GenericResultC> takenFromCopy(copy->detach());
        ASSERT_NE(takenFromCopy, nullptr);
        // Two unique_ptrs now own the two blocks. If both held one address, it would be deleted
        // twice at the end of the round.
        EXPECT_NE(takenFromCopy.get(), takenFromOriginal.get());
        ASSERT_TRUE(takenFromCopy->getVariant("w", value));
        EXPECT_EQ(value.getLongVal(), 4);
    }
}

// Each owner makes its block on the first attach, under the accessor's
// name and with room for 15000 bytes, and keeps it; attached again under
// another name, the accessor gets the same block. Destroying the accessor
// leaves the block with its owner. A null owner is refused.
TEST_F(GenericResultAccessorTest, AttachingToAnOwnerUsesItsBlock)
{
    struct OwnerT {
        const char* name;
        std::function<void(GenericResultAccessorC&, const char*)> attach;
        std::function<void(GenericResultAccessorC&)> attachNull;
        // Reads the owner's block pointer without the accessor, which lets the test compare
        // identity and not just contents.
        std::function<const GenericResultC*()> peek;
    };
    // The lambdas in the table hold references to these four objects, so they must outlive it. The
    // first two rows use the same application, once for its settings and once for its result.
    ApplicationC application(ApplicationC::ApplDomainKindT{1}, 10021);
    TechnicalPointC point;
    PointResultC result;
    RexaMeasurementC measurement;
    const OwnerT owners[] = {
        {"application settings",
         [&](GenericResultAccessorC& a, const char* name) { a.attachApplSettings(&application, name); },
         [](GenericResultAccessorC& a) { a.attachApplSettings(nullptr, "x"); },
         [&] { return application.peekGenericSettings(); }},
        {"application result",
         [&](GenericResultAccessorC& a, const char* name) { a.attachApplResult(&application, name); },
         [](GenericResultAccessorC& a) { a.attachApplResult(nullptr, "x"); },
         [&] { return application.peekGenericResult(); }},
        {"technical point",
         [&](GenericResultAccessorC& a, const char* name) { a.attachTechPointGenResult(&point, name); },
         [](GenericResultAccessorC& a) { a.attachTechPointGenResult(nullptr, "x"); },
         [&] { return point.peekGenericResult(); }},
        {"point result", [&](GenericResultAccessorC& a, const char* name) { a.attachPointResult(&result, name); },
         [](GenericResultAccessorC& a) { a.attachPointResult(nullptr, "x"); },
         [&] { return result.peekGenericPointResData(); }},
        {"measurement",
         [&](GenericResultAccessorC& a, const char* name) { a.attachRexaMeasResult(&measurement, name); },
         [](GenericResultAccessorC& a) { a.attachRexaMeasResult(nullptr, "x"); },
         [&] { return measurement.peekMeasurementResult(); }},
    };
    for (const OwnerT& owner : owners) {
        SCOPED_TRACE(owner.name);
        {
            GenericResultAccessorC accessor;
            // The refused null owner comes first on the same accessor, which shows that it can
            // still be attached afterwards.
            EXPECT_EQ(dbErrorOf([&] { owner.attachNull(accessor); }), 20003u);
            owner.attach(accessor, "Staked");
            accessor.setVariant("dist", VariantC(VariantC::VT_Double, 1.25));
            ASSERT_NE(owner.peek(), nullptr);
            EXPECT_STREQ(owner.peek()->getResultType(), "Staked");
            EXPECT_EQ(accessor.getCapacity(), 15000u);
            // Both sizes come from one block. By the serialized layout it is 5 header bytes and 6
            // for "Staked", then 2 + 4 for the key "dist" and 2 + 8 for the double, 27 in all.
            EXPECT_EQ(accessor.getPayLoadSize(), owner.peek()->getPayLoadSize());
        }
        // Fetched after the first accessor is destroyed. Had its destructor freed the block, the
        // lookup of "dist" below could not work.
        const GenericResultC* block = owner.peek();
        GenericResultAccessorC again;
        // The name counts only when the block is made. Here one exists, so "Other" is ignored and
        // the type stays "Staked".
        owner.attach(again, "Other");
        EXPECT_EQ(owner.peek(), block) << "the owner's block is kept";
        EXPECT_STREQ(block->getResultType(), "Staked");
        VariantC value;
        ASSERT_TRUE(again.getVariant("dist", value));
        EXPECT_EQ(value.getDoubleVal(), 1.25);
        // Unlike a made block, this pointer is not put into a unique_ptr: the owner still holds
        // the block and frees it.
        EXPECT_EQ(again.detach(), block);
        EXPECT_EQ(owner.peek(), block) << "detaching an owner's block leaves it with the owner";
    }
}

// Attaching makes the block of a stored application, which marks it.
TEST_F(GenericResultAccessorTest, AttachingMakesTheStoredApplicationsBlockAndMarksIt)
{
    const std::unique_ptr<ApplicationC> application = storedAccessorApplication();
    d_TransactionC transaction;
    transaction.begin();
    GenericResultAccessorC accessor;
    accessor.attachApplSettings(application.get(), "Settings");
    EXPECT_EQ(application->get_state(), d_ObjectC::Modified);
    // Puts the state back to Stored. Otherwise the next check could not tell a second marking from
    // the first.
    application->mark_clean();
    accessor.attachApplSettings(application.get(), "Settings");
    EXPECT_EQ(application->get_state(), d_ObjectC::Stored) << "an existing block is only attached";
    accessor.setVariant("height", VariantC(VariantC::VT_Double, 2.0));
    EXPECT_EQ(application->get_state(), d_ObjectC::Modified) << "a change through the accessor marks the owner";
    transaction.abort();
}

// Values go to the block with its rules: the checked store, its
// enumeration from the first pair, its sizes.
TEST_F(GenericResultAccessorTest, ValueOperationsAreTheBlocks)
{
    // The capacity of 40 is chosen to run out at the third pair: 5 + 6 for header and "values" is
    // 11, and each one-letter key with a long adds 2 + 1 + 2 + 4 = 9, which gives 29.
    GenericResultC block("values", 40);
    GenericResultAccessorC accessor(&block);
    EXPECT_EQ(dbErrorOf([&] { accessor.setVariant("_a", VariantC(VariantC::VT_Long, 1)); }), 20017u);
    EXPECT_EQ(dbErrorOf([&] { accessor.setVariant(std::string(17, 'k').c_str(), VariantC(VariantC::VT_Long, 1)); }),
              20027u);
    accessor.setVariant("b", VariantC(VariantC::VT_Long, 2));
    // Stored after "b" on purpose, so that the enumeration below shows key order and not the order
    // of storing.
    accessor.setVariant("a", VariantC(VariantC::VT_Long, 1));
    // A double needs 2 + 1 + 2 + 8 = 13 bytes, and 29 + 13 = 42 is above 40.
    EXPECT_EQ(dbErrorOf([&] { accessor.setVariant("c", VariantC(VariantC::VT_Double, 3.0)); }), 20020u);
    const VariantC eight(VariantC::VT_Double, 8.0);
    EXPECT_EQ(accessor.getSizeOfPair("abc", eight), block.getSizeOfPair("abc", eight));
    EXPECT_EQ(accessor.getPayLoadSize(), block.getPayLoadSize());
    EXPECT_EQ(accessor.getCapacity(), 40u);

    char key[GenericResultC::kKeyBufferSize] = {};
    VariantC value;
    std::string keys;
    // The block keeps the cursor: getFirstVariant sets it to the first pair, getNextVariant moves
    // it on, and false from either ends the loop. An empty block would end it at once.
    for (bool more = accessor.getFirstVariant(key, value); more; more = accessor.getNextVariant(key, value)) {
        keys += key;
        keys += std::to_string(value.getLongVal());
    }
    EXPECT_EQ(keys, "a1b2");
    // The store refused for lack of room left no pair behind.
    EXPECT_FALSE(accessor.getVariant("c", value));
}

}  // namespace
