/*
 * Runs a change on a freshly made stored object and compares the object's text and state before
 * and after. Setter limits and plain refusals share one refusal check, which opens a transaction
 * only if the case asks for one. The checks are EXPECT, which does not return on failure, so the
 * abort after them is still reached.
 */
#include "ODM_SetterLimitCheck.h"

#include "ODM_LockTestSupport.h"

#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

namespace OdmTest {

namespace {

// The refusal, on an object of its own; the error's text must hold
// `message` when one is given.
void expectRefusedWith(const RefusedChangeCaseT& refusal, const char* message)
{
    std::unique_ptr<ODM::d_ObjectC> object = refusal.makeStored();
    const std::string before = refusal.show(*object);
    ODM::d_TransactionC transaction;
    if (refusal.inTransaction) {
        transaction.begin();
    }
    std::string text;
    EXPECT_EQ(dbErrorOf([&] { refusal.change(*object); }, &text), refusal.error);
    if (message != nullptr) {
        EXPECT_NE(text.find(message), std::string::npos) << text;
    }
    EXPECT_EQ(refusal.show(*object), before) << "the old value stays";
    EXPECT_EQ(object->get_state(), ODM::d_ObjectC::Stored) << "not registered with the transaction";
    if (refusal.inTransaction) {
        transaction.abort();
    }
}

} // namespace

void expectSetterLimit(const SetterLimitCaseT& setter)
{
    SCOPED_TRACE(setter.name);
    if (setter.overLimit) {
        // The over-limit call becomes the refused change; true puts it inside a transaction, so a
        // missing transaction cannot cause the error.
        expectRefusedWith({setter.name, setter.error, true, setter.makeStored, setter.overLimit, setter.show},
                          setter.message);
    }
    std::unique_ptr<ODM::d_ObjectC> object = setter.makeStored();
    const std::string before = setter.show(*object);
    ODM::d_TransactionC transaction;
    transaction.begin();
    std::string message;
    EXPECT_EQ(dbErrorOf([&] { setter.atLimit(*object); }, &message), 0u) << message;
    // The at-limit value must differ from the one makeStored gives, or this fails even for a
    // working setter.
    EXPECT_NE(setter.show(*object), before);
    EXPECT_EQ(object->get_state(), ODM::d_ObjectC::Modified);
    transaction.abort();
}

void expectRefused(const RefusedChangeCaseT& refusal)
{
    SCOPED_TRACE(refusal.name);
    expectRefusedWith(refusal, nullptr);
}

} // namespace OdmTest
