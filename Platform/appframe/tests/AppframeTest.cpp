/*
 * Checks that the framework's running state follows the toolkit's flag, and that the controller,
 * command and combo line containers register, look up and drop factories by key. The containers
 * are reached through Instance and outlive a test, so the second test ends with each of them empty
 * again. The stub factories create nothing; the lookups only compare their addresses.
 */
#include "appframe/ABL_ComboLineFactory.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_SystemRunning.h"
#include "uikit/GUI_SubSystem.h"

#include <gtest/gtest.h>

namespace {

// Factories the containers only hold, never ask.
struct HeldControllerFactoryC : ABL::ControllerFactoryI {
    GUI::ControllerC* CreateController() override { return nullptr; }
};
struct HeldCommandFactoryC : ABL::CommandFactoryI {
    HeldCommandFactoryC() : ABL::CommandFactoryI(0, 0, 0) {}
    long GetCommandType() const override { return 0; }
    UTL::CommandI* CreateCommandObject() override { return nullptr; }
};
struct HeldComboLineFactoryC : ABL::ComboLineFactoryI {
    HeldComboLineFactoryC() : ABL::ComboLineFactoryI(0, 0) {}
    GUI::ComboLineCtrlC* CreateComboLineCtrl() override { return nullptr; }
};

TEST(AppframeTest, SystemRunsWhileTheToolkitRuns)
{
    EXPECT_FALSE(ABL::IsSystemRunning());
    GUI::SubSystemC::SetRunning(true);
    EXPECT_TRUE(ABL::IsSystemRunning());
    // The flag is shared by the whole process, so it is put back before another test can see it.
    GUI::SubSystemC::SetRunning(false);
    EXPECT_FALSE(ABL::IsSystemRunning());
}

TEST(AppframeTest, ContainersRegisterByKeyAndCleanupEmptiesEach)
{
    // These factories live on the stack and the containers hold their addresses. Cleanup must
    // therefore drop the entries without deleting the objects, and no entry may remain when the
    // test returns.
    HeldControllerFactoryC controller, otherController;
    HeldCommandFactoryC command;
    HeldComboLineFactoryC comboLine, otherComboLine;
    auto* controllers = ABL::ControllerFactoryContainerC::Instance();
    auto* commands = ABL::CommandFactoryContainerC::Instance();
    auto* comboLines = ABL::ComboLineFactoryContainerC::Instance();

    EXPECT_TRUE(controllers->RegisterFactory(101, &controller));
    EXPECT_FALSE(controllers->RegisterFactory(101, &otherController)); // the first stays
    // A null factory is refused and leaves no entry, so the lookup of 102 below finds nothing.
    EXPECT_FALSE(controllers->RegisterFactory(102, nullptr));
    EXPECT_EQ(controllers->GetFactory(101), &controller);
    EXPECT_EQ(controllers->GetFactory(102), nullptr);

    EXPECT_TRUE(commands->RegisterFactory(412, &command));
    EXPECT_TRUE(comboLines->RegisterFactory(60, &comboLine));
    EXPECT_TRUE(comboLines->RegisterFactory(60, &otherComboLine, 10005)); // another text application
    EXPECT_EQ(comboLines->GetFactory(60), &comboLine);
    EXPECT_EQ(comboLines->GetFactory(60, 10005), &otherComboLine);
    // Only the entry for application 10005 goes; key 60 without an application keeps its own
    // factory.
    ABL::ComboLineFactoryContainerC::UnRegisterFactory(60, 10005);
    EXPECT_EQ(comboLines->GetFactory(60, 10005), nullptr);
    EXPECT_EQ(comboLines->GetFactory(60), &comboLine);

    ABL::CommandFactoryContainerC::Cleanup();
    EXPECT_EQ(commands->GetCount(), 0u);
    EXPECT_EQ(controllers->GetCount(), 1u); // each container on its own
    ABL::ComboLineFactoryContainerC::Cleanup();
    ABL::ControllerFactoryContainerC::Cleanup();
    EXPECT_EQ(comboLines->GetCount(), 0u);
    EXPECT_EQ(controllers->GetFactory(101), nullptr);
    EXPECT_TRUE(controllers->RegisterFactory(101, &otherController)); // free again
    ABL::ControllerFactoryContainerC::UnRegisterFactory(101);
    EXPECT_EQ(controllers->GetCount(), 0u);
}

} // namespace
