/*
 * Tests the message log, which writes one line per message to msglog.txt and turns that file into
 * msglog1.txt when it reaches 100 lines. Messages are read back by index across both files, with 0
 * the newest. The tests look at the files as well as at the logger's answers, and a second logger
 * on the same files stands for a restart. The last test covers the tests' own record of the log,
 * which keeps lines the log has already dropped.
 */
#include "Cdt/CDT_LOG_MessageLogger.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdt/tests/MessageLogRecord.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using CDT::LOG::MessageLoggerC;
namespace fs = std::filesystem;

namespace {

// Members are built in order of declaration: the test root first, then the task table, then the
// hardware controller that needs it. SetUp runs after all of them and makes the directory the log
// files go into.
class MessageLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::string(BSS::HAL::PathMapC::getRamDiskPath()) + "system/";
        fs::create_directories(m_dir);
    }

    // Reads one message by index, 0 being the newest. The buffer has room for the terminator and
    // starts zeroed, so a call that writes nothing gives an empty text.
    std::string message(unsigned char index, MessageLoggerC& log, long* result = nullptr)
    {
        BSS::TIM::YmdhmsC time;
        char text[MessageLoggerC::MAX_TEXT_LENGTH + 1] = {};
        const long r = log.getMsg(index, time, text);
        if (result) {
            *result = r;
        }
        return text;
    }

    // A file that cannot be opened counts as 0 lines.
    static size_t lines(const std::string& path)
    {
        std::ifstream in(path);
        size_t n = 0;
        for (std::string line; std::getline(in, line);) {
            ++n;
        }
        return n;
    }

    BSS::HAL::TEST::TestRootT m_root;
    // The hardware controller's task needs the task table.
    bool m_tasks = (BSS::TSK::TEST::ensureTaskManager(), true);
    BSS::HAL::HardwareControllerC m_hardware;
    std::string m_dir;
};

class CountingObserverT : public BSS::TSK::ObserverC {
public:
    void update(unsigned short, unsigned long) override { ++count; }
    int count = 0;
};

} // namespace

TEST_F(MessageLogTest, RotatesAtOneHundredLines)
{
    MessageLoggerC log;
    log.connect(&m_hardware);
    CountingObserverT observer;
    observer.attach(log.GetMessageLogSubject());
    for (int i = 0; i < 100; ++i) {
        log.logMessage(("message " + std::to_string(i)).c_str());
    }
    // Observers are told once per message, also for the hundredth, which turns the log over.
    EXPECT_EQ(observer.count, 100);
    // The file is moved away by its hundredth line and not by the message after it, so no current
    // file exists until message 100 is logged.
    EXPECT_FALSE(fs::exists(m_dir + "msglog.txt"));
    EXPECT_EQ(lines(m_dir + "msglog1.txt"), 100u);
    EXPECT_EQ(log.getMsgCnt(), 100);
    EXPECT_EQ(message(0, log), "message 99");
    EXPECT_EQ(message(99, log), "message 0");

    log.logMessage("message 100");
    EXPECT_EQ(log.getMsgCnt(), 101);
    EXPECT_EQ(message(0, log), "message 100");
    // Index 0 is the single line of the new file, and indices 1 to 100 reach into the previous
    // one.
    EXPECT_EQ(message(100, log), "message 0");
    long result = 0;
    message(101, log, &result);
    EXPECT_EQ(result, CPI::RC_NOTOK);

    for (int i = 101; i < 130; ++i) {
        log.logMessage(("message " + std::to_string(i)).c_str());
    }
    // After a restart with 30 lines and a previous file: 100 available.
    MessageLoggerC restarted;
    restarted.connect(&m_hardware);
    EXPECT_EQ(restarted.getMsgCnt(), 100);
    // The current file holds messages 100 to 129. Index 29 is thus its oldest line, index 30 the
    // newest of the previous file, and index 99 is message 129 - 99 = 30.
    EXPECT_EQ(message(0, restarted), "message 129");
    EXPECT_EQ(message(29, restarted), "message 100");
    EXPECT_EQ(message(30, restarted), "message 99");
    EXPECT_EQ(message(99, restarted), "message 30");

    EXPECT_EQ(restarted.deleteMessages(), CPI::RC_OK);
    EXPECT_EQ(restarted.getMsgCnt(), 0);
    EXPECT_FALSE(fs::exists(m_dir + "msglog1.txt"));
}

TEST_F(MessageLogTest, ADeleteThatLeavesAFileSaysSoAndCountsWhatIsLeft)
{
    MessageLoggerC log;
    log.connect(&m_hardware);
    for (int i = 0; i < 3; ++i) {
        log.logMessage(("message " + std::to_string(i)).c_str());
    }
    // A previous "file" that cannot be unlinked: a directory that is not empty.
    fs::create_directories(m_dir + "msglog1.txt/kept");
    EXPECT_EQ(log.deleteMessages(), CPI::RC_NOTOK);
    EXPECT_FALSE(fs::exists(m_dir + "msglog.txt"));
    // The leftover is not read for its lines: its being there counts as one full file, even though
    // it is a directory here.
    EXPECT_EQ(log.getMsgCnt(), MessageLoggerC::LINES_PER_FILE);

    fs::remove_all(m_dir + "msglog1.txt");
    // Deleting when neither file exists is a success as well.
    EXPECT_EQ(log.deleteMessages(), CPI::RC_OK);
    EXPECT_EQ(log.getMsgCnt(), 0);
}

TEST_F(MessageLogTest, LineFormatAndLongTexts)
{
    MessageLoggerC log;
    log.connect(&m_hardware);
    log.logMessage("Battery low");
    // Too long and with a line break: the log must cut it to MAX_TEXT_LENGTH and keep it on one
    // line, as every message is found by its line.
    log.logMessage(std::string(400, 'x').append("\nnext").c_str());
    std::ifstream in(m_dir + "msglog.txt");
    std::string first;
    std::getline(in, first);
    // "dd mm yyyy hh mm ss text"
    ASSERT_EQ(first.size(), 20u + 11u) << first;
    // The date and time take 19 characters, and the blank at 19 separates them from the text
    // starting at 20.
    for (size_t i : {2u, 5u, 10u, 13u, 16u, 19u}) {
        EXPECT_EQ(first[i], ' ') << first;
    }
    EXPECT_EQ(first.substr(20), "Battery low");
    std::string second;
    std::getline(in, second);
    EXPECT_EQ(second.size(), 20u + MessageLoggerC::MAX_TEXT_LENGTH);

    BSS::TIM::YmdhmsC time;
    char text[MessageLoggerC::MAX_TEXT_LENGTH + 1];
    ASSERT_EQ(log.getMsg(1, time, text), CPI::RC_OK);
    EXPECT_STREQ(text, "Battery low");
    // The time comes back from the stored line: the year stands at 6 to 9, the seconds at 17 and
    // 18.
    EXPECT_EQ(std::stoi(first.substr(6, 4)), time.year);
    EXPECT_EQ(std::stoi(first.substr(17, 2)), time.second);
    EXPECT_EQ(log.getMsgCnt(), 2);
}

// The tests' record of the log: the lines the log held when it started
// watching come first, each line once, and every line stays in it after
// the log has turned over twice.
TEST_F(MessageLogTest, TheTestsRecordKeepsEveryLineFromBeforeItWatchedOn)
{
    MessageLoggerC log;
    log.connect(&m_hardware);
    for (int i = 0; i < 3; ++i) {
        log.logMessage(("early " + std::to_string(i)).c_str());
    }
    CDT::LOG::TEST::MessageLogRecordC record;
    record.Watch(log);
    EXPECT_EQ(record.Texts(), (std::vector<std::string>{"early 0", "early 1", "early 2"}));
    for (int i = 0; i < 250; ++i) {
        log.logMessage(("late " + std::to_string(i)).c_str());
    }
    const std::vector<std::string> texts = record.Texts();
    ASSERT_EQ(texts.size(), 253u);
    EXPECT_EQ(texts[2], "early 2");
    EXPECT_EQ(texts[3], "late 0");
    EXPECT_EQ(texts.back(), "late 249");
    EXPECT_LT(log.getMsgCnt(), 253) << "the log itself keeps only its last lines";
}
