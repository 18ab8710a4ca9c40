// Files moved through a serial port of the interface - a pseudo-terminal
// whose far end plays the remote client - to and from drives that are real
// directories: block uploads and downloads, directory pages, deletions,
// copies, configuration sets taken into the system, loads started from a
// card, and names from the client that try to leave their directory.
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_TestFrame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/LOD_EFI_EfiLoader.h"
#include "Lod/Lod_Lge/LOD_LGE_BaseLoader.h"
#include "Lod/Lod_Lge/LOD_LGE_CompactFlashLoad.h"
#include "Lod/tests/LOD_TestLoadFile.h"
#include "Owi/OWI_Controller.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OWI_RequestRecorder.h"
#include "OwiTestSupport.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Wup/WUP_Controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "TestSupport.h"

using namespace OWI;
using namespace OWI::TEST;
namespace fs = std::filesystem;

namespace {

// The fixture's wiring is numbered here. SERIAL_PORT is the hardware port whose device path is
// turned to the pseudo-terminal, its reader task takes the number after it (3 + 1 = 4), and
// OWI_PORT is the index under which the controller connects the pair. getRequest also writes
// OWI_PORT into each binary get request, while the text requests carry 0 at that place and are
// answered on the same line all the same.
constexpr unsigned char SERIAL_PORT = 3;
constexpr unsigned char READER_TASK = SERIAL_PORT + 1;
constexpr unsigned char OWI_PORT = 1;

// The drives as the requests number them. The binary builders send these values as one byte; the
// text requests spell them out as digits, so "DIR,0,200,1,102" lists drive 1, the card. A changed
// value here must be changed in those strings too.
constexpr unsigned char INTERNAL_MEMORY = 0;
constexpr unsigned char CF_CARD = 1;
constexpr unsigned char RAM_DISK = 2;
using CDT::FIL::KIND_CONFIGURATION_SET;
using CDT::FIL::KIND_GEOID_MODEL;
using CDT::FIL::KIND_RAW_DATA;

using CDT::FIL::KIND_SYSTEM;

// The acknowledgement a request of class 250 is expected to get. Its body repeats the class and
// sub class of the request and adds the result, so ack(142, RESULT_DONE) belongs to a download
// request and ack(146, RESULT_DONE) to an uploaded block. Tests compare whole frames with it, so
// framing and length are checked along with the result.
BytesT ack(unsigned char subId, unsigned char result)
{
    return CIO::QX2::TEST::qx2Frame(0xFC, -1, {250, subId, result});
}

// Test data that looks random but depends on the seed alone, so a failing run can be repeated with
// the same bytes and two files with different seeds can be told apart.
BytesT pseudoRandom(std::size_t size, unsigned seed)
{
    BytesT bytes(size);
    for (auto& b : bytes) {
        // A linear congruential step; the unsigned arithmetic wraps at 32 bits by definition. The
        // byte is taken from bits 16 to 23, because the lowest bits of such a generator repeat
        // after very few steps.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
    }
    return bytes;
}

// Reads the fields of a reply body in order.
class ReplyC {
public:
    // Reading starts at byte 6: byte 5 of a frame is the sub class that subId() returns, and the
    // fields of the body follow it. Each read moves m_at on, so the calls must come in the order
    // of the fields, and a field that a test does not need must still be read or skipped.
    explicit ReplyC(BytesT frame) : m_frame(std::move(frame)), m_at(6) {}
    // Past the end of the frame a field reads as 0 and the position stays, so a reply that is too
    // short shows up as a wrong value in the test's comparison.
    unsigned u8() { return m_at < m_frame.size() ? m_frame[m_at++] : 0; }
    unsigned u16() { return u8() | (u8() << 8); }
    uint32_t u32() { return u16() | (static_cast<uint32_t>(u16()) << 16); }
    std::string text()
    {
        std::string t;
        while (m_at < m_frame.size() && m_frame[m_at] != 0) {
            t += static_cast<char>(m_frame[m_at++]);
        }
        // Steps over the terminating zero, so that the next read starts at the following field. If
        // the frame ended without one, the position lies behind the end, where u8() gives 0.
        ++m_at;
        return t;
    }
    BytesT bytes(std::size_t n)
    {
        BytesT b(m_frame.begin() + static_cast<long>(m_at), m_frame.begin() + static_cast<long>(m_at + n));
        m_at += n;
        return b;
    }
    void skip(std::size_t n) { m_at += n; }
    // A frame of fewer than six bytes, such as the empty one of a read that timed out, gives 0. No
    // test expects that sub class, so a missing reply fails the check and ends the loops that run
    // while data frames come.
    unsigned subId() const { return m_frame.size() > 5 ? m_frame[5] : 0; }

private:
    BytesT m_frame;
    std::size_t m_at;
};

// Every file under `root` with its bytes (links by their target's bytes).
std::map<std::string, BytesT> tree(const fs::path& root)
{
    // A snapshot for before-and-after comparisons: equal maps mean that no file was added, removed
    // or changed. Directories have no entry of their own, so an empty directory that appears or
    // goes is not noticed.
    std::map<std::string, BytesT> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Links must be asked for first, because is_regular_file() follows a link and would report
        // its target. A link is entered with the mark "->" in place of contents, so a file that
        // replaces a link, or the other way round, changes the map. The iterator does not descend
        // into linked directories either, which keeps files outside the root out of the snapshot.
        if (entry.is_symlink()) {
            files[entry.path().string()] = {'-', '>'};
        } else if (entry.is_regular_file()) {
            const auto bytes = TestSupport::readBytes(entry.path());
            files[entry.path().string()] = BytesT(bytes.begin(), bytes.end());
        }
    }
    return files;
}

// The whole path of a request is real: a test writes a frame or sentence to m_pty, the reader task
// takes it from m_serial, the sub-controller connected at OWI_PORT works on the drives'
// directories and writes its answer to m_serial, and the test reads it at m_pty. Tests therefore
// check both the answer and the files on disk. Derived fixtures put their own controllers into the
// container before this SetUp and take them out after this TearDown.
class OwiFileTransferTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The card lies beside the other drives, under the same root.
        const std::string ramDisk = BSS::HAL::PathMapC::getRamDiskPath();
        // The path ends in a slash, so the first parent_path() only drops that slash and the
        // second one goes up a level: from "/x/ram/" to "/x/ram" to "/x". With a single call the
        // card would be made inside the RAM disk, and its files would count as the RAM disk's.
        m_root = fs::path(ramDisk).parent_path().parent_path();
        fs::create_directories(m_root / "ata0a");
        BSS::HAL::PathMapC::setCFCardPath(((m_root / "ata0a").string() + "/").c_str());
        // The tests write straight into the directories of the kinds, so these must exist
        // beforehand. The ring buffer test and the load tests make the directories they need
        // themselves.
        for (unsigned char device : {INTERNAL_MEMORY, CF_CARD, RAM_DISK}) {
            CDT::FIL::PathMapC::createDefDir(device);
        }
        constexpr unsigned long ROOMY = 1ul << 30;
        m_hardware.getMemDeviceController()->setFreeMemorySpace(ROOMY, ROOMY, ROOMY, ROOMY, ROOMY, ROOMY, ROOMY,
                                                                ROOMY, 0x0F, true);
        m_controller.getContainer().setHardwareController(&m_hardware);
        // The order matters from here on. The port number must lead to the pseudo-terminal before
        // configure() is called on the port, and the sub-controller must be connected before the
        // reader task starts, so that its decoders are attached when the first bytes are read.
        BSS::HAL::ExtRS232PortC::setDevicePath(SERIAL_PORT, m_pty.slaveName());
        ASSERT_EQ(m_serial.configure(115200, 8, 0, 1), CPI::RC_OK);
        ASSERT_EQ(m_controller.connectPort(OWI_PORT, &m_reader, &m_serial), CPI::RC_OK);
        m_reader.start(BSS::TSK::StartModeT{});
    }
    void TearDown() override
    {
        // Without a configurator the port is not taken off (RC_FATAL); it goes
        // with the controller.
        (void)m_controller.disconnectPort(OWI_PORT);
        // The reader task is stopped and waited for while the serial port and the controller still
        // exist, since it works on both until it has ended. Only then are the device path and the
        // card path set back; they are set without an object, so they would otherwise carry over
        // into the next test of the process.
        m_reader.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_reader.waitForStop(TestSupport::HANG_BOUND_MS));
        m_reader.cleanup(BSS::TSK::StopModeT{});
        BSS::HAL::ExtRS232PortC::setDevicePath(SERIAL_PORT, "");
        m_controller.getContainer().setHardwareController(nullptr);
        BSS::HAL::PathMapC::setCFCardPath("");
    }

    // One frame from the port.
    BytesT readFrame() { return CIO::QX2::TEST::readQx2Frame(m_pty, TestSupport::HANG_BOUND_MS); }
    // One request, one frame. It returns the next frame on the line, whichever request that frame
    // answers, so an answer left unread earlier would be taken for this one. The firmware load
    // tests use exactly this to see which request is answered first.
    BytesT ask(const BytesT& request)
    {
        m_pty.write(request);
        return readFrame();
    }

    // The directory of a kind on a drive, with a slash at its end, so callers append a file name
    // directly. Kind 0 gives the root of the drive, from which the tests build paths such as
    // "Data/Gps/". The check is an EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    static std::string dir(unsigned char device, unsigned char kind)
    {
        char path[CDT::FIL::PathMapC::PATH_CAPACITY];
        EXPECT_TRUE(CDT::FIL::PathMapC::getPath(device, kind, path));
        return path;
    }

    static BytesT uploadBlock(unsigned char device, unsigned char kind, const std::string& name, unsigned total,
                              unsigned block, const BytesT& data)
    {
        // `total` is the number of blocks of the whole file and `block` counts from 1; block 0
        // carries no file data of interest but stops a running upload. The length of the data goes
        // before the bytes in 16 bits, so the data may hold any byte value.
        BodyC body;
        body.u8(device).u16(total).u16(block).u8(kind).str(name).u16(static_cast<unsigned>(data.size()));
        for (unsigned char b : data) {
            body.u8(b);
        }
        return body.frame(250, 146);
    }
    // A get request of class 250 (rate 200) with typed items.
    struct ItemT {
        unsigned char type;
        // `value` is sent for the two number types and `text` for the others; the member that does
        // not fit the type is ignored, which is why the builders below fill it with 0 or "".
        unsigned value;
        std::string text;
    };
    static BytesT getRequest(unsigned char subClass, const std::vector<ItemT>& items)
    {
        // The head names the wanted answer (class 250 and its sub class), the port, the rate and
        // the number of items, and each item is preceded by its type. The count comes from the
        // vector, so optional items at the end can simply be left out, as directoryRequest does
        // with its pattern.
        BodyC body;
        body.u8(250).u8(subClass).u8(OWI_PORT).u8(200).u8(static_cast<unsigned>(items.size()));
        for (const ItemT& item : items) {
            body.u8(item.type);
            switch (item.type) {
            case PARAM_U8: body.u8(item.value); break;
            case PARAM_U16: body.u16(item.value); break;
            default: body.str(item.text); break;
            }
        }
        return body.frame(251);
    }
    static BytesT downloadRequest(unsigned char device, unsigned char kind, const std::string& name, unsigned length,
                                  unsigned block)
    {
        // The block length is chosen by the client and sent with each request, so the number of
        // blocks follows from it: 4000 bytes are 3 blocks of 1800 or 4 of 1000. Block 0 ends the
        // download.
        return getRequest(142, {{PARAM_U8, device, ""},
                                {PARAM_U8, kind, ""},
                                {PARAM_TEXT, 0, name},
                                {PARAM_U16, length, ""},
                                {PARAM_U16, block, ""}});
    }
    static BytesT directoryRequest(unsigned char device, unsigned char kind, unsigned type,
                                   const std::string& pattern = "")
    {
        std::vector<ItemT> items{{PARAM_U8, device, ""}, {PARAM_U8, kind, ""}, {PARAM_U8, type, ""}};
        if (!pattern.empty()) {
            items.push_back({PARAM_TEXT, 0, pattern});
        }
        return getRequest(3, items);
    }
    static BytesT deleteRequest(unsigned char device, unsigned char kind, const std::string& name)
    {
        return BodyC().u8(device).u8(kind).u8(0).u8(0).u8(0).str(name).frame(250, 141);
    }
    static BytesT copyRequest(unsigned char from, unsigned char to, const std::string& name, unsigned char kind,
                              const std::string& target)
    {
        // There is one kind for both sides: the source is looked up in that kind's directory on
        // the first drive and the target in the same kind's directory on the second. Names may
        // hold wildcards on both sides.
        return BodyC().u8(from).u8(to).str(name).u8(kind).str(target).frame(250, 145);
    }

    // Uploads `data` in blocks of `blockSize`; every block is acknowledged.
    void upload(unsigned char device, unsigned char kind, const std::string& name, const BytesT& data,
                std::size_t blockSize, unsigned char lastResult = RESULT_DONE)
    {
        // Rounds up, so that a rest gets a block of its own: 4000 bytes in blocks of 1800 give
        // 5799 / 1800 = 3 blocks, of 1800, 1800 and 400 bytes. Empty data gives no block, and then
        // nothing is sent.
        const auto total = static_cast<unsigned>((data.size() + blockSize - 1) / blockSize);
        for (unsigned block = 1; block <= total; ++block) {
            const std::size_t from = (block - 1) * blockSize;
            const BytesT part(data.begin() + static_cast<long>(from),
                              data.begin() + static_cast<long>(std::min(data.size(), from + blockSize)));
            // Only the last block can be answered with a verdict on the whole file, so
            // `lastResult` is expected there and RESULT_DONE before it. The 600 bytes of "bad.xfg"
            // in blocks of 500, for instance, are accepted at block 1 and refused at block 2. A
            // failed ASSERT leaves this helper only; the test that called it goes on.
            ASSERT_EQ(ask(uploadBlock(device, kind, name, total, block, part)),
                      ack(146, block == total ? lastResult : static_cast<unsigned char>(RESULT_DONE)))
                << "block " << block;
        }
    }
    // Downloads the whole file in blocks of `blockSize`.
    BytesT download(unsigned char device, unsigned char kind, const std::string& name, unsigned blockSize)
    {
        BytesT data;
        // Starts at 1 so that the first block is asked for; each reply then states the real number
        // of blocks and the loop follows it. If a reply is anything but a data frame, what has
        // come so far is returned, and the caller's comparison with the original fails as well.
        unsigned total = 1;
        for (unsigned block = 1; block <= total; ++block) {
            ReplyC reply(ask(downloadRequest(device, kind, name, blockSize, block)));
            EXPECT_EQ(reply.subId(), 142u) << "block " << block;
            if (reply.subId() != 142) {
                return data;
            }
            total = reply.u16();
            EXPECT_EQ(reply.u16(), block);
            EXPECT_EQ(reply.u8(), kind);
            reply.text();
            const BytesT part = reply.bytes(reply.u16());
            data.insert(data.end(), part.begin(), part.end());
        }
        // Asking for block 0 ends the download and is part of it: a later request for a block
        // other than 1 is then out of sequence, and the file packed for the download of a
        // configuration set must be gone after it.
        EXPECT_EQ(ask(downloadRequest(device, kind, name, blockSize, 0)), ack(142, RESULT_DONE));
        return data;
    }

    // A text request: "$<kind>,<text>*hh" with CR LF.
    static std::string textRequest(const std::string& kind, const std::string& text)
    {
        // The checksum is the exclusive or of all characters between "$" and "*", with neither
        // mark counted, written as two upper-case hexadecimal digits. The tail needs six
        // characters with its terminating zero and fits the buffer.
        const std::string inner = kind + "," + text;
        unsigned char checksum = 0;
        for (char c : inner) {
            checksum ^= static_cast<unsigned char>(c);
        }
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", checksum);
        return "$" + inner + tail;
    }
    // One text answer as a client reads it: "$PKVAR," and its code, the
    // fields up to the checksum mark - and for a block answer the data
    // bytes behind its length field (the `fieldsBeforeData`-th field), read
    // by that length since they may hold anything. Framing and checksum are
    // checked; an answer that fails either comes back without a code.
    struct TextAnswerT {
        std::string code;
        std::vector<std::string> fields;
        BytesT data;
    };
    TextAnswerT readText(std::size_t fieldsBeforeData = 0)
    {
        BytesT sentence;
        // Returns an int so that -1, for nothing received in time, stays apart from the byte 255.
        // Each byte is also kept in `sentence`, because the checksum covers the raw characters,
        // commas and data bytes included, which `parts` no longer holds.
        const auto next = [&]() -> int {
            const BytesT byte = m_pty.read(1, TestSupport::HANG_BOUND_MS);
            if (byte.empty()) {
                return -1;
            }
            sentence.push_back(byte[0]);
            return byte[0];
        };
        TextAnswerT answer;
        if (next() != '$') {
            return {};
        }
        // Starts with one empty part, and each comma opens the next. "$PKVAR,ACK,ULF,0*hh" gives
        // the parts PKVAR, ACK, ULF and 0, of which ACK becomes the code and the last two the
        // fields.
        std::vector<std::string> parts(1);
        for (int c = next(); c != '*'; c = next()) {
            if (c < 0) {
                return {};
            }
            if (c != ',') {
                parts.back() += static_cast<char>(c);
                continue;
            }
            parts.emplace_back();
            // Two parts come before the fields and one has just been opened behind the length,
            // hence the 3. A download answer has five fields before its data: with PKVAR and DLF
            // that makes seven parts, and the comma after the length opens the eighth, so 5 + 3 =
            // 8 and the length is the last part but one. A plain acknowledgement has too few parts
            // to get here, so the same call reads a refusal in place of a block.
            if (fieldsBeforeData != 0 && parts.size() == fieldsBeforeData + 3) {
                const std::size_t length = std::stoul(parts[parts.size() - 2]);
                for (std::size_t i = 0; i < length; ++i) {
                    const int b = next();
                    if (b < 0) {
                        return {};
                    }
                    answer.data.push_back(static_cast<unsigned char>(b));
                }
                // Drops the empty part that was opened for the data, so that `fields` ends with
                // the length. The loop then goes on at the character behind the data, which should
                // be the checksum mark.
                parts.pop_back();
            }
        }
        unsigned char checksum = 0;
        // The last byte in `sentence` is now "*", so the range leaves out that mark and the "$" at
        // index 0. This must be computed before the tail is read, since next() would append the
        // tail's characters too.
        for (std::size_t i = 1; i + 1 < sentence.size(); ++i) {
            checksum ^= sentence[i];
        }
        std::string tail;
        for (int i = 0; i < 4; ++i) {
            // On a timeout the -1 becomes a character that is in no expected tail, so a sentence
            // that breaks off here fails the comparison below.
            tail += static_cast<char>(next());
        }
        char expected[8];
        std::snprintf(expected, sizeof expected, "%02X\r\n", checksum);
        if (tail != expected || parts.size() < 2 || parts[0] != "PKVAR") {
            return {};
        }
        answer.code = parts[1];
        answer.fields.assign(parts.begin() + 2, parts.end());
        return answer;
    }
    TextAnswerT askText(const std::string& kind, const std::string& text, std::size_t fieldsBeforeData = 0)
    {
        m_pty.write(textRequest(kind, text));
        return readText(fieldsBeforeData);
    }
    // The fields of a text acknowledgement: the code of the request it answers and the result as a
    // decimal number. Its own code, "ACK", is in TextAnswerT::code and is not part of this.
    static std::vector<std::string> textAck(const std::string& code, unsigned result)
    {
        return {code, std::to_string(result)};
    }

    // Members are destroyed from the last to the first. The controller goes first, while the
    // reader and the serial port that its port was connected to still exist, and the disk with the
    // directories goes last.
    RamDiskT m_disk;
    fs::path m_root; // of every drive
    BSS::HAL::HardwareControllerC m_hardware;
    TestSupport::PtyPair m_pty;
    BSS::HAL::ExtRS232PortC m_serial{SERIAL_PORT};
    BSS::HAL::ReaderTaskC m_reader{READER_TASK, &m_serial};
    ControllerC m_controller;
};

} // namespace

TEST_F(OwiFileTransferTest, UploadedBlocksDownloadByteForByte)
{
    // 4000 bytes make the last block shorter than the others when uploaded by 1800. The stored
    // file is compared directly before any download, so an error that both directions make in the
    // same way cannot hide.
    const BytesT original = pseudoRandom(4000, 7);
    upload(INTERNAL_MEMORY, KIND_GEOID_MODEL, "model.gem", original, 1800);
    const auto stored = TestSupport::readBytes(dir(INTERNAL_MEMORY, KIND_GEOID_MODEL) + "model.gem");
    EXPECT_EQ(BytesT(stored.begin(), stored.end()), original);

    // Other block sizes than the upload's; a size that divides the file.
    EXPECT_EQ(download(INTERNAL_MEMORY, KIND_GEOID_MODEL, "model.gem", 1800), original);
    // 1000 divides 4000 evenly: here the last of the four blocks is as long as the others, the
    // case in which a wrongly rounded block count would lose or add a block.
    EXPECT_EQ(download(INTERNAL_MEMORY, KIND_GEOID_MODEL, "model.gem", 1000), original);

    // Asking twice for a block sends the same data twice; asking for a
    // block before block 1 was asked for is out of sequence.
    const BytesT first = ask(downloadRequest(INTERNAL_MEMORY, KIND_GEOID_MODEL, "model.gem", 1500, 1));
    const BytesT second = ask(downloadRequest(INTERNAL_MEMORY, KIND_GEOID_MODEL, "model.gem", 1500, 2));
    // A client that lost an answer may ask for the same block again: the position must not have
    // moved on, so bytes 1500 to 2999 have to come a second time. The check that the first and the
    // second block differ shows that the equality means something.
    EXPECT_EQ(ask(downloadRequest(INTERNAL_MEMORY, KIND_GEOID_MODEL, "model.gem", 1500, 2)), second);
    EXPECT_NE(first, second);
    EXPECT_EQ(ask(downloadRequest(INTERNAL_MEMORY, KIND_GEOID_MODEL, "model.gem", 1500, 0)), ack(142, RESULT_DONE));
    EXPECT_EQ(ask(downloadRequest(INTERNAL_MEMORY, KIND_GEOID_MODEL, "model.gem", 1500, 2)), ack(142, RESULT_OUT_OF_RANGE));
    // A name that is allowed but has no file gives RESULT_FILE_FAILED, unlike a block out of
    // sequence or a refused name, which give RESULT_OUT_OF_RANGE.
    EXPECT_EQ(ask(downloadRequest(INTERNAL_MEMORY, KIND_GEOID_MODEL, "absent.gem", 1500, 1)), ack(142, RESULT_FILE_FAILED));
}

TEST_F(OwiFileTransferTest, UploadsOutOfSequenceOrTooLongAreRefusedAndLeaveNoFile)
{
    const std::string path = dir(INTERNAL_MEMORY, KIND_GEOID_MODEL) + "part.gem";
    const BytesT block = pseudoRandom(100, 3);
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "part.gem", 3, 2, block)), ack(146, RESULT_OUT_OF_RANGE))
        << "no upload runs";
    // Block 1 starts an upload of three. The jump to block 3 is refused but does not end the
    // upload; it takes the block 0 below to stop it, and stopping is acknowledged as done.
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "part.gem", 3, 1, block)), ack(146, RESULT_DONE));
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "part.gem", 3, 3, block)), ack(146, RESULT_OUT_OF_RANGE));
    EXPECT_FALSE(fs::exists(path)) << "the upload still runs: nothing under the name before the last block";
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "part.gem", 3, 0, block)), ack(146, RESULT_DONE));
    EXPECT_FALSE(fs::exists(path)) << "an unfinished upload leaves nothing";
    EXPECT_TRUE(fs::is_empty(dir(INTERNAL_MEMORY, KIND_GEOID_MODEL))) << "nor a partial file beside the name";

    // Over a file that exists: the old one stays whole until the last
    // block, and stays when the upload stops early.
    const BytesT old = pseudoRandom(500, 9);
    // The old contents are 500 bytes and differ from the new blocks in length too, so each
    // stored() comparison shows clearly which of the two files lies under the name.
    TestSupport::writeBytes(path, old);
    const auto stored = [&path] {
        const auto bytes = TestSupport::readBytes(path);
        return BytesT(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "part.gem", 2, 1, block)), ack(146, RESULT_DONE));
    EXPECT_EQ(stored(), old);
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "part.gem", 2, 0, block)), ack(146, RESULT_DONE));
    EXPECT_EQ(stored(), old) << "a stopped upload keeps the old file";
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "part.gem", 2, 1, block)), ack(146, RESULT_DONE));
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "part.gem", 2, 2, block)), ack(146, RESULT_DONE));
    BytesT twice = block;
    twice.insert(twice.end(), block.begin(), block.end());
    EXPECT_EQ(stored(), twice) << "replaced at the last block";
    // Exactly one file in the directory: the replaced one. Neither the stopped upload nor the
    // finished one may leave a second file beside it.
    EXPECT_EQ(tree(dir(INTERNAL_MEMORY, KIND_GEOID_MODEL)).size(), 1u);

    // A block longer than the block buffer is refused whole, never cut.
    const BytesT tooLong = pseudoRandom(1801, 5);
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "long.gem", 1, 1, tooLong)), ack(146, RESULT_OUT_OF_RANGE));
    EXPECT_FALSE(fs::exists(dir(INTERNAL_MEMORY, KIND_GEOID_MODEL) + "long.gem"));
}

// Uploads write to a file of their own: it is in no listing
// while the upload runs (it has no name yet), and a temporary that a process
// killed during an upload left is removed when the next upload into that
// directory begins. A directory under the name is refused before the first
// block is taken.
TEST_F(OwiFileTransferTest, UploadTemporariesAreNeitherListedNorLeftBehind)
{
    const std::string geoid = dir(INTERNAL_MEMORY, KIND_GEOID_MODEL);
    // This file carries another name than the upload that follows: clearing up is done for the
    // directory, not for the one name. "kept.gem", an ordinary file in the same place, must
    // survive it.
    const std::string leftOver = geoid + "old.gem:Ab12Cd";
    TestSupport::writeBytes(leftOver, BytesT(40, 1));
    TestSupport::writeBytes(geoid + "kept.gem", BytesT(3, 2));
    const auto listed = [this] {
        // Listed with a pattern of its own and not by kind, so that "*.*" would show a temporary
        // file whatever its ending is.
        ReplyC page(ask(directoryRequest(INTERNAL_MEMORY, 200, 0, "Data/Gps/Geoid/*.*")));
        std::set<std::string> names;
        // Skips the last-page mark. In each entry the kind is passed over before the name, and 4
        // bytes of size and 7 of modification time after it, or the next entry would be read from
        // the wrong place.
        page.u8();
        for (unsigned i = 0, count = page.u8(); i < count; ++i) {
            page.u8();
            names.insert(page.text());
            page.skip(4 + 7);
        }
        return names;
    };

    const BytesT block = pseudoRandom(100, 1);
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "new.gem", 2, 1, block)), ack(146, RESULT_DONE));
    EXPECT_FALSE(fs::exists(leftOver)) << "swept when the upload began";
    EXPECT_EQ(tree(geoid).size(), 1u) << "kept.gem, and the running upload's file without a name";
    EXPECT_EQ(listed(), (std::set<std::string>{"kept.gem"}));
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "new.gem", 2, 2, block)), ack(146, RESULT_DONE));
    EXPECT_EQ(listed(), (std::set<std::string>{"kept.gem", "new.gem"}));

    // A directory cannot be replaced by a file when the last block has come, so the refusal is
    // expected at block 1 of 3, before the client has sent the rest.
    fs::create_directory(geoid + "taken.gem");
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "taken.gem", 3, 1, block)), ack(146, RESULT_FILE_FAILED));
    EXPECT_TRUE(fs::is_directory(geoid + "taken.gem"));
    EXPECT_EQ(tree(geoid).size(), 2u) << "no temporary made for it";
}

TEST_F(OwiFileTransferTest, DirectoryComesInPagesOfTen)
{
    const std::string geoid = dir(CF_CARD, KIND_GEOID_MODEL);
    // The name and the size both follow from i, so one entry can be checked without looking at the
    // files: "m105.gem" has 5 bytes and "m100.gem" is empty. "other.txt" lies in the same
    // directory but must not be counted among the 23 files of the kind.
    for (int i = 0; i < 23; ++i) {
        TestSupport::writeBytes(geoid + "m" + std::to_string(100 + i) + ".gem", BytesT(static_cast<std::size_t>(i)));
    }
    TestSupport::writeBytes(geoid + "other.txt", BytesT(3));
    std::map<std::string, uint32_t> listed;
    std::vector<unsigned> counts;
    BytesT lastPage;
    // The first request starts the listing with type 0 and the next two continue it with type 1.
    // Each page says itself whether it is the last one, and for 23 files that mark may be set on
    // the third page alone.
    for (unsigned type = 0; counts.size() < 3; type = 1) {
        lastPage = ask(directoryRequest(CF_CARD, KIND_GEOID_MODEL, type));
        ReplyC page(lastPage);
        ASSERT_EQ(page.subId(), 3u);
        const unsigned last = page.u8();
        const unsigned count = page.u8();
        counts.push_back(count);
        for (unsigned i = 0; i < count; ++i) {
            EXPECT_EQ(page.u8(), KIND_GEOID_MODEL);
            const std::string name = page.text();
            listed[name] = page.u32();
            page.skip(7); // modification time
        }
        EXPECT_EQ(last, counts.size() == 3 ? 1u : 0u) << "page " << counts.size();
    }
    EXPECT_EQ(counts, (std::vector<unsigned>{10, 10, 3}));
    ASSERT_EQ(listed.size(), 23u);
    EXPECT_EQ(listed["m105.gem"], 5u);
    // The end of the listing leaves the last page available for a client that lost it, byte for
    // byte, while going on to a further page is refused. After the stop (type 3) paging is refused
    // because no listing runs.
    EXPECT_EQ(ask(directoryRequest(CF_CARD, KIND_GEOID_MODEL, 2)), lastPage) << "the last page again";
    EXPECT_EQ(ask(directoryRequest(CF_CARD, KIND_GEOID_MODEL, 1)), ack(3, RESULT_OUT_OF_RANGE)) << "after the last page";
    EXPECT_EQ(ask(directoryRequest(CF_CARD, KIND_GEOID_MODEL, 3)), ack(3, RESULT_DONE));
    EXPECT_EQ(ask(directoryRequest(CF_CARD, KIND_GEOID_MODEL, 1)), ack(3, RESULT_OUT_OF_RANGE)) << "stopped";

    // A pattern of the client, and a pattern that matches nothing.
    ReplyC two(ask(directoryRequest(CF_CARD, 200, 0, "Data/Gps/Geoid/m1?7.gem")));
    // The question mark stands for exactly one character, so of m100 to m122 only m107 and m117
    // match; m127 would, but was not made. Both fit on one page, which is therefore also the last.
    EXPECT_EQ(two.u8(), 1u);
    ASSERT_EQ(two.u8(), 2u);
    std::set<std::string> matched;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(two.u8(), 200u);
        matched.insert(two.text());
        two.skip(4 + 7);
    }
    EXPECT_EQ(matched, (std::set<std::string>{"m107.gem", "m117.gem"}));
    // No match is not an error: the answer is a page without entries that is marked as the last
    // one.
    ReplyC none(ask(directoryRequest(CF_CARD, 200, 0, "Data/*.none")));
    EXPECT_EQ(none.u8(), 1u);
    EXPECT_EQ(none.u8(), 0u);
}

TEST_F(OwiFileTransferTest, DeletionWithWildcardsStaysInTheKindsDirectory)
{
    const std::string geoid = dir(INTERNAL_MEMORY, KIND_GEOID_MODEL);
    // The directory above the geoid models, reached from the drive's root. "x.gem" there matches
    // the pattern "*.gem" as well, so it would be lost if the deletion were not bound to the
    // kind's own directory.
    const std::string above = dir(INTERNAL_MEMORY, 0) + "Data/Gps/";
    const std::string raw = dir(INTERNAL_MEMORY, KIND_RAW_DATA);
    for (const std::string& file : {geoid + "a.gem", geoid + "b.gem", geoid + "c.txt", above + "x.gem",
                                    raw + "day1.m00", raw + "day1.i00", raw + "job.x06", raw + "day2.mxx"}) {
        TestSupport::writeBytes(file, BytesT{1, 2, 3});
    }
    EXPECT_EQ(ask(deleteRequest(INTERNAL_MEMORY, KIND_GEOID_MODEL, "*.gem")), ack(141, RESULT_DONE));
    EXPECT_FALSE(fs::exists(geoid + "a.gem"));
    EXPECT_FALSE(fs::exists(geoid + "b.gem"));
    EXPECT_TRUE(fs::exists(geoid + "c.txt"));
    EXPECT_TRUE(fs::exists(above + "x.gem")) << "the directory above is not the kind's";

    // Raw data: "*.*" is every m?? file and its i?? index, nothing else.
    EXPECT_EQ(ask(deleteRequest(INTERNAL_MEMORY, KIND_RAW_DATA, "*.*")), ack(141, RESULT_DONE));
    // "day2.mxx" shows that the two characters behind the m need not be digits. "job.x06" lies in
    // the same directory and stays, so for raw data "*.*" means the files of the kind and not
    // everything found there.
    EXPECT_FALSE(fs::exists(raw + "day1.m00"));
    EXPECT_FALSE(fs::exists(raw + "day1.i00"));
    EXPECT_FALSE(fs::exists(raw + "day2.mxx"));
    EXPECT_TRUE(fs::exists(raw + "job.x06"));
}

TEST_F(OwiFileTransferTest, CopiesGoBetweenTheKindsDirectoriesOfTwoDevices)
{
    const BytesT data = pseudoRandom(300, 11);
    TestSupport::writeBytes(dir(INTERNAL_MEMORY, KIND_GEOID_MODEL) + "a.gem", data);
    TestSupport::writeBytes(dir(INTERNAL_MEMORY, KIND_GEOID_MODEL) + "b.gem", data);
    EXPECT_EQ(ask(copyRequest(INTERNAL_MEMORY, CF_CARD, "a.gem", KIND_GEOID_MODEL, "copy.gem")), ack(145, RESULT_DONE));
    const auto copied = TestSupport::readBytes(dir(CF_CARD, KIND_GEOID_MODEL) + "copy.gem");
    EXPECT_EQ(BytesT(copied.begin(), copied.end()), data);
    // A wildcard in the target keeps the name of each source file: "b.gem" arrives as "b.gem". The
    // file "copy.gem" of the step before does not stand in for this check, as it has another name.
    EXPECT_EQ(ask(copyRequest(INTERNAL_MEMORY, CF_CARD, "*.gem", KIND_GEOID_MODEL, "*.gem")), ack(145, RESULT_DONE));
    EXPECT_TRUE(fs::exists(dir(CF_CARD, KIND_GEOID_MODEL) + "b.gem"));
}

// Configuration sets are copied by the configurator's list of them: without a
// configurator the list cannot be made, and no copy of a set is done, though
// set files lie on both drives.
TEST_F(OwiFileTransferTest, SetCopiesWithoutTheListOfSetsAreNotDone)
{
    // The files are there so that a missing source cannot be the reason for the answer. This
    // fixture gives the container no configurator, and that alone must lead to
    // RESULT_NOT_AVAILABLE in both directions, from the RAM disk to the card and back.
    TestSupport::writeBytes(dir(RAM_DISK, KIND_CONFIGURATION_SET) + "Field.ffg", pseudoRandom(200, 5));
    TestSupport::writeBytes(dir(CF_CARD, KIND_CONFIGURATION_SET) + "Field.xfg", pseudoRandom(200, 6));
    EXPECT_EQ(ask(copyRequest(RAM_DISK, CF_CARD, "Field.xfg", KIND_CONFIGURATION_SET, "Field.xfg")),
              ack(145, RESULT_NOT_AVAILABLE));
    EXPECT_EQ(ask(copyRequest(CF_CARD, RAM_DISK, "Field.xfg", KIND_CONFIGURATION_SET, "Field.xfg")),
              ack(145, RESULT_NOT_AVAILABLE));
}

// Names that try to leave their kind's directory, or kinds without one:
// each request is refused with 2, and nothing on the drives or beside them
// is read, written or removed.
TEST_F(OwiFileTransferTest, HostileFileNamesAreRefusedAndTouchNothing)
{
    TestSupport::TempDir outside;
    TestSupport::writeBytes(outside.path() / "secret.gem", BytesT{'s', 'e', 'c', 'r', 'e', 't'});
    const std::string geoid = dir(INTERNAL_MEMORY, KIND_GEOID_MODEL);
    // A file one level above the geoid directory, exactly where "../neighbour.gem" would lead. The
    // links made next point to a directory and to a file outside the drives. The snapshots are
    // taken after all of this is in place, so they hold just what the requests must leave alone.
    TestSupport::writeBytes(dir(INTERNAL_MEMORY, 0) + "Data/Gps/neighbour.gem", BytesT{'n'});
    fs::create_directory_symlink(outside.path(), geoid + "linkdir");
    fs::create_symlink(outside.path() / "secret.gem", geoid + "link.gem");
    const auto before = tree(m_root);
    const auto outsideBefore = tree(outside.path());

    const std::string up = std::string("..") + "/";
    // The names cover several ways out: parent steps with either kind of slash, also behind a
    // harmless first directory; absolute paths; drive letters; paths through a linked directory,
    // to a file that exists and to one that does not; a link as the file itself; and control
    // characters. "linkdir/new.gem" matters for uploads, since a file created there would appear
    // in the outside snapshot.
    const std::vector<std::string> names = {
        "../neighbour.gem",
        "..\\neighbour.gem",
        "sub/../../neighbour.gem",
        "..",
        up + up + up + up + up + up + "etc/hostname",
        (outside.path() / "secret.gem").string(),
        "/etc/hostname",
        "\\secret.gem",
        "C:\\secret.gem",
        "A:secret.gem",
        "linkdir/secret.gem",
        "linkdir/new.gem",
        "link.gem",
        "line\nbreak.gem",
        "return\r.gem",
        std::string("esc\x1b") + "[2J.gem",
        "del\x7f.gem",
    };
    const BytesT block{'x', 'y'};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Each name goes through upload, download, deletion and copy, and in the copy once as the
        // source and once as the target. The second copy has no source file on the card either,
        // and the answer must still be that of a refused name.
        EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, name, 1, 1, block)), ack(146, RESULT_OUT_OF_RANGE));
        EXPECT_EQ(ask(downloadRequest(INTERNAL_MEMORY, KIND_GEOID_MODEL, name, 100, 1)), ack(142, RESULT_OUT_OF_RANGE));
        EXPECT_EQ(ask(deleteRequest(INTERNAL_MEMORY, KIND_GEOID_MODEL, name)), ack(141, RESULT_OUT_OF_RANGE));
        EXPECT_EQ(ask(copyRequest(INTERNAL_MEMORY, CF_CARD, name, KIND_GEOID_MODEL, "copy.gem")),
                  ack(145, RESULT_OUT_OF_RANGE));
        EXPECT_EQ(ask(copyRequest(CF_CARD, INTERNAL_MEMORY, "none.gem", KIND_GEOID_MODEL, name)),
                  ack(145, RESULT_OUT_OF_RANGE));
        // Listed below the drive root: refused, or nothing found there.
        const BytesT listing = ask(directoryRequest(INTERNAL_MEMORY, 200, 0, "Data/Gps/Geoid/" + name));
        // What a listing without a match looks like: marked as the last page, with no entries. A
        // name that is harmless as a pattern may end here instead of being refused, but in neither
        // case may an entry come back.
        const BytesT emptyPage = BodyC().u8(1).u8(0).frame(250, 3);
        EXPECT_TRUE(listing == ack(3, RESULT_OUT_OF_RANGE) || listing == emptyPage);
    }
    for (const char* pattern : {"../*", "Data/Gps/Geoid/linkdir/*", "Data/../../*", "/tmp/*"}) {
        EXPECT_EQ(ask(directoryRequest(INTERNAL_MEMORY, 200, 0, std::string(pattern))), ack(3, RESULT_OUT_OF_RANGE)) << pattern;
    }
    // A kind without a directory of its own is not the drive root.
    EXPECT_EQ(ask(uploadBlock(INTERNAL_MEMORY, 110, "plain.asc", 1, 1, block)), ack(146, RESULT_OUT_OF_RANGE));
    EXPECT_EQ(ask(deleteRequest(INTERNAL_MEMORY, 116, "*.*")), ack(141, RESULT_OUT_OF_RANGE));

    // The root holds all three drives, so this also covers the card, where a wrongly accepted copy
    // would have left "copy.gem".
    EXPECT_EQ(tree(m_root), before);
    EXPECT_EQ(tree(outside.path()), outsideBefore);
}

// Another process swaps a directory under the kind's directory for a link
// that leads off the drive and back, as fast as it can, while requests name
// files through it: whatever each answer is, nothing outside is read,
// written or removed.
TEST_F(OwiFileTransferTest, ALinkSwappedInWhileRequestsRunLeadsNowhere)
{
    TestSupport::TempDir outside;
    const std::string secret = "SECRET-OUTSIDE";
    TestSupport::writeBytes(outside.path() / "victim.gem", BytesT(secret.begin(), secret.end()));
    // Each file outside gives away one operation. "victim.gem" has the same name as a file inside
    // but other contents, so a download or a copy that follows the link is recognised by its
    // bytes; "old.gem" exists outside only and would be deleted; "outsideonly.gem" would show up
    // in a listing.
    TestSupport::writeBytes(outside.path() / "old.gem", BytesT{'k'});
    TestSupport::writeBytes(outside.path() / "outsideonly.gem", BytesT{'o'});
    const auto outsideBefore = tree(outside.path());
    const std::string geoid = dir(INTERNAL_MEMORY, KIND_GEOID_MODEL);
    fs::create_directory(geoid + "flip");
    TestSupport::writeBytes(geoid + "flip/victim.gem", BytesT{'i', 'n'});
    fs::create_directory_symlink(outside.path(), geoid + "spare");
    TestSupport::writeBytes(dir(CF_CARD, KIND_GEOID_MODEL) + "source.gem", BytesT{'c', 'f'});

    std::atomic<bool> stop{false};
    // RENAME_EXCHANGE swaps the two names in one step, so "flip" exists at each moment and is now
    // the real directory, now the link. A request can thus find the directory when it checks the
    // path and the link when it opens the file, which is the moment under test.
    std::thread swapper([&] {
        const std::string a = geoid + "flip";
        const std::string b = geoid + "spare";
        while (!stop.load()) {
            ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        }
    });
    const auto holdsSecret = [&](const BytesT& bytes) {
        return std::search(bytes.begin(), bytes.end(), secret.begin(), secret.end()) != bytes.end();
    };
    const std::string outsideOnly = "outsideonly.gem";
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        // The answers of the upload, the deletion and the copies are not checked, since each
        // depends on which way the names stand just then. What counts is that the outside
        // directory is unchanged at the end.
        ask(uploadBlock(INTERNAL_MEMORY, KIND_GEOID_MODEL, "flip/up.gem", 1, 1, BytesT{'u', 'p'}));
        EXPECT_FALSE(holdsSecret(ask(downloadRequest(INTERNAL_MEMORY, KIND_GEOID_MODEL, "flip/victim.gem", 100, 1))));
        ask(deleteRequest(INTERNAL_MEMORY, KIND_GEOID_MODEL, "flip/old.gem"));
        ask(copyRequest(INTERNAL_MEMORY, CF_CARD, "flip/victim.gem", KIND_GEOID_MODEL, "copy.gem"));
        ask(copyRequest(CF_CARD, INTERNAL_MEMORY, "source.gem", KIND_GEOID_MODEL, "flip/victim.gem"));
        const BytesT page = ask(directoryRequest(INTERNAL_MEMORY, 200, 0, "Data/Gps/Geoid/flip/*"));
        EXPECT_EQ(std::search(page.begin(), page.end(), outsideOnly.begin(), outsideOnly.end()), page.end());
    }
    // The thread must be stopped and joined before it is destroyed, or the program would be
    // terminated. That is why the loop above uses EXPECT only: an ASSERT would return from the
    // test with the thread still running. The comparison afterwards sees a state that no longer
    // moves.
    stop = true;
    swapper.join();

    EXPECT_EQ(tree(outside.path()), outsideBefore);
    // Whether any round managed the copy depends on timing, so the file may be absent. If it is
    // there, it must come from the inside file.
    if (fs::exists(dir(CF_CARD, KIND_GEOID_MODEL) + "copy.gem")) {
        EXPECT_FALSE(holdsSecret(TestSupport::readBytes(dir(CF_CARD, KIND_GEOID_MODEL) + "copy.gem")));
    }
}

// The text forms of the transfers: requests read by the port's text
// decoder, answers read back field by field as a client would.
TEST_F(OwiFileTransferTest, TextBlocksGoUpAndComeDownByteForByte)
{
    // Up in text blocks: printable data with the separators of the sentence.
    BytesT original = pseudoRandom(1000, 13);
    for (auto& b : original) {
        // Maps each byte to the 95 printable characters from 0x20 to 0x7E; 255, for example, gives
        // 255 % 95 = 65 and so 0x61, the letter a. Then "$", which starts a sentence, is replaced
        // by "*". Commas and the checksum mark stay in the data, so the decoder has to go by the
        // stated length and not by the separators.
        b = static_cast<unsigned char>(0x20 + b % 0x5F);
        b = b == '$' ? '*' : b;
    }
    // A comma as the first data byte directly follows the comma that ends the length field, where
    // a decoder that skips or splits at separators would lose it.
    original[0] = ',';
    constexpr std::size_t BLOCK = 200;
    for (unsigned block = 1; block <= 5; ++block) {
        const std::string part(original.begin() + static_cast<long>((block - 1) * BLOCK),
                               original.begin() + static_cast<long>(block * BLOCK));
        // The fields are the drive, the number of blocks, the block, the kind, the name and the
        // length, and the data follow. The 102 is the geoid kind as a number: the file is looked
        // up in that kind's directory afterwards.
        const TextAnswerT ack = askText("PKVAS", "ULF,0,5," + std::to_string(block) + ",102,text.gem," +
                                                     std::to_string(BLOCK) + "," + part);
        EXPECT_EQ(ack.code, "ACK") << "block " << block;
        EXPECT_EQ(ack.fields, textAck("ULF", RESULT_DONE)) << "block " << block;
    }
    const auto stored = TestSupport::readBytes(dir(INTERNAL_MEMORY, KIND_GEOID_MODEL) + "text.gem");
    EXPECT_EQ(BytesT(stored.begin(), stored.end()), original);

    // Down in text blocks: every byte value, line ends and the mark included.
    BytesT every(600);
    for (std::size_t i = 0; i < every.size(); ++i) {
        // The cast keeps the low eight bits, so the 600 bytes run through all 256 values twice and
        // then from 0 to 87. The answers therefore also carry "$", "*", line ends and zero bytes
        // as data.
        every[i] = static_cast<unsigned char>(i);
    }
    TestSupport::writeBytes(dir(INTERNAL_MEMORY, KIND_GEOID_MODEL) + "every.gem", every);
    for (const auto& [name, expected] : {std::pair{"text.gem", original}, std::pair{"every.gem", every}}) {
        SCOPED_TRACE(name);
        BytesT received;
        unsigned total = 1;
        for (unsigned block = 1; block <= total; ++block) {
            // The 5 tells readText how many fields come before the data: number of blocks, block,
            // kind, name and length. An acknowledgement in place of a block has fewer fields and
            // is read as one, which the check of the code then reports.
            const TextAnswerT answer =
                askText("PKVAQ", "DLF,0,200,0,102," + std::string(name) + ",250," + std::to_string(block), 5);
            ASSERT_EQ(answer.code, "DLF") << "block " << block;
            ASSERT_EQ(answer.fields.size(), 5u);
            total = std::stoul(answer.fields[0]);
            EXPECT_EQ(answer.fields[1], std::to_string(block));
            EXPECT_EQ(answer.fields[2], "102");
            EXPECT_EQ(answer.fields[3], name);
            EXPECT_EQ(answer.fields[4], std::to_string(answer.data.size()));
            received.insert(received.end(), answer.data.begin(), answer.data.end());
        }
        // Rounded up to whole blocks of 250: 1000 bytes give 1249 / 250 = 4 blocks and 600 bytes
        // give 849 / 250 = 3, the last of them with 100 bytes.
        EXPECT_EQ(total, (expected.size() + 249) / 250);
        EXPECT_EQ(received, expected);
        EXPECT_EQ(askText("PKVAQ", "DLF,0,200,0,102," + std::string(name) + ",250,0").fields, textAck("DLF", 0));
    }
}

TEST_F(OwiFileTransferTest, TextDirectoryPagesAndModelLists)
{
    const std::string geoid = dir(CF_CARD, KIND_GEOID_MODEL);
    for (int i = 0; i < 12; ++i) {
        TestSupport::writeBytes(geoid + "m" + std::to_string(100 + i) + ".gem", BytesT(static_cast<std::size_t>(i)));
    }
    std::map<std::string, std::string> listed; // name -> size
    for (const auto& [type, last, count] : {std::tuple{0, "0", 10u}, std::tuple{1, "1", 2u}}) {
        const TextAnswerT page = askText("PKVAQ", "DIR,0,200,1,102," + std::to_string(type));
        ASSERT_EQ(page.code, "DIR");
        // Two fields come first, the last-page mark and the count, then five for each file. The
        // page of ten has 2 + 50 = 52 fields and the page of two has 12. In entry i the kind is
        // field 2 + 5i, the name 3 + 5i and the size 4 + 5i.
        ASSERT_EQ(page.fields.size(), 2 + 5 * count) << "kind, name, size, time and date per file";
        EXPECT_EQ(page.fields[0], last);
        EXPECT_EQ(page.fields[1], std::to_string(count));
        for (unsigned i = 0; i < count; ++i) {
            EXPECT_EQ(page.fields[2 + 5 * i], "102");
            listed[page.fields[3 + 5 * i]] = page.fields[4 + 5 * i];
        }
    }
    EXPECT_EQ(listed.size(), 12u);
    EXPECT_EQ(listed["m107.gem"], "7");
    EXPECT_EQ(askText("PKVAQ", "DIR,0,200,1,102,3").fields, textAck("DIR", RESULT_DONE));
    EXPECT_EQ(askText("PKVAQ", "DIR,0,200,1,102,1").fields, textAck("DIR", RESULT_OUT_OF_RANGE)) << "stopped";

    // The geoid models by the names in their headers.
    BodyC header;
    header.u16(6).u16(102).u16(0).u16(0x9CAE).u32(100);
    // The block is filled with zeros, so the model name copied to offset 10 is followed by a zero
    // and ends there.
    BytesT block(50, 0);
    const std::string model = "ALPS2020";
    std::copy(model.begin(), model.end(), block.begin() + 10);
    for (unsigned char b : block) {
        header.u8(b);
    }
    TestSupport::writeBytes(geoid + "alps.gem", header.bytes());
    const TextAnswerT models = askText("PKVAQ", "INF,0,200,1,10,0");
    ASSERT_EQ(models.code, "INF");
    // One model is reported although thirteen files with this ending lie in the directory: the
    // other twelve are 0 to 11 zero bytes long and have no valid header. The last two fields are
    // the name from the header and the file name without its ending.
    ASSERT_EQ(models.fields.size(), 6u);
    EXPECT_EQ(models.fields[2], "10");
    EXPECT_EQ(models.fields[3], "1");
    EXPECT_EQ(models.fields[4], "ALPS2020");
    EXPECT_EQ(models.fields[5], "alps");
}

// The configuration sets of the receiver travel as exportable files: one
// downloaded by its name, removed, and uploaded again is a set again.
class OwiConfigurationSetTest : public OwiFileTransferTest {
protected:
    // The configurator must be in the container before the base fixture connects the port, and the
    // directories come before the configurator is made. TearDown goes the other way round: the
    // port is taken off while the configurator still exists, then the container forgets it, and
    // only then is it destroyed. It belongs to the derived class and would otherwise be gone
    // before the controller of the base class.
    void SetUp() override
    {
        for (const char* sub : {"System/Temp", "Config/Temp", "Config/Default"}) {
            fs::create_directories(std::string(BSS::HAL::PathMapC::getRamDiskPath()) + sub);
        }
        m_configurator = std::make_unique<QCF::CorvoConfiguratorC>();
        m_configurator->connect(&m_sessions); // which sets scheduled sessions need
        m_controller.getContainer().setConfigurator(m_configurator.get());
        OwiFileTransferTest::SetUp();
    }
    void TearDown() override
    {
        OwiFileTransferTest::TearDown();
        m_controller.getContainer().setConfigurator(nullptr);
        m_configurator->disconnect(&m_sessions);
        m_configurator.reset();
    }
    // The sets on the RAM disk by name.
    std::vector<std::u16string> sets()
    {
        // The list is asked for anew at each call, so a set that was added or removed through the
        // port in between is seen. The names are copied into strings of their own and outlive the
        // list.
        CCF::ConfigSetListC list;
        m_configurator->getConfigSetList(RAM_DISK, list);
        std::vector<std::u16string> names;
        for (size_t i = 0; i < list.size(); ++i) {
            names.emplace_back(list[i].getName());
        }
        return names;
    }
    bool hasSet(const std::u16string& name)
    {
        const auto names = sets();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    WUP::ControllerC m_sessions;
    std::unique_ptr<QCF::CorvoConfiguratorC> m_configurator;
};

TEST_F(OwiConfigurationSetTest, ASetDownloadedAndUploadedAgainIsTakenIntoTheSystem)
{
    CCF::ConfigSetListC list;
    m_configurator->getConfigSetList(RAM_DISK, list);
    // The configurator may come up without any set; the default one is then made, so that there is
    // a first set to copy from.
    if (list.size() == 0) {
        ASSERT_EQ(m_configurator->createDefaultConfig(), CPI::RC_OK);
        m_configurator->getConfigSetList(RAM_DISK, list);
    }
    ASSERT_GT(list.size(), 0u);
    CCF::InfoConfigC copy;
    copy.setName(u"Upload");
    ASSERT_EQ(m_configurator->copyUserConfig(list[0], copy, true), CPI::RC_OK);
    ASSERT_TRUE(hasSet(u"Upload"));

    const std::string config = dir(RAM_DISK, KIND_CONFIGURATION_SET);
    // The download asks for "Upload.xfg", the set's name with an ending, and is given a single
    // packed file. The snapshot before it shows that packing leaves nothing behind in the
    // directory once the download has been ended.
    const auto filesBefore = tree(config);
    const BytesT exported = download(RAM_DISK, KIND_CONFIGURATION_SET, "Upload.xfg", 700);
    ASSERT_GT(exported.size(), 0u);
    EXPECT_EQ(tree(config), filesBefore) << "the packed file is gone after the download";

    // Removed by name, then uploaded: the set is back under its name.
    EXPECT_EQ(ask(deleteRequest(RAM_DISK, KIND_CONFIGURATION_SET, "Upload.xfg")), ack(141, RESULT_DONE));
    // An ASSERT, since the check after the upload proves nothing if the set was never removed.
    ASSERT_FALSE(hasSet(u"Upload"));
    // The file is uploaded under an unrelated name, and the set still comes back as "Upload": its
    // name is taken from the contents and not from the name the client chose.
    upload(RAM_DISK, KIND_CONFIGURATION_SET, "anything.xfg", exported, 500);
    EXPECT_TRUE(hasSet(u"Upload"));
    EXPECT_FALSE(fs::exists(config + "temp.xfg"));

    // A file that is not an exportable set is refused and removed.
    upload(RAM_DISK, KIND_CONFIGURATION_SET, "bad.xfg", pseudoRandom(600, 1), 500, RESULT_OUT_OF_RANGE);
    EXPECT_FALSE(fs::exists(config + "temp.xfg"));
    // A set is looked up by its name, and an unknown one is out of range; a missing file of the
    // geoid kind gives RESULT_FILE_FAILED instead.
    EXPECT_EQ(ask(downloadRequest(RAM_DISK, KIND_CONFIGURATION_SET, "NoSuchSet.xfg", 500, 1)),
              ack(142, RESULT_OUT_OF_RANGE));
}

// Stands in for the application side: lists a job's files, records the job
// list refreshes and the database actions, and answers every request. It
// answers on the port's reader task while the test sets and reads it: what
// it holds is under its lock.
class ApplicationSideC : public BSS::TSK::ObserverC {
public:
    using JobFilesT = std::vector<std::pair<unsigned char, std::string>>;
    // What the application side was asked for, in the order in which it came. An action is
    // recorded before its result is set, so refused actions are in it too.
    struct SeenT {
        std::string job;
        std::vector<std::pair<unsigned char, unsigned char>> refreshes;
        std::vector<unsigned char> actions;
        std::vector<std::string> names;
    };

    explicit ApplicationSideC(CSC::AXC::AblExchangeControllerC& exchange) : m_exchange(exchange)
    {
        // From here on update() may be called on another thread. The destructor detaches again, so
        // the exchange controller, which lives in the fixture, does not keep an observer that is
        // local to a test and already gone.
        attach(&exchange.getXChangeSubject());
    }
    ~ApplicationSideC() override { detach(); }

    void update(unsigned short event, unsigned long) override
    {
        using C = CSC::AXC::AblExchangeControllerC;
        {
            // The lock covers the records and the replies but not signalAnswer() below. The thread
            // woken by the answer can send its reply at once, and the test may then call seen()
            // without having to wait for this one.
            const std::lock_guard lock(m_mutex);
            switch (event) {
            case C::EVENT_JOB_FILE_LIST:
                // The exchange object is filled in place: the job's name is read from it, and the
                // files set by listJobFiles() are appended to its list. The path is cut to the
                // size of the entry and always terminated.
                if (CSC::AXC::ExchangeJobFileListC* list = m_exchange.getJobFileList()) {
                    m_seen.job = list->getPath();
                    for (const auto& [kind, path] : m_jobFiles) {
                        CSC::AXC::JobFileEntryT entry{kind, {}};
                        std::snprintf(entry.path, sizeof entry.path, "%s", path.c_str());
                        list->getFileList().push_back(entry);
                    }
                    list->setResult(0);
                }
                break;
            case C::EVENT_DATABASE_INFO_REFRESH:
                if (CSC::AXC::ExchangeDatabaseInfoRefreshC* refresh = m_exchange.getDataBaseInfoRefresh()) {
                    m_seen.refreshes.emplace_back(refresh->getFirst(), refresh->getSecond());
                }
                break;
            case C::EVENT_DATABASE_ACTION:
                if (CSC::AXC::ExchangeDatabaseActionC* action = m_exchange.getDatabaseAction()) {
                    m_seen.actions.push_back(action->getAction());
                    m_seen.names.emplace_back(action->getName(0));
                    // Fixed results for the query tests to find again: 7 and the three names must
                    // come out in the answer in this order, in binary and in text. They are set
                    // for a refused action as well; only the final result tells the two apart.
                    action->setResultByte(7);
                    action->setResultName(0, "north");
                    action->setResultName(1, "east");
                    action->setResultName(2, "up");
                    action->setResult(m_refuse ? 1 : 0);
                }
                break;
            default: break;
            }
        }
        m_exchange.signalAnswer(0);
    }

    // The files a job's file list names from now on.
    void listJobFiles(JobFilesT files)
    {
        const std::lock_guard lock(m_mutex);
        m_jobFiles = std::move(files);
    }
    // Whether database actions are refused from now on.
    void refuseActions(bool refuse)
    {
        const std::lock_guard lock(m_mutex);
        m_refuse = refuse;
    }
    SeenT seen() const
    {
        // Returns a copy made under the lock, so the test can compare it at leisure while further
        // events arrive. The mutex is mutable because of this const method.
        const std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    CSC::AXC::AblExchangeControllerC& m_exchange;
    mutable std::mutex m_mutex;
    JobFilesT m_jobFiles;
    bool m_refuse = false;
    SeenT m_seen;
};

class OwiJobTransferTest : public OwiFileTransferTest {
protected:
    void SetUp() override
    {
        // Set before the port is connected and cleared after it has been shut down. m_exchange is
        // a member of the derived class and is destroyed before the controller of the base class,
        // so the container must not keep the pointer beyond TearDown.
        m_controller.getContainer().setExchangeController(&m_exchange);
        OwiFileTransferTest::SetUp();
    }
    void TearDown() override
    {
        OwiFileTransferTest::TearDown();
        m_controller.getContainer().setExchangeController(nullptr);
    }
    static BytesT jobBlock(const std::string& job, unsigned files, unsigned file, unsigned blocks, unsigned block,
                           unsigned char kind, const std::string& name, const BytesT& data)
    {
        // Two counters run through a job: the file within the job and the block within the file,
        // each counted from 1 and each sent with its total. A file may only begin when all blocks
        // of the one before have come.
        BodyC body;
        body.str(job).u8(INTERNAL_MEMORY).u16(files).u16(file).u16(blocks).u16(block).u8(kind).str(name);
        body.u16(static_cast<unsigned>(data.size()));
        for (unsigned char b : data) {
            body.u8(b);
        }
        return body.frame(250, 150);
    }
    static BytesT jobRequest(const std::string& job, unsigned length, unsigned type)
    {
        // The last item steers the transfer as in a directory listing: 0 starts it with the first
        // block, 1 asks for the next one, and 3 stops it. The client does not name files or
        // blocks, it only moves on.
        return getRequest(150, {{PARAM_U8, INTERNAL_MEMORY, ""},
                                {PARAM_TEXT, 0, job},
                                {PARAM_U8, 0, ""},
                                {PARAM_U16, length, ""},
                                {PARAM_U8, type, ""}});
    }

    CSC::AXC::AblExchangeControllerC m_exchange;
};

TEST_F(OwiJobTransferTest, AJobUploadedFileByFileDownloadsTheSame)
{
    ApplicationSideC application(m_exchange);
    const BytesT site = pseudoRandom(2500, 21);
    const BytesT area = pseudoRandom(700, 22);
    const BytesT codes = pseudoRandom(40, 23);
    // Splits the 2500 bytes into two blocks of 1250. Between them the second file is offered too
    // early and refused; the first file can still be completed afterwards, so the refusal does not
    // break off the job.
    const auto half = static_cast<long>(site.size() / 2);
    const BytesT siteFirst(site.begin(), site.begin() + half);
    const BytesT siteSecond(site.begin() + half, site.end());
    EXPECT_EQ(ask(jobBlock("SITE", 3, 1, 2, 1, 105, "site.x06", siteFirst)), ack(150, RESULT_DONE));
    EXPECT_EQ(ask(jobBlock("SITE", 3, 2, 1, 1, 105, "area/site.x07", area)), ack(150, RESULT_OUT_OF_RANGE))
        << "the first file is not complete";
    EXPECT_EQ(ask(jobBlock("SITE", 3, 1, 2, 2, 105, "site.x06", siteSecond)), ack(150, RESULT_DONE));
    EXPECT_EQ(ask(jobBlock("SITE", 3, 2, 1, 1, 105, "area/site.x07", area)), ack(150, RESULT_DONE));
    EXPECT_EQ(ask(jobBlock("SITE", 3, 3, 1, 1, 106, "site.dat", codes)), ack(150, RESULT_DONE));

    const std::string jobs = dir(INTERNAL_MEMORY, 105);
    // The third file is sent as kind 106 but is expected in the directory of kind 107, so within a
    // job the kind of the request and the directory it is stored in are not the same number.
    const std::string codeLists = dir(INTERNAL_MEMORY, 107);
    const auto stored = [](const std::string& path) {
        const auto bytes = TestSupport::readBytes(path);
        return BytesT(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(stored(jobs + "site.x06"), site);
    EXPECT_EQ(stored(jobs + "area/site.x07"), area);
    EXPECT_EQ(stored(codeLists + "site.dat"), codes);
    using RefreshT = std::pair<unsigned char, unsigned char>;
    // One refresh for each of the three files. The first file came in two blocks, so a refresh
    // after each block would make four, and the refused block must not add one either.
    EXPECT_EQ(application.seen().refreshes, (std::vector<RefreshT>{{1, 1}, {1, 1}, {1, 1}})) << "after each whole file";

    // Down again: the application side names the files, the port sends them
    // block by block, file by file, each named within its directory.
    application.listJobFiles({{0, jobs + "site.x06"}, {3, codeLists + "site.dat"}});
    // Blocks are collected by file name, which works because the files come one after the other
    // and the blocks of each in order. With blocks of 1000, "site.x06" needs three and "site.dat"
    // one.
    std::map<std::string, BytesT> received;
    std::map<std::string, unsigned> kinds;
    for (unsigned type = 0;; type = 1) {
        ReplyC reply(ask(jobRequest("SITE", 1000, type)));
        // The loop has no fixed number of rounds: the first reply that is not a data frame ends
        // it. That must not be the reply to the opening request, so type has to be 1 by then.
        if (reply.subId() != 150) {
            EXPECT_EQ(type, 1u);
            break;
        }
        EXPECT_EQ(reply.text(), "SITE");
        EXPECT_EQ(reply.u16(), 2u);
        reply.u16(); // file number
        const unsigned blocks = reply.u16();
        const unsigned block = reply.u16();
        const unsigned kind = reply.u8();
        const std::string name = reply.text();
        const BytesT part = reply.bytes(reply.u16());
        received[name].insert(received[name].end(), part.begin(), part.end());
        kinds[name] = kind;
        EXPECT_LE(block, blocks);
    }
    EXPECT_EQ(application.seen().job, "SITE");
    EXPECT_EQ(received["site.x06"], site);
    EXPECT_EQ(received["site.dat"], codes);
    // The application side listed the files with the kinds 0 and 3 and with full paths. To the
    // client they go out as kinds 105 and 106 and with the name inside their directory, the same
    // values it used for the upload.
    EXPECT_EQ(kinds["site.x06"], 105u);
    EXPECT_EQ(kinds["site.dat"], 106u);
    EXPECT_EQ(ask(jobRequest("SITE", 1000, 3)), ack(150, RESULT_DONE));
}

TEST_F(OwiJobTransferTest, JobFilesStayInTheJobDirectory)
{
    ApplicationSideC application(m_exchange);
    const auto before = tree(m_root);
    // Each name is tried with both kinds, 105 and 106, because they are stored in different
    // directories. As the backslash separates directories too, "area\\..\\..\\" must be recognised
    // as leaving just like its form with slashes.
    for (const char* name : {"../above.x06", "..\\above.x06", "../../escape.x06", "..\\..\\escape.x06",
                             "area/../../escape.x06", "area\\..\\..\\escape.x06", "/tmp/escape.x06",
                             "C:escape.x06"}) {
        EXPECT_EQ(ask(jobBlock("SITE", 1, 1, 1, 1, 105, name, BytesT{1})), ack(150, RESULT_OUT_OF_RANGE)) << name;
        EXPECT_EQ(ask(jobBlock("SITE", 1, 1, 1, 1, 106, name, BytesT{1})), ack(150, RESULT_OUT_OF_RANGE)) << name;
    }
    EXPECT_EQ(tree(m_root), before);
    // Below the job directory a job's files may have directories of their own.
    EXPECT_EQ(ask(jobBlock("SITE", 1, 1, 1, 1, 105, "area\\inner.x06", BytesT{1})), ack(150, RESULT_DONE));
    // The backslash in the client's name has become a directory level on the drive and is not part
    // of a file name.
    EXPECT_TRUE(fs::exists(fs::path(dir(INTERNAL_MEMORY, 105)) / "area" / "inner.x06"));
}

TEST_F(OwiJobTransferTest, DatabaseActionsAndQueriesGoToTheApplicationSide)
{
    ApplicationSideC application(m_exchange);
    const BytesT deleteJob = BodyC().u8(100).u8(2).u8(0).str("SITE").frame(250, 174);
    EXPECT_EQ(ask(deleteJob), ack(174, RESULT_DONE));
    application.refuseActions(true);
    EXPECT_EQ(ask(deleteJob), ack(174, RESULT_REFUSED));
    application.refuseActions(false);
    // The same request was sent twice, so action 2 stands there twice: the refusal came from the
    // application side and not from the port, which passed both on. The copy is taken before the
    // query adds its own action.
    const ApplicationSideC::SeenT deletions = application.seen();
    EXPECT_EQ(deletions.actions, (std::vector<unsigned char>{2, 2}));
    ASSERT_FALSE(deletions.names.empty());
    EXPECT_EQ(deletions.names.front(), "SITE");

    // A query is answered with the application side's result names.
    const BytesT answer = ask(getRequest(174, {{PARAM_U8, 100, ""}, {PARAM_U8, 1, ""}, {PARAM_U8, 0, ""},
                                               {PARAM_TEXT, 0, "SITE"}}));
    // The query was sent with 1 as its second item, but the application side saw action 4, and the
    // answer carries that 4 too. The 7 and the three names are the results that ApplicationSideC
    // sets.
    EXPECT_EQ(answer, BodyC().u8(100).u8(4).u8(7).str("north").str("east").str("up").frame(250, 174));
    ASSERT_FALSE(application.seen().actions.empty());
    EXPECT_EQ(application.seen().actions.back(), 4u);
}

// A query answer on another port whose line refuses every write is not
// reported done, in either form.
TEST_F(OwiJobTransferTest, AQueryAnswerThatDidNotGoOutIsNotReportedDone)
{
    ApplicationSideC application(m_exchange);
    TEST::NullReaderC reader;
    TEST::KeepingWriterC line;
    // A sub-controller of its own, made directly on the container with index 5, so its answers go
    // to `line` and not to the pseudo-terminal. The application side must be there all the same:
    // without its results there would be no answer whose sending could fail.
    SubControllerC port{m_controller.getContainer(), &reader, line, 5};
    MsgRequestT query = MsgRequestBuilderC(250, 174).rate(RATE_ONCE).u8(100).u8(1).u8(0);
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        query.binary = binary ? 1 : 0;
        // The same query runs twice, first with the line refusing and then with it accepting. So
        // the failure must come from the writing alone and must leave nothing behind that hinders
        // the second try.
        line.failing = true;
        EXPECT_EQ(RESULT_ANSWER_FAILED, port.procOneShotRequest(query));
        line.failing = false;
        EXPECT_EQ(RESULT_DONE, port.procOneShotRequest(query));
        EXPECT_FALSE(line.written.empty());
        // Emptied for the next round; otherwise the text round would find the output of the binary
        // one and pass without having written anything.
        line.written.clear();
    }
}

// Jobs and database queries in text: the same files and names as in binary.
TEST_F(OwiJobTransferTest, TextJobDownloadsAndQueries)
{
    ApplicationSideC application(m_exchange);
    const std::string jobs = dir(INTERNAL_MEMORY, 105);
    BytesT site = pseudoRandom(1500, 31);
    // Plants a checksum mark and a line end in the first block. A reader that looked for the end
    // of the sentence instead of counting the length would stop here.
    site[10] = '*';
    site[11] = '\r';
    site[12] = '\n';
    TestSupport::writeBytes(jobs + "site.x06", site);
    application.listJobFiles({{0, jobs + "site.x06"}});
    BytesT received;
    for (unsigned type = 0;; type = 1) {
        m_pty.write(textRequest("PKVAQ", "JOB,0,200,0,SITE,0,1000," + std::to_string(type)));
        // Eight fields come before the data: job, number of files, file, number of blocks, block,
        // kind, name and length, in the same order as in the binary reply. The 1500 bytes need two
        // blocks of 1000, and the third request gets the acknowledgement that ends the loop.
        const TextAnswerT answer = readText(8);
        if (answer.code != "JOB") {
            EXPECT_EQ(answer.code, "ACK") << "after the last block";
            EXPECT_EQ(answer.fields.at(0), "JOB");
            break;
        }
        ASSERT_EQ(answer.fields.size(), 8u);
        EXPECT_EQ(answer.fields[0], "SITE");
        EXPECT_EQ(answer.fields[1], "1");
        EXPECT_EQ(answer.fields[5], "105");
        EXPECT_EQ(answer.fields[6], "site.x06");
        received.insert(received.end(), answer.data.begin(), answer.data.end());
    }
    EXPECT_EQ(received, site);
    EXPECT_EQ(askText("PKVAQ", "JOB,0,200,0,SITE,0,1000,3").fields, textAck("JOB", RESULT_DONE));

    const TextAnswerT query = askText("PKVAQ", "GDB,0,200,100,1,0,SITE");
    EXPECT_EQ(query.code, "GDB");
    EXPECT_EQ(query.fields, (std::vector<std::string>{"100", "4", "7", "north", "east", "up"}));
    ASSERT_FALSE(application.seen().names.empty());
    EXPECT_EQ(application.seen().names.back(), "SITE");
}

// The ring buffer's files in text blocks, file after file.
TEST_F(OwiFileTransferTest, TextRingBufferBlocks)
{
    const std::string rings = dir(INTERNAL_MEMORY, 111);
    fs::create_directories(rings);
    const BytesT first = pseudoRandom(700, 41);
    const BytesT second = pseudoRandom(300, 42);
    TestSupport::writeBytes(rings + "rb0.m00", first);
    TestSupport::writeBytes(rings + "rb0.m01", second);
    // A file with another number in its name: buffer 0 is asked for, so "rb1.m00" must not be
    // sent. The count of two files in each answer and the final comparison both depend on it.
    TestSupport::writeBytes(rings + "rb1.m00", BytesT{1, 2, 3});
    std::map<std::string, BytesT> received;
    for (unsigned type = 0;; type = 1) {
        m_pty.write(textRequest("PKVAQ", "RBD,0,200,0,0,500," + std::to_string(type)));
        const TextAnswerT answer = readText(7);
        if (answer.code != "RBD") {
            EXPECT_EQ(answer.code, "ACK") << "after the last block";
            EXPECT_EQ(answer.fields.at(0), "RBD");
            break;
        }
        ASSERT_EQ(answer.fields.size(), 7u);
        EXPECT_EQ(answer.fields[0], "0");
        EXPECT_EQ(answer.fields[1], "2");
        // The first file takes two blocks of 500 and the second one. The name in field 5 changes
        // when the next file begins, so appending by name puts each file together again.
        received[answer.fields[5]].insert(received[answer.fields[5]].end(), answer.data.begin(), answer.data.end());
    }
    EXPECT_EQ(received, (std::map<std::string, BytesT>{{"rb0.m00", first}, {"rb0.m01", second}}));
    EXPECT_EQ(askText("PKVAQ", "RBD,0,200,0,0,500,3").fields, textAck("RBD", RESULT_DONE));
}

TEST_F(OwiFileTransferTest, GeoidModelsAreListedByTheNameInTheirHeader)
{
    // Length, kind 102, padding; sync, body length; 50 bytes with the name at 10.
    const auto geoidFile = [](uint16_t sync, const std::string& model) {
        BodyC body;
        body.u16(6).u16(102).u16(0).u16(sync).u32(100);
        BytesT block(50, 0);
        std::copy(model.begin(), model.end(), block.begin() + 10);
        for (unsigned char b : block) {
            body.u8(b);
        }
        return body.bytes();
    };
    const std::string geoid = dir(CF_CARD, KIND_GEOID_MODEL);
    TestSupport::writeBytes(geoid + "alps.gem", geoidFile(0x9CAE, "ALPS2020"));
    // The same layout with a wrong sync value. The ending is right, so only a look into the header
    // can leave this file out of the list.
    TestSupport::writeBytes(geoid + "bad.gem", geoidFile(0x1234, "WRONG"));
    const BytesT reply =
        ask(getRequest(9, {{PARAM_U8, CF_CARD, ""}, {PARAM_U8, 10, ""}, {PARAM_U8, 0, ""}}));
    ReplyC list(reply);
    ASSERT_EQ(list.subId(), 9u);
    list.u8();  // sensor code
    list.u32(); // serial number
    EXPECT_EQ(list.u8(), 10u);
    ASSERT_EQ(list.u8(), 1u) << "the file with the wrong sync value is left out";
    EXPECT_EQ(list.text(), "ALPS2020");
    EXPECT_EQ(list.text(), "alps");
    EXPECT_EQ(ask(getRequest(9, {{PARAM_U8, CF_CARD, ""}, {PARAM_U8, 6, ""}})), ack(9, RESULT_REFUSED))
        << "a type that is not listed";
}

namespace {

// Makes power-board loaders for objects of type 486, as a firmware build
// makes its own.
class PowerBoardFactoryC : public LOD::LGE::BaseLoaderFactoryC {
public:
    long createLoaderObj(unsigned short type, LOD::LGE::BaseLoaderC*& out) override
    {
        // The type tells which loader is wanted. For any other type the pointer is set to null as
        // well, so the caller does not find an old value beside the error code.
        out = type == 486 ? new LOD::EFI::EfiLoaderC : nullptr;
        return out != nullptr ? CPI::RC_OK : CPI::RC_NA;
    }
};

// Counts the restarts the hardware controller is asked for.
class RestartWatchC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short, unsigned long) override
    {
        // The count is kept under the lock because the notification comes from another task than
        // the one that waits for it or reads it.
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    bool waitForOne()
    {
        std::unique_lock lock(m_mutex);
        // The condition is also checked before waiting, so a restart that was asked for earlier is
        // not missed. The result is false only if none has come within the time limit.
        return m_changed.wait_for(lock, TestSupport::HANG_BOUND, [this] { return m_count > 0; });
    }
    int count()
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// A running interface (its port task runs the work left for later), a
// running hardware controller (its restarts are watched) and a loader that
// knows the power-board objects.
class OwiLoadRequestTest : public OwiFileTransferTest {
protected:
    static constexpr unsigned char LOAD_FIRMWARE = 1;
    static constexpr unsigned char LOAD_APPLICATION = 2;

    // The controller has to run before the port is connected, since its task carries out the work
    // left for later, such as the delayed answer of a load. The hardware controller gets its
    // non-volatile memory prepared before init, and the watch is attached last.
    void SetUp() override
    {
        m_controller.init(BSS::TSK::StartModeT{});
        m_controller.start(BSS::TSK::StartModeT{});
        OwiFileTransferTest::SetUp();
        fs::create_directories(dir(CF_CARD, KIND_SYSTEM));
        m_loader.setFactory(&m_factory);
        m_hardware.getNvRamController()->initNvRam(m_hardware.getFlashBackup());
        m_hardware.init(BSS::TSK::StartModeT{});
        m_hardware.start(BSS::TSK::StartModeT{});
        m_restarts.attach(m_hardware.getShutdownRequestSubject());
    }
    void TearDown() override
    {
        // The watch belongs to the derived class and is destroyed before the hardware controller
        // of the base class, so it must be detached first. The interface controller stops last,
        // after the base fixture has ended the reader task that brings it requests.
        m_restarts.detach();
        m_hardware.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_hardware.waitForStop(TestSupport::HANG_BOUND_MS));
        m_hardware.cleanup(BSS::TSK::StopModeT{});
        OwiFileTransferTest::TearDown();
        m_controller.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_controller.waitForStop(TestSupport::HANG_BOUND_MS));
        m_controller.cleanup(BSS::TSK::StopModeT{});
    }
    static BytesT loadRequest(unsigned char device, unsigned char kind, const std::string& name)
    {
        return BodyC().u8(device).u8(kind).str(name).frame(250, 180);
    }
    // A load file of one power-board object in the firmware directory.
    static void putFirmware(const std::string& path)
    {
        LOD::TEST::LoadFileT file;
        file.type = 486;
        // One object of type 486, the type that PowerBoardFactoryC makes a loader for; with
        // another type no loader would be found and the load would fail.
        file.objects = {{486, "Efi", LOD::TEST::Bytes(3000, 0x5C)}};
        TestSupport::writeBytes(path, LOD::TEST::makeLoadFile(file));
    }

    PowerBoardFactoryC m_factory;
    LOD::CommonLoaderC m_loader;
    RestartWatchC m_restarts;
};

} // namespace

// The firmware load runs at once; its answer and the restart come only
// after the load's delay, and the port answers other requests meanwhile.
TEST_F(OwiLoadRequestTest, AFirmwareLoadIsAnsweredAfterItsDelayAndRestarts)
{
    putFirmware(dir(CF_CARD, KIND_SYSTEM) + "board.fw");
    // Written without waiting for an answer, since none comes before the delay is over. The
    // request after it serves as a marker: it is read from the same line, so its answer means that
    // the load before it has been worked off and the history can be looked at.
    m_pty.write(loadRequest(CF_CARD, LOAD_FIRMWARE, "board.fw"));
    EXPECT_EQ(ask(loadRequest(CF_CARD, LOAD_APPLICATION, "../board.fw")), ack(180, RESULT_OUT_OF_RANGE))
        << "the next request is answered first: the firmware load's answer waits";
    EXPECT_EQ(LOD::LGE::uploadHistory()[0].done, 1) << "the load itself ran";
    EXPECT_EQ(m_restarts.count(), 0);

    // The answer after the delay (a minute), then the restart.
    BytesT answer;
    // A read that times out gives an empty frame, and one time limit may be shorter than the
    // delay. The loop therefore asks up to twelve times and stops at the first frame that comes.
    for (int tries = 0; tries < 12 && answer.empty(); ++tries) {
        answer = readFrame();
    }
    EXPECT_EQ(answer, ack(180, RESULT_DONE));
    EXPECT_TRUE(m_restarts.waitForOne());
}

// Every other outcome is answered at once and restarts nothing; names that
// leave the firmware directory load nothing.
TEST_F(OwiLoadRequestTest, OtherLoadsAreAnsweredAtOnce)
{
    TestSupport::TempDir outside;
    putFirmware((outside.path() / "board.fw").string());
    const std::string firmware = dir(CF_CARD, KIND_SYSTEM);
    // A loadable file lies in the firmware directory, in a directory below it and outside. A wrong
    // decision about a name would thus really load something and show in the history, instead of
    // failing for want of a file.
    putFirmware(firmware + "board.fw");
    TestSupport::writeBytes(firmware + "junk.fw", pseudoRandom(700, 4));
    fs::create_directory(firmware + "sub");
    putFirmware(firmware + "sub/board.fw");
    fs::create_symlink(outside.path() / "board.fw", firmware + "out.fw");
    fs::create_symlink(outside.path() / "absent.fw", firmware + "dangling.fw");
    fs::create_directory_symlink(outside.path(), firmware + "outdir");

    // Four outcomes are kept apart: a name or drive that is not allowed is out of range, a file
    // without valid contents is refused, and a load kind that does not exist is unknown; none of
    // them is done. "sub/board.fw" stays below the firmware directory and is still not allowed,
    // unlike the directories within a job.
    const struct {
        unsigned char device;
        unsigned char kind;
        std::string name;
        unsigned char result;
    } cases[] = {
        {CF_CARD, LOAD_FIRMWARE, "out.fw", RESULT_OUT_OF_RANGE},
        {CF_CARD, LOAD_FIRMWARE, "dangling.fw", RESULT_OUT_OF_RANGE},
        {CF_CARD, LOAD_FIRMWARE, "outdir/board.fw", RESULT_OUT_OF_RANGE},
        {CF_CARD, LOAD_FIRMWARE, "sub/board.fw", RESULT_OUT_OF_RANGE},
        {CF_CARD, LOAD_FIRMWARE, "..\\board.fw", RESULT_OUT_OF_RANGE},
        {CF_CARD, LOAD_FIRMWARE, "board\x01.fw", RESULT_OUT_OF_RANGE},
        {CF_CARD, LOAD_FIRMWARE, "..", RESULT_OUT_OF_RANGE},
        {CF_CARD, LOAD_FIRMWARE, "junk.fw", RESULT_REFUSED},
        {CF_CARD, 3, "board.fw", RESULT_UNKNOWN},
        {RAM_DISK, LOAD_FIRMWARE, "board.fw", RESULT_OUT_OF_RANGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case, so that the zero checked below speaks of this request and not
        // of an earlier one.
        LOD::LGE::clearUploadHistory();
        EXPECT_EQ(ask(loadRequest(c.device, c.kind, c.name)), ack(180, c.result));
        EXPECT_EQ(LOD::LGE::uploadHistory()[0].done, 0) << "nothing was loaded";
    }
    EXPECT_EQ(m_restarts.count(), 0);
}

namespace {

// The firmware load's wait in a suite of its own: it runs beside the
// others.
class OwiFirmwareRestartTest : public OwiLoadRequestTest {};

} // namespace

// The wait outlives the port that asked: another writer takes the port and
// gives it back meanwhile, yet the restart comes and the answer reaches the
// port connected there again. A second firmware load during the wait is
// refused and not run.
TEST_F(OwiFirmwareRestartTest, APendingRestartOutlivesItsPortAndRefusesAnotherLoad)
{
    putFirmware(dir(CF_CARD, KIND_SYSTEM) + "board.fw");
    m_pty.write(loadRequest(CF_CARD, LOAD_FIRMWARE, "board.fw"));
    // Kind 3 does not exist and is answered at once, which makes it a marker: when its answer is
    // there, the load sent before it has run and is waiting for its delay.
    EXPECT_EQ(ask(loadRequest(CF_CARD, 3, "board.fw")), ack(180, RESULT_UNKNOWN)) << "the first load has run";
    EXPECT_EQ(LOD::LGE::uploadHistory()[0].done, 1);
    // Cleared so that a second run would be visible; the first load's entry would otherwise hide
    // it.
    LOD::LGE::clearUploadHistory();
    EXPECT_EQ(ask(loadRequest(CF_CARD, LOAD_FIRMWARE, "board.fw")), ack(180, RESULT_REFUSED));
    EXPECT_EQ(LOD::LGE::uploadHistory()[0].done, 0) << "the second load did not run";

    NullWriterC other;
    // Another writer makes the controller build the port anew, so the sub-controller that took the
    // load request is gone. Connecting the serial line again builds a third one, which has never
    // seen the request and must still deliver its answer. It also means that the port no longer
    // writes to `other` when the test ends.
    ASSERT_EQ(m_controller.connectPort(OWI_PORT, nullptr, &other), CPI::RC_OK);
    ASSERT_EQ(m_controller.connectPort(OWI_PORT, &m_reader, &m_serial), CPI::RC_OK);
    BytesT answer;
    for (int tries = 0; tries < 12 && answer.empty(); ++tries) {
        answer = readFrame();
    }
    EXPECT_EQ(answer, ack(180, RESULT_DONE));
    EXPECT_TRUE(m_restarts.waitForOne());
}
