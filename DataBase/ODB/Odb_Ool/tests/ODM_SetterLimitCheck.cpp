#include "ODM_SetterLimitCheck.h"

#include "ODM_LockTestSupport.h"

#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

namespace OdmTest {

void expectSetterLimit(const SetterLimitCaseT& setter)
{
    SCOPED_TRACE(setter.name);
    if (setter.overLimit) {
        std::unique_ptr<ODM::d_ObjectC> object = setter.makeStored();
        const std::string before = setter.show(*object);
        ODM::d_TransactionC transaction;
        transaction.begin();
        std::string message;
        EXPECT_EQ(dbErrorOf([&] { setter.overLimit(*object); }, &message), setter.error);
        EXPECT_NE(message.find(setter.message), std::string::npos) << message;
        EXPECT_EQ(setter.show(*object), before) << "the old value stays";
        EXPECT_EQ(object->get_state(), ODM::d_ObjectC::Stored) << "not registered with the transaction";
        transaction.abort();
    }
    std::unique_ptr<ODM::d_ObjectC> object = setter.makeStored();
    const std::string before = setter.show(*object);
    ODM::d_TransactionC transaction;
    transaction.begin();
    std::string message;
    EXPECT_EQ(dbErrorOf([&] { setter.atLimit(*object); }, &message), 0u) << message;
    EXPECT_NE(setter.show(*object), before);
    EXPECT_EQ(object->get_state(), ODM::d_ObjectC::Modified);
    transaction.abort();
}

} // namespace OdmTest
