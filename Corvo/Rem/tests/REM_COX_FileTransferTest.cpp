/*
 * Drives the remote-command server with text requests and checks the replies together with what is
 * left on disk or in the receiver's own lists. A transfer is a set-up request, then blocks
 * numbered from 1, then a closing request. The free functions turn bytes and names into request
 * text and back, the fixture adds a reader for whole object lists, and small observers answer in
 * place of the application side. Replies have the form "%R1P,0,transaction:code,values", so the
 * number after the colon is the result under test.
 */
#include "Rem/tests/RemoteCommandFixture.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"
#include "SDI_GPSTime.h"
#include "Com/COM_ServiceFunctions.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Lod/tests/LOD_TestLoadFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

using namespace REM::COX::TEST;
namespace fs = std::filesystem;

// Writes bytes as the hex text of a block argument. A single byte is put in quotes and longer data
// is not: 0x41 alone gives '41', while 0x41 0x42 gives 4142.
std::string hex(const BytesT& data)
{
    std::string text;
    // Two digits and the closing zero; an unsigned char is at most ff, so a pair fits exactly.
    char pair[3];
    for (unsigned char c : data) {
        std::snprintf(pair, sizeof pair, "%02x", c);
        text += pair;
    }
    return data.size() == 1 ? "'" + text + "'" : text;
}

// The bytes of a block reply "%R1P,0,n:0,<hex>".
BytesT blockOf(const std::string& reply)
{
    // The search starts at the colon because the header has commas of its own. In
    // "%R1P,0,2:0,4142" it finds the comma after the code and leaves 4142; a reply with a code
    // alone gives an empty block.
    const size_t comma = reply.find(',', reply.find(':'));
    std::string text = comma == std::string::npos ? "" : reply.substr(comma + 1);
    // A one-byte block arrives in quotes; dropping the first and last character leaves its two
    // digits.
    if (!text.empty() && text.front() == '\'') {
        text = text.substr(1, text.size() - 2);
    }
    BytesT data;
    // Takes whole pairs, so an odd last digit is left out and not read beyond the end of the text.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        data.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return data;
}

// Keeps the low byte of each 16-bit character, so a name survives unchanged as long as its
// characters are below 0x100. The input has to end with a zero character, which stops the loop.
std::string narrow(const char16_t* wide)
{
    std::string text;
    for (; *wide != 0; ++wide) {
        text.push_back(static_cast<char>(*wide));
    }
    return text;
}

// Builds a string argument with a backslash before each \, ", % and ~. The name ..\escape.txt is
// sent as "..\\escape.txt"; without the doubling its backslash would be read as the start of an
// escape and another name would be tested.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"' || c == '%' || c == '~') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// Adds what the transfer tests share: the card's path, a file count and the list reader. The
// transaction counter serves listed() alone; the tests number their own requests by hand.
class FileTransferTest : public RemoteCommandTest {
protected:
    std::string cfCard() const { return BSS::HAL::PathMapC::getCFCardPath(); }
    // Files anywhere below `directory`.
    static int filesBelow(const fs::path& directory)
    {
        int count = 0;
        std::error_code error;
        // Opened with an error code, a directory that cannot be read gives the end iterator and so
        // a count of 0 instead of an exception. Linked directories are not entered, which is the
        // iterator's default.
        for (auto it = fs::recursive_directory_iterator(directory, error); it != fs::recursive_directory_iterator();
             ++it) {
            count += it->is_regular_file() ? 1 : 0;
        }
        return count;
    }
    // More entries than any test lists: a list that never ends stops here.
    static constexpr size_t MAX_ENTRIES = 100;
    // The entries of the object list that `setup` ("device,kind") opens,
    // the list closed after them; a refused set-up gives its code alone.
    std::vector<std::string> listed(const std::string& setup)
    {
        // Drops the header through the colon, so that entries compare without their transaction
        // numbers.
        const auto body = [](const std::string& reply) { return reply.substr(reply.find(':') + 1); };
        const std::string opened = body(askText("%R1Q,5072," + std::to_string(++m_transaction) + ":" + setup));
        // A refusal returns before the closing request, since no list was opened. The caller sees
        // it as a single element, for example {"3"}.
        if (opened != "0") {
            return {opened};
        }
        std::vector<std::string> entries;
        // The empty entry that marks the end also has code 0, so the end is recognised by the
        // whole text and not by the code. An entry with an error code does not match it and is
        // collected until MAX_ENTRIES, which then fails the caller's comparison.
        for (std::string entry = body(askText("%R1Q,5073," + std::to_string(++m_transaction) + ":"));
             entry != "0,\"\",\"\",0,0,\"\"" && entries.size() < MAX_ENTRIES;
             entry = body(askText("%R1Q,5073," + std::to_string(++m_transaction) + ":"))) {
            entries.push_back(entry);
        }
        // The server keeps one list open at a time, so without this the next set-up would be
        // answered with 26.
        askText("%R1Q,5074," + std::to_string(++m_transaction) + ":");
        return entries;
    }
    int m_transaction = 0;
};

// Each name either leads off the drive, through "..", an absolute path, a drive letter or a linked
// directory, or is unusable because it is empty or 300 characters long. Five requests that take a
// name must refuse it with code 2, and the disk is checked afterwards because a right code alone
// would not show that nothing was written.
TEST_F(FileTransferTest, HostileNamesAreRefusedAndNothingIsWrittenOutsideTheDrive)
{
    const fs::path outside = fs::path(m_root.dir()) / "outside";
    fs::create_directories(outside);
    fs::create_directories(cfCard());
    // The link lies on the card, so link/escape.txt looks harmless as text. Refusing it means
    // finding out where the path really ends.
    fs::create_symlink(outside, fs::path(cfCard()) / "link");
    fs::create_directories(fs::path(cfCard()) / "dbg" / "log");
    fs::create_symlink(outside, fs::path(cfCard()) / "dbg" / "log" / "link");
    // Gives the requests for link/secret.txt a real file to hit; a missing one could be refused
    // merely for being missing.
    std::ofstream(outside / "secret.txt") << "keep";
    // Both separators occur, and ".." also behind a directory, since a check for one spelling
    // could let another through.
    const std::string names[] = {
        "../escape.txt",
        "..\\escape.txt",
        "DATA/../../escape.txt",
        (outside / "absolute.txt").string(),
        "\\absolute.txt",
        "C:\\autoexec.bat",
        "c:escape.txt",
        "link/escape.txt",
        "link/secret.txt",
        std::string(300, 'n'),
        "",
    };
    unsigned short transaction = 1;
    for (const std::string& name : names) {
        const std::string t = std::to_string(transaction++);
        const std::string q = quoted(name);
        EXPECT_EQ(askText("%R1Q,23300," + t + ":1,200," + q + ",1"), "%R1P,0," + t + ":2") << "upload " << name;
        // Download and delete answer a 0 after the code even when refused; the other three answer
        // the code alone.
        EXPECT_EQ(askText("%R1Q,23303," + t + ":1,200," + q + ",450"), "%R1P,0," + t + ":2,0") << "download " << name;
        EXPECT_EQ(askText("%R1Q,23309," + t + ":1,200,'00','00','00'," + q), "%R1P,0," + t + ":2,0")
            << "delete " << name;
        EXPECT_EQ(askText("%R1Q,23306," + t + ":1,200," + q), "%R1P,0," + t + ":2") << "list " << name;
        EXPECT_EQ(askText("%R1Q,5077," + t + ":\"Ordex\"," + q), "%R1P,0," + t + ":2") << "log file " << name;
    }
    EXPECT_EQ(filesBelow(outside), 1) << "only the file that was there";
    EXPECT_FALSE(fs::exists(fs::path(m_root.dir()) / "escape.txt"));
    // The count of files would not notice changed contents, so the text is read back too.
    std::ifstream secret(outside / "secret.txt");
    std::string kept;
    secret >> kept;
    EXPECT_EQ(kept, "keep");

    // A plain name on the drive is taken.
    EXPECT_EQ(askText("%R1Q,23300,90:1,200,\"plain.txt\",1"), "%R1P,0,90:0");
    // The accepted upload shows that the refusals above come from the names and not from a server
    // that refuses everything. One block is announced and one byte sent, so the file is complete
    // when 23302 closes the transfer and it stays.
    EXPECT_EQ(askText("%R1Q,23301,91:1,'41'"), "%R1P,0,91:0");
    EXPECT_EQ(askText("%R1Q,23302,92:"), "%R1P,0,92:0");
    EXPECT_TRUE(fs::exists(fs::path(cfCard()) / "plain.txt"));
}

// Follows an upload through its failures. A set-up that fails leaves no transfer open, so the
// block after it gets 13060. A block that is out of turn gets 13059 but does not end the upload,
// as the next set-up is still refused with 26.
TEST_F(FileTransferTest, AnUploadWhoseFileCannotBeCreatedSaysSo)
{
    // The directory does not exist and the upload is not expected to create it.
    EXPECT_EQ(askText("%R1Q,23300,1:1,200,\"missing/file.txt\",2"), "%R1P,0,1:13056");
    EXPECT_EQ(askText("%R1Q,23301,2:1,'41'"), "%R1P,0,2:13060") << "no transfer is open";
    // Blocks out of order and a repeated block are refused; abort removes the incomplete file.
    EXPECT_EQ(askText("%R1Q,23300,3:1,200,\"three.txt\",3"), "%R1P,0,3:0");
    EXPECT_EQ(askText("%R1Q,23301,4:1,4142"), "%R1P,0,4:0");
    EXPECT_EQ(askText("%R1Q,23301,5:2,4344"), "%R1P,0,5:0");
    EXPECT_EQ(askText("%R1Q,23301,6:2,4344"), "%R1P,0,6:13059");
    EXPECT_EQ(askText("%R1Q,23300,7:1,200,\"other.txt\",1"), "%R1P,0,7:26") << "one upload at a time";
    // Two of three announced blocks have arrived, so the same request that kept plain.txt in the
    // test above removes the file here.
    EXPECT_EQ(askText("%R1Q,23302,8:"), "%R1P,0,8:0");
    EXPECT_FALSE(fs::exists(fs::path(cfCard()) / "three.txt"));
}

// Downloads the active configuration set and uploads the same bytes as ignored.xfg. The set is
// then looked for under its own name, not under the one in the request, and the activation is
// observed through the configurator's subject.
TEST_F(FileTransferTest, AConfigurationSetTravelsOutAndBackInBlocksAndIsActivated)
{
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    ASSERT_NE(configurator, nullptr);
    CCF::USR::CommonUserConfigSetC* active = nullptr;
    configurator->getCommonConfigSet(active);
    ASSERT_NE(active, nullptr);
    CCF::InfoConfigC info;
    active->getInfoConfig(info);
    const std::string name = narrow(info.getName());
    // An empty name would ask for a file called .xfg and make the later search by name
    // meaningless.
    ASSERT_FALSE(name.empty());

    const std::string setup = askText("%R1Q,23303,1:2,100," + quoted(name + ".xfg") + ",450");
    // The first 11 characters are the header with code 0 and its comma; what follows is the block
    // count. They are checked first so that stoi never reads a refusal as a count.
    ASSERT_EQ(setup.substr(0, 11), "%R1P,0,1:0,") << setup;
    const int blocks = std::stoi(setup.substr(11));
    ASSERT_GT(blocks, 0);
    BytesT file;
    for (int k = 1; k <= blocks; ++k) {
        const std::string reply = askText("%R1Q,23304,2:" + std::to_string(k));
        ASSERT_EQ(reply.substr(0, 10), "%R1P,0,2:0") << reply;
        const BytesT block = blockOf(reply);
        EXPECT_LE(block.size(), 450u);
        file.insert(file.end(), block.begin(), block.end());
    }
    EXPECT_EQ(askText("%R1Q,23305,3:"), "%R1P,0,3:0");
    // Shows that the count is the smallest that holds the file: 1000 bytes in 3 blocks is more
    // than 900. The upload below cuts the file into the same number of pieces, and a shorter file
    // would put the last piece's start at or beyond its end.
    ASSERT_GT(file.size(), 450u * (blocks - 1));

    // Atomic because update() may run on another task while the test polls the count. It is
    // declared before the observer, which keeps a reference to it, and so outlives it.
    std::atomic<int> activations{0};
    struct CountingT : BSS::TSK::ObserverC {
        explicit CountingT(std::atomic<int>& count) : count(count) {}
        void update(unsigned short, unsigned long) override { ++count; }
        std::atomic<int>& count;
    } newConfiguration(activations);
    // Attached before the upload begins, so that an activation soon after the last block is not
    // missed.
    newConfiguration.attach(configurator->getNewConfigSubject());

    // The announced count must equal the number of blocks sent: the file is taken over with the
    // last of them, before 23302 is asked.
    ASSERT_EQ(askText("%R1Q,23300,4:2,100,\"ignored.xfg\"," + std::to_string(blocks)), "%R1P,0,4:0");
    for (int k = 1; k <= blocks; ++k) {
        const size_t from = static_cast<size_t>(k - 1) * 450;
        // The end is limited to the file size, so the last block holds what is left: for 1000
        // bytes block 3 runs from 900 to 1000.
        const BytesT block(file.begin() + from, file.begin() + std::min(file.size(), from + 450));
        EXPECT_EQ(askText("%R1Q,23301,5:" + std::to_string(k) + "," + hex(block)), "%R1P,0,5:0") << "block " << k;
    }
    // The set is in the system again, the exportable copy gone, and the
    // replaced active set is activated anew once the reply has left.
    CCF::ConfigSetListC sets;
    configurator->getConfigSetList(2, sets);
    bool found = false;
    for (size_t i = 0; i < sets.size(); ++i) {
        found = found || narrow(sets[i].getName()) == name;
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(TestSupport::eventually([&] { return activations > 0; })) << "the set was not activated";
    // The observer is a local object and leaves the subject before it goes out of scope.
    newConfiguration.detach();
    EXPECT_EQ(askText("%R1Q,23302,6:"), "%R1P,0,6:0");
}

// An uploaded station list joins the receiver's stations; the uploaded file
// goes, and a file that is no station list is refused with nothing merged.
TEST_F(FileTransferTest, AnUploadedStationListIsMergedIntoTheStations)
{
    TestSupport::TempDir source{"stations"};
    const std::string sourcePath = (source / "upload.fil").string();
    {
        // The list lives in a scope of its own, so it is gone before the file's bytes are read.
        CDT::FIL::StationListC list;
        ASSERT_TRUE(list.setup(sourcePath.c_str()));
        CDT::FIL::StationT station{};
        // Copies six characters without a terminator and relies on station{} for the zero after
        // them.
        std::copy_n(u"Base 7", 6, station.header.name);
        ASSERT_EQ(list.insertStation(station, false), CPI::RC_OK);
    }
    const BytesT file = TestSupport::readBytes(sourcePath);
    // Asks the receiver's station list anew on each call, so the states before, after the merge
    // and after the refusal can be compared.
    const auto stationNames = [] {
        std::vector<CDT::FIL::StationHeaderT> headers;
        CMN::CommonSystemAccessorC::getCommonConfigurator()
            ->getCommonInterfaceController()
            ->getStationProxyCollection()
            ->getStationList()
            ->getStationHeader(headers);
        std::vector<std::string> names;
        for (const auto& header : headers) {
            names.push_back(narrow(header.name));
        }
        return names;
    };
    const std::vector<std::string> before = stationNames();
    // If the station were there already, finding it after the upload would prove nothing.
    ASSERT_EQ(std::find(before.begin(), before.end(), "Base 7"), before.end());

    // Rounds up to whole blocks: 900 bytes give 2, 901 give 3.
    const int blocks = static_cast<int>((file.size() + 449) / 450);
    ASSERT_EQ(askText("%R1Q,23300,1:2,115,\"any.fil\"," + std::to_string(blocks)), "%R1P,0,1:0");
    for (int k = 1; k <= blocks; ++k) {
        const size_t from = static_cast<size_t>(k - 1) * 450;
        const BytesT block(file.begin() + from, file.begin() + std::min(file.size(), from + 450));
        EXPECT_EQ(askText("%R1Q,23301,2:" + std::to_string(k) + "," + hex(block)), "%R1P,0,2:0") << "block " << k;
    }
    const std::vector<std::string> names = stationNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Base 7"), names.end());
    char directory[BSS::HAL::PathMapC::PATH_SIZE] = {};
    ASSERT_TRUE(CDT::FIL::PathMapC::getPath(2, 115, directory));
    // The uploaded file is looked for under this fixed name and not as any.fil. The directory from
    // getPath is joined directly, so it has to end with its separator.
    const std::string uploaded = std::string(directory) + "stationZento2.fil";
    EXPECT_FALSE(fs::exists(uploaded));

    ASSERT_EQ(askText("%R1Q,23300,3:2,115,\"any.fil\",1"), "%R1P,0,3:0");
    // The contents are judged when the last announced block is in, so the set-up succeeds and the
    // refusal is the answer to the block.
    EXPECT_EQ(askText("%R1Q,23301,4:1,414243"), "%R1P,0,4:26") << "not a station list";
    EXPECT_FALSE(fs::exists(uploaded));
    EXPECT_FALSE(fs::exists(uploaded + ".old")) << "nothing of the refused upload stays";
    // Compares the complete list with the one after the merge: the refused file added nothing, and
    // Base 7 is still there.
    EXPECT_EQ(stationNames(), names);
}

// What a stand-in for the application side saw, set on the remote-command
// server's task and read by the test once the server has answered.
class SeenNameC {
public:
    void set(std::string name)
    {
        const std::lock_guard lock(m_mutex);
        m_name = std::move(name);
    }
    // Returns a copy made under the lock; a reference would be read after the lock is released.
    std::string get() const
    {
        const std::lock_guard lock(m_mutex);
        return m_name;
    }

private:
    // Mutable so that the const get() can lock it.
    mutable std::mutex m_mutex;
    std::string m_name;
};

// Stands in for the application side: answers a job's file list.
class JobListAnswerC : public BSS::TSK::ObserverC {
public:
    explicit JobListAnswerC(std::string file) : m_file(std::move(file)) {}
    // Fills the pending job list with one file and signals the answer. Other events return without
    // a signal, because they are not this observer's to answer.
    void update(unsigned short event, unsigned long) override
    {
        CSC::AXC::AblExchangeControllerC* exchange = CMN::CommonSystemAccessorC::getAblExchangeController();
        if (event != CSC::AXC::AblExchangeControllerC::EVENT_JOB_FILE_LIST) {
            return;
        }
        if (CSC::AXC::ExchangeJobFileListC* list = exchange->getJobFileList()) {
            job.set(list->getPath());
            CSC::AXC::JobFileEntryT entry{2, {}};
            // Cuts a path that is too long for the field and still ends it with a zero.
            std::snprintf(entry.path, sizeof entry.path, "%s", m_file.c_str());
            list->getFileList().push_back(entry);
            list->setResult(0);
        }
        // Comes last, since the request that waits for it reads the list afterwards. It is sent
        // even when no list was pending, so that the waiting side is released.
        exchange->signalAnswer(0);
    }
    SeenNameC job;

private:
    std::string m_file;
};

// The requests build on each other: 5087 has the application side list the job's files and answers
// their number, 5088 opens one file and answers its block count last, 5089 fetches a block and
// 5090 closes the job.
TEST_F(FileTransferTest, AJobIsDownloadedFileByFileAfterTheApplicationSideListedIt)
{
    const fs::path jobFile = fs::path(cfCard()) / "JOBS" / "SURVEY.X02";
    fs::create_directories(jobFile.parent_path());
    BytesT content(1000);
    // The low byte of i * 7 makes the blocks differ: they start with 0, 78 and 156, so a swapped
    // or repeated block is noticed.
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<unsigned char>(i * 7);
    }
    TestSupport::writeBytes(jobFile, content);

    JobListAnswerC application("JOBS/SURVEY.X02");
    CSC::AXC::AblExchangeControllerC* exchange = CMN::CommonSystemAccessorC::getAblExchangeController();
    application.attach(&exchange->getXChangeSubject());
    EXPECT_EQ(askText("%R1Q,5087,1:1,0,\"SURVEY\""), "%R1P,0,1:0,1");
    EXPECT_EQ(application.job.get(), "SURVEY");
    EXPECT_EQ(askText("%R1Q,5087,2:1,0,\"SURVEY\""), "%R1P,0,2:26,0") << "one job download at a time";
    // File numbers start at 1. Number 0 is refused, but the job stays open, as file 1 is accepted
    // next.
    EXPECT_EQ(askText("%R1Q,5088,3:0,450"), "%R1P,0,3:26,0,\"\",0");
    const std::string file = askText("%R1Q,5088,4:1,450");
    EXPECT_EQ(file.substr(0, 15), "%R1P,0,4:0,104,") << file;
    // The last value is the block count: 1000 bytes in blocks of 450 make 450, 450 and 100.
    EXPECT_EQ(file.substr(file.size() - 2), ",3") << file;
    BytesT received;
    const size_t sizes[] = {450, 450, 100};
    for (int k = 1; k <= 3; ++k) {
        const BytesT block = blockOf(askText("%R1Q,5089,5:" + std::to_string(k)));
        EXPECT_EQ(block.size(), sizes[k - 1]);
        received.insert(received.end(), block.begin(), block.end());
    }
    EXPECT_EQ(received, content);
    EXPECT_EQ(askText("%R1Q,5090,6:"), "%R1P,0,6:0");
    application.detach();

    // Nobody answers now: the request gives up instead of holding the server.
    COM::COM_SetExchangeTimeout(200);
    // With the observer detached nothing signals an answer, so the request ends through the
    // shortened timeout with code 6 and no files.
    EXPECT_EQ(askText("%R1Q,5087,7:1,0,\"SURVEY\""), "%R1P,0,7:6,0");
    // The timeout is set through a free function and not on the fixture, so the test puts the long
    // value in place itself.
    COM::COM_SetExchangeTimeout(60000);
    // A plain request answered at once shows that the server is free again.
    EXPECT_EQ(askText("%R1Q,0,8:"), "%R1P,0,8:0");
}

// 5091 announces a job with two files, 5092 opens one by number, kind and name, and 5094 ends the
// job. A bad name gets 26 for kind 105 but 2 for kind 104, so the codes must not be taken as
// interchangeable. Refused files leave the job open for the requests that follow.
TEST_F(FileTransferTest, AJobUploadRefusesNamesOutsideItsDirectoryAndFilesItCannotCreate)
{
    EXPECT_EQ(askText("%R1Q,5091,1:1,\"SURVEY\",2"), "%R1P,0,1:0");
    EXPECT_EQ(askText("%R1Q,5092,2:1,105," + quoted("..\\..\\escape.X01") + ",1"), "%R1P,0,2:26");
    EXPECT_EQ(askText("%R1Q,5092,3:1,105,\".hidden\",1"), "%R1P,0,3:26");
    EXPECT_EQ(askText("%R1Q,5092,4:1,104,\"../escape.X02\",1"), "%R1P,0,4:2");
    // The name is a plain one here, so the number 3 is what gets refused.
    EXPECT_EQ(askText("%R1Q,5092,5:3,104,\"SURVEY.X02\",1"), "%R1P,0,5:26") << "only two files were announced";
    EXPECT_EQ(askText("%R1Q,5094,6:"), "%R1P,0,6:0");
    EXPECT_FALSE(fs::exists(fs::path(m_root.dir()) / "escape.X01"));
}

} // namespace

namespace {

// Stands in for the application side: lists two jobs, deletes what it is asked to.
class JobsAnswerC : public BSS::TSK::ObserverC {
public:
    // Answers system information with a single entry and a database action with success for SURVEY
    // alone. Each of the two is signalled even when its exchange object is null; other events are
    // left unanswered.
    void update(unsigned short event, unsigned long) override
    {
        CSC::AXC::AblExchangeControllerC* exchange = CMN::CommonSystemAccessorC::getAblExchangeController();
        if (event == CSC::AXC::AblExchangeControllerC::EVENT_SYSTEM_INFORMATION) {
            if (CSC::AXC::ExchangeSystemInformationC* info = exchange->getSystemInformation()) {
                CSC::AXC::SystemInformationEntryT first;
                first.name = "SURVEY";
                first.text = "Survey of the day";
                // These fields come back as "150304123000.07": day, month, two-digit year, hour,
                // minute, seconds, then hundredths. Seconds are not set here and are expected as
                // 00.
                first.day = 15;
                first.month = 3;
                first.year = 4;
                first.hour = 12;
                first.minute = 30;
                first.hundredths = 7;
                info->getEntries() = {first};
                info->setResult(0);
            }
            exchange->signalAnswer(0);
        } else if (event == CSC::AXC::AblExchangeControllerC::EVENT_DATABASE_ACTION) {
            if (CSC::AXC::ExchangeDatabaseActionC* action = exchange->getDatabaseAction()) {
                deleted.set(action->getName(0));
                // The 1 for another name is not passed on as it is; the sender receives code 3.
                action->setResult(std::string(action->getName(0)) == "SURVEY" ? 0 : 1);
            }
            exchange->signalAnswer(0);
        }
    }
    SeenNameC deleted;
};

// 5072 opens a list, 5073 gives one entry a call and 5074 closes it. The order of the requests
// matters, because 5073 without a list and 5072 with one open are both refused with 26.
TEST_F(FileTransferTest, ObjectsAreListedOneByOneAndDeletedThroughTheApplicationSide)
{
    JobsAnswerC application;
    application.attach(&CMN::CommonSystemAccessorC::getAblExchangeController()->getXChangeSubject());
    EXPECT_EQ(askText("%R1Q,5073,1:"), "%R1P,0,1:26,\"\",\"\",0,0,\"\"") << "no list open";
    EXPECT_EQ(askText("%R1Q,5072,2:1,0"), "%R1P,0,2:0");
    EXPECT_EQ(askText("%R1Q,5072,3:1,0"), "%R1P,0,3:26") << "a list is open";
    EXPECT_EQ(askText("%R1Q,5073,4:"), "%R1P,0,4:0,\"SURVEY\",\"Survey of the day\",0,0,\"150304123000.07\"");
    EXPECT_EQ(askText("%R1Q,5073,5:"), "%R1P,0,5:0,\"\",\"\",0,0,\"\"") << "after the last entry";
    // Asking again beyond the end repeats the empty entry and is no error.
    EXPECT_EQ(askText("%R1Q,5073,6:"), "%R1P,0,6:0,\"\",\"\",0,0,\"\"");
    EXPECT_EQ(askText("%R1Q,5074,7:"), "%R1P,0,7:0");
    // Asked after the list was closed, so the codes 5 and 2 come from the kinds and not from an
    // open list.
    EXPECT_EQ(askText("%R1Q,5072,8:1,3"), "%R1P,0,8:5");
    EXPECT_EQ(askText("%R1Q,5072,9:1,77"), "%R1P,0,9:2");

    EXPECT_EQ(askText("%R1Q,5081,10:0,\"SURVEY\""), "%R1P,0,10:0");
    EXPECT_EQ(application.deleted.get(), "SURVEY");
    EXPECT_EQ(askText("%R1Q,5104,11:1,0,\"OTHER\""), "%R1P,0,11:3") << "the application side refused";
    // The same name as before, but code 2 and not 3: the kind decides here, not the application
    // side's answer.
    EXPECT_EQ(askText("%R1Q,5104,12:1,9,\"OTHER\""), "%R1P,0,12:2");
    application.detach();
}

// A geoid model (kind 102) or country grid (kind 113) file: the file header
// record naming the kind, then the model record with its sync value, its
// length, record id and version, for a geoid its creation date, then the
// model's name; the raster follows.
BytesT modelFile(uint16_t kind, uint16_t sync, const std::string& model)
{
    BytesT b;
    // Writes the low byte first, so 0x9CAE becomes AE 9C in the file.
    const auto u16 = [&b](uint16_t v) {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    u16(6);
    u16(kind);
    u16(0);
    u16(sync);
    u16(120);
    u16(0);
    b.push_back(kind == 102 ? 100 : 113);
    b.push_back(1);
    // These eight bytes exist for a geoid alone, so the name starts at byte 22 there and at byte
    // 14 in a grid.
    b.insert(b.end(), kind == 102 ? 8 : 0, 0);
    // Room for 30 characters and a closing zero. The copy below has no limit of its own, so
    // callers must keep the model name within that.
    BytesT name(31, 0);
    std::copy(model.begin(), model.end(), name.begin());
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), 80, 0);
    return b;
}

TEST_F(FileTransferTest, FirmwareApplicationsAndModelsAreListedFromTheirDevices)
{
    // The loaded firmware parts, as the configurator lists them.
    std::vector<std::string> parts;
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    CCF::CommonConfiguratorC::LoadedFirmwareT kind{};
    SDI::VersionInfoC version;
    // The first call starts the walk through the parts and later ones continue it, until a result
    // other than 0 ends it.
    for (bool first = true; configurator->getLoadedFirmware(first, kind, version) == 0; first = false) {
        parts.push_back("0,\"" + std::to_string(kind) + "\",\"\"," + std::to_string(version.getRelease()) + "," +
                        std::to_string(version.getVersion()) + ",\"" + std::to_string(version.getBuildNumber()) + "\"");
    }
    // Fixes the number of parts, so two empty lists cannot pass as equal.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(listed("2,5"), parts);

    // Geoid models and country grids by the name in their headers; a file
    // whose sync value or kind is another's is left out.
    char geoid[CDT::FIL::PathMapC::PATH_CAPACITY];
    char grids[CDT::FIL::PathMapC::PATH_CAPACITY];
    ASSERT_TRUE(CDT::FIL::PathMapC::getPath(1, 102, geoid));
    ASSERT_TRUE(CDT::FIL::PathMapC::getPath(1, 113, grids));
    fs::create_directories(geoid);
    fs::create_directories(grids);
    TestSupport::writeBytes(std::string(geoid) + "alps.gem", modelFile(102, 0x9CAE, "ALPS2020"));
    // This file and the next lie in the right directory with the right extension and are still
    // left out: one has a wrong sync value, the other is a proper grid. The header decides, not
    // the file's name.
    TestSupport::writeBytes(std::string(geoid) + "async.gem", modelFile(102, 0x1234, "WRONG"));
    TestSupport::writeBytes(std::string(geoid) + "agrid.gem", modelFile(113, 0xAE9C, "A GRID"));
    TestSupport::writeBytes(std::string(grids) + "swiss.tesl", modelFile(113, 0xAE9C, "CHGRID95"));
    EXPECT_EQ(listed("1,10"), std::vector<std::string>{"0,\"alps\",\"ALPS2020\",0,0,\"\""});
    EXPECT_EQ(listed("1,11"), std::vector<std::string>{"0,\"swiss\",\"CHGRID95\",0,0,\"\""});
    char internalGeoid[CDT::FIL::PathMapC::PATH_CAPACITY];
    ASSERT_TRUE(CDT::FIL::PathMapC::getPath(0, 102, internalGeoid));
    // A missing directory refuses the set-up itself. The code depends on the kind: 3 for geoids
    // here, 4 for applications below.
    fs::remove_all(internalGeoid);
    EXPECT_EQ(listed("0,10"), std::vector<std::string>{"3"}) << "no geoid directory";

    // Firmware files on the CF card and loadable applications of a device:
    // none there, an empty list; no application directory at all, 4.
    EXPECT_TRUE(listed("1,5").empty());
    char applications[CDT::FIL::PathMapC::PATH_CAPACITY];
    ASSERT_TRUE(CDT::FIL::PathMapC::getPath(0, 119, applications));
    fs::remove_all(applications);
    EXPECT_EQ(listed("0,7"), std::vector<std::string>{"4"});
    fs::create_directories(applications);
    EXPECT_TRUE(listed("0,7").empty());
}

} // namespace

namespace {

// A load file of the loader's layout with one object.
LOD::TEST::Bytes loadFile(uint16_t type, const std::string& name, uint16_t major, uint16_t minor)
{
    LOD::TEST::LoadFileT file;
    file.type = type;
    file.name = name;
    file.major = major;
    file.minor = minor;
    file.objects = {{206, "board", LOD::TEST::Bytes(20, 9)}};
    return LOD::TEST::makeLoadFile(file);
}

// Firmware files on the CF card and loadable applications of a device, with
// content: each entry once, one a call, then the empty entry; names longer
// than an entry's name field are cut at its 30 characters.
TEST_F(FileTransferTest, FirmwareFilesAndLoadableApplicationsAreListedWithTheirNamesAndVersions)
{
    const std::string name30(30, 'N');
    // One name fills the field exactly and this one runs past it. Character 31 is an x, so a cut
    // one place too late would show in the entry.
    const std::string name99 = std::string(30, 'L') + std::string(69, 'x');

    // Kind 5 on the CF card: object name, file name up to its first '.',
    // major and minor version; files of other object types or without a
    // readable header are left out.
    const std::string system = BSS::HAL::PathMapC::getCFCardSystemPath();
    fs::create_directories(system);
    TestSupport::writeBytes(system + "rx.v2.fw", loadFile(320, "Receiver", 2, 7));
    TestSupport::writeBytes(system + "power.fw", loadFile(486, name30, 1, 0));
    TestSupport::writeBytes(system + "long.fw", loadFile(486, name99, 3, 1));
    // Three files that must not appear, each for a different reason: an unlisted type, three bytes
    // that hold no header, and a listable type under the extension .txt.
    TestSupport::writeBytes(system + "other.fw", loadFile(321, "Other", 1, 1));
    TestSupport::writeBytes(system + "broken.fw", LOD::TEST::Bytes(3, 0xFF));
    TestSupport::writeBytes(system + "receiver.txt", loadFile(320, "NotFirmware", 1, 1));
    std::vector<std::string> firmware = listed("1,5");
    std::vector<std::string> expected = {
        "0,\"Receiver\",\"rx\",2,7,\"\"",
        "0,\"" + name30 + "\",\"power\",1,0,\"\"",
        "0,\"" + name99.substr(0, 30) + "\",\"long\",3,1,\"\"",
    };
    // Directory order is not fixed, so both sides are sorted. Duplicates survive sorting, so a
    // file listed twice still fails the comparison.
    std::sort(firmware.begin(), firmware.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(firmware, expected);

    // Kind 7 on the internal memory: the application files of its
    // application directory by short name, minor and major version, forty
    // of them one a call.
    char applications[CDT::FIL::PathMapC::PATH_CAPACITY];
    ASSERT_TRUE(CDT::FIL::PathMapC::getPath(0, 119, applications));
    fs::create_directories(applications);
    expected.clear();
    // The major version is i % 3 and the minor is i, and the entry puts the minor first: App05 has
    // version 2.5 and reads 5,2. Versions that differ this way expose swapped fields.
    for (int i = 0; i < 40; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "App%02d", i);
        TestSupport::writeBytes(std::string(applications) + name + ".aen",
                                loadFile(350, name, static_cast<uint16_t>(i % 3), static_cast<uint16_t>(i)));
        expected.push_back("0,\"" + std::string(name) + "\",\"\"," + std::to_string(i) + "," + std::to_string(i % 3) +
                           ",\"\"");
    }
    // The extension .ade counts as an application just as .aen does, while .txt below does not.
    TestSupport::writeBytes(std::string(applications) + "Edge.ade", loadFile(350, name30, 4, 5));
    expected.push_back("0,\"" + name30 + "\",\"\",5,4,\"\"");
    TestSupport::writeBytes(std::string(applications) + "Long.aen", loadFile(350, name99, 6, 7));
    expected.push_back("0,\"" + name99.substr(0, 30) + "\",\"\",7,6,\"\"");
    TestSupport::writeBytes(std::string(applications) + "Notes.txt", loadFile(350, "NotAnApp", 1, 1));
    TestSupport::writeBytes(std::string(applications) + "Broken.aen", LOD::TEST::Bytes(3, 0xFF));
    // 42 entries are expected, well below MAX_ENTRIES, so the reading ends at the empty entry and
    // not at the limit.
    std::vector<std::string> apps = listed("0,7");
    std::sort(apps.begin(), apps.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(apps, expected);
}

} // namespace
