/*
 * Builds load files in memory, uploads them and checks what reaches the loaders, which result code
 * comes back and what the history keeps. A file is written to the card's system directory, opened,
 * and read by CompactFlashLoadC, which feeds a LoaderManagerC; the manager gets its loaders from
 * RecordingFactoryC, and they log into one TraceT shared by reference. Other tests enter through
 * CommonLoaderC, by path, or through its upload instance, which searches the card for firmware. A
 * factory has to be set before an upload starts, or the upload is refused.
 */
#include "LOD_TestLoadFile.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/LOD_CommonUpload.h"
#include "Lod/LOD_FileInfo.h"
#include "Lod/Lod_Lge/LOD_LGE_BaseLoader.h"
#include "Lod/Lod_Lge/LOD_LGE_CompactFlashLoad.h"
#include "Lod/Lod_Lge/LOD_LGE_LoaderCodes.h"
#include "Lod/Lod_Lge/LOD_LGE_LoaderManager.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace LOD;
using namespace LOD::TEST;
using namespace CPI;

namespace {

// What the loaders of one upload were given.
struct TraceT {
    // Goes up for a known type only, so 0 after an upload means that no loader was made for it.
    int created = 0;
    std::vector<unsigned long> blockSizes;
    std::vector<uint16_t> finished;
};

// Logs sizes and types and drops the data itself. It holds the trace by reference, so the trace
// must outlive the loader.
class RecordingLoaderC : public LGE::LoaderC {
public:
    RecordingLoaderC(TraceT& trace, bool veto) : m_trace(trace), m_veto(veto) {}
    bool isVeto() override { return m_veto; }
    long loadData(unsigned char*, unsigned long length) override
    {
        // A length of 0 is logged too, which makes an empty body visible as an entry of its own.
        m_trace.blockSizes.push_back(length);
        return RC_OK;
    }
    long finishPhyObjLoad() override
    {
        m_trace.finished.push_back(m_CommonPhyHdr.uiObjectType);
        return RC_OK;
    }

private:
    TraceT& m_trace;
    bool m_veto;
};

// Knows types 100 (loads) and 101 (vetoes its body).
class RecordingFactoryC : public LGE::BaseLoaderFactoryC {
public:
    explicit RecordingFactoryC(TraceT& trace) : m_trace(trace) {}
    long createLoaderObj(unsigned short type, LGE::BaseLoaderC*& out) override
    {
        // An unknown type gives a null pointer along with RC_NA, so the caller is not left with a
        // stale one.
        if (type != 100 && type != 101) {
            out = nullptr;
            return RC_NA;
        }
        ++m_trace.created;
        // The factory keeps no copy of the pointer, so it cannot release the loader later.
        out = new RecordingLoaderC(m_trace, type == 101);
        return RC_OK;
    }

private:
    TraceT& m_trace;
};

class UploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_manager.setFactory(&m_factory);
        // Load files lie on a drive: the CF card's system directory.
        BSS::HAL::PathMapC::setRootPath(m_dir.slashed().c_str());
        BSS::HAL::PathMapC::setCFCardPath("");
    }

    std::string write(const Bytes& bytes)
    {
        // The name is the same on each call, so a second upload in one test replaces the file of
        // the first.
        const std::string path = std::string(BSS::HAL::PathMapC::getCFCardSystemPath()) + "file.ld";
        writeFile(path, bytes);
        return path;
    }
    // The reader reads the file the caller opened.
    long upload(const Bytes& bytes)
    {
        // The string returned by write() is a temporary that lives until the end of this
        // statement, long enough for open() to read it.
        const int fd = ::open(write(bytes).c_str(), O_RDONLY | O_CLOEXEC);
        LGE::CompactFlashLoadC reader;
        const long rc = reader.startUpload(fd, &m_manager);
        // This helper owns the descriptor and closes it once the upload has returned. A failed
        // open still reaches the reader as -1 but must not be closed.
        if (fd >= 0) {
            ::close(fd);
        }
        return rc;
    }

    // Members are destroyed in reverse order: the manager goes before the factory it was given,
    // the factory before the trace it refers to, and the directory last.
    TestSupport::TempDir m_dir{"lodupload"};
    TraceT m_trace;
    RecordingFactoryC m_factory{m_trace};
    LGE::LoaderManagerC m_manager;
};

TEST_F(UploadTest, BodiesArriveInBlocksNumberedAcrossObjects)
{
    LoadFileT file;
    file.objects = {{100, "one", Bytes(5000, 0x11)}, {101, "veto", Bytes(10, 0x22)}, {100, "two", Bytes(0)}};
    ASSERT_EQ(upload(makeLoadFile(file)), RC_OK);
    // The 5000 bytes split into 2048 + 2048 + 904. The vetoed object adds no entry, and the empty
    // third one still gets a single call with length 0.
    EXPECT_EQ(m_trace.blockSizes, (std::vector<unsigned long>{2048, 2048, 904, 0}));
    EXPECT_EQ(m_trace.finished, (std::vector<uint16_t>{100, 100}));
    EXPECT_EQ(m_manager.getState(), LGE::LoaderManagerC::STATE_IDLE);

    const LGE::UploadHistoryT history = LGE::uploadHistory();
    EXPECT_EQ(history[0].processedSteps, 3u);
    EXPECT_EQ(history[1].processedSteps, 1u) << "a vetoed body";
    EXPECT_EQ(history[1].done, 1);
    EXPECT_EQ(history[2].processedSteps, 3u);
    // Type 0 marks a slot that this upload of three objects did not fill.
    EXPECT_EQ(history[3].objectType, 0u);

    ::testing::internal::CaptureStdout();
    printLoaderHist();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "object type=100 processed steps=3 state=done\n"
              "object type=101 processed steps=1 state=done\n"
              "object type=100 processed steps=3 state=done\n");
}

TEST_F(UploadTest, RefusedFilesNameTheirFault)
{
    LoadFileT good;
    good.objects = {{100, "one", Bytes(300, 0x33)}};

    LoadFileT reserved = good;
    // makeLoadFile stamps the header checksum over the changed field, so the refusal comes from
    // the value and not from a checksum mismatch. The same holds for the format below.
    reserved.reserved = 1;
    EXPECT_EQ(upload(makeLoadFile(reserved)), LGE::RC_LOAD_HEADER_REFUSED);

    LoadFileT format = good;
    format.headerFormat = 2;
    EXPECT_EQ(upload(makeLoadFile(format)), LGE::RC_LOAD_HEADER_REFUSED);

    Bytes body = makeLoadFile(good);
    // The last byte of the file belongs to the last body, so the headers stay intact and just the
    // body checksum fails.
    body.back() ^= 0xFF;
    EXPECT_EQ(upload(body), LGE::RC_LOAD_BODY_CRC);

    Bytes header = makeLoadFile(good);
    // Length, type, minor and major take 8 bytes and the name length 1, so index 9 is the first
    // letter: 'T' becomes 'U' while the layout stays readable.
    header[9] ^= 0x01; // a name byte of the logical header
    EXPECT_EQ(upload(header), LGE::RC_LOAD_HEADER_CRC);

    // Lengths that point past the file end are refused before they size
    // anything: a logical header longer than the file, a cut-off file.
    Bytes longHeader = makeLoadFile(good);
    // The first two bytes are the header length, low byte first: 0xFFFF is 65535, while the whole
    // file has 396 bytes.
    longHeader[0] = 0xFF;
    longHeader[1] = 0xFF;
    EXPECT_EQ(upload(longHeader), LGE::RC_LOAD_READ);
    Bytes cut = makeLoadFile(good);
    // Drops the 300 body bytes and 20 more. Of 396 bytes 76 remain: the logical header of 53 and
    // 23 of the 43 in the physical header.
    cut.erase(cut.end() - 300 - 20, cut.end());
    EXPECT_EQ(upload(cut), LGE::RC_LOAD_READ);
    EXPECT_EQ(upload(Bytes{}), LGE::RC_LOAD_READ);

    EXPECT_EQ(m_trace.created, 0) << "no loader for a refused file";
    LGE::CompactFlashLoadC reader;
    EXPECT_EQ(reader.startUpload(-1, &m_manager), LGE::RC_LOAD_OPEN) << "no open file";
    CommonLoaderC loader;
    loader.setFactory(&m_factory);
    EXPECT_EQ(loader.startUpload((m_dir / "missing.ld").string().c_str()), LGE::RC_LOAD_OPEN);
}

TEST_F(UploadTest, AnObjectWithoutLoaderFailsTheUploadAndStaysInTheHistory)
{
    LoadFileT file;
    file.objects = {{100, "one", Bytes(10, 1)}, {999, "odd", Bytes(10, 2)}};
    // The factory's own RC_NA comes back as the result of the upload, although the first object
    // had a loader.
    EXPECT_EQ(upload(makeLoadFile(file)), RC_NA);
    EXPECT_EQ(m_manager.getState(), LGE::LoaderManagerC::STATE_IDLE);
    const LGE::UploadHistoryT history = LGE::uploadHistory();
    EXPECT_EQ(history[1].objectType, 999u);
    EXPECT_EQ(history[1].processedSteps, 0u);
    EXPECT_EQ(history[1].done, 0);
}

TEST_F(UploadTest, ManagerCountsBlocksAndTries)
{
    // Calls the manager directly, without a reader, so the test chooses the block numbers itself.
    ASSERT_EQ(m_manager.startUpload(2), RC_OK);
    // The header announces a body of 0 bytes, yet blocks of 4 are accepted below: these calls are
    // judged by their number, not by the announced length.
    const Bytes header = makeHeader(100, "x", 1, 0, {}, 0, 0, 0);
    ASSERT_EQ(m_manager.startLoader(header.data()), RC_OK);
    unsigned char data[4] = {};
    ASSERT_EQ(m_manager.loadData(data, 4, 1), RC_OK);
    ASSERT_EQ(m_manager.loadData(data, 4, 2), RC_OK);
    // Blocks 1 and 2 are in, so 3 is due and 5 is refused. The expected number stays at 3, which
    // is why the next call succeeds.
    EXPECT_EQ(m_manager.loadData(data, 4, 5), LGE::RC_LOAD_WRONG_BLOCK);
    EXPECT_EQ(m_manager.loadData(data, 4, 3), RC_OK) << "a refusal spent a try, the next block is still welcome";
    EXPECT_EQ(m_manager.finishUpload(), LGE::RC_LOAD_WRONG_STATE) << "while a loader is active";
    // The wrong block and the early finish were two refusals; this further call finds no tries
    // left, and the manager falls back to idle with the loader still unfinished.
    EXPECT_EQ(m_manager.finishUpload(), LGE::RC_LOAD_NO_TRIES);
    EXPECT_EQ(m_manager.getState(), LGE::LoaderManagerC::STATE_IDLE);
}

// The common loader's own manager has no factory: its uploads are refused
// as not ready instead of failing at the first object after a success.
TEST_F(UploadTest, CommonLoaderWithoutFactoryRefusesTheUpload)
{
    CommonLoaderC loader;
    LoadFileT file;
    file.objects = {{100, "one", Bytes(10, 1)}};
    const std::string path = write(makeLoadFile(file));
    // The file itself is good and uploads below once a factory is set, so the missing factory
    // alone causes this result.
    EXPECT_EQ(loader.startUpload(path.c_str()), RC_NOTINIT);
    EXPECT_EQ(loader.getLoaderManager()->getState(), LGE::LoaderManagerC::STATE_IDLE);
    EXPECT_EQ(loader.getLoadFile(), nullptr);

    loader.setFactory(&m_factory);
    EXPECT_EQ(loader.startUpload(path.c_str()), RC_OK);
    // A single entry of 10 shows that the refused attempt passed no data to a loader.
    EXPECT_EQ(m_trace.blockSizes, (std::vector<unsigned long>{10}));
}

// Firmware files of the listed types are found; others, and files whose
// header cannot be read, are passed over.
TEST_F(UploadTest, FirmwareSearchListsFirmwareTypesOnly)
{
    BSS::HAL::PathMapC::setRootPath(m_dir.slashed().c_str());
    BSS::HAL::PathMapC::setCFCardPath((m_dir.slashed() + "cf/").c_str());
    const std::string dir = BSS::HAL::PathMapC::getCFCardSystemPath();
    std::filesystem::create_directories(dir);
    auto firmware = [](uint16_t type, const std::string& name) {
        LoadFileT file;
        file.type = type;
        file.name = name;
        file.objects = {{206, "board", Bytes(20, 9)}};
        return makeLoadFile(file);
    };
    writeFile(dir + "a.fw", firmware(320, "Receiver"));
    writeFile(dir + "b.fw", firmware(321, "Other"));
    // Three bytes are too few for a header, so this entry must be skipped without ending the
    // search before d.fw.
    writeFile(dir + "c.fw", Bytes(3, 0xFF));
    writeFile(dir + "d.fw", firmware(486, "Power"));

    CommonLoaderC loader;
    CommonUploadC& upload = *loader.getCommonUploadInstance();
    FileInfo info;
    // Asking for the next file before the first one has no listing to continue.
    EXPECT_EQ(upload.getNextUploadFileFromCF(info, CDT::DEVICE_CF_CARD), RC_NOTOK);
    std::vector<std::string> found;
    for (long rc = upload.getFirstUploadFileFromCF(info, CDT::DEVICE_CF_CARD); rc == RC_OK;
         rc = upload.getNextUploadFileFromCF(info, CDT::DEVICE_CF_CARD)) {
        found.push_back(std::string(info.szFileName) + ":" + info.szObjectName);
        // This is the word makeLoadFile puts at the start of the logical header's extra bytes.
        EXPECT_EQ(info.ulLogObjInfo, 0x12345678u);
        EXPECT_EQ(info.device, CDT::DEVICE_CF_CARD);
    }
    upload.endOfFileListSession();
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"a.fw:Receiver", "d.fw:Power"}));

    EXPECT_EQ(upload.uploadFromCF("../../escape.fw", CDT::DEVICE_CF_CARD), RC_NOTOK);
}

// The bound on a firmware file's path holds for the path on the controller's
// drive ("/ata0a/system/<name>"), not for the host directory the drive lies
// in: below a deep root a name that fits the drive is listed, and one that
// does not is passed over with its reason in the loader log while the
// listing goes on past it.
TEST_F(UploadTest, FirmwareSearchBoundsTheNameOnTheDriveNotOnTheHost)
{
    const std::string root = m_dir.slashed() + std::string(90, 'r') + "/";
    BSS::HAL::PathMapC::setRootPath(root.c_str());
    const std::string dir = BSS::HAL::PathMapC::getCFCardSystemPath();
    std::filesystem::create_directories(dir);
    // Without this the test would prove nothing: a bound wrongly applied to the host path would
    // still let short names pass.
    ASSERT_GE(dir.size(), CommonUploadC::SEARCH_PATH_SIZE) << "the host directory alone reaches the bound";

    const std::size_t onDrive = std::string("/ata0a/system/").size();
    // The prefix has 14 characters and the ending 3, so prefix and name together come to
    // SEARCH_PATH_SIZE - 1, which leaves one place for the terminating null.
    const std::string longest = std::string(CommonUploadC::SEARCH_PATH_SIZE - 1 - onDrive - 3, 'f') + ".fw";
    // One more character brings the drive path to exactly SEARCH_PATH_SIZE, the first length that
    // does not fit.
    const std::string tooLong = "t" + longest;
    LoadFileT file;
    file.type = 320;
    file.objects = {{206, "board", Bytes(20, 9)}};
    for (const std::string& name : {std::string("short.fw"), longest, tooLong}) {
        // Only the file's name on the drive is under test, so the name inside the header is kept
        // short.
        file.name = name.substr(0, 20);
        writeFile(dir + name, makeLoadFile(file));
    }

    const std::string logPath = (m_dir / "loader.log").string();
    BSS::DBG::DbgLogMgrC::addFile("loader", logPath.c_str());
    CommonLoaderC loader;
    CommonUploadC& upload = *loader.getCommonUploadInstance();
    FileInfo info;
    std::vector<std::string> found;
    for (long rc = upload.getFirstUploadFileFromCF(info, CDT::DEVICE_CF_CARD); rc == RC_OK;
         rc = upload.getNextUploadFileFromCF(info, CDT::DEVICE_CF_CARD)) {
        found.push_back(info.szFileName);
    }
    upload.endOfFileListSession();
    BSS::DBG::DbgLogMgrC::removeFile("loader");

    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{longest, "short.fw"}));
    const std::string log = TestSupport::readText(logPath);
    EXPECT_NE(log.find("firmware file name too long for the drive: " + tooLong + "\n"), std::string::npos) << log;
    // The first and last match coincide, so the message stands in the log once.
    EXPECT_EQ(log.find("too long"), log.rfind("too long")) << "only the name past the bound is refused";
}

} // namespace
