// Messages of the framework: texts from the shared catalogue with their
// inserts, box types and answers; a box answered by a key, by a queued
// answer, or, where nobody can answer, by its default, which never blocks.
#include "AblTestSystem.h"
#include "CVT_Error.h"
#include "appframe/ABL_CvtErrorMsgInfo.h"
#include "appframe/ABL_LogTexts.h"
#include "appframe/ABL_MessageLog.h"
#include "appframe/ABL_ShowMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GUI::MessageDialogC;
using ABL::TEST::AblScreenTest;

// Checks how framework messages are put together, answered and logged. messageText turns a
// definition's text into UTF-8, so that the table test can compare it with plain strings; that
// test needs no screen. The box tests use the fixture's system and presentation loop: an answer
// comes from a pushed answer, a posted key or the default. The lines read back through
// system.LoggedTexts tell a scripted answer from a default, while a key leaves no line. Answers
// and keys are put in before the box opens, because the call returns with the answer.
std::string messageText(const ABL::MsgDefC& message)
{
    return ScreenTest::Utf8(message.GetText().View());
}

TEST(MsgDefTest, FormsGiveTextTypeAndAnswers)
{
    struct CaseT {
        const char* name;
        ABL::MsgDefC message;
        const char* text;
        long type;
        // The answers on offer as bits: 2 is CONT, 4 YES and 8 NO, so 12 is a yes-or-no question.
        long mask;
    };
    constexpr unsigned short NO_TEXT = UTL::TextTableC::NO_TEXT;
    // The short forms are given no type or mask, so these follow from the number: 955 gives type 0
    // with CONT, 1650 type 2 with YES and NO. The long forms state both themselves. An insert must
    // suit its conversion: 7 fills the %d of 6004, while the text "seven" leaves %d standing. A
    // token without a text shows as "[10005:64999]", application before token.
    const CaseT cases[] = {
        {"framework information", ABL::MsgDefC(955, 0), "Not possible now", 0, 2},
        {"framework question", ABL::MsgDefC(1650, 0), "Point measured but not stored. Store it?", 2, 12},
        {"one text insert", ABL::MsgDefC(66, 0, StringC(u"Talker ID")), "Talker ID: no value entered", 0, 2},
        {"two inserts", ABL::MsgDefC(956, 0, u"Radio", u"Radio"), "The port is used by Radio already. Switch Radio off?",
         2, 12},
        {"number inserts", ABL::MsgDefC(1652, 0, 0.05, 3), "Position quality 0.05 exceeds the limit 3. Continue?", 2,
         12},
        {"number into an integer conversion", ABL::MsgDefC(6004, 0, 7), "Overlaps wake-up session 7", 0, 2},
        {"text into an integer conversion", ABL::MsgDefC(6004, 0, u"seven"), "Overlaps wake-up session %d", 0, 2},
        {"application token", ABL::MsgDefC(5413, 10005), "A point of this line or arc is no longer in the job", 0, 2},
        {"long form of an application", ABL::MsgDefC(3, 5413, 10005, 162, 163, 2),
         "A point of this line or arc is no longer in the job", 3, 2},
        {"long form of the framework", ABL::MsgDefC(1, 56, ABL::MsgDefC::FRAMEWORK_TEXT_APP, 4211, NO_TEXT, 2),
         "Stop not possible now", 1, 2},
        {"long form query with insert", ABL::MsgDefC(2, 67, 0, NO_TEXT, NO_TEXT, 12, u"point 7"), "Delete point 7?", 2, 12},
        {"missing token", ABL::MsgDefC(64999, 10005), "[10005:64999]", 0, 2},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageText(c.message), c.text);
        EXPECT_EQ(c.message.GetType(), c.type);
        EXPECT_EQ(c.message.GetResultMask(), c.mask);
    }
    // The long form takes the type first, so the number is its second argument, 56, and not 1.
    EXPECT_EQ(ABL::MsgDefC(1, 56, ABL::MsgDefC::FRAMEWORK_TEXT_APP, 4211, NO_TEXT, 2).GetNumber(), 56u);
}

class MessageTest : public AblScreenTest {};

// A conversion error's box shows the error's text and, when the error names
// a control point, that point.
TEST(ErrorMsgInfoTest, AConversionErrorShowsItsTextAndItsPoint)
{
    CVT::ErrorC outside(CVT::ErrorC::kOutsideProjection);
    CVT::ErrorC named(CVT::ErrorC::kResidualFailure);
    named << u"CP17";
    // The cases hold references, so both errors are made before the table and outlive it.
    const struct {
        const CVT::ErrorC& error;
        std::string suffix;
    } cases[] = {{outside, ""}, {named, ": CP17"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.GetKind());
        // An empty error text would let an empty box pass the comparison below.
        ASSERT_STRNE(c.error.what(), "");
        EXPECT_EQ(ScreenTest::Utf8(ABL::CvtErrorMsgInfoC(c.error).GetText().View()), c.error.what() + c.suffix);
    }
}

TEST_F(MessageTest, WithoutAPresentationLoopABoxGivesItsDefaultAtOnceAndLogsIt)
{
    GUI::PresentationLoopC::Unbind(); // a run with no screens
    struct CaseT {
        ABL::MsgDefC message;
        long answer;
    };
    // The default follows from the answers offered: NO where the mask is 12, CONT where it is 2,
    // and CONT again where it is 0 and no answer is named.
    const CaseT cases[] = {{ABL::MsgDefC(955, 0), MessageDialogC::MBR_CONT},
                           {ABL::MsgDefC(67, 0, u"job 1"), MessageDialogC::MBR_NO},
                           {ABL::MsgDefC(2, 5517, 10020, 161, 163, 12), MessageDialogC::MBR_NO},
                           {ABL::MsgDefC(0, 5517, 10020, 161, 163, 0), MessageDialogC::MBR_CONT}};
    for (const CaseT& c : cases) {
        EXPECT_EQ(ABL::ShowMessage(c.message), c.answer);
    }
    // Here type and number are given apart from the text, which may come from the catalogue or, as
    // in the next call, be passed in directly. Type 2 defaults to NO, type 3 to CONT.
    EXPECT_EQ(ABL::ShowMessageBox(2, 958, ABL::MsgInfoC(0, 958)), MessageDialogC::MBR_NO);
    EXPECT_EQ(ABL::ShowMessageBox(3, 9997, ABL::MsgInfoC(StringC(u"Record not found"))), MessageDialogC::MBR_CONT);
    const std::vector<std::string> logged = system.LoggedTexts();
    // Four definitions and two boxes make six lines in the order of the calls, so index 1 is the
    // second definition and index 5 the last box.
    ASSERT_EQ(logged.size(), 6u);
    EXPECT_EQ(logged[1], "Message 67: Delete job 1? - answer 8 (default)");
    EXPECT_EQ(logged[5], "Message 9997: Record not found - answer 2 (default)");
    // The loop is bound through static calls and not per test, so it is put back, with a manual
    // clock, before the fixture tears down.
    GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
}

TEST_F(MessageTest, QueuedAnswersComeFirstInOrderThenTheHeadlessDefault)
{
    ABL::MessageAnswersC::Push(MessageDialogC::MBR_YES);
    ABL::MessageAnswersC::Push(MessageDialogC::MBR_NO);
    ABL::MessageAnswersC::SetHeadless(true);
    EXPECT_EQ(ABL::ShowMessage(ABL::MsgDefC(1650, 0)), MessageDialogC::MBR_YES);
    EXPECT_EQ(ABL::ShowMessage(ABL::MsgDefC(1650, 0)), MessageDialogC::MBR_NO);
    // Both pushed answers are used up by now, so the same question falls to its default.
    EXPECT_EQ(ABL::ShowMessage(ABL::MsgDefC(1650, 0)), MessageDialogC::MBR_NO);
    // The box has its own number, 1723, but borrows the text of 955; the log line shows both.
    EXPECT_EQ(ABL::ShowMessageBox(0, 1723, ABL::MsgInfoC(0, 955)), MessageDialogC::MBR_CONT);
    const std::vector<std::string> logged = system.LoggedTexts();
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_EQ(logged[0], "Message 1650: Point measured but not stored. Store it? - answer 4 (scripted)");
    EXPECT_EQ(logged[2], "Message 1650: Point measured but not stored. Store it? - answer 8 (default)");
    EXPECT_EQ(logged[3], "Message 1723: Not possible now - answer 2 (default)");
}

TEST_F(MessageTest, OnThePresentationTaskTheBoxIsShownAndAKeyAnswersIt)
{
    // The key is posted first and waits for the box, since ShowMessage does not return before it
    // has an answer.
    GUI::PresentationLoopC::PostKey(GUI::KEY_F2);
    EXPECT_EQ(ABL::ShowMessage(ABL::MsgDefC(67, 0, u"job 1")), MessageDialogC::MBR_NO);
    // ENTER gives YES here, although the same question answers NO by default when nobody can press
    // a key.
    GUI::PresentationLoopC::PostKey(GUI::KEY_ENTER);
    EXPECT_EQ(ABL::ShowMessage(ABL::MsgDefC(67, 0, u"job 1")), MessageDialogC::MBR_YES);
    EXPECT_TRUE(system.LoggedTexts().empty()) << "the user answered";
}

TEST_F(MessageTest, LogLinesGoToTheMessageLog)
{
    ABL::LogMessage(ABL::szLogLossOfLock);
    char line[64];
    // The constant is a format with one integer conversion, so it is filled in before it is
    // logged.
    std::snprintf(line, sizeof line, ABL::szLogRadioChannelSwitchedTo, 3);
    ABL::LogMessage(line);
    EXPECT_EQ(system.LoggedTexts(), (std::vector<std::string>{"Loss of lock", "Radio channel switched to 3"}));
}

// The firmware's log keeps only its last lines (a file of 100 and the one
// before it), and the count it shows drops when the file turns over; the
// lines a call logs are still found from a mark taken before the call,
// however many came earlier.
TEST_F(MessageTest, MessagesAfterAMarkAreFoundOnceTheLogIsFull)
{
    // 198 fillers and the three lines below make 201, one more than two files of 100 can hold, so
    // a turnover falls within the lines being looked for.
    for (int i = 0; i < 198; ++i) {
        ABL::LogMessage(("Filler " + std::to_string(i)).c_str());
    }
    // The mark is a count of lines and so also the index of the first line logged after it.
    const std::size_t mark = system.LoggedTexts().size();
    ABL::LogMessage("Message 6611: first");
    ABL::LogMessage("Filler after");
    ABL::LogMessage("Message 6615: second");
    // The filler between the two messages carries no message number and is left out.
    EXPECT_EQ(system.MessagesSince(mark), (std::vector<unsigned long>{6611, 6615}));
    const std::vector<std::string> logged = system.LoggedTexts();
    ASSERT_EQ(logged.size(), mark + 3);
    EXPECT_EQ(logged[mark], "Message 6611: first");
    EXPECT_EQ(logged.front(), "Filler 0") << "a line keeps its place";
}

} // namespace
