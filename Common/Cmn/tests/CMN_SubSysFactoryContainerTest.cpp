/*
 * Drives the process-wide factory container through its error codes and one full register, look up
 * and remove cycle. The order matters: slot 3 must be empty at the start, and the test empties it
 * again so that no pointer to its local factory stays behind.
 */
#include "Cmn/CMN_SubSysFactoryContainer.h"

#include "Cmn/CMN_CommonMainError.h"
#include "Cmn/CMN_SubSysFactoryI.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using CMN::SubSysFactoryContainerC;
using CMN::SubSysFactoryContainerErrorC;

class NoComponentFactoryC : public CMN::SubSysFactoryI {
public:
    BSS::TSK::SysComponentContainerC* createSubSys() override { return nullptr; }
    BSS::TSK::SysComponentContainerC* getSubSys() override { return nullptr; }
    void removeSubSys() override { ++removed; }
    int removed = 0;
};

// Returns 0 when the call throws nothing; exceptions of another type pass through and fail the
// test.
long codeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const SubSysFactoryContainerErrorC& e) {
        return e.getCode();
    }
    return 0;
}

TEST(CmnSubSysFactoryContainer, RefusesBadIdsNullFactoriesAndDoubleRegistration)
{
    SubSysFactoryContainerC* container = SubSysFactoryContainerC::getInstance();
    ASSERT_EQ(container, SubSysFactoryContainerC::getInstance());
    EXPECT_EQ(container->getCount(), 4);
    NoComponentFactoryC factory;
    // With four slots the valid ids are 0 to 3, so -1 and 4 are the nearest values outside.
    for (short id : {short{-1}, short{4}, short{100}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(codeOf([&] { container->addSubSysFactory(id, &factory); }), 0x3300001);
        EXPECT_EQ(codeOf([&] { container->getSubSysFactory(id); }), 0x3300001);
        EXPECT_EQ(codeOf([&] { container->removeSubSysFactory(id); }), 0x3300001);
    }
    EXPECT_EQ(codeOf([&] { container->addSubSysFactory(3, nullptr); }), 0x3300002);

    container->addSubSysFactory(3, &factory);
    EXPECT_EQ(codeOf([&] { container->addSubSysFactory(3, &factory); }), 0x3300003);
    EXPECT_EQ(container->getSubSysFactory(3), &factory);

    // Removing lets the factory destroy its component and frees the slot.
    container->removeSubSysFactory(3);
    EXPECT_EQ(factory.removed, 1);
    EXPECT_EQ(container->getSubSysFactory(3), nullptr);
    // Removing from an empty slot is accepted and reaches no factory, so the count stays at 1.
    container->removeSubSysFactory(3);
    EXPECT_EQ(factory.removed, 1);
}

} // namespace
