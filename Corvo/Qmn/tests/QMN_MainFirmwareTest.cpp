/*
 * Runs the complete firmware entry function on a thread of its own and inspects it from the test
 * thread through the static system accessors. A test first prepares what the start will find, such
 * as a registered factory, NV-RAM contents, a debug file or stored settings, then starts the
 * firmware, waits until it reports running, and checks objects and behaviour. Pointers taken from
 * the accessors belong to one run, so they are used before the thread is joined and fetched again
 * after the next start. The final status, the component log and the written files are examined
 * after the join, when the firmware no longer changes them. Several tests run the firmware twice
 * in one fixture to show what survives from one run to the next.
 */
#include "Qmn/QMN_MainFirmware.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Cmn/CMN_CommonSystem.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cmn/CMN_SubSysFactoryContainer.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cmn/tests/ComponentLogOrder.h"
#include "Cmn/tests/TestSubSysFactory.h"
#include "Cpi/CPI_Archive.h"
#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Owi/Qdv/QDV_DeviceDataController.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qmn/QMN_CorvoSystem.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qcf/QCF_SYS_CorvoSystemConfigSet.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Qmn/QMN_CorvoSystem.h"
#include "Qmn/tests/FirmwareRuns.h"
#include "Csc/CSC_RateController.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"
#include "Tst/TST_SEN_TestController.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_MessageRecorder.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cmn/CMN_DBG_DbgConfigurator.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using QMN::FirmwareStateT;
using QMN::FirmwareStatusC;
using CMN::TEST::TestSubSysFactoryC;

// Holds one firmware run at a time together with its surroundings. Members are destroyed in
// reverse order, so the thread object goes first and the test root, whose directory holds the log,
// goes last.
class MainFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_logPath = m_root.dir() + "component.log";
        BSS::DBG::DbgLogMgrC::addFile("Component", m_logPath.c_str());
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body while the firmware is still running. Destroying a
        // joinable std::thread terminates the process, so the run has to be stopped here. After a
        // test that joined by itself, joinable() is false and nothing is stopped twice.
        if (m_firmware.joinable()) {
            QMN::TEST::stopFirmwareAndJoin(m_firmware);
        }
        BSS::DBG::DbgLogMgrC::removeFile("Component");
    }

    // Returns at once, so callers use waitUntilRunning() before they touch the system. An earlier
    // run must have been joined: assigning to a std::thread that is still joinable terminates the
    // process.
    void start()
    {
        m_firmware = std::thread(mainFirmware);
    }
    static bool waitUntilRunning() { return QMN::TEST::firmwareRunsEventually(); }
    void stopAndJoin() { QMN::TEST::stopFirmwareAndJoin(m_firmware); }
    // Takes the log out of the log manager before reading it, so call it after the run whose
    // entries are wanted. A further call, or TearDown, repeats the removal under the same name,
    // and the file itself stays readable.
    std::string readLog()
    {
        BSS::DBG::DbgLogMgrC::removeFile("Component");
        return CMN::TEST::readFile(m_logPath);
    }

    BSS::HAL::TEST::TestRootT m_root;
    std::string m_logPath;
    QMN::TEST::SupervisionOffC m_supervisionOff; // outlives the firmware's thread
    std::thread m_firmware;
};

TEST_F(MainFirmwareTest, RunsWithHeartbeatAndStopsCleanlyInComponentOrder)
{
    TestSubSysFactoryC factory;
    // Registered before the start so that the system finds the factory while it builds its parts.
    // The test never takes the registration back; the run has to do that, which is checked after
    // the stop.
    CMN::SubSysFactoryContainerC::getInstance()->addSubSysFactory(1, &factory);
    start();
    ASSERT_TRUE(waitUntilRunning());
    EXPECT_NE(CMN::CommonSystemAccessorC::getCommonHWController(), nullptr);
    EXPECT_NE(CMN::CommonSystemAccessorC::getCommonLoader(), nullptr);
    EXPECT_NE(CMN::CommonSystemAccessorC::getCommonSystemController(), nullptr);
    EXPECT_FALSE(CMN::CommonSystemAccessorC::getCommonHWController()->wasIrregularShutdown());
    EXPECT_NE(QMN::CorvoSystemAccessorC::getWakeUpController(), nullptr);
    // The accessor answers the system object's own raw-data manager.
    auto* system = dynamic_cast<QMN::CorvoSystemC*>(CMN::CommonSystemC::c_poInstance);
    EXPECT_NE(QMN::CorvoSystemAccessorC::getCorvoDatManager(), nullptr);
    // Besides comparing the pointers, this fails when the instance is not a CorvoSystemC, since
    // the dynamic_cast then gives null.
    EXPECT_TRUE(system != nullptr && QMN::CorvoSystemAccessorC::getCorvoDatManager() == system->getDatManager());
    stopAndJoin();

    // Read after the join, so the state is the final one of the run and not a step on the way
    // down.
    const auto status = FirmwareStatusC::get();
    EXPECT_EQ(status.state, FirmwareStateT::SWITCHED_OFF);
    EXPECT_TRUE(status.failure.empty());
    // A stopped run must leave no instance behind, and the accessors must answer null instead of a
    // pointer to a deleted object. Tests that start twice rely on this.
    EXPECT_EQ(CMN::CommonSystemC::c_poInstance, nullptr);
    EXPECT_EQ(CMN::CommonSystemAccessorC::getCommonHWController(), nullptr);
    EXPECT_EQ(QMN::CorvoSystemAccessorC::getWakeUpController(), nullptr);
    EXPECT_EQ(QMN::CorvoSystemAccessorC::getCorvoDatManager(), nullptr);
    // The factory's component was removed and the registration dropped.
    EXPECT_EQ(factory.removed, 1);
    EXPECT_EQ(CMN::SubSysFactoryContainerC::getInstance()->getSubSysFactory(1), nullptr);

    // The firmware's components follow the root's members, before the
    // factory's; the system controller runs its own in its order.
    std::vector<std::string> order = CMN::TEST::rootComponentOrder();
    // Swaps the name in place, so the firmware's own service controller is expected exactly where
    // the common one stands in the root's order.
    std::replace(order.begin(), order.end(), std::string("BSS::BasicSysServiceControllerC"),
                 std::string("QSS::CorvoSysServiceControllerC"));
    order.insert(std::find(order.begin(), order.end(), "QSS::CorvoSysServiceControllerC"), "QSS::HAL::CorvoTestC");
    // Inserting at end() - 1 puts each name before the last entry, which stays last. From {A, F},
    // adding X and then Y gives {A, X, F} and {A, X, Y, F}, so the names here appear in the order
    // they are written. A new component therefore belongs at its matching place in this sequence.
    order.insert(order.end() - 1, "QDV::DeviceDataControllerC");
    order.insert(order.end() - 1, "DAT::DatManagerC");
    order.insert(order.end() - 1, "QSC::CorvoSystemControllerC");
    order.insert(order.end() - 1, "QCF::CorvoConfiguratorC");
    order.insert(order.end() - 1, "GPI::GpiControllerC");
    order.insert(order.end() - 1, "OWI::ControllerC");
    order.insert(order.end() - 1, "TST::SEN::TestControllerC");
    order.insert(order.end() - 1, "REM::COX::CorvoOrdexC");
    order.insert(order.end() - 1, "WUP::ControllerC");
    CMN::TEST::expectPhasesInOrder(readLog(), order);
    // These three are checked against each other in a list of their own, so nothing is said here
    // about their place among the components above.
    CMN::TEST::expectPhasesInOrder(readLog(), {"QSC::SVY::SurveyControllerC", "QSC::STA::CorvoStatusControllerC",
                                               "QSC::EVT::EventControllerC"});
    EXPECT_EQ(CMN::CommonSystemAccessorC::getCommonSystemController(), nullptr);
}

TEST_F(MainFirmwareTest, PowerKeyStopIsCleanAndLeavesNoIrregularShutdownForTheNextStart)
{
    start();
    ASSERT_TRUE(waitUntilRunning());
    // The power key's manual switch-off ends the run like a shutdown request.
    // The EFI controller tells of the key on its own task, which the shutdown
    // stops before it deletes the controller with the key's subject.
    BSS::HAL::EFIControllerC* efi = CMN::CommonSystemAccessorC::getCommonHWController()->getEFIController();
    ASSERT_TRUE(efi->getTask()->queueCall([efi] { efi->getManualOffSubject()->notify(0, 0); }));
    // Joins without asking for a stop: the key alone has to end the run, and if it did not, the
    // test would hang here. After the join the thread object is free for the second start.
    m_firmware.join();
    EXPECT_EQ(FirmwareStatusC::get().state, FirmwareStateT::SWITCHED_OFF);

    start();
    ASSERT_TRUE(waitUntilRunning());
    // The second run judges how the first one ended, so this is where a running flag left set by
    // the key's switch-off would show.
    EXPECT_FALSE(CMN::CommonSystemAccessorC::getCommonHWController()->wasIrregularShutdown());
    stopAndJoin();
    EXPECT_EQ(FirmwareStatusC::get().state, FirmwareStateT::SWITCHED_OFF);
}

TEST_F(MainFirmwareTest, RunningFlagLeftByAnAbortedRunIsSeenAsIrregularShutdown)
{
    {
        // What a run that ended without stopping leaves in the NV-RAM image.
        BSS::HAL::CommonNvRamControllerC nvram;
        // The block around these objects ends before start(), so the firmware opens the NV-RAM
        // image with its own controllers. The backup is handed over by pointer and is destroyed
        // before the controller, which is why cleanup() is called explicitly while both still
        // exist.
        BSS::HAL::FlashBackupC backup(nullptr);
        nvram.initNvRam(&backup);
        // Set and then kept through cleanup(), where a regular stop would have reset it. The next
        // start takes the set flag as the sign of an aborted run.
        nvram.setSensorRunningFlag(true);
        nvram.cleanup(BSS::TSK::StopModeT{});
    }
    start();
    ASSERT_TRUE(waitUntilRunning());
    EXPECT_TRUE(CMN::CommonSystemAccessorC::getCommonHWController()->wasIrregularShutdown());
    stopAndJoin();
}

// The outside-world interface clears the marks of a remote occupation when
// the last run ended regularly and keeps them after an aborted run.
TEST_F(MainFirmwareTest, RemoteOccupationMarksAreClearedAfterARegularShutdownOnly)
{
    constexpr unsigned char RUNNING_BLOCK = 6;
    // Each pass writes both the mark and the running flag anew, so the aborted case does not
    // depend on what the regular one left behind.
    for (bool aborted : {false, true}) {
        {
            // One backup serves both NV-RAM controllers in turn. It is declared first so that it
            // outlives them, and the first controller is cleaned up before the second one is
            // initialised.
            BSS::HAL::FlashBackupC backup(nullptr);
            QSS::HAL::CorvoNvRamControllerC marks;
            marks.initNvRam(&backup, nullptr);
            const unsigned char running = 1;
            ASSERT_EQ(CPI::RC_OK, marks.writeUserDefData(RUNNING_BLOCK, &running, 1));
            marks.cleanup(BSS::TSK::StopModeT{});
            BSS::HAL::CommonNvRamControllerC nvram;
            nvram.initNvRam(&backup);
            // The loop variable is stored directly as the running flag: false is what a regular
            // stop leaves, true what an aborted run leaves.
            nvram.setSensorRunningFlag(aborted);
            nvram.cleanup(BSS::TSK::StopModeT{});
        }
        start();
        ASSERT_TRUE(waitUntilRunning());
        // 0xFF is neither of the expected values 0 and 1, so a read that reports success without
        // filling in the mark still fails the comparison.
        unsigned char mark = 0xFF;
        unsigned short size = 1;
        ASSERT_EQ(CPI::RC_OK, QMN::CorvoSystemAccessorC::getCorvoHWController()->getNvRamController()->readUserDefData(
                                  RUNNING_BLOCK, &mark, &size));
        // The mark was written as 1 in both passes. It must read 0 when the flag was false and
        // still 1 when the flag was true.
        EXPECT_EQ(aborted ? 1 : 0, mark) << (aborted ? "after an aborted run" : "after a regular run");
        stopAndJoin();
    }
}

TEST_F(MainFirmwareTest, FailedStartIsReportedWithItsReasonAndEndsTheRun)
{
    TestSubSysFactoryC failing(TestSubSysFactoryC::MakesT::FAILURE);
    // Number 2 with a factory that makes a failing component, so the system start itself breaks
    // off.
    const CMN::TEST::FactoryRegistrationC registration(2, &failing);
    start();
    m_firmware.join(); // returns by itself

    const auto status = FirmwareStatusC::get();
    EXPECT_EQ(status.state, FirmwareStateT::FAILED);
    // The reason is searched for two parts, the step that failed and the error code in
    // hexadecimal, so the wording around them may change. The whole text is printed when a part is
    // not found.
    EXPECT_NE(status.failure.find("system start"), std::string::npos) << status.failure;
    EXPECT_NE(status.failure.find("0x3300042"), std::string::npos) << status.failure;
    EXPECT_EQ(CMN::CommonSystemC::c_poInstance, nullptr);
    // The registration object is still in scope here, so the empty entry shows that the failed run
    // dropped the factory by itself. The normal start below depends on it.
    EXPECT_EQ(CMN::SubSysFactoryContainerC::getInstance()->getSubSysFactory(2), nullptr);

    // The next start runs normally.
    start();
    ASSERT_TRUE(waitUntilRunning());
    stopAndJoin();
    EXPECT_EQ(FirmwareStatusC::get().state, FirmwareStateT::SWITCHED_OFF);
}

// Every file under the RAM disk's configuration directories, by path.
std::map<std::string, std::vector<std::uint8_t>> configFiles(const std::string& ramDisk)
{
    // Comparing two of these maps compares paths and contents together: a file added, removed or
    // changed by a single byte makes them unequal.
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const char* dir : {"System", "Config"}) {
        // The directory name is appended directly, so ramDisk has to end with a separator. The
        // iterator throws if the directory does not exist, so call this after a start has created
        // both.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(ramDisk + dir)) {
            if (entry.is_regular_file()) {
                files[entry.path().string()] = TestSupport::readBytes(entry.path());
            }
        }
    }
    return files;
}

TEST_F(MainFirmwareTest, FirstStartWritesTheBuiltInSetsOfTheSensorTypeAndTheNextStartReadsThemBack)
{
    // Must come before start(), because the built-in sets are chosen and written while the
    // firmware starts.
    BSS::HAL::setSensorTypeForSimulation(3);
    const std::string ramDisk = BSS::HAL::PathMapC::getRamDiskPath();
    start();
    ASSERT_TRUE(waitUntilRunning());
    auto* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    ASSERT_NE(configurator, nullptr);
    EXPECT_EQ(configurator, CMN::CommonSystemAccessorC::getCommonConfigurator());
    EXPECT_NE(QMN::CorvoSystemAccessorC::getCorvoSystemController(), nullptr);
    EXPECT_NE(QMN::CorvoSystemAccessorC::getCorvoHWController(), nullptr);
    EXPECT_NE(CMN::CommonSystemAccessorC::getDebugConfigurator(), nullptr);
    // The interface controller answers for the receiver's ports.
    ASSERT_EQ(configurator->getCommonInterfaceController(), configurator->getCorvoInterfController());
    ASSERT_NE(configurator->getCorvoInterfController(), nullptr);
    // Starts as true so that the false expected below must have been written by the call.
    bool ordex = true;
    EXPECT_EQ(configurator->isOrdexPort(1, &ordex), CPI::RC_OK);
    EXPECT_FALSE(ordex);
    EXPECT_EQ(configurator->isOrdexPort(6, &ordex), CPI::RC_NOTOK);
    QCF::USR::CorvoUserConfigSetC* user = nullptr;
    // The call fills in the pointer to the active user set. The set belongs to the configurator's
    // run, so the test does not delete it and asks again after the restart.
    configurator->getCorvoConfigSet(user);
    CCF::InfoConfigC info;
    user->getInfoConfig(info);
    EXPECT_EQ(std::u16string(info.getName()), u"PP Static(5 sec)");
    EXPECT_EQ(info.getSetKind(), CCF::InfoConfigC::SET_FACTORY_DEFAULT);
    QCF::RawDataLogConfigC log;
    EXPECT_EQ(log.get(), CPI::RC_OK);
    EXPECT_EQ(log.getData().logMode, 1);
    // 5000 milliseconds, which agrees with the 5 sec in the set's name.
    EXPECT_EQ(log.getData().staticRate, 5000u);
    QCF::PositionConfigC position;
    EXPECT_EQ(position.get(), CPI::RC_OK);
    EXPECT_EQ(position.getPositionRate(), 200u);
    // The set's built-in archive holds the application records, version 1.
    for (unsigned long key : {1ul, 53ul, 416ul}) {
        CPI::ConfigSetArchiveC archive(0, key);
        ASSERT_TRUE(archive.Load()) << key;
        unsigned long version = 0;
        EXPECT_TRUE(archive.GetVersionNumber(&version));
        EXPECT_EQ(version, 1u);
    }
    CPI::ConfigSetArchiveC other(10021, 1);
    EXPECT_TRUE(other.Load());
    // The survey's logging slot took the set's raw-data log.
    DAT::DatManagerC* manager = QMN::CorvoSystemAccessorC::getCorvoDatManager();
    ASSERT_NE(manager, nullptr);
    DAT::MDB::MdbConfigRecorderC slot;
    // Expects the same mode 1 and rate 5000 as read from the raw-data log above, this time from
    // the recorder's side, so the start must have passed the settings on and not just loaded them.
    ASSERT_EQ(manager->getMultiMDBControl()->getLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, slot), 0);
    EXPECT_EQ(slot.getMdbLogMode(), 1);
    EXPECT_EQ(slot.getLoggingRateStatic(), 5000u);
    // The system set on the RAM disk is the built-in one, as written.
    EXPECT_EQ(TestSupport::readBytes(ramDisk + "System/system.ffg"),
              QCF::SYS::CorvoSystemConfigSetC::getDefaultSetImage());
    EXPECT_TRUE(std::filesystem::exists(ramDisk + "System/system.afg"));
    stopAndJoin();
    ASSERT_EQ(FirmwareStatusC::get().state, FirmwareStateT::SWITCHED_OFF);
    EXPECT_EQ(QMN::FirmwareStatusC::get().failure, "");

    const auto first = configFiles(ramDisk);
    size_t sets = 0;
    for (const auto& [path, bytes] : first) {
        // Counts paths that end in ".ffg". The length test comes first because size() - 4 would
        // wrap around for a shorter path and compare() would throw. For "system.ffg", ten
        // characters long, compare() looks at the four from index 6.
        sets += path.size() > 4 && path.compare(path.size() - 4, 4, ".ffg") == 0 ? 1 : 0;
    }
    EXPECT_EQ(sets, 4u); // the system set and three user sets

    start();
    ASSERT_TRUE(waitUntilRunning());
    // The configurator of the first run is gone with that run, so it is looked up again, this time
    // through the common accessor.
    configurator = dynamic_cast<QCF::CorvoConfiguratorC*>(CMN::CommonSystemAccessorC::getCommonConfigurator());
    ASSERT_NE(configurator, nullptr);
    configurator->getCorvoConfigSet(user);
    user->getInfoConfig(info);
    EXPECT_EQ(std::u16string(info.getName()), u"PP Static(5 sec)");
    EXPECT_EQ(configurator->getConfigurationStatus(), 0);
    stopAndJoin();
    // The second start must read the sets and leave them alone: the same files with the same bytes
    // as after the first run.
    EXPECT_EQ(configFiles(ramDisk), first);
    EXPECT_EQ(QMN::CorvoSystemAccessorC::getCorvoConfigurator(), nullptr);
}

TEST_F(MainFirmwareTest, TheExternalSensorsStoreServesTheStatusControllerAndTakesTheLoggingSettings)
{
    start();
    ASSERT_TRUE(waitUntilRunning());
    auto* system = dynamic_cast<QMN::CorvoSystemC*>(CMN::CommonSystemC::c_poInstance);
    ASSERT_NE(system, nullptr);
    QDV::DeviceDataControllerC* store = system->getDeviceDataController();
    ASSERT_NE(store, nullptr);
    // Asked through the common base class, the system must answer the same store as through its
    // own type.
    EXPECT_EQ(CMN::CommonSystemC::c_poInstance->getDeviceDataController(), store);
    QSC::STA::CorvoStatusControllerC* status = system->getCorvoSystemController()->getCorvoStatusController();
    EXPECT_EQ(status->getDataDeviceSubject(), store->getDataDeviceSubject());
    // Key 4 ties the steps together: it is registered here, the record handed to the store below
    // carries it, and the status controller is asked for it afterwards. Once the interface is
    // removed, the same question is answered with RC_NA.
    ASSERT_EQ(status->addDataInterface(4, QDV::QDV_DATA::KIND_TILT), CPI::RC_OK);
    QDV::QDV_DATA tilt;
    tilt.kind = QDV::QDV_DATA::KIND_TILT;
    tilt.key = 4;
    tilt.tiltN = 0.002;
    tilt.tiltNValid = 1;
    store->updateDeviceData(tilt);
    QDV::QDV_DATA record;
    ASSERT_EQ(status->getDeviceData(4, record), CPI::RC_OK);
    EXPECT_DOUBLE_EQ(record.tiltN, 0.002);
    EXPECT_EQ(status->removeDataInterface(4), CPI::RC_OK);
    EXPECT_EQ(status->getDeviceData(4, record), CPI::RC_NA);

    // The common part serves the store's ASCII input.
    EXPECT_EQ(status->getAsciiInputSubject(), store->getAsciiInputSubject());
    CDV::ASC::AsciiInputDataT line{};
    line.source = 2;
    // The size is that of one text row, so a longer line would be cut and still end with a zero.
    std::snprintf(line.text[0], sizeof line.text[0], "PT 17 1.500");
    line.matched[0] = 1;
    ASSERT_EQ(store->newAsciiInputData(line, 1), CPI::RC_OK);
    CDV::ASC::AsciiInputDataT read{};
    ASSERT_EQ(status->getAsciiInputData(read), CPI::RC_OK);
    EXPECT_STREQ(read.text[0], "PT 17 1.500");
    EXPECT_EQ(read.source, 2);

    // The raw-data log tells the store its static rate and medium.
    QCF::RawDataLogConfigC log;
    EXPECT_EQ(log.get(), CPI::RC_OK);
    // Works on a copy of the settings, so the changes count once setData() has put them back and
    // activate() has been called. Fields not touched here keep their active values.
    QCF::RawDataLogConfigC::DataT data = log.getData();
    data.staticRate = 5000;
    data.storageMedium = BSS::HAL::MEM_CFCARD;
    log.setData(data);
    ASSERT_EQ(log.activate(true), 0);
    EXPECT_EQ(store->getLoggingRate(), 5000u);
    EXPECT_EQ(store->getMemoryDevice(), BSS::HAL::MEM_CFCARD);
    stopAndJoin();
}

TEST_F(MainFirmwareTest, RingBuffersAreAppliedToTheSlotsTheirNumbersName)
{
    start();
    ASSERT_TRUE(waitUntilRunning());
    DAT::DatManagerC* manager = QMN::CorvoSystemAccessorC::getCorvoDatManager();
    ASSERT_NE(manager, nullptr);
    DAT::MDB::MultiMDBControlC* control = manager->getMultiMDBControl();
    QCF::RawDataRingBufferConfigC rings;
    EXPECT_EQ(rings.get(), CPI::RC_OK);
    auto buffer = rings.getBuffer(2);
    buffer.staticRate = 200;
    rings.setBuffer(2, buffer);
    buffer.staticRate = 300; // the same slot again, later in the list
    // The copy taken from entry 2 keeps its number, so entry 5 now names slot 2 as well. Entry 2
    // asks for rate 200 and entry 5 for 300; the later entry wins and the slot ends at 300.
    rings.setBuffer(5, buffer);
    ASSERT_EQ(rings.activate(true), 0);
    DAT::MDB::MdbConfigRecorderC slot;
    ASSERT_EQ(control->getLogConfig(2, slot), 0);
    EXPECT_EQ(slot.getLoggingRateStatic(), 300u);

    // A buffer whose number is no slot is refused; the others are applied,
    // then the failed activation puts the previous buffers back.
    auto refused = rings.getBuffer(7);
    refused.number = 11;
    rings.setBuffer(7, refused);
    buffer.staticRate = 400;
    rings.setBuffer(5, buffer);
    // Entry 5 now asks slot 2 for 400 while entry 7 names the impossible slot 11. The activation
    // reports the error, and slot 2 must be back at 300 afterwards, not left at 400.
    EXPECT_EQ(rings.activate(true), 0x200001a);
    ASSERT_EQ(control->getLogConfig(2, slot), 0);
    EXPECT_EQ(slot.getLoggingRateStatic(), 300u);
    // A fresh object is needed, because rings still holds the refused values 11 and 400. Reading
    // the active settings must give number 7 and rate 300 again.
    QCF::RawDataRingBufferConfigC active;
    EXPECT_EQ(active.get(), CPI::RC_OK);
    EXPECT_EQ(active.getBuffer(7).number, 7);
    EXPECT_EQ(active.getBuffer(5).staticRate, 300u);
    stopAndJoin();
}

// A ring buffer switched on is stored with the settings; the next start of
// the firmware runs it from the stored settings without being asked.
TEST_F(MainFirmwareTest, AStoredRingBufferRunsFromTheNextStart)
{
    start();
    ASSERT_TRUE(waitUntilRunning());
    QCF::RawDataRingBufferConfigC rings;
    EXPECT_EQ(rings.get(), CPI::RC_OK);
    auto buffer = rings.getBuffer(4);
    buffer.on = true;
    buffer.storageMedium = BSS::HAL::MEM_CFCARD;
    buffer.continueFlag = 2;
    buffer.numberOfFiles = 2;
    // 600000 milliseconds, so a file is split off after ten minutes, far longer than the test
    // runs.
    buffer.fileSplitTime = BSS::TIM::GpsC(0, 600000);
    rings.setBuffer(4, buffer);
    ASSERT_EQ(rings.activate(true), 0);
    stopAndJoin();

    start();
    ASSERT_TRUE(waitUntilRunning());
    DAT::DatManagerC* manager = QMN::CorvoSystemAccessorC::getCorvoDatManager();
    ASSERT_NE(manager, nullptr);
    DAT::MDB::MultiMDBControlC* control = manager->getMultiMDBControl();
    // Nothing is activated in this second run, so a started recorder can come only from the stored
    // settings. It is polled because the recorder may start after the firmware reports running.
    EXPECT_TRUE(TestSupport::eventually([&] { return control->isRecorderStarted(4); }));
    DAT::MDB::RingBufferStatusDataT status;
    ASSERT_EQ(control->getRingBufferStatus(4, status), 0);
    // The two files configured before the restart, which shows that the details were stored along
    // with the switch.
    EXPECT_EQ(status.files, 2);
    stopAndJoin();
}

} // namespace

TEST_F(MainFirmwareTest, ADebugFileReplaysARecordedLogIntoTheRunningFirmware)
{
    // A log whose one time stamp lies an hour ahead: the replay sets the
    // firmware clock to it. Its external event reaches the measurement
    // engine, which reads the replay instead of its port.
    const BSS::TIM::GpsC stamp =
        BSS::TIM::GpsC::fromTotalMs(BSS::TIM::GpsC::getCurrentTime().getTotalMs() + 3600 * 1000);
    // The time frame comes first and the event is appended behind it, so the replay meets them in
    // that order. Both carry the week of the same stamp.
    auto frame = CIO::QX2::TEST::BodyC().u8(2).u32(stamp.getMilliseconds()).u16(stamp.getWeek()).frame(0xB1);
    // 4711 is the value by which the test recognises this event in the engine later on.
    const auto event = CIO::QX2::TEST::BodyC().u8(1).u8(1).u32(4711).u32(5).u16(stamp.getWeek()).u16(3).u16(0).frame(0x08);
    frame.insert(frame.end(), event.begin(), event.end());
    const std::string directory = CMN::DBG::DbgConfiguratorC::getDebugDirectory();
    std::filesystem::create_directories(directory);
    TestSupport::writeBytes(directory + "replay.qx2", frame);
    // Names the file relative to the debug directory, where it was just written. Both files must
    // be in place before start(), as the firmware reads them by itself.
    const std::string line = "QX2REP replay.qx2 0x02\n";
    TestSupport::writeBytes(CMN::DBG::DbgConfiguratorC::getFilePath(), std::vector<std::uint8_t>(line.begin(), line.end()));

    start();
    ASSERT_TRUE(waitUntilRunning());
    EXPECT_TRUE(TestSupport::eventually([] {
        auto* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
        return configurator != nullptr && configurator->getCorvoInterfController()->getReplayDispatcher() != nullptr;
    }));
    // The clock runs on after being set, so it is compared with >= and not for equality. The stamp
    // lies 3,600,000 milliseconds ahead, so the condition cannot come true by waiting alone.
    EXPECT_TRUE(TestSupport::eventually([&] {
        return BSS::TIM::GpsC::getCurrentTime().getTotalMs() >= stamp.getTotalMs();
    }));
    CDV::MEC::MeasEngControllerC* engine = QMN::CorvoSystemAccessorC::getCorvoConfigurator()->getMeasEngController();
    EXPECT_TRUE(TestSupport::eventually([&] {
        CIO::QX2::Msg08BodyT body{};
        return engine->getEventData(1ul, body) && body.ulValue2 == 4711;
    })) << "the engine did not get the replayed event";
    EXPECT_EQ(engine->getReadPort(), nullptr);
    EXPECT_EQ(engine->getWritePort(), nullptr);
    stopAndJoin();
    // The offset is static and would outlive the run, leaving later tests in this process with a
    // clock that is an hour ahead.
    BSS::TIM::GpsC::c_llSysTimeOffset = 0;
}

TEST_F(MainFirmwareTest, TheCycleTestSwitchesTheFirmwareOffAndRunsACycleAtTheNextStart)
{
    start();
    ASSERT_TRUE(waitUntilRunning());
    auto* system = dynamic_cast<QMN::CorvoSystemC*>(CMN::CommonSystemC::c_poInstance);
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->getTestController()->startTest(), CPI::RC_OK);
    // The begin switches the system off by itself.
    m_firmware.join();
    EXPECT_EQ(FirmwareStatusC::get().state, FirmwareStateT::SWITCHED_OFF);

    start();
    ASSERT_TRUE(waitUntilRunning());
    // The system of the first run was deleted when that run ended, so the pointer is fetched again
    // before use.
    system = dynamic_cast<QMN::CorvoSystemC*>(CMN::CommonSystemC::c_poInstance);
    ASSERT_NE(system, nullptr);
    TST::SEN::TestControllerC* test = system->getTestController();
    // The test was started in the previous run and not in this one, so its state must have been
    // carried over the switch-off.
    EXPECT_TRUE(test->isTestRunning());
    // The cycle positions at the observation interval.
    EXPECT_TRUE(TestSupport::eventually([&] {
        return system->getCorvoSystemController()->getRateController()->getUserPosRate() == 50;
    }));
    EXPECT_EQ(test->stopTest(), CPI::RC_OK);
    // The stop command is accepted first and takes effect later, hence the polling. The report is
    // read after that, so its closing entry is already in the file, and before the firmware stops,
    // because its path comes from the running controller.
    EXPECT_TRUE(TestSupport::eventually([&] { return !test->isTestRunning(); }));
    const auto report = TestSupport::readBytes(test->getLogFilePath());
    const std::string text(report.begin(), report.end());
    EXPECT_NE(text.find("Cycle No. 001"), std::string::npos);
    EXPECT_NE(text.find("Test stopped by stop command"), std::string::npos);
    stopAndJoin();
}

TEST_F(MainFirmwareTest, ADebugFileGivesTheMeasurementEngineItsSerialPort)
{
    const std::string line = "PORT MEC 1\n";
    std::filesystem::create_directories(CMN::DBG::DbgConfiguratorC::getDebugDirectory());
    TestSupport::writeBytes(CMN::DBG::DbgConfiguratorC::getFilePath(), std::vector<std::uint8_t>(line.begin(), line.end()));

    start();
    ASSERT_TRUE(waitUntilRunning());
    auto* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    ASSERT_NE(configurator, nullptr);
    CDV::MEC::MeasEngControllerC* engine = CDV::MEC::MeasEngControllerC::getInstance();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(TestSupport::eventually([&] {
        // Port 1 is the number given in the debug file. Two null pointers would also be equal
        // here, so the check that follows makes sure there really is a port.
        return engine->getReadPort() == configurator->getCorvoInterfController()->getPortAccess(1);
    }));
    EXPECT_NE(engine->getReadPort(), nullptr);
    stopAndJoin();
}

TEST_F(MainFirmwareTest, ADebugFileSetsUpTheTerminalPortADeviceAndARecording)
{
    // Port 4 gets one line with an unknown device and one with no device at all, and must end up
    // without any. The last line tries to climb out of the log folder, which would place its file
    // directly in the debug directory.
    const std::string text = "PORT MEC 1\n"
                             "PORT GUI 2\n"
                             "PORT DEV 3 Laser_Ace_300\n"
                             "PORT DEV 4 No_such_device\n"
                             "PORT DEV 4\n"
                             "QX2LOG rec.qx2 0x3 1\n"
                             "QX2LOG ../outside.qx2 0x3 1\n";
    // Creates the debug directory together with its log subfolder, so that the first recording has
    // a place to go.
    std::filesystem::create_directories(CMN::DBG::DbgConfiguratorC::getDebugDirectory() + "log");
    TestSupport::writeBytes(CMN::DBG::DbgConfiguratorC::getFilePath(), std::vector<std::uint8_t>(text.begin(), text.end()));

    start();
    ASSERT_TRUE(waitUntilRunning());
    auto* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    ASSERT_NE(configurator, nullptr);
    QCF::ITF::CorvoInterfControllerC* interfaces = configurator->getCorvoInterfController();
    ASSERT_NE(configurator->getDbgPortConfigurator(), nullptr);

    // The controller terminal's port never times out.
    EXPECT_EQ(QCF::ITF::TERMINAL_FIXED, interfaces->getTerminalState(2));
    // The device named with "_" for its blanks is the port's device; an
    // unknown name changes nothing.
    CCF::ITF::DeviceProxyPtrT device = interfaces->getRS232PortDevice(3);
    ASSERT_TRUE(device);
    // One element more than the longest name, and zeroed, so the text is terminated even when the
    // name uses the full length.
    char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH + 1] = {};
    device->getName(name);
    EXPECT_EQ(std::u16string(name), u"Laser Ace 300");
    EXPECT_FALSE(interfaces->getRS232PortDevice(4));
    // The recording runs into the debug log folder only.
    ASSERT_NE(interfaces->getRecordingLogger(), nullptr);
    // The first recording must exist inside the log folder. The second check looks at the exact
    // place to which "../outside.qx2" would lead from there.
    EXPECT_TRUE(std::filesystem::exists(CMN::DBG::DbgConfiguratorC::getDebugDirectory() + "log/rec.qx2"));
    EXPECT_FALSE(std::filesystem::exists(CMN::DBG::DbgConfiguratorC::getDebugDirectory() + "outside.qx2"));
    stopAndJoin();
}
