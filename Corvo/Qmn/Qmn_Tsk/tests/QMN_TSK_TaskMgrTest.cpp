/*
 * Checks the firmware's task manager at each of its id ranges: its own rows, the ids forwarded to
 * the common table, and ids beyond both. The expected firmware rows are written out again here, so
 * a change to the table has to be made in both places. The last test goes through real tasks,
 * which find their values through the installed manager.
 */
#include "Qmn/Qmn_Tsk/QMN_TSK_TaskMgr.h"

#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RowT {
    unsigned char id;
    const char* name;
    long priority;
    long stackSize;
};

// Every firmware id with its name, priority and stack size.
const RowT FIRMWARE_ROWS[] = {
    {36, "tP_Main", 5, 102400},        {37, "tP_SensorTest", 250, 50000}, {38, "tP_DatMdb", 200, 50000},
    {39, "tP_TestReplay", 253, 50000}, {40, "tP_OwiPerOut0", 95, 50000},  {41, "tP_OwiPerOut1", 95, 50000},
    {42, "tP_OwiPerOut2", 95, 50000},  {43, "tP_OwiPerOut3", 95, 50000},  {44, "tP_OwiPerOut4", 95, 50000},
    {45, "tP_OwiPerOut5", 95, 50000},  {46, "tP_OwiPerOut6", 95, 50000},  {47, "tP_OwiPerOut7", 95, 50000},
    {48, "tP_SysControl", 98, 50000},  {49, "tP_Owi", 250, 50000},        {50, "tP_WakeUp", 250, 50000},
    {51, "tP_EthPort0", 250, 50000},   {52, "tP_EthPort1", 250, 50000},   {53, "tP_EthPort2", 250, 50000},
};

TEST(QmnTaskMgr, AnswersFirmwareIdsFromItsTable)
{
    QMN::TSK::TaskMgrC manager;
    for (const RowT& row : FIRMWARE_ROWS) {
        SCOPED_TRACE(static_cast<int>(row.id));
        // Wrapped in std::string so that the characters are compared and not the two pointers.
        EXPECT_EQ(std::string(manager.getName(row.id)), row.name);
        EXPECT_EQ(manager.getPriority(row.id), row.priority);
        // Options are 0 in each firmware row, which is why RowT has no field for them.
        EXPECT_EQ(manager.getOptions(row.id), 0);
        EXPECT_EQ(manager.getStackSize(row.id), row.stackSize);
    }
}

TEST(QmnTaskMgr, ForwardsCommonIdsAndRefusesIdsBeyondTheTable)
{
    QMN::TSK::TaskMgrC manager;
    for (unsigned id = 0; id < BSS::TSK::TaskMgrC::TASK_COUNT; ++id) {
        const auto& common = BSS::TSK::TaskMgrC::aTaskOptions[id];
        const auto taskId = static_cast<unsigned char>(id);
        SCOPED_TRACE(id);
        EXPECT_EQ(std::string(manager.getName(taskId)), common.name);
        EXPECT_EQ(manager.getPriority(taskId), common.priority);
        EXPECT_EQ(manager.getOptions(taskId), common.options);
        EXPECT_EQ(manager.getStackSize(taskId), common.stackSize);
    }
    // 54 is the first id past the table (36 + 18) and 255 the largest an unsigned char can hold.
    for (unsigned id : {54u, 100u, 255u}) {
        const auto taskId = static_cast<unsigned char>(id);
        SCOPED_TRACE(id);
        EXPECT_EQ(std::string(manager.getName(taskId)), "tP_DUMMY");
        EXPECT_EQ(manager.getPriority(taskId), -2);
        EXPECT_EQ(manager.getOptions(taskId), -2);
        EXPECT_EQ(manager.getStackSize(taskId), -2);
    }
}

// The manager has to be built first, because the tasks are given just an id and a queue length. Id
// 36 is answered from the firmware's rows, id 9 is forwarded to the common table.
TEST(QmnTaskMgr, TasksBuiltWhileItIsInstalledTakeTheirRows)
{
    QMN::TSK::TaskMgrC manager;
    EXPECT_EQ(BSS::TSK::TaskMgrC::getInstance(), &manager);
    BSS::TSK::CommandTaskC main(36, 4);
    BSS::TSK::CommandTaskC ordex(9, 4);
    EXPECT_STREQ(main.getName(), "tP_Main");
    EXPECT_EQ(main.getPriority(), 5);
    EXPECT_STREQ(ordex.getName(), "tC_Ordex");
    EXPECT_EQ(ordex.getPriority(), 230);
}

} // namespace
