// The survey application base as sub-system 0 of a firmware run: its
// factory and component, the application task's start (stop handler, icons
// bound to the status commands, or none on platform 2) and the stop
// handler, which refuses an unforced stop the screens do not allow and
// otherwise compacts the job storage's code lists and global transformation
// set before the firmware goes off and mainFirmware returns.
#include "GblFirmwareRun.h"

#include "GBL_StopFirmware.h"
#include "GBL_SubSystem.h"

#include "Api/ODM_DbCodeGroup.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbDatabaseInfo.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbTransaction.h"
#include "Api/ODM_DbTransformation.h"
#include "Cmn/CMN_CommonMainError.h"
#include "Cmn/CMN_CommonSystem.h"
#include "Cmn/CMN_SubSysFactoryContainer.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "os/PathCase.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "utilkit/String.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <typeindex>
#include <vector>

namespace GblSubSystemTests {

using GblTest::FirmwareRunTest;

// ----- the factory -----

TEST(GblFactoryTest, KeepsOneComponentOfThreeChildrenUntilItIsRemoved)
{
    GBL::GBLFactoryC factory;
    EXPECT_EQ(CMN::SubSysFactoryContainerC::getInstance()->getSubSysFactory(0), &factory);
    EXPECT_EQ(factory.getSubSys(), nullptr);
    BSS::TSK::SysComponentContainerC* component = factory.createSubSys();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(factory.getSubSys(), component);
    std::vector<std::type_index> children;
    for (BSS::TSK::SysComponentC* c = component->getFirst(); c != nullptr; c = component->getNext(c)) {
        children.emplace_back(typeid(*c));
    }
    const std::vector<std::type_index> expected = {typeid(GBL::GblPresentationMgrTaskC),
                                                   typeid(GBL::ApplicationTaskC), typeid(GBL::SubSystemC)};
    EXPECT_EQ(children, expected);
    factory.removeSubSys();
    EXPECT_EQ(factory.getSubSys(), nullptr);
    factory.removeSubSys(); // nothing left to remove
    EXPECT_EQ(factory.getSubSys(), nullptr);
}

TEST(GblFactoryTest, ASecondFactoryIsRefusedAndAFactoryNoRunTookBackFreesItsSlot)
{
    {
        GBL::GBLFactoryC first;
        try {
            GBL::GBLFactoryC second;
            ADD_FAILURE() << "a second factory was registered";
        } catch (const CMN::SubSysFactoryContainerErrorC& error) {
            EXPECT_EQ(error.getCode(), 0x3300003);
        }
        EXPECT_EQ(CMN::SubSysFactoryContainerC::getInstance()->getSubSysFactory(0), &first);
    }
    // The firmware never ran: the next run can register.
    EXPECT_EQ(CMN::SubSysFactoryContainerC::getInstance()->getSubSysFactory(0), nullptr);
    GBL::GBLFactoryC next;
    EXPECT_EQ(CMN::SubSysFactoryContainerC::getInstance()->getSubSysFactory(0), &next);
}

// ----- the presentation task -----

// A presentation task whose loop fails to begin.
class FailingPresentationTaskC : public GBL::GblPresentationMgrTaskC {
public:
    void OnTaskStart() override { throw std::runtime_error("the screens cannot start"); }
};

// Its start returns all the same (a start that waited for the loop would
// never return), the task has ended and the loop is unbound.
TEST(GblPresentationTaskTest, AStartWhoseLoopFailsToBeginReturns)
{
    BSS::TSK::TEST::ensureTaskManager();
    FailingPresentationTaskC task;
    task.start(BSS::TSK::StartModeT{});
    EXPECT_TRUE(task.waitForStop(-1));
    EXPECT_FALSE(GUI::PresentationLoopC::IsBound());
}

// ----- the run -----

// A box over the screen: while it is open the screens allow no stop.
class OpenBoxC : public GUI::ModalWindowI {
public:
    void PaintModal(GUI::CanvasC&, const GUI::RectT&) override {}
    void HandleModalKey(uint16_t) override {}
    StringC ModalKeyLabel(int) const override { return {}; }
    void AbortModal() override {}
};

// What the application task had done when it announced the system's start.
class SystemStartWitnessC : public OBS::CommandC {
public:
    SystemStartWitnessC() : m_observer(&SystemStartWitnessC::OnStart, this)
    {
        m_observer.Attach(ABL::GetSystemStartSubject());
    }

    std::atomic<int> starts{0};
    std::atomic<bool> stopHandlerSet{false};
    std::atomic<bool> iconBound{false};

private:
    void OnStart(unsigned short, unsigned long)
    {
        stopHandlerSet = GUI::SubSystemC::GetStopFirmwareHandler() != nullptr;
        iconBound = GUI::DesktopC::Instance()->ChooseIcon(0);
        ++starts;
    }

    OBS::ObserverC m_observer;
};

class GblRunTest : public FirmwareRunTest {
protected:
    // The types of the applications the screens run, oldest first.
    static std::vector<long> applicationTypes()
    {
        return onScreens([] {
            std::vector<long> types;
            for (long i = 0; i < GUI::AppMgntC::Instance()->GetAppCount(); ++i) {
                types.push_back(GUI::AppMgntC::Instance()->GetAppAt(i)->GetType());
            }
            return types;
        });
    }
    // Chooses each of the icons 0 to 4 on the screens; whether each ran.
    static std::vector<bool> chooseIcons()
    {
        return onScreens([] {
            std::vector<bool> ran;
            for (unsigned short icon = 0; icon <= 4; ++icon) {
                ran.push_back(GUI::DesktopC::Instance()->ChooseIcon(icon));
            }
            return ran;
        });
    }
};

TEST_F(GblRunTest, TheComponentRunsAndTheIconsOpenTheStatusScreens)
{
    SystemStartWitnessC witness;
    ASSERT_TRUE(startFirmware()) << QMN::FirmwareStatusC::get().failure;
    // The component is one of the root's children.
    BSS::TSK::SysComponentC* component = m_factory->getSubSys();
    ASSERT_NE(component, nullptr);
    bool child = false;
    CMN::CommonSystemC* root = CMN::CommonSystemC::c_poInstance;
    for (BSS::TSK::SysComponentC* c = root->getFirst(); c != nullptr; c = root->getNext(c)) {
        child = child || c == component;
    }
    EXPECT_TRUE(child);

    // The start is announced once, after the stop handler and the icons.
    ASSERT_TRUE(TestSupport::eventually([&] { return witness.starts > 0; }));
    EXPECT_EQ(onScreens([&] { return witness.starts.load(); }), 1);
    EXPECT_TRUE(witness.stopHandlerSet);
    EXPECT_TRUE(witness.iconBound);

    // Icons 0 to 4: position, satellite (twice), real-time and logging
    // status, the library's own screens, each in an application of its
    // command's type, the real-time
    // one opening while the receiver takes corrections.
    QCF::RtmeInConfigC input;
    QCF::RtmeInConfigItemC entry;
    entry.setActive(true);
    entry.setPort(1);
    entry.m_ucFormat = QCF::FORMAT_RTCM3;
    input.m_vecItems = {entry};
    ASSERT_EQ(input.activate(false), CPI::RC_OK);
    // The witness opened the position status once already.
    EXPECT_EQ(chooseIcons(), std::vector<bool>(5, true));
    EXPECT_EQ(applicationTypes(), (std::vector<long>{411, 411, 413, 413, 412, 406}));

    stopFirmware();
    joinFirmware();
    EXPECT_EQ(m_factory->getSubSys(), nullptr);
    EXPECT_EQ(CMN::SubSysFactoryContainerC::getInstance()->getSubSysFactory(0), nullptr);
    EXPECT_EQ(GUI::SubSystemC::GetStopFirmwareHandler(), nullptr) << "the task took its handler back";
}

TEST_F(GblRunTest, OnPlatform2NoIconIsBoundButTheStopHandlerIsThere)
{
    GUI::SubSystemC::SetPlatform(2);
    SystemStartWitnessC witness;
    ASSERT_TRUE(startFirmware()) << QMN::FirmwareStatusC::get().failure;
    ASSERT_TRUE(TestSupport::eventually([&] { return witness.starts > 0; }));
    EXPECT_TRUE(witness.stopHandlerSet);
    EXPECT_EQ(chooseIcons(), std::vector<bool>(5, false));
    EXPECT_TRUE(applicationTypes().empty());
}

// The file `name` in `directory` (its case as the storage made it), or an
// empty path.
std::filesystem::path storedFile(const std::string& directory, const std::string& name)
{
    const std::filesystem::path path = OS::resolvePathCase(directory + name);
    return std::filesystem::exists(path) ? path : std::filesystem::path();
}

ino_t inodeOf(const std::filesystem::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(GblRunTest, AnUnforcedStopTheScreensRefuseShows4211AndAForcedOneCompactsAndStops)
{
    // A code list and the global transformation set in the card's jobs.
    const std::string jobs =
        ABL::AppSystemInfoC::Instance()->GetDatabasePath(ABL::AppSystemInfoC::DEVICE_CF_CARD, 0);
    ASSERT_FALSE(jobs.empty());
    std::filesystem::create_directories(jobs);
    {
        // A code list that holds a code group, and an empty one, which has
        // no file to compact.
        ODM::DbConnectionC connection;
        ASSERT_TRUE(connection.SelectStorageType(nullptr));
        connection.Connect(jobs.c_str());
        for (const char* name : {"Empty", "Codes"}) {
            ODM::DbDatabaseInfoC info;
            info.SetDatabaseName(name);
            connection.CreateDatabase(info);
            ODM::DbDatabaseC codeList(name);
            codeList.UseConnection(&connection);
            codeList.Open(info, ODM::AS_Read_Write);
            ODM::DbTransactionC transaction;
            transaction.Begin(true, false);
            codeList.GetJobObject()->SetKind(ODM::DbJobC::KindT{1});
            if (std::string(name) == "Codes") {
                ODM::DbCodeGroupC::CreateCodeGroup(&codeList)->SetName(u"Trees");
            }
            transaction.Commit();
            codeList.Close();
        }
    }
    {
        ODM::DbConnectionC connection;
        ASSERT_TRUE(connection.SelectStorageType(nullptr));
        connection.Connect(jobs.c_str());
        ODM::DbDatabaseC global(connection.GetGlobalTrafoSetName());
        global.UseConnection(&connection);
        global.Open(connection.GetGlobalTrafoSetName(), ODM::AS_Read_Write);
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        ODM::DbTransformationC::CreateTransformation(&global)->SetName(u"Datum");
        transaction.Commit();
        global.Close();
    }
    const std::filesystem::path codeList = storedFile(jobs, "Codes.X06");
    const std::filesystem::path trafoSet = storedFile(jobs, "TRFSET.DAT");
    ASSERT_FALSE(codeList.empty());
    ASSERT_FALSE(trafoSet.empty());
    const ino_t codeListBefore = inodeOf(codeList);
    const ino_t trafoSetBefore = inodeOf(trafoSet);

    ASSERT_TRUE(startFirmware()) << QMN::FirmwareStatusC::get().failure;
    OpenBoxC box;
    const StringC message = onScreens([&] {
        GUI::DesktopC::Instance()->PushModal(&box);
        GUI::DesktopC::Instance()->MessageClear();
        GUI::SubSystemC::GetStopFirmwareHandler()->StopFirmware(false);
        return GUI::DesktopC::Instance()->GetMessage();
    });
    EXPECT_EQ(message, StringC(0, StopFirmwareC::TOK_STOP_NOT_ALLOWED));
    EXPECT_EQ(QMN::FirmwareStatusC::get().state, QMN::FirmwareStateT::RUNNING);
    EXPECT_EQ(inodeOf(codeList), codeListBefore) << "a refused stop compacts nothing";

    // Forced, the stop does not ask the screens: the box stays open.
    onScreens([] { GUI::SubSystemC::GetStopFirmwareHandler()->StopFirmware(true); });
    joinFirmware();
    GUI::DesktopC::Instance()->PopModal(&box);
    EXPECT_EQ(QMN::FirmwareStatusC::get().state, QMN::FirmwareStateT::SWITCHED_OFF);
    // Each file was replaced by its compacted copy, which the storage reads.
    EXPECT_NE(inodeOf(codeList), codeListBefore);
    EXPECT_NE(inodeOf(trafoSet), trafoSetBefore);
    EXPECT_TRUE(storedFile(jobs, "Empty.X06").empty());
    ODM::DbConnectionC connection;
    ASSERT_TRUE(connection.SelectStorageType(nullptr));
    connection.Connect(jobs.c_str());
    ODM::DbDatabaseC global(connection.GetGlobalTrafoSetName());
    global.UseConnection(&connection);
    global.Open(connection.GetGlobalTrafoSetName(), ODM::AS_Read_Write);
    global.Close();
}

} // namespace GblSubSystemTests
