/*
 * Checks the device, station and antenna lists both through their calls and by the bytes they
 * store. Helpers build records, collect the names in list order and compare the 40-byte file
 * header, so a test can change a list and then look at its file. The change tests run an insert
 * under TestSupport::KillSweep, which kills it or makes its flushes fail, and then read the list
 * again with a new object. The rest covers the protection of the active device, merging, the
 * upgrade of an old station file, an unknown version and the antenna grid.
 */
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"

#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include "KillSweep.h"
#include "TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace CDT::FIL;
using Bytes = std::vector<unsigned char>;

namespace {

// Gives each test its own temporary directory and raw access to the files in it.
class ListTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return m_dir + name; }
    // A file that is missing or cannot be opened gives an empty vector, so a comparison fails
    // instead of the helper.
    static Bytes bytesOf(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void writeBytes(const std::string& file, const Bytes& bytes)
    {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Has to stay above m_dir, which is initialised from it: members are constructed in the order
    // of their declaration.
    TestSupport::TempDir m_temp{"cdtlist"};
    const std::string m_dir = m_temp.slashed();
};

// Widens a plain ASCII name into the header of any of the record types. No terminator is written
// and the length is not checked, so the header must be zeroed beforehand and the name must fit.
template <class HeaderT>
void setName(HeaderT& header, const char* name)
{
    for (size_t i = 0; name[i] != '\0'; ++i) {
        header.name[i] = static_cast<char16_t>(name[i]);
    }
}

// Builds a record whose proxyClass serves the tests as a mark: records of equal name but different
// class show which one the list kept. The settings must fit the data array, as they are copied
// unchecked.
DeviceT device(const char* name, uint8_t proxyClass = 3, Bytes settings = {0xAB, 0xCD})
{
    DeviceT d{};
    setName(d.header, name);
    d.header.port = 2;
    d.header.proxyClass = proxyClass;
    d.data.length = static_cast<uint16_t>(settings.size());
    std::memcpy(d.data.data, settings.data(), settings.size());
    return d;
}

// Builds a station whose flags say whether it has coordinates; the first coordinate is filled in
// either case.
StationT station(const char* name, bool coordinates)
{
    StationT s{};
    setName(s.header, name);
    std::strcpy(s.data.text, "0041791234567");
    s.data.kind = 4;
    s.data.flags = coordinates ? StationDataT::HAS_COORDINATES : 0;
    s.data.coordinates[0] = 1.5;
    return s;
}

// Walks the list from readFirst() until a negative result and returns the names in the order the
// list delivers them, so sorting can be checked too. T appears in no parameter, so callers have to
// name both template arguments.
template <class List, class T>
std::vector<std::string> names(List& list)
{
    std::vector<std::string> out;
    T record{};
    for (short r = list.readFirst(record); r >= 0; r = list.readNext(record)) {
        std::string name;
        for (char16_t c : record.header.name) {
            if (c == 0) {
                break;
            }
            name.push_back(static_cast<char>(c));
        }
        out.push_back(name);
    }
    return out;
}

// Keeps each event with its parameter in order of arrival, so a test can check both how many came
// and what they carried.
class CountingObserverT : public BSS::TSK::ObserverC {
public:
    void update(unsigned short event, unsigned long param) override { events.emplace_back(event, param); }
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

// The bytes of a list header of 40 bytes: kind, minor version, body offset.
void expectHeader(const Bytes& file, uint16_t kind, uint16_t minor, uint32_t bodyOffset)
{
    // An ASSERT leaves only this helper, not the calling test, but it keeps the indexing below
    // within the file.
    ASSERT_GE(file.size(), 40u);
    // Numbers are stored low byte first: the kind 700 is 0x02BC, so byte 2 holds 0xBC and byte 3
    // holds 0x02.
    EXPECT_EQ(file[0] | file[1] << 8, 40);
    EXPECT_EQ(file[2] | file[3] << 8, kind);
    EXPECT_EQ(file[4] | file[5] << 8, minor);
    EXPECT_EQ(file[6] | file[7] << 8, 0);
    EXPECT_EQ(file[8], 0); // no name
    // The offset sits at bytes 15 to 18. It is 0 while the list has no records and 40, right
    // behind the header, once it has some.
    EXPECT_EQ(static_cast<uint32_t>(file[15] | file[16] << 8 | file[17] << 16 | file[18] << 24), bodyOffset);
    EXPECT_EQ(file[20], 0); // reserved
}

} // namespace

// Follows a device list from its creation over inserts out of order to the stored bytes and the
// overwriting of a record.
TEST_F(ListTest, NewDeviceListAndSortedInsertWithStoredBytes)
{
    DeviceListC list;
    ASSERT_TRUE(list.setup(path("list.dev").c_str()));
    expectHeader(bytesOf(path("list.dev")), 700, 2, 0);
    EXPECT_EQ(bytesOf(path("list.dev")).size(), 40u);

    EXPECT_EQ(list.insertDevice(device("A"), false), CPI::RC_OK);
    EXPECT_EQ(list.insertDevice(device("C"), false), CPI::RC_OK);
    EXPECT_EQ(list.insertDevice(device("B"), false), CPI::RC_OK);
    // The name is taken and overwriting is off. Class 9 marks the refused record, so the lookup
    // below can tell that the stored one kept its 3.
    EXPECT_EQ(list.insertDevice(device("B", 9), false), CPI::RC_NOTOK);
    EXPECT_EQ((names<DeviceListC, DeviceT>(list)), (std::vector<std::string>{"A", "B", "C"}));

    const Bytes file = bytesOf(path("list.dev"));
    expectHeader(file, 700, 2, 40);
    // Record "A": L = 40 + 2, name of 17 characters, port 2, class 3,
    // generator 0, D = 2, the settings.
    Bytes expected = {42, 0, 'A', 0};
    // 2 bytes of length and 17 characters of 2 bytes make 36; resize() fills the rest of the name
    // with zeros.
    expected.resize(2 + 34, 0);
    expected.insert(expected.end(), {2, 0, 3, 0, 2, 0, 0xAB, 0xCD});
    // Each record takes 2 bytes for L and the 42 it announces, so three records make 132 bytes
    // behind the header.
    ASSERT_EQ(file.size(), 40u + 3 * 44u);
    EXPECT_EQ(Bytes(file.begin() + 40, file.begin() + 84), expected);

    DeviceT b{};
    DeviceHeaderT key{};
    setName(key, "B");
    ASSERT_EQ(list.getDevice(key, b), CPI::RC_OK);
    EXPECT_EQ(b.header.proxyClass, 3); // not overwritten
    EXPECT_EQ(list.insertDevice(device("B", 9), true), CPI::RC_OK);
    ASSERT_EQ(list.getDevice(key, b), CPI::RC_OK);
    EXPECT_EQ(b.header.proxyClass, 9);
    // list.700 is the name under which a new version of the list is written before the rename.
    // None with records in it may be left behind.
    EXPECT_FALSE(std::filesystem::exists(path("list.700")) && std::filesystem::file_size(path("list.700")) > 40);
}

// A device list holding A and C, into which a writer inserts B.
class ListChangeTest : public ListTest {
protected:
    // The key under which the writer notes its result and the test looks it up afterwards.
    static constexpr std::int32_t kResult = 1;

    ListChangeTest()
    {
        // Every run must start from the same list, whatever a killed run left, so the directory is
        // removed and the list built again with A and C.
        m_sweep.before([this] {
            std::filesystem::remove_all(m_temp.path());
            std::filesystem::create_directories(m_temp.path());
            DeviceListC list;
            ASSERT_TRUE(list.setup(listPath().c_str()));
            ASSERT_EQ(list.insertDevice(device("A"), false), CPI::RC_OK);
            ASSERT_EQ(list.insertDevice(device("C"), false), CPI::RC_OK);
        });
    }
    std::string listPath() const { return path("list.dev"); }
    // The writer's result: that of the insert, -1 when the list could not be set up.
    std::function<void()> insertB() const
    {
        // The closure holds this, so it may only run while the fixture exists. It opens the list
        // itself, as a separate writer would, and shares no list object with the test.
        return [this] {
            DeviceListC list;
            TestSupport::KillSweep::note(kResult, list.setup(listPath().c_str()) ? list.insertDevice(device("B"), false)
                                                                                 : -1);
        };
    }
    std::vector<std::string> namesNow() const
    {
        // A new object has to read the file, so this shows the state on disk and not what some
        // list still holds in memory.
        DeviceListC list;
        if (!list.setup(listPath().c_str())) {
            // Equal to neither m_old nor m_new, so a list that cannot be set up fails the
            // comparison and shows in its message.
            return {"(no list)"};
        }
        return names<DeviceListC, DeviceT>(list);
    }
    // The position of the first counted call that starts with `call` and
    // ends with `target`; the number of calls when none does.
    static size_t find(const std::vector<std::string>& calls, std::string_view call, const std::string& target)
    {
        // Both ends are compared because a rename names two paths: "rename" with "list.dev" finds
        // the one whose last path is the list.
        const auto at = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.starts_with(call) && c.ends_with(target);
        });
        return static_cast<size_t>(at - calls.begin());
    }

    const std::vector<std::string> m_old{"A", "C"};
    const std::vector<std::string> m_new{"A", "B", "C"};
    TestSupport::KillSweep m_sweep{m_temp.path()};
};

// A change killed before any of its file-changing calls, flushes included,
// leaves the old list or the new one whole, and the new one once it returned;
// the new list is on the disk before it takes the list's name, and the name
// is flushed with the directory after the rename.
TEST_F(ListChangeTest, AChangeKilledAtAnyStepLeavesOneWholeListAndIsFlushedBeforeItsRename)
{
    // Flushes are then carried out and counted like other calls, so the writer is also killed
    // before them and they can be looked up in whole.calls.
    m_sweep.skipSync(false);
    const TestSupport::KillSweep::Run whole = m_sweep.sweep(insertB(), [&](const TestSupport::KillSweep::Run& run) {
        const std::vector<std::string> now = namesNow();
        EXPECT_TRUE(now == m_old || now == m_new) << "killed before " << run.killedCall();
        // -2 stands for no result noted, as when the kill came first. Once the insert has returned
        // RC_OK, the old list is no longer acceptable.
        if (run.last(kResult, -2) == CPI::RC_OK) {
            EXPECT_EQ(now, m_new) << "killed before " << run.killedCall();
        }
        return !HasFailure();
    });
    ASSERT_EQ(whole.last(kResult, -2), CPI::RC_OK);
    EXPECT_EQ(namesNow(), m_new);
    // The calls are compared by resolved path, which can differ from the one the test uses if the
    // temporary directory is reached through a link.
    const std::string directory = std::filesystem::weakly_canonical(m_temp.path()).string();
    const size_t renamed = find(whole.calls, "rename", "list.dev");
    ASSERT_LT(renamed, whole.calls.size());
    // The calls are split at the rename, so a flush on the wrong side of it is not found and the
    // order is proved, not just the presence.
    const std::vector<std::string> before(whole.calls.begin(), whole.calls.begin() + static_cast<long>(renamed));
    const std::vector<std::string> after(whole.calls.begin() + static_cast<long>(renamed), whole.calls.end());
    EXPECT_LT(find(before, "fsync", "/list.700"), before.size()) << "the new list is flushed before its rename";
    // The directory is given as both start and end, so only a flush of the directory itself
    // matches, not one of a file in it.
    EXPECT_LT(find(after, "fsync " + directory, directory), after.size()) << "the directory is flushed after it";
}

// A flush that fails makes the change fail: the temporary's before the rename
// leaves the old list; the directory's after it leaves the new list in place
// (it may not survive a power cut) but is reported all the same.
TEST_F(ListChangeTest, AChangeWhoseFlushFailsIsReported)
{
    // Every flush fails in this run, so the insert cannot get as far as the rename and the old
    // list stays.
    const TestSupport::KillSweep::Run failing = m_sweep.failSync(EIO).run(0, insertB());
    EXPECT_EQ(failing.last(kResult, -2), CPI::RC_NOTOK);
    EXPECT_EQ(namesNow(), m_old);

    m_sweep.skipSync(false);
    // An undisturbed run that serves to learn the position of each flush. The failing runs start
    // from the same state, so the positions hold for them as well.
    const TestSupport::KillSweep::Run whole = m_sweep.run(0, insertB());
    const std::string directory = std::filesystem::weakly_canonical(m_temp.path()).string();
    // One flush to fail: its index in the recorded calls and the list that must be found on disk
    // afterwards.
    struct CaseT {
        const char* what;
        size_t call;
        std::vector<std::string> left;
    };
    const CaseT cases[] = {
        {"the new list's flush", find(whole.calls, "fsync", "/list.700"), m_old},
        {"the directory's flush", find(whole.calls, "fsync " + directory, directory), m_new},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // find() returns the number of calls when nothing matches, so a flush that never happened
        // is caught here.
        ASSERT_LT(c.call, whole.calls.size());
        // The index counts from 0 but failCall() counts from 1: the call at index 4 is call number
        // 5.
        const TestSupport::KillSweep::Run failed = m_sweep.failCall(static_cast<long>(c.call) + 1, EIO).run(0, insertB());
        EXPECT_EQ(failed.last(kResult, -2), CPI::RC_NOTOK);
        EXPECT_EQ(namesNow(), c.left);
    }
}

// Steps through three settings of the active device: the initial one that protects it, one that
// permits changes and reports them, and 0, which permits them without a report.
TEST_F(ListTest, ActiveDeviceIsProtectedAsThePropertiesSay)
{
    DeviceListC list;
    ASSERT_TRUE(list.setup(path("list.dev").c_str()));
    ASSERT_EQ(list.insertDevice(device("Radio"), false), CPI::RC_OK);
    list.setDeviceActive(device("Radio").header);
    CountingObserverT listChanges;
    CountingObserverT activeChanges;
    // Attached after the insert and the activation, so the counts below start at zero.
    listChanges.attach(list.getDeviceListChangeSubject());
    activeChanges.attach(list.getActiveDeviceChangeSubject());

    const Bytes before = bytesOf(path("list.dev"));
    EXPECT_EQ(list.removeDevice(device("Radio").header), DeviceListC::RC_ACTIVE_DEVICE);
    // The refused removal must not have touched the file at all.
    EXPECT_EQ(bytesOf(path("list.dev")), before);
    EXPECT_EQ(list.insertDevice(device("Radio"), false), CPI::RC_NOTOK); // active, no overwrite

    list.setActiveDeviceProperties(DeviceListC::NOTIFY_ACTIVE);
    // The active device may now be changed, and its observer hears of it exactly once.
    EXPECT_EQ(list.changeDevice(device("Radio"), device("Radio", 7)), CPI::RC_OK);
    ASSERT_EQ(activeChanges.events.size(), 1u);
    EXPECT_EQ(activeChanges.events[0], (std::pair<unsigned short, unsigned long>(7, 0)));

    list.setActiveDeviceProperties(0);
    EXPECT_EQ(list.removeDevice(device("Radio")), CPI::RC_OK);
    // One event for the change and one for the removal; the refused calls before them reported
    // nothing.
    EXPECT_EQ(listChanges.events.size(), 2u);
    // Still the one from the change: with the properties at 0, removing the active device is not
    // reported to its observer.
    EXPECT_EQ(activeChanges.events.size(), 1u);
    EXPECT_EQ(list.removeDevice(device("Radio")), CPI::RC_NOTOK);
}

// Changing a record can fail on either name. In both cases the file must be byte for byte the
// same, so the old record may not be taken out before the new one is known to fit.
TEST_F(ListTest, ChangeThatCannotBeStoredKeepsTheOldRecord)
{
    DeviceListC list;
    ASSERT_TRUE(list.setup(path("list.dev").c_str()));
    for (const char* name : {"A", "B", "C"}) {
        ASSERT_EQ(list.insertDevice(device(name), false), CPI::RC_OK);
    }
    const Bytes before = bytesOf(path("list.dev"));
    // The new name held by another record; an old record that is not there.
    EXPECT_EQ(list.changeDevice(device("A"), device("B", 9)), CPI::RC_NOTOK);
    EXPECT_EQ(list.changeDevice(device("X"), device("Y", 9)), CPI::RC_NOTOK);
    EXPECT_EQ(bytesOf(path("list.dev")), before);
    EXPECT_EQ((names<DeviceListC, DeviceT>(list)), (std::vector<std::string>{"A", "B", "C"}));

    // A change that can be stored takes the old record's place in order.
    EXPECT_EQ(list.changeDevice(device("A"), device("D", 9)), CPI::RC_OK);
    // Old and new name are the same here. This must not count as a clash with another record, and
    // only the class changes.
    EXPECT_EQ(list.changeDevice(device("C"), device("C", 7)), CPI::RC_OK);
    // A became D and so moved from the first place to the last.
    EXPECT_EQ((names<DeviceListC, DeviceT>(list)), (std::vector<std::string>{"B", "C", "D"}));
    DeviceT changed{};
    ASSERT_EQ(list.getDevice(device("C").header, changed), CPI::RC_OK);
    EXPECT_EQ(changed.header.proxyClass, 7);
    ASSERT_EQ(list.getDevice(device("D").header, changed), CPI::RC_OK);
    EXPECT_EQ(changed.header.proxyClass, 9);
}

// Records of this list have class 1, those of the other class 2, so the class tells where a merged
// record came from. The result counts the records taken over.
TEST_F(ListTest, MergeTakesTheOtherListsRecords)
{
    DeviceListC mine;
    DeviceListC theirs;
    ASSERT_TRUE(mine.setup(path("mine.dev").c_str()));
    ASSERT_TRUE(theirs.setup(path("theirs.dev").c_str()));
    for (const char* name : {"B", "D"}) {
        ASSERT_EQ(mine.insertDevice(device(name, 1), false), CPI::RC_OK);
    }
    for (const char* name : {"A", "B", "E"}) {
        ASSERT_EQ(theirs.insertDevice(device(name, 2), false), CPI::RC_OK);
    }
    // A and E are new; B exists already and is left alone without overwriting.
    EXPECT_EQ(mine.merge(theirs, false), 2);
    EXPECT_EQ((names<DeviceListC, DeviceT>(mine)), (std::vector<std::string>{"A", "B", "D", "E"}));
    DeviceT b{};
    ASSERT_EQ(mine.getDevice(device("B").header, b), CPI::RC_OK);
    EXPECT_EQ(b.header.proxyClass, 1);

    mine.setDeviceActive(device("B").header);
    mine.setActiveDeviceProperties(DeviceListC::PROTECT_CHANGE);
    // Overwriting replaces A and E by themselves, and they count again; B is active and protected
    // against change, so the result is 2 and not 3.
    EXPECT_EQ(mine.merge(theirs, true), 2); // A and E again, the active B stays
    ASSERT_EQ(mine.getDevice(device("B").header, b), CPI::RC_OK);
    EXPECT_EQ(b.header.proxyClass, 1);
    mine.setActiveDeviceProperties(0);
    // Without the protection B is replaced as well, which makes 3.
    EXPECT_EQ(mine.merge(theirs, true), 3);
    ASSERT_EQ(mine.getDevice(device("B").header, b), CPI::RC_OK);
    EXPECT_EQ(b.header.proxyClass, 2);
}

TEST_F(ListTest, StationListOfVersionOneIsUpgraded)
{
    // Version 1 file by hand: 40-byte header, one record with 17-byte text
    // and coordinates (L = 77), one without (L = 53).
    Bytes file = {40, 0, 0x20, 0x03, 1, 0, 0, 0, 0};
    file.resize(40, 0);
    file[15] = 40;
    // Builds one version 1 record: 34 bytes of name, 17 of text, kind and flags make 53, and three
    // doubles of 8 bytes bring it to 77. The length field does not count its own 2 bytes.
    auto record = [&](const char* name, bool coordinates) {
        Bytes r = {static_cast<unsigned char>(coordinates ? 77 : 53), 0};
        for (int i = 0; i < 17; ++i) {
            const char c = i < static_cast<int>(std::strlen(name)) ? name[i] : 0;
            r.insert(r.end(), {static_cast<unsigned char>(c), 0});
        }
        // 16 characters and the terminator: the longest text the old field can hold, so a
        // character lost in the upgrade would show.
        const char text[17] = "0123456789ABCDEF";
        r.insert(r.end(), text, text + 17);
        r.insert(r.end(), {4, static_cast<unsigned char>(coordinates ? 1 : 0)});
        if (coordinates) {
            const double values[3] = {1.0, 2.0, 3.0};
            const auto* raw = reinterpret_cast<const unsigned char*>(values);
            r.insert(r.end(), raw, raw + 24);
        }
        return r;
    };
    const Bytes alpha = record("Alpha", true);
    const Bytes beta = record("Beta", false);
    file.insert(file.end(), alpha.begin(), alpha.end());
    file.insert(file.end(), beta.begin(), beta.end());
    writeBytes(path("stationZento.fil"), file);

    StationListC list;
    // Setting up the list is enough to rewrite the file; the new bytes are read back before any
    // other call.
    ASSERT_TRUE(list.setup(path("stationZento.fil").c_str()));
    const Bytes upgraded = bytesOf(path("stationZento.fil"));
    expectHeader(upgraded, 800, 2, 40);
    // The text field grows from 17 to 21 bytes, so L rises from 77 to 81 and from 53 to 57; with
    // the length fields the records take 83 and 59 bytes.
    ASSERT_EQ(upgraded.size(), 40u + 83u + 59u);
    EXPECT_EQ(upgraded[40], 81);
    // The text starts behind the header (40), the length (2) and the name (34). The 16 characters
    // are kept and the wider field is filled with zeros.
    EXPECT_EQ(Bytes(upgraded.begin() + 42 + 34, upgraded.begin() + 42 + 34 + 21),
              Bytes({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F', 0, 0, 0, 0, 0}));
    EXPECT_EQ(upgraded[40 + 83], 57);

    StationT alphaBack{};
    // Only the header of the built station is used, as the key. The coordinates behind the widened
    // text must have moved along with their record.
    ASSERT_EQ(list.getStation(station("Alpha", false).header, alphaBack), CPI::RC_OK);
    EXPECT_EQ(alphaBack.data.coordinates[2], 3.0);
    EXPECT_EQ((names<StationListC, StationT>(list)), (std::vector<std::string>{"Alpha", "Beta"}));
    // The upgraded list must also take changes, not only be readable.
    EXPECT_EQ(list.insertStation(station("Gamma", true), false), CPI::RC_OK);
    EXPECT_EQ(list.removeStation(station("Beta", false).header), CPI::RC_OK);
    EXPECT_EQ((names<StationListC, StationT>(list)), (std::vector<std::string>{"Alpha", "Gamma"}));
}

TEST_F(ListTest, UnknownVersionIsSetAsideNotLost)
{
    // 0xBC, 0x02 is 700, the kind of a device list, but with version 1 where the list writes 2.
    Bytes file = {40, 0, 0xBC, 0x02, 1, 0, 0, 0, 0}; // device list, version 1
    file.resize(40, 0);
    // Some bytes behind the header, to show that the file is set aside whole.
    file.insert(file.end(), {5, 6, 7});
    writeBytes(path("list.dev"), file);

    DeviceListC list;
    // The result is false although the list can be used afterwards: false here tells that the old
    // contents were not taken over.
    EXPECT_FALSE(list.setup(path("list.dev").c_str())); // reported
    EXPECT_EQ(bytesOf(path("list.dev.old")), file);
    expectHeader(bytesOf(path("list.dev")), 700, 2, 0);
    EXPECT_EQ(list.insertDevice(device("A"), false), CPI::RC_OK); // usable, empty
    EXPECT_EQ((names<DeviceListC, DeviceT>(list)), (std::vector<std::string>{"A"}));
}

TEST_F(ListTest, AntennaGridRoundTripAndCount)
{
    // Held on the heap because of the size of the grid. make_unique also zeroes the record, which
    // setName() relies on.
    auto antenna = std::make_unique<AntennaT>();
    setName(antenna->header, "LEIAX1202");
    antenna->header.flags = AntennaHeaderT::L1_ONLY | AntennaHeaderT::PC_CORRECTION;
    antenna->header.type = 6;
    antenna->offset.height1 = 0.25f;
    antenna->phaseCenter.flags = AntennaPhaseCenterT::CONST_OFFSET | AntennaPhaseCenterT::GRID_AZIMUTH_STEPS;
    antenna->phaseCenter.constOffset.offset[2] = 0.07f;
    auto& grid = antenna->phaseCenter.variations;
    // 36 azimuths in steps of 10 go round the full 360 degrees; 19 elevations in steps of 5 run
    // from 0 to 90 with both ends included.
    grid.azimuths = 36;
    grid.elevations = 19;
    for (int a = 0; a < 36; ++a) {
        for (int e = 0; e < 19; ++e) {
            // Each cell gets its own value, as e stays below 100; a grid stored with its axes
            // swapped would not compare equal. The range from -18 to 3500 fits 16 bits.
            grid.values[0][a][e] = static_cast<int16_t>(a * 100 - e);
        }
    }
    AntennaListC list;
    ASSERT_TRUE(list.setup(path("list.ant").c_str()));
    ASSERT_EQ(list.insertAntenna(*antenna, false), CPI::RC_OK);

    const Bytes file = bytesOf(path("list.ant"));
    expectHeader(file, 500, 1, 40);
    // Frame: sync, L, id 108, 138 header bytes, correction flags, 24 offset
    // bytes, steps 10 and 5, count 684, 684 values of 2 bytes, checksum.
    const size_t body = 138 + 1 + 24 + 6 + 684 * 2;
    // 138 + 1 + 24 + 6 + 1368 make a body of 1537 bytes; with the header, 5 bytes of frame before
    // it and 2 after it, the file has 1584.
    ASSERT_EQ(file.size(), 40u + 5 + body + 2);
    EXPECT_EQ(file[40], 0x9C);
    EXPECT_EQ(file[44], 108);
    // The grid starts at byte 208 with its two steps and the count, each 2 bytes, low byte first.
    const size_t grid0 = 40 + 5 + 138 + 1 + 24;
    EXPECT_EQ(file[grid0] | file[grid0 + 1] << 8, 10);
    EXPECT_EQ(file[grid0 + 2] | file[grid0 + 3] << 8, 5);
    // 36 times 19 is 684, so a single plane of values is stored.
    EXPECT_EQ(file[grid0 + 4] | file[grid0 + 5] << 8, 684);

    auto back = std::make_unique<AntennaT>();
    // The antenna is looked up by the type set above, not by its name.
    unsigned char type = 6;
    ASSERT_EQ(list.getAntenna(type, *back), CPI::RC_OK);
    EXPECT_EQ(back->phaseCenter.variations.azimuths, 36);
    // The last cell, azimuth 35 and elevation 18, holds 3482. It comes out right only if the whole
    // grid was read with the proper row length.
    EXPECT_EQ(back->phaseCenter.variations.values[0][35][18], 3500 - 18);
    EXPECT_EQ(back->phaseCenter.constOffset.offset[2], 0.07f);

    // A grid that does not fit the planes is refused, not stored.
    grid.azimuths = 40;
    // A name not yet in the list, so the refusal cannot come from a duplicate name.
    setName(antenna->header, "TOOBIG");
    EXPECT_EQ(list.insertAntenna(*antenna, false), CPI::RC_NOTOK);
    EXPECT_EQ(bytesOf(path("list.ant")), file);
}
