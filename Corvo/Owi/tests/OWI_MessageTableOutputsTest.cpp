// The message table with output objects: what requests, configuration and
// the port configuration store make in which slot, against a model of the
// slots under random requests; the port's timer sending the queued outputs;
// deletion in the port task; the configuration-driven and one-shot outputs.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_Config.h"
#include "Owi/OWI_Controller.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "OwiTestSupport.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace OWI {
namespace {

using namespace CPI;

// What the probes did, shared by the factory functions.
struct ProbeLogT {
    // Guards sent, which a running port task appends to while the test thread counts or clears it.
    std::mutex mutex;
    std::vector<unsigned char> sent; // message ids, in sending order
    // Rises in the probe's constructor and falls in its destructor, so it also counts an output
    // that has left its slot but is not deleted yet. The tests use that to tell removal from
    // deletion.
    std::atomic<int> live{0};
    // Makes request() return RC_NA before it logs anything; periodic sending through output() is
    // not affected.
    std::atomic<bool> failRequests{false};
    std::atomic<bool> refuseRequested{false}; // outputs of a request cannot be made

    // Counts under the lock, so it may be called while the port task is sending. Ids tell the
    // kinds apart: 130 is the text position, 131 the GGA sentence, 0 a one-shot output.
    long countOf(unsigned char id)
    {
        std::lock_guard lock(mutex);
        return std::count(sent.begin(), sent.end(), id);
    }
};

// One log for the whole process, because the factory functions are static and have no fixture to
// reach. It outlives each test: the fixture's destructor resets the two flags, while a test that
// counts sent messages clears the list itself.
ProbeLogT& probes()
{
    static ProbeLogT log;
    return log;
}

// An output that keeps what it was made with and logs what it sends.
class ProbeMsgC : public MsgBaseC {
public:
    // Keeps copies of what the setup carries, for the tests to compare later. A null talker
    // becomes an empty string and a null definition the number 0, so neither pointer is followed
    // when it is not set.
    explicit ProbeMsgC(const MsgSetupT& setup)
        : MsgBaseC(setup.binary, setup.msgId, setup.rate, setup.subController, setup.active), variant(setup.variant),
          parameter(setup.parameter), talker(setup.talker != nullptr ? setup.talker : ""),
          definitionNumber(setup.definition != nullptr ? setup.definition->number : 0)
    {
        ++probes().live;
        // An output on new data has no next time to wait for, so it is not scheduled here. Whether
        // a scheduled one really stands in the queue is checked through the timer's queue, not
        // assumed.
        if (setup.rate != RATE_ON_NEW_DATA) {
            scheduleNextOutput();
        }
    }
    ~ProbeMsgC() override { --probes().live; }

    // A one-shot request ends here. The result of output() is not passed on, so an inactive probe
    // reports RC_OK too although it logs nothing.
    long request(unsigned short, unsigned long) override
    {
        if (probes().failRequests) {
            return RC_NA;
        }
        output();
        return RC_OK;
    }
    // May run in the port task as well as in the test thread, hence the lock. An inactive probe,
    // that is one of a suspended group, returns 0 like an active one but leaves no entry in the
    // log.
    long output() override
    {
        if (isActive()) {
            std::lock_guard lock(probes().mutex);
            probes().sent.push_back(getMsgId());
        }
        return 0;
    }

    // Refuses by returning null, and only for a setup that carries a request; a setup without one
    // still gets its output while refuseRequested is set.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup)
    {
        if (probes().refuseRequested && setup.request != nullptr) {
            return nullptr;
        }
        return std::make_unique<ProbeMsgC>(setup);
    }
    // Changes the object in place, so its active state and the other kept values survive. The rate
    // is set before the output is scheduled again. Going from rate 4 to 201 has to take a queued
    // output out of the queue, which the random test checks.
    static void rerate(MsgBaseC& message, const MsgSetupT& setup)
    {
        auto& probe = static_cast<ProbeMsgC&>(message);
        probe.setRateCode(setup.rate);
        probe.scheduleNextOutput();
    }
    // The meteo and tilt output: parts on and off.
    static void partsOn(MsgBaseC& message, const MsgSetupT& setup) { static_cast<ProbeMsgC&>(message).variant |= setup.variant; }
    // Clears the given parts and returns those left; the slot is emptied when none is left. With
    // meteo and tilt on, switching meteo off returns TILT_PART and the output stays; switching
    // tilt off then returns 0 and it goes. The cast is needed because ~ widens its operand to int.
    static unsigned char partsOff(MsgBaseC& message, unsigned char parts)
    {
        auto& probe = static_cast<ProbeMsgC&>(message);
        probe.variant = static_cast<unsigned char>(probe.variant & ~parts);
        return probe.variant;
    }

    // Its meaning depends on the slot: part bits for meteo and tilt, the event's number for an
    // event output (2 in slot 3), the sentence variant for NMEA (1 for the sentence in slot 53).
    unsigned char variant;
    // The argument of a correction output: addCorrectionGga(1) leaves 1 here, addCorrectionUid(3)
    // leaves 3.
    unsigned long parameter;
    std::string talker;
    // Number of the user-defined definition the output was made with, 0 for an output made without
    // one.
    unsigned char definitionNumber;
};

// Slots re-rated by a new request, as the real classes are; the others
// are made anew.
constexpr unsigned char RERATED[] = {0, 21, 9, 29, 10, 30, 6, 26, 4, 31, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
// These rows get no rerate function, so a second request for such a slot replaces the object
// instead of changing it. The list must share no slot with RERATED, or the slot would get two
// rows.
constexpr unsigned char KEPT[] = {1, 22, 2, 23, 3, 24, 5, 27, 32, 33, 7, 28, 63, 64, 65};
// The one slot whose row also has a function for switching parts off. It is in neither list above,
// as a new request for it adds parts and leaves the rate alone.
constexpr unsigned char METEO_TILT = 8;

// Builds one row per slot, all with the same create function. What differs is how much of the row
// is filled in: fields left out keep their defaults, and that decides whether a repeated request
// re-rates the output or makes it anew.
std::vector<MsgFactoryRowT> probeFactories()
{
    std::vector<MsgFactoryRowT> rows;
    for (unsigned char slot : RERATED) {
        rows.push_back({slot, &ProbeMsgC::create, &ProbeMsgC::rerate});
    }
    for (unsigned char slot : KEPT) {
        rows.push_back({slot, &ProbeMsgC::create});
    }
    rows.push_back({METEO_TILT, &ProbeMsgC::create, &ProbeMsgC::partsOn, &ProbeMsgC::partsOff});
    return rows;
}

// Returns once the port task ran everything queued before (deferred deletions).
void waitForPortTask(SubControllerC& port)
{
    // A command that does nothing but fulfil a promise. As the queue runs in order, its execution
    // proves that the deletions queued before it have run.
    struct MarkC : BSS::TSK::CommandC {
        void execute(BSS::TSK::Param0T, unsigned short, unsigned long) override { done.set_value(); }
        std::promise<void> done;
    } mark;
    auto done = mark.done.get_future();
    // A failed assertion leaves this helper only, not the test that called it. The port task has
    // to be running when this is called, since the wait below has no time limit.
    ASSERT_EQ(RC_OK, port.getPortTask()->requestExecution(BSS::TSK::Param0T{}, &mark, 0, 0));
    done.wait();
}

// Null for an empty slot. The cast holds because the factory rows of these tests make nothing but
// ProbeMsgC.
ProbeMsgC* probeIn(MessageTableC& table, unsigned slot)
{
    return static_cast<ProbeMsgC*>(table.getMessage(static_cast<unsigned char>(slot)));
}

// The all-ones value is read as "no interval". The model uses this to decide whether the timer's
// queue should hold an output.
bool isPeriodic(unsigned char rate)
{
    return decodeOutputRate(rate) != 0xFFFFFFFFUL;
}

// A port without a reader and without a running task, unless the test starts it. Member order
// matters: the port is built last from the container, the writer and the factory rows, and so is
// destroyed before them.
class MessageTableOutputsTest : public testing::Test {
protected:
    // Runs after the members are built, so the store reaches the container only once the port
    // exists.
    MessageTableOutputsTest() { container.setConfigStore(&store); }
    ~MessageTableOutputsTest() override
    {
        // Takes the store away from the container while both still exist, before the members are
        // destroyed.
        container.setConfigStore(nullptr);
        // The flags live in the process-wide log; left set, they would make the outputs of the
        // next test fail.
        probes().failRequests = false;
        probes().refuseRequested = false;
    }

    void syncPortTask() { waitForPortTask(port); }

    TEST::RamDiskT disk;
    TestSupport::TempDir dir;
    // A configuration store in a directory of this test's own, so no records are carried over from
    // another test.
    ConfigC store{(dir.path() / "owi.ffg").string()};
    SubControllerContainerC container;
    TEST::NullWriterC writer;
    std::vector<MsgFactoryRowT> factories = probeFactories();
    // The null reader matters: it makes the port start with its text group suspended. The index 1
    // is the one under which the tests look up this port's records in the store.
    SubControllerC port{container, nullptr, writer, 1, factories};
    MessageTableC& table = port.getMessageTable();
};

using TEST::MsgRequestBuilderC;

// The text code is GGA for every sentence asked for; the slot is found from the sentence number,
// so the code plays no part in the model.
NmeaRequestT nmeaRequest(unsigned char sentence, unsigned char rate)
{
    return TEST::nmeaRequest("GGA", sentence, rate);
}

// What a slot holds in the model.
struct SlotModelT {
    // The defaults describe an empty slot, so assigning {} to a model entry is how the test
    // removes an output from it.
    bool present = false;
    // The rate the output runs with, which may differ from the stored one. A 250/160 request at
    // rate 4 gives 201 here, while its record keeps 4.
    unsigned char rate = 0;
    // Taken from the group when the output is made, then changed by suspending and resuming the
    // group.
    bool active = false;
    unsigned char parts = 0;
    bool queued = false; // a kind the output queue drives
};

// Describes a request kind and how its output behaves. Numbered kinds leave the code empty; kinds
// known by a text code have class and subclass 0.
struct KindT {
    unsigned msgClass;
    unsigned subClass;
    const char* code;
    bool onData; // made with rate 201 whatever was asked
    bool queued;
};

// kindOf() searches by class, subclass and code together, so no two rows may agree in all three.
// 250/3 has to stay out, as the random test uses it for an unknown kind.
constexpr KindT KINDS[] = {
    {250, 2, "", false, true}, {250, 160, "", true, false}, {5, 0, "", true, false},   {6, 0, "", true, false},
    {13, 0, "", false, false}, {136, 0, "", false, false},  {4, 0, "", false, true},   {16, 0, "", true, false},
    {250, 7, "", false, true}, {250, 8, "", false, true},   {0, 0, "RTD", false, false}, {0, 0, "MSG", false, false},
    {0, 0, "RTP", false, false},
};
// Sentence numbers that have a slot. 3 and 7 are left out because the tests expect them to be
// refused as out of range.
constexpr unsigned SENTENCES[] = {5, 18, 6, 10, 8, 9, 13, 14, 11, 12, 16, 17};
// Only rates that keep an output running. Switching off has steps of its own, and a one-shot
// request leaves nothing in a slot. 201 is included so that queued kinds also have to leave the
// queue.
constexpr unsigned char RATES[] = {1, 4, 8, 14, 201};

bool isRerated(unsigned slot)
{
    return std::find(std::begin(RERATED), std::end(RERATED), slot) != std::end(RERATED);
}

// Each step applies one random operation to the real table and the same operation to a simple
// model, then compares slots, timer queue, live objects and store. The port task is not started
// here, so a removed output must already be gone when its step is checked.
TEST_F(MessageTableOutputsTest, RandomRequestsAndRestoresMatchTheModel)
{
    std::array<SlotModelT, MessageTableC::SLOT_COUNT> model{};
    std::array<bool, MessageTableC::GROUP_COUNT> suspended{};
    for (unsigned g = 0; g < MessageTableC::GROUP_COUNT; ++g) {
        // Read from the table rather than assumed, since a port without a reader does not start
        // with all its groups running.
        suspended[g] = table.isSuspended(static_cast<MessageTableC::GroupT>(g));
    }
    // Kept apart from the model because the store holds what was asked for, not what runs.
    // Suspending a group changes the model and leaves the records alone.
    std::map<unsigned, MsgRequestT> records;      // slot -> stored request
    std::map<unsigned, NmeaRequestT> nmeaRecords; // slot -> stored sentence request
    // Groups are consecutive blocks of GROUP_SIZE slots, so a division finds the group.
    auto groupOf = [](unsigned slot) { return slot / MessageTableC::GROUP_SIZE; };

    // The model's rule for an accepted request. An empty slot, a class without rerate and a
    // restore each give a new object, which is active only if its group is not suspended.
    // Otherwise the object stays: slot 21 running at rate 4 and asked for 14 changes to 14 and
    // keeps its active state.
    auto applyOutput = [&](const MsgRequestT& q, const KindT& kind, bool restoring) {
        const unsigned slot = static_cast<unsigned>(MessageTableC::findOutputSlot(q));
        SlotModelT& m = model[slot];
        // The model takes the rate forced on these kinds; the record made from the same request
        // keeps the rate asked for.
        const unsigned char rate = kind.onData ? static_cast<unsigned char>(RATE_ON_NEW_DATA) : q.rate;
        // Classes without a rerate are made anew, as a restore makes them.
        if (restoring || !m.present || !(isRerated(slot) || slot == METEO_TILT)) {
            m = {true, rate, !suspended[q.binary ? MessageTableC::GROUP_BINARY : MessageTableC::GROUP_TEXT],
                 static_cast<unsigned char>(slot == METEO_TILT ? METEO_PART | TILT_PART : 0), kind.queued};
        } else if (slot == METEO_TILT) {
            // Switches both parts on and nothing else. The rate is left as it was, because
            // partsOn() does not touch it.
            m.parts = METEO_PART | TILT_PART;
        } else {
            m.rate = rate;
        }
    };
    // Simpler than the rule for outputs: all sentence slots are in RERATED and all sentences are
    // queued, so only an empty slot or a restore gives a new object.
    auto applyNmea = [&](const NmeaRequestT& q, bool restoring) {
        const unsigned slot = static_cast<unsigned>(MessageTableC::findNmeaSlot(q.sentence));
        SlotModelT& m = model[slot];
        if (restoring || !m.present) {
            m = {true, q.rate, !suspended[MessageTableC::GROUP_NMEA], 0, true};
        } else {
            m.rate = q.rate;
        }
    };
    // Finds a stored request's kind again for a restore. The records hold only requests built from
    // KINDS, so reaching the throw means the test itself is inconsistent.
    auto kindOf = [](const MsgRequestT& q) -> const KindT& {
        for (const KindT& kind : KINDS) {
            if (kind.msgClass == q.msgClass && kind.subClass == q.subClass && std::strcmp(kind.code, q.code) == 0) {
                return kind;
            }
        }
        throw std::logic_error("no such kind");
    };

    // Compares everything visible after a step. A failed ASSERT leaves only this lambda, which is
    // why the loop looks at HasFailure() afterwards.
    auto check = [&](int step) {
        int present = 0;
        for (unsigned slot = 0; slot < MessageTableC::SLOT_COUNT; ++slot) {
            ProbeMsgC* probe = probeIn(table, slot);
            const SlotModelT& m = model[slot];
            // Has to be an ASSERT: the lines below use both the probe and the model entry on the
            // understanding that they agree about the slot being filled.
            ASSERT_EQ(m.present, probe != nullptr) << "step " << step << " slot " << slot;
            if (probe == nullptr) {
                continue;
            }
            ++present;
            EXPECT_EQ(m.rate, probe->getRate()) << "step " << step << " slot " << slot;
            EXPECT_EQ(m.active, probe->isActive()) << "step " << step << " slot " << slot;
            if (slot == METEO_TILT) {
                EXPECT_EQ(m.parts, probe->variant) << "step " << step;
            }
            // The active state is deliberately not part of the condition: an output of a suspended
            // group stays in the queue and merely sends nothing.
            EXPECT_EQ(m.queued && isPeriodic(m.rate), table.getOutputTimer().getQueue().contains(probe))
                << "step " << step << " slot " << slot;
        }
        EXPECT_EQ(present, probes().live) << "step " << step << ": every removed output was deleted";

        // The store holds exactly the model's records.
        std::map<unsigned, unsigned> stored;
        unsigned char handle = 0;
        MsgRequestT q;
        // The first read already delivers a record, hence the do loop, which uses it before asking
        // for the next. The handle is given back only if that first read succeeded.
        if (store.readFirstOutputRecord(1, handle, q) == RC_OK) {
            do {
                // Keyed by slot, so the text and the binary form of one kind count as two records.
                stored[static_cast<unsigned>(MessageTableC::findOutputSlot(q))] = q.rate;
            } while (store.readNextOutputRecord(handle, q) == RC_OK);
            EXPECT_EQ(store.endRead(handle), RC_OK);
        }
        std::map<unsigned, unsigned> expected;
        for (const auto& [slot, record] : records) {
            // The rate asked for, so a kind that runs on new data is still expected with its
            // requested rate.
            expected[slot] = record.rate;
        }
        EXPECT_EQ(expected, stored) << "step " << step;
        std::map<unsigned, unsigned> storedNmea;
        NmeaRequestT n;
        // The handle can be used again, as the output records were closed above.
        if (store.readFirstNmeaRecord(1, handle, n) == RC_OK) {
            do {
                storedNmea[static_cast<unsigned>(MessageTableC::findNmeaSlot(n.sentence))] = n.rate;
            } while (store.readNextNmeaRecord(handle, n) == RC_OK);
            EXPECT_EQ(store.endRead(handle), RC_OK);
        }
        std::map<unsigned, unsigned> expectedNmea;
        for (const auto& [slot, record] : nmeaRecords) {
            expectedNmea[slot] = record.rate;
        }
        EXPECT_EQ(expectedNmea, storedNmea) << "step " << step;
    };

    // A fixed seed, so that a failing step number can be reached again by running the test once
    // more.
    std::mt19937 random(7);
    // Draws from 0 to count - 1. The count must be at least 1, because 0 - 1 would wrap round to
    // the largest unsigned value.
    auto pick = [&random](unsigned count) { return std::uniform_int_distribution<unsigned>(0, count - 1)(random); };
    for (int step = 0; step < 400; ++step) {
        // Nine equally likely values, two of them for output requests, so that slots fill up
        // faster than single removals empty them.
        switch (pick(9)) {
        case 0:
        case 1: { // an output request
            const KindT& kind = KINDS[pick(std::size(KINDS))];
            const MsgRequestT q = MsgRequestBuilderC(kind.msgClass, kind.subClass)
                                      .binary(pick(2))
                                      .code(kind.code)
                                      .rate(RATES[pick(std::size(RATES))]);
            ASSERT_EQ(RESULT_DONE, port.setOutput(q)) << "step " << step;
            applyOutput(q, kind, false);
            // A later request for the same slot overwrites the record, just as the store is
            // expected to keep one per slot.
            records[static_cast<unsigned>(MessageTableC::findOutputSlot(q))] = q;
            break;
        }
        case 2: { // an output switched off
            const KindT& kind = KINDS[pick(std::size(KINDS))];
            const MsgRequestT q =
                MsgRequestBuilderC(kind.msgClass, kind.subClass).binary(pick(2)).code(kind.code).rate(RATE_OFF);
            // The kind is drawn without looking at the slot, so this also covers switching off an
            // output that does not run; that has to be answered as done too.
            ASSERT_EQ(RESULT_DONE, port.removeOutput(q)) << "step " << step;
            const unsigned slot = static_cast<unsigned>(MessageTableC::findOutputSlot(q));
            model[slot] = {};
            records.erase(slot);
            break;
        }
        case 3: { // a sentence request
            const NmeaRequestT q = nmeaRequest(SENTENCES[pick(std::size(SENTENCES))], RATES[pick(std::size(RATES))]);
            ASSERT_EQ(RESULT_DONE, port.procNmeaRequest(q)) << "step " << step;
            applyNmea(q, false);
            nmeaRecords[static_cast<unsigned>(MessageTableC::findNmeaSlot(q.sentence))] = q;
            break;
        }
        case 4: { // a sentence switched off
            // A sentence is switched off through the same call that requests it; the rate alone
            // makes the difference.
            const NmeaRequestT q = nmeaRequest(SENTENCES[pick(std::size(SENTENCES))], RATE_OFF_251);
            ASSERT_EQ(RESULT_DONE, port.procNmeaRequest(q)) << "step " << step;
            const unsigned slot = static_cast<unsigned>(MessageTableC::findNmeaSlot(q.sentence));
            model[slot] = {};
            nmeaRecords.erase(slot);
            break;
        }
        case 5: { // a group suspended or resumed
            const auto group = static_cast<MessageTableC::GroupT>(pick(MessageTableC::GROUP_COUNT));
            const bool suspend = pick(2) == 0;
            // Called even if the group is already in that state. Suspensions do not add up: after
            // two of them a single resume makes the group active again.
            suspend ? table.suspend(group) : table.resume(group);
            if (suspended[group] != suspend) {
                suspended[group] = suspend;
                for (unsigned slot = 0; slot < MessageTableC::SLOT_COUNT; ++slot) {
                    if (groupOf(slot) == group && model[slot].present) {
                        // Changes only outputs that exist. One made later takes the state from
                        // suspended[] at that moment.
                        model[slot].active = !suspend;
                    }
                }
            }
            break;
        }
        case 6: { // the stored outputs come back: each made anew
            // Each output present in this test came from a request and so has a record; a restore
            // therefore replaces them all. Those of a suspended group come back inactive, and a
            // re-rated one comes back with its latest stored rate.
            port.restoreOutputs();
            for (const auto& [slot, record] : records) {
                applyOutput(record, kindOf(record), true);
            }
            for (const auto& [slot, record] : nmeaRecords) {
                applyNmea(record, true);
            }
            break;
        }
        case 7: { // a whole group removed with its records
            const auto group = static_cast<MessageTableC::GroupT>(pick(MessageTableC::GROUP_COUNT));
            // Unlike suspending, this also deletes the stored records, so a later restore brings
            // nothing of the group back.
            table.removeOutputs(group);
            for (unsigned slot = 0; slot < MessageTableC::SLOT_COUNT; ++slot) {
                if (groupOf(slot) == group) {
                    model[slot] = {};
                    // A slot belongs either to an output or to a sentence, so at most one of the
                    // two maps has it; erasing an absent key does nothing.
                    records.erase(slot);
                    nmeaRecords.erase(slot);
                }
            }
            break;
        }
        case 8: { // unknown kinds change nothing
            // The check after this step proves that a refused request left slots, queue and store
            // alone.
            ASSERT_EQ(RESULT_UNKNOWN, port.setOutput(MsgRequestBuilderC(250, 3).binary().rate(4)));
            ASSERT_EQ(RESULT_OUT_OF_RANGE, port.procNmeaRequest(nmeaRequest(3, 4)));
            break;
        }
        }
        check(step);
        // Stops at the first step that differs, because from there on the model and the table
        // would disagree in every later step.
        if (HasFailure()) {
            return;
        }
    }
    table.close();
    EXPECT_EQ(0, probes().live);
    // With the last output gone, the timer must have fallen back to its idle time instead of
    // keeping the due time of a deleted one.
    EXPECT_EQ(BSS::TIM::GpsC(OutputTimerC::IDLE_WEEK, 0), table.getOutputTimer().getScheduledTime());
}

TEST_F(MessageTableOutputsTest, PortTaskSendsQueuedOutputsAndDeletesRemovedOnes)
{
    // From here on the port task runs. Outputs are sent in it and removed ones are deleted in it,
    // so the test has to wait before it counts.
    port.init(BSS::TSK::StartModeT{});
    port.start(BSS::TSK::StartModeT{});
    {
        // The block ends the lock before anything is sent; the port task needs the same mutex to
        // log.
        const std::lock_guard lock(probes().mutex);
        probes().sent.clear();
    }
    // A text position (130) and a GGA sentence (131) every 100 ms (the
    // text group, suspended on a port without reader, resumed).
    table.resume(MessageTableC::GROUP_TEXT);
    ASSERT_EQ(RESULT_DONE, port.setOutput(MsgRequestBuilderC(250, 2).rate(1)));
    ASSERT_EQ(RESULT_DONE, port.procNmeaRequest(nmeaRequest(5, 1)));
    ASSERT_TRUE(TestSupport::eventually([] { return probes().countOf(130) >= 3 && probes().countOf(131) >= 3; }));

    // A suspended group sends nothing more; the other goes on.
    table.suspend(MessageTableC::GROUP_NMEA);
    const long ggaSent = probes().countOf(131);
    const long positionsSent = probes().countOf(130);
    // Three more positions show that the timer is still at work, so a GGA count that stands still
    // comes from the suspension and not from a stalled task.
    ASSERT_TRUE(TestSupport::eventually([&] { return probes().countOf(130) >= positionsSent + 3; }));
    EXPECT_EQ(ggaSent, probes().countOf(131));

    // Removed while the task runs: deleted in the task, after what was queued before.
    ASSERT_EQ(RESULT_DONE, port.removeOutput(MsgRequestBuilderC(250, 2).rate(RATE_OFF)));
    // The slot is empty at once, although the object itself may live until the port task reaches
    // its deletion.
    EXPECT_EQ(nullptr, table.getMessage(21));
    syncPortTask();
    // The one left is the GGA output: suspended, but still in its slot.
    EXPECT_EQ(1, probes().live);
    // Read after the port task has caught up, so no position from before the removal can still be
    // added to it.
    const long positionsAtRemoval = probes().countOf(130);
    table.resume(MessageTableC::GROUP_NMEA);
    ASSERT_TRUE(TestSupport::eventually([&] { return probes().countOf(131) >= ggaSent + 3; }));
    EXPECT_EQ(positionsAtRemoval, probes().countOf(130)) << "a removed output sends nothing";

    table.close();
    // Closing a table whose task runs leaves the deletions to that task, so the count is right
    // only after this wait.
    syncPortTask();
    EXPECT_EQ(0, probes().live);
    // The task is stopped and has ended before it is cleaned up.
    port.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(port.waitForStop(TestSupport::HANG_BOUND_MS));
    port.cleanup(BSS::TSK::StopModeT{});
}

// Holds a command task in one command until let go.
class PortTaskHoldC : public BSS::TSK::CommandC {
public:
    // Reports that the task has arrived, then blocks it. Whatever is queued meanwhile stays in
    // order behind this command.
    void execute(BSS::TSK::Param0T, unsigned short, unsigned long) override
    {
        m_held.set_value();
        m_released.wait();
    }
    // Returns true once the task is really inside execute(), so what the test queues next is sure
    // to wait. The wait has a bound and is skipped if the command was not accepted. An object
    // serves for one hold, since a promise gives out its future once.
    [[nodiscard]] bool take(BSS::TSK::CommandTaskC& task)
    {
        return task.requestExecution(BSS::TSK::Param0T{}, this, 1, 0) == RC_OK &&
               m_held.get_future().wait_for(TestSupport::HANG_BOUND) == std::future_status::ready;
    }
    void release() { m_release.set_value(); }

private:
    std::promise<void> m_held;
    std::promise<void> m_release;
    // Declared after m_release, because its initializer takes the future from it.
    std::shared_future<void> m_released = m_release.get_future().share();
};

// The port task stops with the deletion of a removed output queued behind
// its stop marker: the end of its run drops the deletion, and the output
// goes with the next deletion that runs, once the task runs again.
TEST_F(MessageTableOutputsTest, AnOutputWhoseDeletionTheTasksStopDroppedGoesWithTheNextDeletion)
{
    port.init(BSS::TSK::StartModeT{});
    port.start(BSS::TSK::StartModeT{});
    ASSERT_EQ(RESULT_DONE, port.setOutput(MsgRequestBuilderC(250, 2).rate(1)));
    ASSERT_EQ(1, probes().live);
    PortTaskHoldC hold;
    ASSERT_TRUE(hold.take(*port.getPortTask()));
    // Stopped while the task is held, so the stop marker is in the queue before the deletion that
    // the next line causes. The other way round, the deletion would still run.
    port.stop(BSS::TSK::StopModeT{});
    ASSERT_EQ(RESULT_DONE, port.removeOutput(MsgRequestBuilderC(250, 2).rate(RATE_OFF)));
    hold.release();
    ASSERT_TRUE(port.waitForStop(TestSupport::HANG_BOUND_MS));
    // The slot is empty, yet the object is still alive, because its deletion was dropped with the
    // rest of the queue.
    EXPECT_EQ(1, probes().live) << "the removed output went with the run";

    port.start(BSS::TSK::StartModeT{});
    ASSERT_EQ(RESULT_DONE, port.setOutput(MsgRequestBuilderC(250, 2).rate(1)));
    // Two removed outputs now wait, the one left over from the first run and this one. The single
    // deletion queued here has to take both, which brings the live count from 2 to 0.
    ASSERT_EQ(RESULT_DONE, port.removeOutput(MsgRequestBuilderC(250, 2).rate(RATE_OFF)));
    syncPortTask();
    EXPECT_EQ(0, probes().live);
    port.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(port.waitForStop(TestSupport::HANG_BOUND_MS));
    port.cleanup(BSS::TSK::StopModeT{});
}

TEST_F(MessageTableOutputsTest, ConfigurationMakesItsOutputsUntilTheTableCloses)
{
    // The flag chooses the text form: true fills slot 22 with a text output, while false for the
    // event output below gives the binary one in slot 3.
    table.addTimeOutput(true);
    table.addEventOutput(2, false);
    table.addMeteoTilt(true, false);
    table.addCorrectionGga(1);
    table.addCorrectionUid(3);
    table.addGatewayAdv();
    struct SlotT {
        unsigned slot;
        bool binary;
        unsigned msgId;
        unsigned rate;
        unsigned variant;
        unsigned long parameter;
        bool queued;
    };
    // The first three run on new data, with message id 0 and outside the queue. The last three are
    // periodic, with ids of their own; rate code 8 stands for 5000 ms and 4 for 1000 ms.
    for (const SlotT& c : {SlotT{22, false, 0, 201, 0, 0, false}, SlotT{3, true, 0, 201, 2, 0, false},
                           SlotT{8, true, 0, 201, METEO_PART, 0, false}, SlotT{63, false, 150, 8, 0, 1, true},
                           SlotT{64, false, 151, 8, 0, 3, true}, SlotT{65, false, 152, 4, 0, 0, true}}) {
        ProbeMsgC* probe = probeIn(table, c.slot);
        ASSERT_NE(nullptr, probe) << c.slot;
        EXPECT_EQ(c.binary, probe->isBinary()) << c.slot;
        EXPECT_EQ(c.msgId, probe->getMsgId()) << c.slot;
        EXPECT_EQ(c.rate, probe->getRate()) << c.slot;
        EXPECT_EQ(c.variant, probe->variant) << c.slot;
        EXPECT_EQ(c.parameter, probe->parameter) << c.slot;
        EXPECT_EQ(c.queued, table.getOutputTimer().getQueue().contains(probe)) << c.slot;
    }
    EXPECT_FALSE(probeIn(table, 22)->isActive()) << "text outputs of a port without reader are suspended";

    // Meteo and tilt share one output, which goes with its last part.
    table.addMeteoTilt(false, true);
    // The second call adds its part to the output already in the slot; nothing is made anew.
    EXPECT_EQ(METEO_PART | TILT_PART, probeIn(table, 8)->variant);
    table.removeMeteoTilt(true, false);
    ASSERT_NE(nullptr, probeIn(table, 8));
    EXPECT_EQ(TILT_PART, probeIn(table, 8)->variant);
    table.removeMeteoTilt(false, true);
    EXPECT_EQ(nullptr, probeIn(table, 8));

    // Sentences of the NMEA output item: rate code from the interval, the
    // variant from the kind, the talker kept; output also while the group
    // is suspended; time-driven ones queued, the others not.
    table.suspend(MessageTableC::GROUP_NMEA);
    QCF::NmeaMessageCfgT ggk1;
    ggk1.type = 3;
    // 1000 ms becomes rate code 4. Type 3 leads to slot 53 with message id 141 and variant 1.
    ggk1.rate = 1000;
    table.addConfiguredNmeaOutput(ggk1, "GN");
    ProbeMsgC* sentence = probeIn(table, 53);
    ASSERT_NE(nullptr, sentence);
    EXPECT_EQ(141, sentence->getMsgId());
    EXPECT_EQ(4, sentence->getRate());
    EXPECT_EQ(1, sentence->variant);
    EXPECT_EQ("GN", sentence->talker);
    // This differs from a sentence asked for by request, which starts inactive while its group is
    // suspended.
    EXPECT_TRUE(sentence->isActive());
    EXPECT_TRUE(table.getOutputTimer().getQueue().contains(sentence));
    QCF::NmeaMessageCfgT gsaOnPoints;
    gsaOnPoints.type = 7;
    // With this trigger the output is made but must not be timed, so it sits in slot 48 without
    // being in the queue.
    gsaOnPoints.outputTrigger = 2;
    table.addConfiguredNmeaOutput(gsaOnPoints, "GP");
    ASSERT_NE(nullptr, probeIn(table, 48));
    EXPECT_FALSE(table.getOutputTimer().getQueue().contains(probeIn(table, 48)));
    QCF::NmeaMessageCfgT oddInterval;
    oddInterval.type = 1;
    // No rate code stands for 1234 ms, so slot 42 has to stay empty.
    oddInterval.rate = 1234;
    table.addConfiguredNmeaOutput(oddInterval, "GP");
    EXPECT_EQ(nullptr, probeIn(table, 42)) << "an interval without rate code would never be due";
    QCF::NmeaMessageCfgT noSlot;
    noSlot.type = 11;
    table.addConfiguredNmeaOutput(noSlot, "GP");

    // None of these is kept in the store.
    unsigned char handle = 0;
    MsgRequestT stored;
    // RC_NA means there is no record at all. Outputs made by configuration are built from the
    // configuration again, so a restore must not find them.
    EXPECT_EQ(RC_NA, store.readFirstOutputRecord(1, handle, stored));
    NmeaRequestT storedNmea;
    EXPECT_EQ(RC_NA, store.readFirstNmeaRecord(1, handle, storedNmea));

    table.removeTimeOutputs();
    table.removeEventOutputs(2);
    table.removeCorrectionGga();
    table.removeCorrectionUid();
    table.removeGatewayAdv();
    for (unsigned slot : {22U, 3U, 63U, 64U, 65U}) {
        EXPECT_EQ(nullptr, probeIn(table, slot)) << slot;
    }

    table.close();
    // No wait is needed here, because this test does not start the port task.
    EXPECT_EQ(0, probes().live);
    table.addTimeOutput(false);
    table.addEventOutput(1, true);
    table.addMeteoTilt(true, true);
    table.addCorrectionGga(0);
    table.addCorrectionUid(1);
    table.addGatewayAdv();
    table.addConfiguredNmeaOutput(ggk1, "GN");
    EXPECT_EQ(0, probes().live) << "a closed table makes no outputs";
}

// A stored output whose class cannot be made leaves what the slot holds
// (here the time output that configuration made) running; once it can be
// made, it takes the slot's place.
TEST_F(MessageTableOutputsTest, RestoreKeepsTheSlotsOutputWhenTheStoredOneCannotBeMade)
{
    table.addTimeOutput(true);
    ProbeMsgC* configured = probeIn(table, 22);
    ASSERT_NE(nullptr, configured);
    // Written straight into the store, so the table knows nothing of it until the restore. It
    // names the same slot that configuration has filled.
    ASSERT_EQ(RC_OK, store.storeOutputRecord(1, 22, MsgRequestBuilderC(250, 160).rate(201)));

    probes().refuseRequested = true;
    port.restoreOutputs();
    // Compares the object itself: an equal output made anew would not do, as the running one must
    // not be interrupted.
    EXPECT_EQ(configured, probeIn(table, 22));
    EXPECT_EQ(1, probes().live);

    probes().refuseRequested = false;
    port.restoreOutputs();
    ASSERT_NE(nullptr, probeIn(table, 22));
    // The addresses differ because the new output is made before the old one goes. That order is
    // also what lets a refused one leave the slot as it was.
    EXPECT_NE(configured, probeIn(table, 22));
    EXPECT_EQ(1, probes().live);
}

TEST_F(MessageTableOutputsTest, OneShotAndUserDefinedOutputs)
{
    {
        const std::lock_guard lock(probes().mutex);
        probes().sent.clear();
    }
    // One sentence now: sent with message id 0, nothing kept.
    EXPECT_EQ(RESULT_DONE, port.procNmeaRequest(nmeaRequest(16, RATE_ONCE)));
    // A one-shot output has message id 0, which sets it apart from the kept outputs with ids from
    // 130 upwards.
    EXPECT_EQ(1, probes().countOf(0));
    EXPECT_EQ(0, probes().live);
    EXPECT_EQ(RESULT_OUT_OF_RANGE, port.procNmeaRequest(nmeaRequest(7, RATE_ONCE)));
    // request() now returns RC_NA, which the port has to turn into "not available" instead of
    // "done".
    probes().failRequests = true;
    EXPECT_EQ(RESULT_NOT_AVAILABLE, port.procNmeaRequest(nmeaRequest(5, RATE_ONCE))) << "not sent is not done";

    UsrRequestT usr;
    usr.binary = 0;
    usr.number = 12;
    usr.rate = RATE_ONCE;
    EXPECT_EQ(RESULT_NOT_AVAILABLE, table.setUserDefinedOutput(usr));
    probes().failRequests = false;
    EXPECT_EQ(RESULT_DONE, table.setUserDefinedOutput(usr));
    EXPECT_EQ(nullptr, table.getMessage(28)) << "a one-shot output is not kept";
    // A definition can be read back only while its output runs; the one-shot output above left
    // none behind.
    EXPECT_FALSE(table.getUserDefinedDefinition(false, 12, usr));

    // The same request with a periodic rate is kept: text form in slot 28, message id 147,
    // standing in the timer's queue.
    usr.rate = 4;
    std::strcpy(usr.definition, "POS");
    ASSERT_EQ(RESULT_DONE, table.setUserDefinedOutput(usr));
    ProbeMsgC* running = probeIn(table, 28);
    ASSERT_NE(nullptr, running);
    EXPECT_EQ(147, running->getMsgId());
    EXPECT_EQ(12, running->definitionNumber);
    EXPECT_TRUE(table.getOutputTimer().getQueue().contains(running));
    UsrRequestT definition;
    ASSERT_TRUE(table.getUserDefinedDefinition(false, 12, definition));
    EXPECT_STREQ("POS", definition.definition);
    // Form and number must both fit; the running output does not answer for another number or for
    // the binary form.
    EXPECT_FALSE(table.getUserDefinedDefinition(false, 13, definition));
    EXPECT_FALSE(table.getUserDefinedDefinition(true, 12, definition)) << "the binary slot is empty";
    unsigned char handle = 0;
    MsgRequestT stored;
    EXPECT_EQ(RC_NA, store.readFirstOutputRecord(1, handle, stored)) << "user-defined outputs are not kept";

    usr.rate = RATE_OFF;
    EXPECT_EQ(RESULT_DONE, table.setUserDefinedOutput(usr));
    EXPECT_EQ(nullptr, table.getMessage(28));
    EXPECT_FALSE(table.getUserDefinedDefinition(false, 12, definition));
    EXPECT_EQ(0, probes().live);
}

using TEST::KeepingWriterC;

TEST_F(MessageTableOutputsTest, OneShotAnswersAreDoneOnlyWhenTheyWentOut)
{
    TEST::NullReaderC reader;
    KeepingWriterC line;
    // A second port, this time with a reader, and with a writer that keeps what is sent and can be
    // told to fail. Both are declared before the port, so they outlive it.
    SubControllerC readPort{container, &reader, line, 2, factories};
    const MsgRequestT outputSetting = MsgRequestBuilderC(130).binary().rate(RATE_ONCE);
    line.failing = true;
    EXPECT_EQ(RESULT_ANSWER_FAILED, readPort.procOneShotRequest(outputSetting)) << "the port refused the answer";
    line.failing = false;
    EXPECT_EQ(RESULT_DONE, readPort.procOneShotRequest(outputSetting));
    EXPECT_FALSE(line.written.empty());

    // The running user-defined output's definition is sent as 250/149.
    UsrRequestT usr;
    usr.binary = 1;
    usr.number = 12;
    usr.rate = 4;
    std::strcpy(usr.definition, "POS");
    ASSERT_EQ(RESULT_DONE, readPort.getMessageTable().setUserDefinedOutput(usr));
    MsgRequestT definition = MsgRequestBuilderC(250, 149).binary().rate(RATE_ONCE).u8(13);
    line.written.clear();
    EXPECT_EQ(RESULT_OUT_OF_RANGE, readPort.procOneShotRequest(definition)) << "no output of that number";
    EXPECT_TRUE(line.written.empty());
    // Changes the requested number from 13 to 12, that of the running output, so the same request
    // now finds a definition.
    definition.params[0].value.u8 = 12;
    line.failing = true;
    EXPECT_EQ(RESULT_ANSWER_FAILED, readPort.procOneShotRequest(definition)) << "the port refused the definition";
    line.failing = false;
    EXPECT_EQ(RESULT_DONE, readPort.procOneShotRequest(definition));
    // Guards the fixed positions read below: class 250 at index 4, subclass 149 at 5, and the
    // first byte of the content, the number 12, at 6.
    ASSERT_GE(line.written.size(), 10U);
    EXPECT_EQ(250, line.written[4]);
    EXPECT_EQ(149, line.written[5]);
    EXPECT_EQ(12, line.written[6]) << "the definition's number";
    readPort.getMessageTable().close();
}

// A text answer the port refused is not done either: the text encoder's
// result then is no length at all, which a frame's result would call sent.
TEST_F(MessageTableOutputsTest, TextAnswersAreDoneOnlyWhenTheyWentOut)
{
    TEST::NullReaderC reader;
    KeepingWriterC line;
    SubControllerC readPort{container, &reader, line, 2, factories};
    UsrRequestT usr;
    usr.binary = 0;
    usr.number = 12;
    usr.rate = 4;
    std::strcpy(usr.definition, "POS");
    ASSERT_EQ(RESULT_DONE, readPort.getMessageTable().setUserDefinedOutput(usr));
    const MsgRequestT definition = MsgRequestBuilderC(250, 149).rate(RATE_ONCE).u8(12);
    line.failing = true;
    EXPECT_EQ(RESULT_ANSWER_FAILED, readPort.procOneShotRequest(definition)) << "the port refused the answer";
    EXPECT_TRUE(line.written.empty());
    line.failing = false;
    EXPECT_EQ(RESULT_DONE, readPort.procOneShotRequest(definition));
    const std::string sent(line.written.begin(), line.written.end());
    // The definition has to appear as a field of its own between two commas.
    EXPECT_NE(std::string::npos, sent.find(",POS,")) << sent;
    readPort.getMessageTable().close();

    // The utility answers too: a directory page of a drive that is not there
    // is an empty last page.
    BSS::HAL::HardwareControllerC hardware;
    // Lent to the container, and taken back at the end of the test because this object goes before
    // the port and the container do.
    container.setHardwareController(&hardware);
    const MsgRequestT listing = MsgRequestBuilderC(250, 3).rate(RATE_ONCE).u8(BSS::HAL::MEM_FLASH + 1).u8(102).u8(0);
    line.written.clear();
    line.failing = true;
    EXPECT_EQ(RESULT_ANSWER_FAILED, readPort.procOneShotRequest(listing)) << "the port refused the page";
    line.failing = false;
    EXPECT_EQ(RESULT_DONE, readPort.procOneShotRequest(listing));
    const std::string page(line.written.begin(), line.written.end());
    // Finding the text at position 0 means the answer starts with it. The comparison ends at the
    // star, so the checksum behind it does not matter.
    EXPECT_EQ(0U, page.find("$PKVAR,DIR,1,0*")) << page;
    container.setHardwareController(nullptr);
}

// The receiver configuration drives outputs on the ports it names.
class ConfiguredOutputsTest : public testing::Test {
protected:
    // Builds a receiver configuration on the RAM disk and a running controller connected to it,
    // with one port. The directories must exist before the current set is saved.
    void SetUp() override
    {
        POS::CTL::initControl();
        POS::SAT::init();
        for (const char* sub : {"System/Temp", "Config/Temp", "Config/Default"}) {
            std::filesystem::create_directories(std::string(BSS::HAL::PathMapC::getRamDiskPath()) + sub);
        }
        configurator = std::make_unique<QCF::CorvoConfiguratorC>();
        // A current set with a file of its own, as the receiver keeps it.
        QCF::USR::CorvoUserConfigSetC* current = nullptr;
        configurator->getCorvoConfigSet(current);
        ASSERT_EQ(RC_OK, current->save());
        CCF::InfoConfigC info;
        current->getInfoConfig(info);
        // Loaded again from the file just saved, under the name the set itself reports.
        ASSERT_EQ(RC_OK, current->load(info.getFileName()));
        // Configuration items name a port by its number, the controller by its index; this
        // translates the one into the other.
        ASSERT_EQ(RC_OK, QCF::ITF::indexToPortNumber(PORT, portNumber));
        owi.connect(*configurator);
        owi.init(BSS::TSK::StartModeT{});
        owi.start(BSS::TSK::StartModeT{});
        ASSERT_EQ(RC_OK, owi.connectPort(PORT, &reader, &writer));
    }
    // Undoes SetUp in reverse: the tasks have ended before the cleanup, and the controller leaves
    // the configurator while that still exists.
    void TearDown() override
    {
        owi.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(owi.waitForStop(TestSupport::HANG_BOUND_MS));
        owi.cleanup(BSS::TSK::StopModeT{});
        owi.disconnect(*configurator);
    }
    // Puts the item into the current set, as the user's settings do (nobody told).
    template <class ItemT, class ChangeT>
    void setItem(ChangeT change)
    {
        ItemT item;
        // Starts from the current values, so the change needs to set only the fields it is about.
        ASSERT_EQ(RC_OK, item.get());
        change(item);
        // With false nobody is told, so no output changes until the test calls configurePorts()
        // itself.
        ASSERT_EQ(RC_OK, item.activate(false)) << item.getId();
    }
    // The format decides the form of the output: for the time output, 2 gives text in slot 22 and
    // 1 gives binary in slot 1.
    QCF::NotifyConfigItemC notification(unsigned char format)
    {
        QCF::NotifyConfigItemC entry;
        entry.setActive(true);
        entry.setPort(portNumber);
        entry.setMode(format);
        return entry;
    }
    MessageTableC& table() { return owi.getContainer().getSubController(PORT)->getMessageTable(); }

    static constexpr unsigned char PORT = 3;
    TEST::RamDiskT disk;
    std::vector<MsgFactoryRowT> factories = probeFactories();
    std::unique_ptr<QCF::CorvoConfiguratorC> configurator;
    // Lent to the port it serves: they outlive the controller, whose port
    // lets go of its reader when it goes.
    TEST::NullReaderC reader;
    TEST::NullWriterC writer;
    ControllerC owi{factories};
    unsigned char portNumber = 0;
};

TEST_F(ConfiguredOutputsTest, ItemsMakeTheirOutputsAndAChangedItemOnlyItsOwn)
{
    // The count is shared by the whole process, so this also needs the tests before it to have
    // deleted their outputs.
    EXPECT_EQ(0, probes().live) << "the default configuration asks for no output";
    setItem<QCF::PPSOutConfigC>([&](auto& item) { item.m_vecNotifications = {notification(2)}; });
    // Channels are indexed from 0 and events numbered from 1: channel 1 shows up below as variant
    // 2 in slot 3.
    setItem<QCF::EventInOutConfigC>([&](auto& item) { item.m_aChannels[1].notifications = {notification(1)}; });
    setItem<QCF::MeteoConfigC>([&](auto& item) {
        QCF::MeteoTiltCfgItemC meteo;
        meteo.setActive(true);
        // Differs from the port under test on purpose: the output must appear on the port that the
        // notification names, not on the sensor's.
        meteo.setPort(static_cast<unsigned char>(portNumber + 1)); // the sensor's own port
        meteo.m_vecNotifications = {notification(1)};
        item.m_vecItems = {meteo};
    });
    setItem<QCF::NmeaOutConfigC>([&](auto& item) {
        QCF::NmeaOutConfigItemC nmea;
        nmea.setActive(true);
        nmea.setPort(portNumber);
        std::memcpy(nmea.m_acTalker, "GN", 2);
        nmea.m_aMessageCfg[0].use = true;
        nmea.m_aMessageCfg[0].type = 1; // GGA
        // 5000 ms, which is expected below as rate code 8.
        nmea.m_aMessageCfg[0].rate = 5000;
        item.m_vecItems = {nmea};
    });
    owi.configurePorts(ControllerC::ALL_ITEMS, 0, ALL_PORTS);

    struct SlotT {
        unsigned slot;
        bool binary;
        unsigned rate;
        unsigned variant;
    };
    // One slot for each item set above: time as text, event 2 as binary, meteo without tilt, and
    // the GGA sentence.
    for (const SlotT& c : {SlotT{22, false, 201, 0}, SlotT{3, true, 201, 2}, SlotT{8, true, 201, METEO_PART},
                           SlotT{42, false, 8, 0}}) {
        ProbeMsgC* probe = probeIn(table(), c.slot);
        ASSERT_NE(nullptr, probe) << c.slot;
        EXPECT_EQ(c.binary, probe->isBinary()) << c.slot;
        EXPECT_EQ(c.rate, probe->getRate()) << c.slot;
        EXPECT_EQ(c.variant, probe->variant) << c.slot;
    }
    EXPECT_EQ("GN", probeIn(table(), 42)->talker);
    EXPECT_EQ(4, probes().live) << "nothing else";

    // A changed item replaces only its own outputs.
    setItem<QCF::PPSOutConfigC>([&](auto& item) { item.m_vecNotifications = {notification(1)}; });
    // Names only the one item. The time output moves from slot 22 to slot 1 while the others stay
    // as they are.
    owi.configurePorts(QCF::PPSOutConfigC::ID, 0, ALL_PORTS);
    EXPECT_EQ(nullptr, probeIn(table(), 22));
    ASSERT_NE(nullptr, probeIn(table(), 1)) << "binary form now";
    EXPECT_NE(nullptr, probeIn(table(), 8)) << "other items' outputs stay";
    waitForPortTask(*owi.getContainer().getSubController(PORT)); // the replaced one is deleted there
    // Still four: one was made and one deleted. Before the wait above, the replaced output could
    // still be counted as a fifth.
    EXPECT_EQ(4, probes().live);
}

} // namespace
} // namespace OWI
