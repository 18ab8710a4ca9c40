/*
 * Wires one port together and carries out what is asked of it. Bytes from the port's reader go to
 * two decoder chains side by side, one for QX2 frames and one for text sentences, each ending in
 * its own request processor. Output requests are applied to the message table under m_lock, which
 * is also held while the reader or the terminal flags change. Work that must not hold up its
 * caller goes through runLater into the port task.
 */
#include "Owi/OWI_SubController.h"

#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Config.h"
#include "Owi/OWI_DelayedWork.h"
#include "Owi/OWI_ManagerUtilityMessage.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace OWI {

namespace {

// Configuration names are activated by their first 16 characters.
constexpr size_t CONFIG_NAME_LENGTH = 16;

} // namespace

// Members are built in the order of their declaration, so both encoders exist before the
// processors and the QX2 decoder that are given them. The port index also fixes the task id: port
// 3 gets task 43.
SubControllerC::SubControllerC(SubControllerContainerC& container, BSS::BIO::ReaderC* reader,
                               BSS::BIO::WriterC& writer, unsigned char portIndex,
                               std::span<const MsgFactoryRowT> factories)
    : m_portTask(static_cast<unsigned char>(FIRST_PORT_TASK_ID + portIndex), PORT_TASK_QUEUE), m_container(container),
      m_reader(reader), m_writer(writer), m_table(*this, factories), m_qx2Encoder(&writer), m_textEncoder(&writer),
      m_binaryProcessor(this, m_qx2Encoder, m_textEncoder), m_textProcessor(this, m_qx2Encoder, m_textEncoder),
      m_qx2Decoder(m_qx2Encoder), m_utilityManager(std::make_unique<ManagerUtilityMessageC>(*this)),
      m_portIndex(portIndex)
{
    m_qx2Decoder.attach(&m_qx2HiDecoder);
    m_qx2HiDecoder.attach(&m_binaryProcessor);
    m_textDecoder.attach(&m_textHiDecoder);
    m_textHiDecoder.attach(&m_textProcessor);
    // The reader is joined last, once both chains reach their processors, so that no byte enters a
    // chain with an open end.
    attachDecoders();
    // Only the two groups that answer to a reader are held back; NMEA outputs still run on a port
    // that is only written to.
    if (m_reader == nullptr) {
        suspendOutputs({MessageTableC::GROUP_BINARY, MessageTableC::GROUP_TEXT});
    }
    addComponent(&m_portTask);
}

// Undoes the constructor from the outside in: the reader lets go of the chains before their inner
// links are cut. The members go after this body in reverse order of declaration, so m_portTask
// still exists when m_delayed drops its pending work.
SubControllerC::~SubControllerC()
{
    removeComponent(&m_portTask);
    detachDecoders();
    m_qx2HiDecoder.detach(&m_binaryProcessor);
    m_qx2Decoder.detach(&m_qx2HiDecoder);
    m_textHiDecoder.detach(&m_textProcessor);
    m_textDecoder.detach(&m_textHiDecoder);
}

void SubControllerC::attachDecoders()
{
    if (m_reader != nullptr) {
        m_reader->attach(&m_qx2Decoder);
        m_reader->attach(&m_textDecoder);
    }
}

void SubControllerC::detachDecoders()
{
    if (m_reader != nullptr) {
        m_reader->detach(&m_textDecoder);
        m_reader->detach(&m_qx2Decoder);
    }
}

void SubControllerC::suspendOutputs(std::initializer_list<MessageTableC::GroupT> groups)
{
    for (MessageTableC::GroupT group : groups) {
        m_table.suspend(group);
    }
}

void SubControllerC::resumeOutputs(std::initializer_list<MessageTableC::GroupT> groups)
{
    for (MessageTableC::GroupT group : groups) {
        m_table.resume(group);
    }
}

void SubControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void SubControllerC::setTerminalMode(bool on)
{
    BSS::TSK::GuardC guard(m_lock);
    // A repeated call changes nothing, not even the session flag, so a session set by
    // setTerminalSession survives a second request for the mode already in force.
    if (m_terminalMode == on) {
        return;
    }
    m_terminalMode = on;
    m_terminalSession = on;
    if (on) {
        suspendOutputs({MessageTableC::GROUP_BINARY, MessageTableC::GROUP_NMEA, MessageTableC::GROUP_TEXT});
    } else {
        resumeOutputs({MessageTableC::GROUP_BINARY, MessageTableC::GROUP_NMEA, MessageTableC::GROUP_TEXT});
    }
}

void SubControllerC::setPortReader(BSS::BIO::ReaderC* reader)
{
    BSS::TSK::GuardC guard(m_lock);
    if (reader == m_reader) {
        return;
    }
    // Never left on a reader that goes away: the old one is let go first.
    detachDecoders();
    // detachDecoders and attachDecoders both work on m_reader, so it may change only between the
    // two calls.
    m_reader = reader;
    attachDecoders();
    if (m_reader == nullptr) {
        m_table.removeOutputs(MessageTableC::GROUP_BINARY);
        m_table.removeOutputs(MessageTableC::GROUP_TEXT);
        suspendOutputs({MessageTableC::GROUP_BINARY, MessageTableC::GROUP_TEXT});
    } else if (!m_terminalMode) {
        // While the port is lent to a terminal a new reader is attached, but the groups stay
        // suspended until setTerminalMode(false) resumes them.
        resumeOutputs({MessageTableC::GROUP_BINARY, MessageTableC::GROUP_TEXT});
    }
}

unsigned char SubControllerC::setOutput(const MsgRequestT& request)
{
    BSS::TSK::GuardC guard(m_lock);
    // Requests pass true here; restoreOutputs passes false for records that come out of the store
    // already.
    return m_table.configureOutput(request, true);
}

unsigned char SubControllerC::removeOutput(const MsgRequestT& request)
{
    BSS::TSK::GuardC guard(m_lock);
    return m_table.removeRequestedOutput(request);
}

unsigned char SubControllerC::procNmeaRequest(const NmeaRequestT& request)
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_terminalMode) {
        return RESULT_PORT_NOT_READY;
    }
    // Three cases by rate: an off rate removes the sentence's output, RATE_ONCE sends the sentence
    // now and leaves the table's outputs as they are, and any other rate sets up a lasting output.
    if (request.rate != RATE_ONCE) {
        return isOffRate(request.rate) ? m_table.removeNmeaOutput(request) : m_table.configureNmeaOutput(request, true);
    }
    return m_table.sendNmeaOnce(request.sentence);
}

namespace {

// Hands every record of one kind kept for the port to `configure`; a read
// that fails other than by finding nothing is told, as is a record the
// table did not take (it stays in the store).
template <class RecordT, class ConfigureT>
void restoreRecords(ConfigC& store, unsigned char port, const char* kind,
                    long (ConfigC::*readFirst)(unsigned char, unsigned char&, RecordT&),
                    long (ConfigC::*readNext)(unsigned char, RecordT&), ConfigureT configure)
{
    unsigned char handle = 0;
    RecordT record;
    long rc = (store.*readFirst)(port, handle, record);
    if (rc == CPI::RC_OK) {
        do {
            if (const unsigned char result = configure(record); result != RESULT_DONE) {
                std::fprintf(stderr, "owi: port %u: a stored %s output was not restored (result %u)\n", unsigned(port),
                             kind, unsigned(result));
            }
            // The result is kept for the test after the loop, so a read that fails halfway is
            // reported too, but only after the handle has been given back.
            rc = (store.*readNext)(handle, record);
        } while (rc == CPI::RC_OK);
        (void)store.endRead(handle); // refused only for a handle not begun
    }
    // RC_NA is the normal end, from the first read when nothing is stored or from a later one
    // after the last record. RC_OK cannot arrive here, since the loop runs until a read returns
    // something else.
    if (rc != CPI::RC_NA) {
        std::fprintf(stderr, "owi: port %u: reading the stored %s outputs failed (%ld)\n", unsigned(port), kind, rc);
    }
}

} // namespace

void SubControllerC::restoreOutputs()
{
    // The port's lock before the table's, as every request takes them: a
    // stored terminal session sets the port's flag from inside the table.
    BSS::TSK::GuardC guard(m_lock);
    ConfigC* store = m_container.getConfigStore();
    if (store == nullptr) {
        return;
    }
    restoreRecords(*store, m_portIndex, "message", &ConfigC::readFirstOutputRecord, &ConfigC::readNextOutputRecord,
                   [this](const MsgRequestT& record) { return m_table.configureOutput(record, false); });
    restoreRecords(*store, m_portIndex, "NMEA", &ConfigC::readFirstNmeaRecord, &ConfigC::readNextNmeaRecord,
                   [this](const NmeaRequestT& record) { return m_table.configureNmeaOutput(record, false); });
}

void SubControllerC::setTerminalSession(bool session)
{
    BSS::TSK::GuardC guard(m_lock);
    m_terminalSession = session;
}

// The return value tells only whether the work was scheduled; the activation's own result reaches
// `done` alone. The name is copied into the work, so the caller's buffer may go at once, and a
// null name becomes an empty one.
long SubControllerC::activateConfigurationLater(const char* name, std::function<void(long)> done)
{
    return runLater(0, [this, configuration = std::string(name != nullptr ? name : ""), done = std::move(done)] {
        // One element more than the conversion may fill, and zeroed, so a name of the full 16
        // characters still ends in a terminator.
        char16_t wide[CONFIG_NAME_LENGTH + 1] = {};
        BSS_UTI_AsciiToWChar(wide, configuration.c_str(), CONFIG_NAME_LENGTH);
        // Looked up when the work runs, not when it was scheduled: a configurator disconnected in
        // between gives RC_FATAL to `done`.
        QCF::CorvoConfiguratorC* configurator = m_container.getConfigurator();
        const long rc = configurator != nullptr ? configurator->activateUserConfiguration(wide) : CPI::RC_FATAL;
        if (done) {
            done(rc);
        }
    });
}

long SubControllerC::runLater(unsigned long delayMs, std::function<void()> work)
{
    const std::lock_guard lock(m_delayedMutex);
    // Finished entries are let go only here, so the list holds the pending work and whatever has
    // finished since the last call.
    m_delayed.remove_if([](const std::unique_ptr<DelayedWorkC>& pending) { return pending->isDone(); });
    auto pending = std::make_unique<DelayedWorkC>(std::move(work));
    // Scheduled first and kept only on success; a refused entry is deleted on return. Moving the
    // pointer into the list leaves the object itself where it was scheduled.
    const long rc = pending->schedule(delayMs, m_portTask);
    if (rc == CPI::RC_OK) {
        m_delayed.push_back(std::move(pending));
    }
    return rc;
}

bool requestedPortNumber(const SubControllerC& port, unsigned char index, unsigned char& number)
{
    // For port 3, index 0 asks for the number of port 3 and index 5 for that of port 5. `number`
    // is meaningful only when the result is true.
    return QCF::ITF::indexToPortNumber(index == 0 ? port.getPortIndex() : index, number) == CPI::RC_OK;
}

} // namespace OWI
