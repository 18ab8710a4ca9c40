/*
 * Runs transfers of configuration sets and station lists between the devices of a test root, with
 * real files and a configurator that stands in for the running system. On the RAM disk a set is a
 * .ffg file with a .afg archive; on the cards both are packed into one .xfg file. Most tests store
 * a set, list the device to get an element, transfer that element and then compare files or list
 * again. The fixture connects the transfer object to the hardware and reports plenty of free
 * space, which one test lowers. Stations go another way: they are merged into the live list
 * through the interface controller.
 */
#include "Cdt/CDT_Transfer.h"
#include "Cdt/CDT_TransferElement.h"
#include "Cdt/CDT_TransferList.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Ccf/Ccf_Itf/tests/CcfItfTestDoubles.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace CDT;
namespace fs = std::filesystem;
using CPI::RC_IVPARAM;
using CPI::RC_NOTOK;
using CPI::RC_OK;

namespace {

// 100 MB, far more than the small sets here need, so that space is no reason for a refusal unless
// a test lowers it.
constexpr unsigned long BIG = 100ul * 1024 * 1024;

// Reads bytes unchanged, so files can be compared exactly. A missing file gives an empty string;
// two missing files would therefore compare equal, which is why exports are first checked not to
// be empty.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets of this receiver carry creator 1, so that its exportable files are
// its own on every device.
class ReceiverUserSetT : public CCF::USR::CommonUserConfigSetC {
public:
    unsigned char getConfigCreator() override { return 1; }
};

// Hands the code under test its active sets and makes new proxies. The active proxy refers to the
// member sets and is built with true; a created one gets sets made with new, to which nothing else
// keeps a pointer, and is built with false.
class ConfiguratorT : public CCF::CommonConfiguratorC {
public:
    CCF::ITF::CommonInterfControllerC* getCommonInterfaceController() override { return interfaces; }
    void getCommonConfigSet(CCF::USR::CommonUserConfigSetC*& set) override { set = &m_user; }
    void getCommonConfigSet(CCF::SYS::CommonSystemConfigSetC*& set) override { set = &m_system; }
    long getActiveConfigSetProxy(CCF::ConfigSetProxyPtrT& proxy) override
    {
        proxy = new CCF::CommonConfigSetProxyC(&m_system, &m_user, true);
        return RC_OK;
    }
    long createConfigSetProxy(CCF::ConfigSetProxyPtrT& proxy) override
    {
        proxy = new CCF::CommonConfigSetProxyC(new CCF::SYS::CommonSystemConfigSetC, new ReceiverUserSetT, false);
        return RC_OK;
    }

    // Null until a test sets it; station transfers then find no live stations and fail.
    CCF::ITF::CommonInterfControllerC* interfaces = nullptr;
    CCF::SYS::CommonSystemConfigSetC m_system;
    ReceiverUserSetT m_user;
};

// Lets the task manager be set up as a member, and so before the hardware and the command task
// that are declared after it.
struct TaskManagerT {
    TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

// The order of the members matters: the task manager and the test root come before the hardware,
// the command task before the interface controller that takes its address, and the card path after
// the root it depends on. The constructor then makes the default directories and connects the
// transfer object, so that each test starts with empty devices.
class LiveTransferTest : public ::testing::Test {
protected:
    LiveTransferTest()
    {
        FIL::PathMapC::createDefDir(DEVICE_INTERNAL_MEMORY);
        FIL::PathMapC::createDefDir(DEVICE_CF_CARD);
        FIL::PathMapC::createDefDir(DEVICE_RAM_DISK);
        hardware.getMemDeviceController()->setFreeMemorySpace(BIG, BIG, BIG, BIG, BIG, BIG, BIG, BIG, 0x0F, true);
        transfer.connect(&hardware);
        transfer.connect(hardware.getMemDeviceController());
        // The system set a start writes: activating a user set records its name there.
        EXPECT_EQ(configurator.m_system.save(), RC_OK);
    }

    // A user set "name" of `kind` stored on the RAM disk as `file`, with an archive.
    void storeSet(const char16_t* name, const char* file, const char* description = "",
                  unsigned char kind = CCF::InfoConfigC::SET_NORMAL)
    {
        ReceiverUserSetT set;
        CCF::InfoConfigC info;
        info.setName(name);
        info.setSetKind(kind);
        // Widens the description character by character and stops one short of the buffer, whose
        // zeros then end the text.
        char16_t text[CCF::InfoConfigC::TEXT_LENGTH] = {};
        for (unsigned i = 0; description[i] != '\0' && i + 1 < CCF::InfoConfigC::TEXT_LENGTH; ++i) {
            text[i] = static_cast<char16_t>(description[i]);
        }
        info.setDescription(text);
        info.setFileName(file);
        CCF::ConfigSetProxyPtrT proxy(new CCF::CommonConfigSetProxyC(nullptr, &set, true));
        // The name, kind and file name are given only in the info, so it has to be put into the
        // set before the set is saved.
        ASSERT_EQ(info.activate(proxy, false), RC_OK);
        ASSERT_EQ(set.save(), RC_OK);
        // The content is arbitrary but must not be empty, since an empty archive cannot be packed.
        std::ofstream(root.ramDisk("Config/") + file + ".afg", std::ios::binary) << "archive of " << file;
    }

    // The sets the lists show on `device`.
    ConfigurationTransferListC list(DeviceType device, long expected = RC_OK)
    {
        // The expected result is checked here, so a test that wants a refusal passes the code and
        // ignores the list.
        ConfigurationTransferListC sets;
        EXPECT_EQ(sets.CreateList(device), expected);
        return sets;
    }

    // Makes the set in `file` the running one.
    void activate(const char* file)
    {
        CCF::ConfigSetProxyPtrT proxy;
        // Goes the way of a user's choice: a fresh proxy loads the user set from its file and then
        // makes it active in the configurator.
        configurator.createConfigSetProxy(proxy);
        CCF::InfoConfigC info;
        info.setFileName(file);
        ASSERT_EQ(proxy->load(CCF::CommonConfigSetProxyC::CCF_CONFIG_SET_USER, &info), RC_OK);
        ASSERT_EQ(proxy->setActive(CCF::CommonConfigSetProxyC::CCF_CONFIG_SET_USER), RC_OK);
    }

    TaskManagerT taskManager;
    CCF::TEST::TestRootT root;
    BSS::HAL::HardwareControllerC hardware;
    // Its reloads are never run here: the tests read the lists themselves.
    BSS::TSK::CommandTaskC configuratorTask{16, 16};
    CCF::ITF::TEST::FakeInterfControllerC interfaces{&configuratorTask};
    ConfiguratorT configurator;
    TransferC transfer;
    const std::string cf = std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Config/";
};

TEST_F(LiveTransferTest, SetTravelsCardToRamDiskAndBackUnchanged)
{
    storeSet(u"Survey", "00000000", "north site");
    // Both files are kept in memory, as they are deleted further down and the import has to bring
    // them back byte for byte.
    const std::string setFile = readText(root.ramDisk("Config/00000000.ffg"));
    const std::string archive = readText(root.ramDisk("Config/00000000.afg"));

    ConfigurationTransferListC live = list(DEVICE_RAM_DISK);
    ASSERT_EQ(live.getElements().size(), 1u);
    const TransferConfigurationElementC& element = live.getElements()[0];
    EXPECT_EQ(std::u16string(element.getName()), u"Survey");
    EXPECT_EQ(std::u16string(element.getSecondName()), u"north site");
    // The element carries the name of the packed form although only the .ffg and .afg files exist
    // on the RAM disk.
    EXPECT_STREQ(element.getFileName(), "00000000.xfg");
    // Before packing the size is an estimate, the two files plus a margin. On the card it is the
    // real size of the .xfg file.
    EXPECT_EQ(element.getSize(), setFile.size() + archive.size() + ConfigurationTransferListC::PACKING_MARGIN);

    // Out to the card: packed under the card's first free number.
    ASSERT_EQ(transfer.transferConfigurationElement(element, DEVICE_CF_CARD, false), RC_OK);
    const std::string exported = readText(cf + "00000000.xfg");
    ASSERT_FALSE(exported.empty());
    ConfigurationTransferListC card = list(DEVICE_CF_CARD);
    ASSERT_EQ(card.getElements().size(), 1u);
    EXPECT_EQ(card.getElements()[0].getSize(), exported.size());

    // Back in from the card, in place of the set it came from.
    fs::remove(root.ramDisk("Config/00000000.ffg"));
    fs::remove(root.ramDisk("Config/00000000.afg"));
    ASSERT_EQ(transfer.transferConfigurationElement(card.getElements()[0], DEVICE_RAM_DISK, false), RC_OK);
    live = list(DEVICE_RAM_DISK);
    ASSERT_EQ(live.getElements().size(), 1u);
    // The import chooses the file number itself, so the name is taken from the list. Cutting four
    // characters removes .xfg and leaves the base of both files.
    const std::string imported = live.getElements()[0].getFileName();
    const std::string importedBase = root.ramDisk("Config/") + imported.substr(0, imported.size() - 4);
    EXPECT_EQ(readText(importedBase + ".ffg"), setFile);
    EXPECT_EQ(readText(importedBase + ".afg"), archive);

    // And out again: the card's file is the same, byte for byte.
    EXPECT_EQ(transfer.transferConfigurationElement(live.getElements()[0], DEVICE_CF_CARD, false),
              TransferC::RC_TRANSFER_EXISTS);
    // Overwriting uses the same file again, so the card still lists one set and not a second copy
    // under the next number.
    ASSERT_EQ(transfer.transferConfigurationElement(live.getElements()[0], DEVICE_CF_CARD, true), RC_OK);
    EXPECT_EQ(readText(cf + "00000000.xfg"), exported);
    EXPECT_EQ(list(DEVICE_CF_CARD).getElements().size(), 1u);
}

TEST_F(LiveTransferTest, FailedReExportKeepsTheEarlierExport)
{
    storeSet(u"Survey", "00000000");
    // Copied out of the list, which is a temporary and gone after this statement.
    const TransferConfigurationElementC element = list(DEVICE_RAM_DISK).getElements()[0];
    ASSERT_EQ(transfer.transferConfigurationElement(element, DEVICE_CF_CARD, false), RC_OK);
    const std::string exported = readText(cf + "00000000.xfg");
    ASSERT_FALSE(exported.empty());

    // An empty archive cannot be packed.
    std::ofstream(root.ramDisk("Config/00000000.afg"), std::ios::binary | std::ios::trunc);
    EXPECT_NE(transfer.transferConfigurationElement(element, DEVICE_CF_CARD, true), RC_OK);
    EXPECT_TRUE(readText(cf + "00000000.xfg") == exported) << "the earlier export is lost";
    // No half-written file under the temporary name may stay behind on the card.
    EXPECT_FALSE(fs::exists(cf + "00000000.xfg~"));
    EXPECT_EQ(list(DEVICE_CF_CARD).getElements().size(), 1u);
}

TEST_F(LiveTransferTest, ReplacingTheActiveSetIsReportedOrSwitchedTo)
{
    storeSet(u"Survey", "00000000");
    ConfigurationTransferListC live = list(DEVICE_RAM_DISK);
    ASSERT_EQ(transfer.transferConfigurationElement(live.getElements()[0], DEVICE_CF_CARD, false), RC_OK);
    const TransferConfigurationElementC exported = list(DEVICE_CF_CARD).getElements()[0];
    // Makes the stored set the running one, so that the import below meets a set that is in use.
    activate("00000000");

    EXPECT_EQ(transfer.transferConfigurationElement(exported, DEVICE_RAM_DISK, false), TransferC::RC_TRANSFER_EXISTS);

    // The caller asks to hear of it: the old set goes, the running set is left to the caller.
    bool replaced = false;
    // With the last argument given, the import only reports that the active set was replaced and
    // does not switch to the new one.
    ASSERT_EQ(transfer.transferConfigurationElement(exported, DEVICE_RAM_DISK, true, nullptr, &replaced), RC_OK);
    EXPECT_TRUE(replaced);
    EXPECT_FALSE(fs::exists(root.ramDisk("Config/00000000.ffg")));
    live = list(DEVICE_RAM_DISK);
    ASSERT_EQ(live.getElements().size(), 1u);
    const std::string second = live.getElements()[0].getFileName();
    // The caller's part after such a report. It also makes the imported set the active one, so
    // that the next import replaces a running set again.
    activate(second.substr(0, second.size() - 4).c_str());

    // Nobody asks: the running system switches to the set that replaces it.
    ASSERT_EQ(transfer.transferConfigurationElement(exported, DEVICE_RAM_DISK, true), RC_OK);
    live = list(DEVICE_RAM_DISK);
    ASSERT_EQ(live.getElements().size(), 1u);
    const std::string third = live.getElements()[0].getFileName();
    // The replacement comes in under another file name, not over the old file. The running set
    // must carry that new name, which shows that the system did switch.
    EXPECT_NE(third, second);
    CCF::InfoConfigC running;
    configurator.m_user.getInfoConfig(running);
    EXPECT_EQ(std::string(running.getFileName()) + ".xfg", third);
}

TEST_F(LiveTransferTest, AUserDefaultThatCannotBeMadeOneIsAFailedImport)
{
    // Stored as a user default, a kind the import has to register under Config/Default as well.
    storeSet(u"Survey", "00000000", "", CCF::InfoConfigC::SET_USER_DEFAULT);
    ASSERT_EQ(transfer.transferConfigurationElement(list(DEVICE_RAM_DISK).getElements()[0], DEVICE_CF_CARD, false),
              RC_OK);
    const TransferConfigurationElementC exported = list(DEVICE_CF_CARD).getElements()[0];
    // The set is removed from the RAM disk, so only the card's copy is left to import.
    fs::remove(root.ramDisk("Config/00000000.ffg"));
    fs::remove(root.ramDisk("Config/00000000.afg"));
    const std::string defaults = root.ramDisk("Config/Default");

    // Where the user defaults are kept is a file: the set cannot become one.
    fs::remove_all(defaults);
    std::ofstream(defaults) << "not a directory";
    // Overwriting is allowed here, so an existing set cannot be the cause of the failure.
    EXPECT_NE(transfer.transferConfigurationElement(exported, DEVICE_RAM_DISK, true), RC_OK);

    fs::remove(defaults);
    fs::create_directories(defaults);
    // The same import succeeds once the directory is back, and it leaves something in it: the set
    // really became a user default.
    ASSERT_EQ(transfer.transferConfigurationElement(exported, DEVICE_RAM_DISK, true), RC_OK);
    EXPECT_FALSE(fs::is_empty(defaults));
}

TEST_F(LiveTransferTest, NamesLeavingTheirDirectoryAreRefused)
{
    storeSet(u"Survey", "00000000");
    ASSERT_EQ(transfer.transferConfigurationElement(list(DEVICE_RAM_DISK).getElements()[0], DEVICE_CF_CARD, false),
              RC_OK);
    // A valid exported set lies outside the Config directories, and the same one is on the card,
    // so the refusals below are not for want of a usable file.
    fs::copy_file(cf + "00000000.xfg", root.ramDisk("outside.xfg"));

    // Climbing with slashes, the parent alone, an absolute path and backslashes. The last would
    // end up in the same directory again and is refused all the same.
    for (const char* name : {"../../outside.xfg", "..", "/00000000.xfg", "sub\\..\\00000000.xfg"}) {
        SCOPED_TRACE(name);
        TransferConfigurationElementC element;
        element.setDevice(DEVICE_CF_CARD);
        element.setFileName(name);
        element.setSize(100);
        EXPECT_EQ(transfer.transferConfigurationElement(element, DEVICE_RAM_DISK, true), RC_IVPARAM);
        // Both ways are tried, since the RAM disk unpacks the set and the internal memory takes a
        // plain copy.
        EXPECT_EQ(transfer.transferConfigurationElement(element, DEVICE_INTERNAL_MEMORY, true), RC_IVPARAM);
    }
    // From here on the source is a path passed by the caller, with no file name in the element.
    TransferConfigurationElementC element;
    element.setDevice(DEVICE_RAM_DISK);
    element.setSize(100);
    // A path on none of the drives is refused, and so is the next one, which begins on the card
    // but climbs out of it.
    EXPECT_EQ(transfer.transferConfigurationElement(element, DEVICE_RAM_DISK, true, "/etc/hostname"), RC_IVPARAM);
    const std::string climbing = cf + "../../outside.xfg";
    EXPECT_EQ(transfer.transferConfigurationElement(element, DEVICE_RAM_DISK, true, climbing.c_str()), RC_IVPARAM);
    // Still only the set stored at the start: none of the refused calls brought anything in.
    EXPECT_EQ(list(DEVICE_RAM_DISK).getElements().size(), 1u);

    // A drive path of the caller's is taken, also on the RAM disk itself.
    fs::remove(root.ramDisk("Config/00000000.ffg"));
    fs::remove(root.ramDisk("Config/00000000.afg"));
    const std::string own = root.ramDisk("outside.xfg");
    // The path alone is enough, as the element has neither a name nor a file name.
    EXPECT_EQ(transfer.transferConfigurationElement(element, DEVICE_RAM_DISK, false, own.c_str()), RC_OK);
    EXPECT_EQ(list(DEVICE_RAM_DISK).getElements().size(), 1u);
}

TEST_F(LiveTransferTest, ListsAndPlainCopiesBetweenCards)
{
    // A card without sets gives RC_NOTOK, whereas devices that are not meant for sets give
    // RC_IVPARAM.
    list(DEVICE_CF_CARD, RC_NOTOK);
    list(DEVICE_FLASH, RC_IVPARAM);
    list(DEVICE_NONE, RC_IVPARAM);

    storeSet(u"Survey", "00000000");
    ASSERT_EQ(transfer.transferConfigurationElement(list(DEVICE_RAM_DISK).getElements()[0], DEVICE_CF_CARD, false),
              RC_OK);
    const TransferConfigurationElementC onCard = list(DEVICE_CF_CARD).getElements()[0];
    // From card to internal memory the packed file is copied as it is and keeps its name.
    ASSERT_EQ(transfer.transferConfigurationElement(onCard, DEVICE_INTERNAL_MEMORY, false), RC_OK);
    const std::string internal = std::string(BSS::HAL::PathMapC::getInternalMemoryPath()) + "Config/00000000.xfg";
    EXPECT_EQ(readText(internal), readText(cf + "00000000.xfg"));
    EXPECT_EQ(transfer.transferConfigurationElement(onCard, DEVICE_INTERNAL_MEMORY, false),
              TransferC::RC_TRANSFER_EXISTS);
    // Source and target are the same device, which is refused even with overwriting allowed.
    EXPECT_EQ(transfer.transferConfigurationElement(onCard, DEVICE_CF_CARD, true), RC_NOTOK);

    // The running system's sets are found by their name alone.
    TransferConfigurationElementC byName;
    byName.setDevice(DEVICE_RAM_DISK);
    byName.setName(u"Survey");
    byName.setSize(100);
    // The file is found through the set's name and packed anew; the result equals the card's file
    // byte for byte.
    EXPECT_EQ(transfer.transferConfigurationElement(byName, DEVICE_INTERNAL_MEMORY, true), RC_OK);
    EXPECT_EQ(readText(internal), readText(cf + "00000000.xfg"));
    byName.setName(u"Nobody");
    EXPECT_EQ(transfer.transferConfigurationElement(byName, DEVICE_INTERNAL_MEMORY, true), RC_NOTOK);

    // Unpacking needs twice the set's size.
    hardware.getMemDeviceController()->setFreeMemorySpace(BIG, BIG, BIG, BIG, BIG, BIG, BIG,
                                                          2ul * onCard.getSize(), 0x0F, true);
    // Exactly twice the size was reported as free, and that is still too little: a set of 1000
    // bytes would need more than 2000.
    EXPECT_EQ(transfer.transferConfigurationElement(onCard, DEVICE_RAM_DISK, true), TransferC::RC_TRANSFER_NO_SPACE);
}

TEST_F(LiveTransferTest, StationListMergesIntoTheLiveStations)
{
    const std::string gps = "Gps/stationZento.fil";
    FIL::StationListC live;
    // The live list and the card's list have the same path below their drives; only the device
    // tells them apart.
    ASSERT_TRUE(live.setup((std::string(BSS::HAL::PathMapC::getRamDiskPath()) + gps).c_str()));
    FIL::StationListC card;
    ASSERT_TRUE(card.setup((std::string(BSS::HAL::PathMapC::getCFCardPath()) + gps).c_str()));
    FIL::StationT base{};
    std::u16string name = u"Base";
    // Copies no terminator; the zeros of the value-initialised station supply it.
    name.copy(base.header.name, name.size());
    ASSERT_EQ(card.insertStation(base, false), RC_OK);

    TransferStationElementC source;
    source.setDevice(DEVICE_CF_CARD);
    source.setFileName("stationZento.fil");
    TransferStationElementC target = source;
    target.setDevice(DEVICE_RAM_DISK);

    // Without an interface controller the live stations cannot be reached.
    EXPECT_EQ(transfer.transferStationElement(source, target, false), CPI::RC_FATAL);

    configurator.interfaces = &interfaces;
    // The transfer reaches the live list through this collection and adds the card's stations to
    // it, instead of replacing the file on the RAM disk.
    interfaces.getStationProxyCollection()->connect(&live);
    EXPECT_EQ(transfer.transferStationElement(source, target, false), RC_OK);
    FIL::StationT merged{};
    // The station is looked up in the live list by the header it was given on the card.
    EXPECT_EQ(live.getStation(base.header, merged), RC_OK);

    source.setFileName("missing.fil");
    EXPECT_EQ(transfer.transferStationElement(source, target, false), CPI::RC_FATAL);
    // Opening the source must not create it: a missing list is an error and leaves no new file on
    // the card.
    EXPECT_FALSE(fs::exists(std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Gps/missing.fil"));
    source.setFileName("../../stationZento.fil");
    EXPECT_EQ(transfer.transferStationElement(source, target, false), RC_IVPARAM);
    // The list is a local and goes before the fixture's interface controller, which would
    // otherwise keep a pointer to a destroyed list.
    interfaces.getStationProxyCollection()->disconnect(&live);
}

} // namespace
