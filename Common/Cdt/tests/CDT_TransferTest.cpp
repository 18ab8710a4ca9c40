/*
 * Runs the transfers between card, internal memory, RAM disk and measurement engine on real
 * directory trees under a test root. The fixture connects one transfer object to a hardware
 * controller, its memory device controller and a live antenna list, and setSpace decides how much
 * room each device reports. Tests put source files in place, build elements by hand or take them
 * from a transfer list, call the transfer and then check both the result code and what lies at the
 * target. An engine double stands in as source and destination of almanacs. The last test does
 * without the fixture and checks the wiring made by the data controller.
 */
#include "Cdt/CDT_AlmanacFile.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/CDT_Transfer.h"
#include "Cdt/CDT_TransferElement.h"
#include "Cdt/CDT_TransferList.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cdv/Cdv_Mec/tests/MeasEngDouble.h"
#include "Cpi/CPI_ResultCodes.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using namespace CDT;
namespace fs = std::filesystem;
using CPI::RC_FATAL;
using CPI::RC_IVPARAM;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

namespace {

constexpr long EXISTS = TransferC::RC_TRANSFER_EXISTS;
constexpr long NO_SPACE = TransferC::RC_TRANSFER_NO_SPACE;
// Large enough that the space check passes unless a test lowers the figures or claims a larger
// element.
constexpr unsigned long TRANSFER_BIG = 100ul * 1024 * 1024;

// A whole file as text, to compare with the bytes a test wrote; throws when
// the file is not there.
std::string transferReadFile(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = TestSupport::readBytes(path);
    return {bytes.begin(), bytes.end()};
}

// The directory of a file kind on a device, as the drives spell it.
std::string kindDir(DeviceType device, unsigned char kind)
{
    char path[FIL::PathMapC::PATH_CAPACITY];
    EXPECT_TRUE(FIL::PathMapC::getPath(device, kind, path));
    return path;
}

// Creates the directories on the way and replaces an existing file. The temporary stream is closed
// on return, so a transfer can read the bytes straight away.
void transferWriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Stands in for the measurement engine: keeps one almanac.
class FakeEngineC : public CDV::MEC::TEST::MeasEngDoubleC {
public:
    long getAlmanacData(CDV::MEC::MeAlmanacT& almanac, bool (&flags)[ALMANAC_FLAGS]) const override
    {
        almanac = m_almanac;
        std::memcpy(flags, m_flags, sizeof m_flags);
        return RC_OK;
    }
    // Takes the almanac over even when m_sendResult is set to a failure, so a test can check the
    // delivered data and the passed-on result code in one call.
    [[nodiscard]] long sendAlmanacData(const CDV::MEC::MeAlmanacT& almanac, const bool (&flags)[ALMANAC_FLAGS]) override
    {
        ++m_sent;
        m_almanac = almanac;
        std::memcpy(m_flags, flags, sizeof m_flags);
        return m_sendResult;
    }

    // The tests never hand the double to the transfer; constructing it is enough for it to be
    // used, so it has to be alive while an almanac goes to or from the engine.
    CDV::MEC::MeAlmanacT m_almanac;
    bool m_flags[ALMANAC_FLAGS] = {};
    // Counts the calls, so a test can tell that a refused file never got as far as the engine.
    int m_sent = 0;
    long m_sendResult = RC_OK;
};

// Two real drive trees, internal memory and CF card, beside the RAM disk,
// with plenty of space reported for each device.
struct TransferTaskManagerT {
    // Doing this in a constructor lets the fixture have the task manager running before the
    // members declared after it are built.
    TransferTaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

// Gives each test fresh drive trees, ample free space and a connected transfer. Its live antenna
// list is the RAM disk's list, so an antenna transfer to or from the RAM disk acts on
// liveAntennas.
class TransferTest : public ::testing::Test {
protected:
    TransferTest()
    {
        for (unsigned char device : {DEVICE_INTERNAL_MEMORY, DEVICE_CF_CARD, DEVICE_RAM_DISK}) {
            FIL::PathMapC::createDefDir(device);
        }
        // Without figures for a device, transfers to it are refused, so all four valid bits are
        // set here and tests narrow them as needed.
        setSpace(TRANSFER_BIG, TRANSFER_BIG, 0x0F);
        transfer.connect(&hardware);
        transfer.connect(hardware.getMemDeviceController());
        transfer.connect(&liveAntennas);
        EXPECT_TRUE(liveAntennas.setup((ram + "Gps/list.ant").c_str()));
    }

    // Free space of the internal memory and the CF card.
    void setSpace(unsigned long internalFree, unsigned long cfFree, unsigned char validBits)
    {
        // The order differs from this helper's own: the card's figure is the second argument and
        // the internal memory's the fourth. validBits says which figures count; 0x01 leaves only
        // those of the card.
        hardware.getMemDeviceController()->setFreeMemorySpace(TRANSFER_BIG, cfFree, TRANSFER_BIG, internalFree, TRANSFER_BIG, TRANSFER_BIG, TRANSFER_BIG, TRANSFER_BIG,
                                                              validBits, true);
    }

    // The size is whatever the test claims, not that of a file on the drive. The space check can
    // therefore be driven without writing large files.
    template <class T>
    static T element(DeviceType device, const char* fileName, uint32_t size = 0)
    {
        T e;
        e.setDevice(device);
        e.setFileName(fileName);
        e.setSize(size);
        return e;
    }

    // The order of these members matters. The task manager and the test root come before the
    // hardware, the paths are asked for once the root exists, and the transfer is destroyed before
    // the hardware and the antenna list it is connected to.
    TransferTaskManagerT taskManager;
    BSS::HAL::TEST::TestRootT root;
    BSS::HAL::HardwareControllerC hardware;
    FIL::AntennaListC liveAntennas;
    TransferC transfer;
    const std::string internal = BSS::HAL::PathMapC::getInternalMemoryPath();
    const std::string cf = BSS::HAL::PathMapC::getCFCardPath();
    const std::string ram = BSS::HAL::PathMapC::getRamDiskPath();
};

// One plain file kind: its directory and the transfer that copies it.
struct FileKindCaseT {
    // The directory is relative to the device's root, so the same entry serves for the source and
    // the target path.
    const char* label;
    const char* directory;
    std::function<long(TransferC&, DeviceType, DeviceType, const char*, bool)> copy;
};

// Each kind has its own element type and its own transfer method. Taking both as template
// arguments gives every kind the same plain signature, so a table can hold them and one loop can
// test them.
template <class T, long (TransferC::*Transfer)(const T&, T&, bool)>
long copyAs(TransferC& transfer, DeviceType from, DeviceType to, const char* name, bool overwrite)
{
    T source;
    source.setDevice(from);
    source.setFileName(name);
    source.setSize(10);
    // Copying the source keeps name and size the same; only the device differs.
    T target = source;
    target.setDevice(to);
    return (transfer.*Transfer)(source, target, overwrite);
}

const FileKindCaseT FILE_KINDS[] = {
    {"code list", "Code/", copyAs<TransferCodelistElementC, &TransferC::transferCodelistElement>},
    {"geoid model", "Data/Gps/Geoid/", copyAs<TransferGeoidElementC, &TransferC::transferGeoidElement>},
    {"grid file", "Data/Gps/Tessel/", copyAs<TransferTesselElementC, &TransferC::transferTesselElement>},
    {"format file", "Convert/", copyAs<TransferFormatElementC, &TransferC::transferFormatElement>},
    {"station list", "Gps/", copyAs<TransferStationElementC, &TransferC::transferStationElement>},
};

} // namespace

TEST_F(TransferTest, PlainFileKindsCopyBetweenDevicesAndKeepWhatIsThere)
{
    for (const FileKindCaseT& c : FILE_KINDS) {
        SCOPED_TRACE(c.label);
        const std::string source = cf + c.directory + "obj.dat";
        const std::string target = internal + c.directory + "obj.dat";
        // The length is given because the text holds a zero byte: 5 + 1 + 5 = 11. Built from the
        // bare literal, the string would stop after "first", and a copy that treats files as text
        // would go unnoticed.
        transferWriteFile(source, std::string("first\0bytes", 11));
        ASSERT_EQ(c.copy(transfer, DEVICE_CF_CARD, DEVICE_INTERNAL_MEMORY, "obj.dat", false), RC_OK);
        EXPECT_EQ(transferReadFile(target), transferReadFile(source));

        transferWriteFile(source, "second");
        // The source has changed by now, so the old text in the target proves that the refusal
        // came before any write.
        EXPECT_EQ(c.copy(transfer, DEVICE_CF_CARD, DEVICE_INTERNAL_MEMORY, "obj.dat", false), EXISTS);
        EXPECT_EQ(transferReadFile(target), std::string("first\0bytes", 11));
        EXPECT_EQ(c.copy(transfer, DEVICE_CF_CARD, DEVICE_INTERNAL_MEMORY, "obj.dat", true), RC_OK);
        EXPECT_EQ(transferReadFile(target), "second");

        // Source and target on one device are refused even with overwriting allowed.
        EXPECT_EQ(c.copy(transfer, DEVICE_CF_CARD, DEVICE_CF_CARD, "obj.dat", true), RC_NOTOK);
        // The name climbs out of the kind's directory. It is refused as a bad parameter, and the
        // check after it makes sure that nothing was written at the test root.
        EXPECT_EQ(c.copy(transfer, DEVICE_CF_CARD, DEVICE_INTERNAL_MEMORY, "../../escape.dat", true), RC_IVPARAM);
        EXPECT_FALSE(fs::exists(root.dir() + "escape.dat"));
    }
}

TEST_F(TransferTest, TooLittleSpaceOrNoFiguresRefuseTheCopy)
{
    transferWriteFile(cf + "Code/obj.x06", "data");
    TransferCodelistElementC source = element<TransferCodelistElementC>(DEVICE_CF_CARD, "obj.x06", 4);
    TransferCodelistElementC target = element<TransferCodelistElementC>(DEVICE_INTERNAL_MEMORY, "obj.x06");
    TransferStationElementC station = element<TransferStationElementC>(DEVICE_CF_CARD, "obj.x06", 4);
    TransferStationElementC stationTarget = element<TransferStationElementC>(DEVICE_INTERNAL_MEMORY, "obj.x06");

    setSpace(153600, TRANSFER_BIG, 0x0F); // at the internal memory's margin nothing may be used
    // The source file is there and only four bytes long, so nothing but the margin can be the
    // reason.
    EXPECT_EQ(transfer.transferCodelistElement(source, target, false), NO_SPACE);
    EXPECT_EQ(transfer.transferStationElement(station, stationTarget, false), NO_SPACE);
    setSpace(TRANSFER_BIG, TRANSFER_BIG, 0x01); // figures of the CF card only
    // Absent figures are reported differently: RC_NA for a code list, RC_FATAL for a station list.
    // Callers cannot treat the two kinds alike.
    EXPECT_EQ(transfer.transferCodelistElement(source, target, false), RC_NA);
    EXPECT_EQ(transfer.transferStationElement(station, stationTarget, false), RC_FATAL);
    EXPECT_FALSE(fs::exists(internal + "Code/obj.x06"));
}

TEST_F(TransferTest, StationListToTheRamDiskNeedsTheInterfaceController)
{
    transferWriteFile(cf + "Gps/stationZento.fil", "stations");
    TransferStationElementC source = element<TransferStationElementC>(DEVICE_CF_CARD, "stationZento.fil", 8);
    TransferStationElementC target = element<TransferStationElementC>(DEVICE_RAM_DISK, "stationZento.fil");
    // The fixture connects no interface controller. Overwriting is allowed and there is plenty of
    // space, so neither can explain the failure.
    EXPECT_EQ(transfer.transferStationElement(source, target, true), RC_FATAL);
}

TEST_F(TransferTest, JobNamesResolveOneDirectoryUpAndStayOnTheDrive)
{
    transferWriteFile(cf + "Nexo/plain.x06", "plain job");
    transferWriteFile(cf + "Jobs/Site/up.x06", "job above");
    // Size 9 is the length of both job texts written above.
    auto job = [](const char* name) { return element<TransferJobElementC>(DEVICE_CF_CARD, name, 9); };

    // A bare name is looked up in Nexo, the starting point for relative names too.
    EXPECT_EQ(transfer.transferJobElement(job("plain.x06"), DEVICE_INTERNAL_MEMORY, false), RC_OK);
    EXPECT_EQ(transferReadFile(internal + "Nexo/plain.x06"), "plain job");
    // Missing directories on the way are made.
    EXPECT_EQ(transfer.transferJobElement(job("..\\Jobs\\Site\\up.x06"), DEVICE_INTERNAL_MEMORY, false), RC_OK);
    EXPECT_EQ(transferReadFile(internal + "Jobs/Site/up.x06"), "job above");
    EXPECT_EQ(transfer.transferJobElement(job("..\\Jobs\\Site\\up.x06"), DEVICE_INTERNAL_MEMORY, false), EXISTS);

    // A leading dot is accepted only as the start of a step up; ".x" and "./" give RC_FATAL, not
    // the RC_IVPARAM of a path that leaves the drive.
    EXPECT_EQ(transfer.transferJobElement(job(".x\\up.x06"), DEVICE_INTERNAL_MEMORY, false), RC_FATAL);
    EXPECT_EQ(transfer.transferJobElement(job("./plain.x06"), DEVICE_INTERNAL_MEMORY, false), RC_FATAL);
    EXPECT_EQ(transfer.transferJobElement(job("..\\..\\outside.x06"), DEVICE_INTERNAL_MEMORY, true), RC_IVPARAM);
    // Counted from the root, Nexo is depth 1 and Sub is depth 2; three steps up end at -1, above
    // the drive. A check of the beginning alone would let this name through.
    EXPECT_EQ(transfer.transferJobElement(job("Sub\\..\\..\\..\\x.x06"), DEVICE_INTERNAL_MEMORY, true),
              RC_IVPARAM);
    EXPECT_EQ(transfer.transferJobElement(job("plain.x06"), DEVICE_CF_CARD, true), RC_NOTOK);
}

TEST_F(TransferTest, SystemRamImageCopiesOnlyBetweenFileDevices)
{
    const std::string cardSystem = kindDir(DEVICE_CF_CARD, 118);
    const std::string internalSystem = kindDir(DEVICE_INTERNAL_MEMORY, 118);
    // Availability and size are settled when the element is constructed, so an element made before
    // the file exists stays unavailable.
    EXPECT_FALSE(TransferSystemRamElementC(DEVICE_CF_CARD).bIsAvailable);
    EXPECT_FALSE(TransferSystemRamElementC(DEVICE_FLASH).bIsAvailable);
    const TransferSystemRamElementC live(DEVICE_RAM_DISK);
    EXPECT_TRUE(live.bIsAvailable);
    // The running system has no file to measure, so a fixed figure is used as its size.
    EXPECT_EQ(live.getSize(), 5000000u);
    EXPECT_EQ(transfer.transferSystemRamElement(TransferSystemRamElementC(DEVICE_CF_CARD), DEVICE_INTERNAL_MEMORY,
                                                true),
              RC_NA);

    transferWriteFile(cardSystem + "System.ram", "image");
    // Made only now, after the file was written, so it finds the image and its five bytes.
    const TransferSystemRamElementC stored(DEVICE_CF_CARD);
    ASSERT_TRUE(stored.bIsAvailable);
    EXPECT_EQ(stored.getSize(), 5u);
    // With the RAM disk on either side the call reports success but leaves no file, as the two
    // checks below confirm.
    EXPECT_EQ(transfer.transferSystemRamElement(stored, DEVICE_RAM_DISK, true), RC_OK);
    EXPECT_EQ(transfer.transferSystemRamElement(live, DEVICE_INTERNAL_MEMORY, true), RC_OK);
    EXPECT_FALSE(fs::exists(kindDir(DEVICE_RAM_DISK, 118) + "System.ram"));
    EXPECT_FALSE(fs::exists(internalSystem + "System.ram"));

    EXPECT_EQ(transfer.transferSystemRamElement(stored, DEVICE_INTERNAL_MEMORY, false), RC_OK);
    EXPECT_EQ(transferReadFile(internalSystem + "System.ram"), "image");
    // Also five bytes long, so the size recorded in stored still fits the file.
    transferWriteFile(cardSystem + "System.ram", "newer");
    EXPECT_EQ(transfer.transferSystemRamElement(stored, DEVICE_INTERNAL_MEMORY, false), EXISTS);
    EXPECT_EQ(transferReadFile(internalSystem + "System.ram"), "image");
    EXPECT_EQ(transfer.transferSystemRamElement(stored, DEVICE_INTERNAL_MEMORY, true), RC_OK);
    EXPECT_EQ(transferReadFile(internalSystem + "System.ram"), "newer");
}

TEST_F(TransferTest, AntennasGoIntoTheLiveListAndTheDevicesLists)
{
    FIL::AntennaT antenna;
    // sizeof of the literal includes the terminator, so the name in the header is closed.
    std::memcpy(antenna.header.name, u"Choke", sizeof(u"Choke"));
    antenna.header.type = 7;
    antenna.offset.height1 = 0.25f;
    ASSERT_EQ(liveAntennas.insertAntenna(antenna, false), RC_OK);

    AntennaTransferListC live(&transfer);
    ASSERT_EQ(live.CreateList(DEVICE_RAM_DISK), RC_OK);
    ASSERT_EQ(live.getElements().size(), 1u);
    // A copy, not a reference, because live is filled again later in the test.
    const TransferAntennaElementC element = live.getElements()[0];
    EXPECT_EQ(std::u16string(element.getName()), u"Choke");
    EXPECT_GT(element.getSize(), 0u);

    AntennaTransferListC onCard(&transfer);
    // A device that can hold a list but has none yet gives RC_NOTOK; devices that cannot hold one
    // give RC_IVPARAM.
    EXPECT_EQ(onCard.CreateList(DEVICE_CF_CARD), RC_NOTOK); // no "list.ant" there yet
    EXPECT_EQ(onCard.CreateList(DEVICE_FLASH), RC_IVPARAM);
    EXPECT_EQ(onCard.CreateList(DEVICE_NONE), RC_IVPARAM);

    // The first transfer also creates the card's list. The third replaces the entry instead of
    // adding one, so the list read back still has size 1.
    EXPECT_EQ(transfer.transferAntennaElement(element, DEVICE_CF_CARD, false), RC_OK);
    EXPECT_EQ(transfer.transferAntennaElement(element, DEVICE_CF_CARD, false), EXISTS);
    EXPECT_EQ(transfer.transferAntennaElement(element, DEVICE_CF_CARD, true), RC_OK);
    ASSERT_EQ(onCard.CreateList(DEVICE_CF_CARD), RC_OK);
    ASSERT_EQ(onCard.getElements().size(), 1u);
    EXPECT_EQ(onCard.getElements()[0].getDevice(), DEVICE_CF_CARD);
    EXPECT_EQ(onCard.getElements()[0].getAntenna().header.type, 7);
    EXPECT_EQ(onCard.getElements()[0].getAntenna().offset.height1, 0.25f);

    // Back to the running system under another name.
    TransferAntennaElementC renamed = onCard.getElements()[0];
    FIL::AntennaT copy = renamed.getAntenna();
    std::memcpy(copy.header.name, u"Alpha", sizeof(u"Alpha"));
    renamed.setAntenna(copy);
    EXPECT_EQ(transfer.transferAntennaElement(renamed, DEVICE_RAM_DISK, false), RC_OK);
    EXPECT_EQ(transfer.transferAntennaElement(element, DEVICE_RAM_DISK, false), RC_NOTOK); // same device
    ASSERT_EQ(live.CreateList(DEVICE_RAM_DISK), RC_OK);
    ASSERT_EQ(live.getElements().size(), 2u);
    // Alpha was inserted after Choke but comes first: the list is ordered by name.
    EXPECT_EQ(std::u16string(live.getElements()[0].getName()), u"Alpha");

    // 0x02 drops the card's figures, so a transfer to the card has nothing to check against, even
    // with overwriting allowed.
    setSpace(TRANSFER_BIG, TRANSFER_BIG, 0x02);
    EXPECT_EQ(transfer.transferAntennaElement(element, DEVICE_CF_CARD, true), RC_NA);
}

// Two tasks bringing an antenna of the same new name into the running
// system: one takes it, the other is told that it is there (and may ask to
// overwrite), never that the list cannot be written.
TEST_F(TransferTest, OfTwoTransfersOfOneNewAntennaTheSecondIsToldItIsThere)
{
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        FIL::AntennaT antenna;
        // Gives every round a name of its own, N00 to N99 (round 37 is N37), since names from
        // earlier rounds stay in the live list and would make both transfers report it as present.
        const char16_t name[] = {u'N', static_cast<char16_t>(u'0' + round / 10), static_cast<char16_t>(u'0' + round % 10),
                                 0};
        std::memcpy(antenna.header.name, name, sizeof(name));
        TransferAntennaElementC element;
        element.setDevice(DEVICE_CF_CARD);
        element.setAntenna(antenna);
        long results[2] = {};
        // Holds both threads until each has its own transfer object, so that the two calls overlap
        // as closely as possible.
        std::latch start(2);
        const auto bring = [&](long& result) {
            // Each side works on a copy of the transfer; what they share is the live antenna list
            // behind it.
            TransferC own(transfer);
            start.arrive_and_wait();
            result = own.transferAntennaElement(element, DEVICE_RAM_DISK, false);
        };
        // std::ref is needed because std::thread copies its arguments. Each side writes a
        // different array element, and the join comes before both are read.
        std::thread other(bring, std::ref(results[1]));
        bring(results[0]);
        other.join();
        // Either side may win, so the results are sorted and compared with the smaller and the
        // larger of the two codes, whatever their numeric order is.
        std::sort(std::begin(results), std::end(results));
        EXPECT_EQ(results[0], std::min(RC_OK, EXISTS));
        EXPECT_EQ(results[1], std::max(RC_OK, EXISTS));
    }
}

// An antenna needs its size and the margin in what is still free at the
// destination (the device's total space says nothing about that), and a
// destination list that cannot be written is said as such, not as an
// antenna that is there already.
TEST_F(TransferTest, AnAntennaNeedsFreeSpaceAndAListThatCannotBeWrittenIsSaidAsSuch)
{
    FIL::AntennaT antenna;
    std::memcpy(antenna.header.name, u"Choke", sizeof(u"Choke"));
    ASSERT_EQ(liveAntennas.insertAntenna(antenna, false), RC_OK);
    AntennaTransferListC live(&transfer);
    ASSERT_EQ(live.CreateList(DEVICE_RAM_DISK), RC_OK);
    ASSERT_EQ(live.getElements().size(), 1u);
    const TransferAntennaElementC element = live.getElements()[0];

    BSS::HAL::MemDeviceControllerC& memory = *hardware.getMemDeviceController();
    const auto card = static_cast<BSS::HAL::MemDeviceType>(DEVICE_CF_CARD);
    unsigned long available = 0;
    ASSERT_EQ(memory.getAvailableSpace(card, &available), RC_OK);
    // Read back from the controller rather than written here as a number: all of the reported
    // space minus what it calls available.
    const unsigned long margin = TRANSFER_BIG - available; // what the device keeps back
    const unsigned long needed = element.getSize() + 20000ul;
    // Leaves needed - 1 bytes available, one too few. The next call raises the figure by one and
    // must succeed, which fixes the limit to the byte.
    setSpace(TRANSFER_BIG, needed + margin - 1, 0x0F);
    EXPECT_EQ(transfer.transferAntennaElement(element, DEVICE_CF_CARD, false), TransferC::RC_TRANSFER_NO_SPACE);
    setSpace(TRANSFER_BIG, needed + margin, 0x0F);
    EXPECT_EQ(transfer.transferAntennaElement(element, DEVICE_CF_CARD, false), RC_OK);

    // The running system's list cannot put its edit in place: a directory
    // with a file stands where its working copy is renamed from.
    AntennaTransferListC onCard(&transfer);
    ASSERT_EQ(onCard.CreateList(DEVICE_CF_CARD), RC_OK);
    // Renamed so that it is new to the live list; the transfer then gets as far as writing.
    TransferAntennaElementC other = onCard.getElements()[0];
    FIL::AntennaT renamed = other.getAntenna();
    std::memcpy(renamed.header.name, u"Other", sizeof(u"Other"));
    other.setAntenna(renamed);
    const std::string working = ram + "Gps/list.500";
    // Clears a working copy that may be left from the insert above, as a directory cannot be made
    // where a file stands.
    fs::remove(working);
    fs::create_directories(working);
    // The file inside keeps the directory from being removed or replaced by a plain rename.
    transferWriteFile(working + "/held", "x");
    EXPECT_EQ(transfer.transferAntennaElement(other, DEVICE_RAM_DISK, false), RC_FATAL);
    // Presence is judged before the list is written, so the blocked working copy does not hide it.
    EXPECT_EQ(transfer.transferAntennaElement(onCard.getElements()[0], DEVICE_RAM_DISK, false), EXISTS)
        << "an antenna that is there is still said as such";
    fs::remove_all(working);
}

TEST_F(TransferTest, ListsOfFilesAreSortedByDisplayName)
{
    transferWriteFile(cf + "Data/Gps/Geoid/north.gem", "12345");
    transferWriteFile(cf + "Data/Gps/Geoid/Alps.gem", "1");
    transferWriteFile(cf + "Data/Gps/Geoid/readme.txt", "x");
    // A directory whose name ends like a geoid file must be left out, just as the text file is.
    fs::create_directories(cf + "Data/Gps/Geoid/dir.gem");
    GeoidTransferListC geoids;
    ASSERT_EQ(geoids.CreateList(DEVICE_CF_CARD), RC_OK);
    ASSERT_EQ(geoids.getElements().size(), 2u);
    EXPECT_EQ(std::u16string(geoids.getElements()[0].getName()), u"Alps");
    EXPECT_EQ(std::string(geoids.getElements()[0].getFileName()), "Alps.gem");
    EXPECT_EQ(geoids.getElements()[1].getSize(), 5u);
    EXPECT_EQ(geoids.getElements()[1].getDevice(), DEVICE_CF_CARD);

    transferWriteFile(internal + "Code/codes.v1.x06", "c");
    transferWriteFile(internal + "Code/NOEXT", "c");
    CodelistTransferListC codes;
    ASSERT_EQ(codes.CreateList(DEVICE_INTERNAL_MEMORY), RC_OK);
    ASSERT_EQ(codes.getElements().size(), 2u);
    // Capitals sort before small letters, so NOEXT precedes codes.v1; the comparison goes by
    // character code. Only the last extension is dropped from the display name, and a name without
    // one is kept whole.
    EXPECT_EQ(std::u16string(codes.getElements()[0].getName()), u"NOEXT");
    EXPECT_EQ(std::u16string(codes.getElements()[1].getName()), u"codes.v1");

    UserTransferListC users;
    // No user file was written in this test, so the two entries do not depend on files being
    // there.
    ASSERT_EQ(users.CreateList(DEVICE_CF_CARD), RC_OK);
    ASSERT_EQ(users.getElements().size(), 2u);
    EXPECT_EQ(std::u16string(users.getElements()[1].getName()), u"User file 2");
    TransferUserElementC target = users.getElements()[0];
    // Source and target are the same entry on the same device and the call still reports success,
    // unlike the plain file kinds.
    EXPECT_EQ(transfer.transferUserElement(users.getElements()[0], target, false), RC_OK);
}

TEST_F(TransferTest, StationListingNeedsTheListFile)
{
    StationTransferListC stations;
    // An absent list file is an error that leaves the element list empty, not a success with no
    // entries.
    EXPECT_EQ(stations.CreateList(DEVICE_CF_CARD), RC_NOTOK);
    EXPECT_TRUE(stations.getElements().empty());
    EXPECT_EQ(stations.CreateList(DEVICE_FLASH), RC_IVPARAM);
    transferWriteFile(cf + "Gps/stationZento.fil", "0123456789");
    ASSERT_EQ(stations.CreateList(DEVICE_CF_CARD), RC_OK);
    ASSERT_EQ(stations.getElements().size(), 1u);
    EXPECT_EQ(std::string(stations.getElements()[0].getFileName()), "stationZento.fil");
    EXPECT_EQ(stations.getElements()[0].getSize(), 10u);
}

namespace {

// Golden almanac file, by hand: version 2, length 875 (0x36B), checksum of
// the five set bytes 1 + 2 + 3 + 1 + 1 = 8; satellite 1 byte 0 at data
// offset 0, satellite 32 byte 23 at 767, the last parameter byte at 839,
// flags 1 and 35 at 840 and 874.
std::string goldenAlmanacFile()
{
    // The header is eight bytes with the low byte first: version at 0, length at 2, checksum at 6.
    // The explicit count keeps its zero bytes.
    std::string bytes("\x02\x00\x6B\x03\x00\x00\x08\x00", 8);
    std::string data(875, '\0');
    data[0] = 1;
    // Satellites take 24 bytes each, so satellite 32 starts at 31 * 24 = 744 and its last byte is
    // at 767. The 72 parameter bytes follow from 768 and the 35 flags from 840, 875 bytes in all.
    data[767] = 2;
    data[839] = 3;
    data[840] = 1;
    data[874] = 1;
    return bytes + data;
}

} // namespace

TEST_F(TransferTest, AlmanacWrittenFromTheEngineAndSentBack)
{
    FakeEngineC engine;
    // The same five values as in the golden file, given by zero-based indexes: flags[34] is flag
    // 35.
    engine.m_almanac.satellites[0][0] = 1;
    engine.m_almanac.satellites[31][23] = 2;
    engine.m_almanac.parameters[71] = 3;
    engine.m_flags[0] = true;
    engine.m_flags[34] = true;

    AlmanacTransferListC live(&transfer);
    ASSERT_EQ(live.CreateList(DEVICE_RAM_DISK), RC_OK);
    ASSERT_EQ(live.getElements().size(), 1u);
    const TransferAlmanacElementC source = live.getElements()[0];
    EXPECT_EQ(std::u16string(source.getName()), u"almanac");
    // A fixed figure for the engine's almanac; the file written from it is 883 bytes long.
    EXPECT_EQ(source.getSize(), 2000u);

    const TransferAlmanacElementC target = element<TransferAlmanacElementC>(DEVICE_CF_CARD, "week.sys");
    ASSERT_EQ(transfer.transferAlmanacElement(source, target, false), RC_OK);
    EXPECT_EQ(transferReadFile(cf + "Data/Gps/week.sys"), goldenAlmanacFile());
    // An existing target gives RC_NOTOK here when the almanac comes from the engine, not the code
    // for an existing file.
    EXPECT_EQ(transfer.transferAlmanacElement(source, target, false), RC_NOTOK);

    // The file is found where it was written and goes back to the engine.
    AlmanacTransferListC onCard(&transfer);
    ASSERT_EQ(onCard.CreateList(DEVICE_CF_CARD), RC_OK);
    ASSERT_EQ(onCard.getElements().size(), 1u);
    EXPECT_EQ(onCard.getElements()[0].getSize(), 883u);
    // Emptied so that the values checked after the transfer can only have come from the file.
    engine.m_almanac = {};
    std::fill(std::begin(engine.m_flags), std::end(engine.m_flags), false);
    // An arbitrary code: the engine's answer has to reach the caller unchanged.
    engine.m_sendResult = 0x1234;
    const TransferAlmanacElementC toEngine = element<TransferAlmanacElementC>(DEVICE_RAM_DISK, "almanac.sys");
    EXPECT_EQ(transfer.transferAlmanacElement(onCard.getElements()[0], toEngine, false), 0x1234);
    EXPECT_EQ(engine.m_almanac.satellites[31][23], 2);
    EXPECT_EQ(engine.m_almanac.parameters[71], 3);
    EXPECT_TRUE(engine.m_flags[0] && engine.m_flags[34] && !engine.m_flags[1]);

    // File to file, and the old file kept when the target has no room.
    const TransferAlmanacElementC inside = element<TransferAlmanacElementC>(DEVICE_INTERNAL_MEMORY, "week.sys", 883);
    EXPECT_EQ(transfer.transferAlmanacElement(onCard.getElements()[0], inside, false), RC_OK);
    EXPECT_EQ(transferReadFile(internal + "Data/Gps/week.sys"), goldenAlmanacFile());
    TransferAlmanacElementC huge = onCard.getElements()[0];
    // One byte more than the reported space. Overwriting is allowed, so the old file survives only
    // if the space check comes before the target is touched.
    huge.setSize(static_cast<uint32_t>(TRANSFER_BIG) + 1);
    EXPECT_EQ(transfer.transferAlmanacElement(huge, inside, true), NO_SPACE);
    EXPECT_EQ(transferReadFile(internal + "Data/Gps/week.sys"), goldenAlmanacFile());
}

TEST_F(TransferTest, AlmanacFilesThatDoNotCheckOutAreRefused)
{
    FakeEngineC engine;
    struct CaseT {
        const char* label;
        std::function<void(std::string&)> spoil;
        long expected;
    };
    // Each entry spoils a fresh golden file in one way. The length of 876 gets an extra zero byte,
    // so data and checksum still agree and only the length is wrong. The shorter almanac has two
    // data bytes, 4 + 1 = 5, matching its checksum; it must stay last, because the checks behind
    // the loop read what it left in the engine.
    const CaseT cases[] = {
        {"sound", [](std::string&) {}, RC_OK},
        {"version 1", [](std::string& f) { f[0] = 1; }, RC_NOTOK},
        {"length 876", [](std::string& f) { f[2] = 0x6C; f += '\0'; }, RC_NOTOK},
        {"checksum off by one", [](std::string& f) { f[6] = 9; }, RC_NOTOK},
        {"data byte changed", [](std::string& f) { f[100] = 1; }, RC_NOTOK},
        {"data cut short", [](std::string& f) { f.resize(500); }, RC_NOTOK},
        {"header cut short", [](std::string& f) { f.resize(5); }, RC_NOTOK},
        {"shorter almanac", [](std::string& f) { f = std::string("\x02\x00\x02\x00\x00\x00\x05\x00\x04\x01", 10); },
         RC_OK},
    };
    const TransferAlmanacElementC toEngine = element<TransferAlmanacElementC>(DEVICE_RAM_DISK, "almanac.sys");
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.label);
        std::string file = goldenAlmanacFile();
        c.spoil(file);
        transferWriteFile(cf + "Data/Gps/test.sys", file);
        const int sentBefore = engine.m_sent;
        EXPECT_EQ(transfer.transferAlmanacElement(element<TransferAlmanacElementC>(DEVICE_CF_CARD, "test.sys"),
                                                  toEngine, false),
                  c.expected);
        // Only an accepted file may reach the engine, and then exactly once.
        EXPECT_EQ(engine.m_sent - sentBefore, c.expected == RC_OK ? 1 : 0);
    }
    EXPECT_EQ(engine.m_almanac.satellites[0][0], 4);
    EXPECT_EQ(engine.m_almanac.satellites[0][1], 1);
    // The sound file sent 3 here earlier. Zero shows that a shorter almanac has its remaining
    // bytes cleared instead of keeping old values.
    EXPECT_EQ(engine.m_almanac.parameters[71], 0);

    // A file that is not there gives RC_NA, unlike the RC_NOTOK of a damaged one.
    EXPECT_EQ(transfer.transferAlmanacElement(element<TransferAlmanacElementC>(DEVICE_CF_CARD, "missing.sys"),
                                              toEngine, false),
              RC_NA);
    EXPECT_EQ(transfer.transferAlmanacElement(element<TransferAlmanacElementC>(DEVICE_CF_CARD, "../../../x.sys"),
                                              toEngine, false),
              RC_IVPARAM);
}

TEST(DataControllerTransfer, TransferObjectReachesTheMemoryDevicesAndTheLiveAntennaList)
{
    BSS::HAL::TEST::TestRootT root;
    BSS::TSK::TEST::ensureTaskManager();
    BSS::HAL::HardwareControllerC hardware;
    DatControllerC controller;
    // The hardware is connected before init, and only then is the transfer object asked for.
    // Comparing pointers shows that it works on the very same objects as the controller, not on
    // copies.
    controller.connect(&hardware);
    controller.init(BSS::TSK::StartModeT{});
    TransferC* transfer = controller.getTransferObject();
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(transfer->getMemDeviceController(), hardware.getMemDeviceController());
    EXPECT_EQ(transfer->getAntennaList(), controller.getAntennaList());
}
