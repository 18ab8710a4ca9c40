// The debug configuration file: which lines are commands in which pass and
// what each does, read from a real file on the CF card.
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cmn/CMN_SystemWatchdog.h"
#include "Owi/OWI_Controller.h"
#include "Qmn/QMN_DBG_CorvoDbgConfig.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using CMN::DBG::DbgConfiguratorC;
using QMN::DBG::CorvoDbgConfigC;

// Gives each test a fresh reader over its own test root. The root is declared first and so
// outlives the reader, and the destructor's body runs while both still exist.
class DebugConfigTest : public ::testing::Test {
protected:
    ~DebugConfigTest() override
    {
        // Supervision is a process-wide switch; without this a test that reads DISABLE WATCHDOG
        // would leave it off for the tests that follow.
        CMN::SystemWatchdogC::enable();
        BSS::DBG::DbgLogMgrC::cleanup();
    }
    bool interpret(const std::string& text, DbgConfiguratorC::CfgPhaseT phase)
    {
        // interpretLine takes a writable buffer, so the text is copied; a literal could not be
        // passed.
        std::string line = text;
        return m_reader.interpretLine(line.data(), phase);
    }
    void writeFile(const std::string& text)
    {
        // Creating "log" creates the debug directory above it as well.
        std::filesystem::create_directories(DbgConfiguratorC::getDebugDirectory() + "log");
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // pass reads it. Opening it truncates, so a second call replaces the file's content.
        std::ofstream(DbgConfiguratorC::getFilePath()) << text;
    }

    BSS::HAL::TEST::TestRootT m_root;
    CorvoDbgConfigC m_reader;
};

TEST_F(DebugConfigTest, LinesAreCommandsInTheirPass)
{
    using P = DbgConfiguratorC::CfgPhaseT;
    struct CaseT {
        const char* line;
        P phase;
        bool command;
    };
    // `command` is what interpretLine returns: whether the line was recognised in that pass, not
    // whether it had an effect. The same line can differ between passes: "PORT GUI 2" is a command
    // in postinit and none in init.
    const CaseT cases[] = {
        {"STANDALONE", P::PHASE_INIT, true},
        {"MANIPULATE POS 3", P::PHASE_POSTINIT, true},
        {"MANIPULATE POS 3", P::PHASE_INIT, true},  // recognised, acts in postinit only
        {"MANIPULATE POS", P::PHASE_POSTINIT, false},
        {"ECHO e", P::PHASE_INIT, true},
        {"ECHO E", P::PHASE_INIT, false},
        {"ECHO off", P::PHASE_INIT, true},
        {"ECHO0", P::PHASE_INIT, false},
        {"LOG Trace trace.log", P::PHASE_POSTINIT, true},
        {"LOG Trace", P::PHASE_INIT, false},
        {"LOG Trace trace.log extra words", P::PHASE_INIT, true},
        {"SAFE STARTUP MODE", P::PHASE_POSTINIT, false},
        {"PPP DEBUG", P::PHASE_POSTINIT, false},
        {"PPP DRIVER_DEBUG", P::PHASE_INIT, true},
        {"DISABLE WATCHDOG", P::PHASE_POSTINIT, true},
        {"SOMETHING ELSE", P::PHASE_INIT, false},
        {"QX2REP replay.qx2 0x11 1300 0", P::PHASE_POSTINIT, true}, // no configurator: nothing replayed
        {"QX2REP replay.qx2 0x11", P::PHASE_INIT, true},
        {"QX2REP replay.qx2", P::PHASE_POSTINIT, false}, // the name must be followed by a blank
        {"QX2REP\treplay.qx2\t", P::PHASE_POSTINIT, true},
        {"QX2REP", P::PHASE_POSTINIT, false},
        {"PORT MEC 3", P::PHASE_POSTINIT, true}, // no configurator: echoed as refused
        {"PORT MEC 3", P::PHASE_INIT, true},
        {"PORT MEC USB 0", P::PHASE_POSTINIT, true},
        {"PORT MEC", P::PHASE_POSTINIT, false},
        {"PORT GUI 2", P::PHASE_POSTINIT, true}, // no configurator: echoed as refused
        {"PORT GUI 2", P::PHASE_INIT, false},
        {"PORT GUI", P::PHASE_POSTINIT, false},
        {"PORT DEV 3 Lasko5", P::PHASE_POSTINIT, true},
        {"PORT DEV 3 Lasko5", P::PHASE_INIT, true},
        {"PORT DEV 3", P::PHASE_POSTINIT, true}, // accepted, does nothing
        {"PORT DEV", P::PHASE_POSTINIT, true},
        {"QX2LOG rec.qx2 0x3 1", P::PHASE_POSTINIT, true},
        {"QX2LOG rec.qx2 0x3", P::PHASE_INIT, true},
        {"QX2LOG rec.qx2", P::PHASE_POSTINIT, false}, // the name must be followed by a blank
        {"QX2LOG", P::PHASE_POSTINIT, false},
    };
    for (const CaseT& c : cases) {
        EXPECT_EQ(interpret(c.line, c.phase), c.command) << c.line << " in phase " << c.phase;
    }
    EXPECT_TRUE(CMN::SystemWatchdogC::isEnabled()); // only the init pass disables it
    EXPECT_TRUE(interpret("DISABLE WATCHDOG", P::PHASE_INIT));
    EXPECT_FALSE(CMN::SystemWatchdogC::isEnabled());
}

TEST_F(DebugConfigTest, FileIsReadWithItsSkippedLinesAndEchoes)
{
    // The first four lines are passed over because they begin with '#', ';', a blank or a tab. The
    // last two are read as commands, but their paths lead out of the log directory and are
    // refused.
    writeFile("# a comment\n"
              ";LOG Skipped skipped.log\n"
              " LOG Indented indented.log\n"
              "\tLOG Tabbed tabbed.log\n"
              "ECHO on\n"
              "LOG Trace trace.log\n"
              "LOG Outside ../outside.log\n"
              "LOG Absolute /tmp/absolute.log\n");
    testing::internal::CaptureStdout();
    m_reader.processConfig(DbgConfiguratorC::PHASE_INIT);
    const std::string out = testing::internal::GetCapturedStdout();
    // The line that turns echo on is itself echoed, so the switch takes effect before the line is
    // printed.
    EXPECT_NE(out.find("init) ECHO on\n"), std::string::npos);
    EXPECT_NE(out.find("init) LOG Trace trace.log\n"), std::string::npos);
    EXPECT_NE(out.find("refused the log file ../outside.log"), std::string::npos);
    EXPECT_NE(out.find("refused the log file /tmp/absolute.log"), std::string::npos);
    // Skipped and refused lines must end alike, with no log opened under their name.
    for (const char* name : {"Skipped", "Indented", "Tabbed", "Outside", "Absolute"}) {
        EXPECT_FALSE(BSS::DBG::DbgLogFileC(name).isLogging()) << name;
    }
    EXPECT_TRUE(BSS::DBG::DbgLogFileC("Trace").isLogging());

    // The next pass starts with echo still on and echoes its own phase.
    writeFile("ECHO on\n");
    testing::internal::CaptureStdout();
    m_reader.processConfig(DbgConfiguratorC::PHASE_POSTINIT);
    // Compared as a whole: one line with the postinit prefix, and nothing left over from the file
    // read before.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "postinit) ECHO on\n");
}

// No file is written here, so both passes have to get by without one and print nothing.
TEST_F(DebugConfigTest, MissingFileIsNoError)
{
    testing::internal::CaptureStdout();
    m_reader.processConfig(DbgConfiguratorC::PHASE_INIT);
    m_reader.processConfig(DbgConfiguratorC::PHASE_POSTINIT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Without a receiver configurator no port command can be carried out: each
// says so when echoing.
TEST_F(DebugConfigTest, RefusedPortCommandsAreEchoed)
{
    struct CaseT {
        const char* line;
        const char* refusal;
    };
    // The refusal names the port by its internal number: "USB 0" comes out as port 5.
    const CaseT cases[] = {
        {"PORT MEC 3", "PORT MEC: the measurement engine cannot use port 3\n"},
        {"PORT MEC USB 0", "PORT MEC: the measurement engine cannot use port 5\n"},
        {"PORT GUI 2", "PORT GUI: port 2 cannot be kept for the controller terminal\n"},
        {"PORT DEV 3 Lasko5", "PORT DEV: no device Lasko5 made active on port 3\n"},
        {"QX2LOG rec.qx2 0x3 1", "QX2LOG: cannot record into the log rec.qx2\n"},
    };
    // An assertion, because with echo off the refusals looked for below would not be printed.
    ASSERT_TRUE(interpret("ECHO on", DbgConfiguratorC::PHASE_POSTINIT));
    for (const CaseT& c : cases) {
        testing::internal::CaptureStdout();
        // A refused command still returns true: it was recognised, it just could not be carried
        // out.
        EXPECT_TRUE(interpret(c.line, DbgConfiguratorC::PHASE_POSTINIT)) << c.line;
        EXPECT_NE(testing::internal::GetCapturedStdout().find(c.refusal), std::string::npos) << c.line;
    }
}

TEST_F(DebugConfigTest, PinnedGgaPositionReachesTheOutsideWorldInterface)
{
    BSS::TSK::TEST::ensureTaskManager();
    OWI::ControllerC owi;
    EXPECT_TRUE(interpret("PIN RTME IN GGA POS", DbgConfiguratorC::PHASE_INIT)) << "recognised without interface";
    m_reader.connect(owi);
    // Still 0 after connecting, so the line read before there was an interface has not been stored
    // up and applied late.
    EXPECT_EQ(0, owi.getGgaHold());
    EXPECT_TRUE(interpret("PIN RTME IN GGA POS", DbgConfiguratorC::PHASE_POSTINIT));
    EXPECT_EQ(1, owi.getGgaHold());
    // The reader belongs to the fixture and outlives the local `owi`, so the connection has to be
    // undone before this scope ends.
    m_reader.disconnect(owi);
}

TEST_F(DebugConfigTest, FunctionKeysOfTheReceiver)
{
    char16_t labels[DbgConfiguratorC::FUNC_KEYS][DbgConfiguratorC::FUNC_KEY_LABEL];
    m_reader.getDebugFuncKeys(labels);
    EXPECT_EQ(std::u16string(labels[0]), u" WDBt");
    EXPECT_EQ(std::u16string(labels[3]), u" P3  ");
    EXPECT_EQ(std::u16string(labels[6]), u"  6  ");
    EXPECT_EQ(std::u16string(labels[7]), u" P7  ");
    EXPECT_EQ(std::u16string(labels[10]), u" 10  ");

    struct CaseT {
        unsigned char key;
        std::u16string reply;
    };
    // A reply is the key as a character, ':', a line break and the first two characters of the
    // label; a 'P' label adds "P\r" before the break. Key 10 shows "::" because '0' + 10 is the
    // character ':'. Key 0 writes nothing.
    const CaseT cases[] = {
        {0, u"........"}, {3, u"3:P\r\n P."}, {6, u"6:\n  ..."}, {10, u"::\n 1..."},
    };
    for (const CaseT& c : cases) {
        // Filled with dots so that untouched places show. They also show that no terminating null
        // is written: key 6 changes five characters and leaves three dots.
        std::u16string reply(8, u'.');
        m_reader.onDebugFuncKeyPressed(c.key, labels[c.key], reply.data());
        EXPECT_EQ(reply, c.reply) << int(c.key);
    }
}

} // namespace
