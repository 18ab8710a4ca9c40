#pragma once
// One port of the outside-world interface: its output task, reader and
// writer, and whether the port is lent to a terminal. Created by the
// interface controller when the receiver configuration connects the port,
// deleted when it takes the port back.
//
// Terminal mode: the port is lent to a terminal; its outputs are suspended
// and one-shot and NMEA requests on it fail. The terminal session flag says
// that a terminal announced itself.
//
// Lock order: the controller's lock, then this sub-controller's lock.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Owi/Nmea/OWI_NMEA_Decoder.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/Nmea/OWI_NMEA_HiDecoder.h"
#include "Owi/OWI_ManagerSensorMessage.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_Processor.h"
#include "Owi/OWI_QX2_Decoder.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_QX2_HiDecoder.h"
#include "Owi/OWI_Types.h"

#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <mutex>

namespace BSS::BIO {
class ReaderC;
class WriterC;
} // namespace BSS::BIO

namespace OWI {

class ManagerUtilityMessageC;
class SubControllerContainerC;
class DelayedWorkC;

class SubControllerC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    // Task ids of the ports' output tasks: 40 + port index.
    static constexpr unsigned char FIRST_PORT_TASK_ID = 40;
    static constexpr unsigned short PORT_TASK_QUEUE = 48;

    // `reader` may be null (a port that is only written to); `factories`:
    // the message classes of the port's outputs.
    SubControllerC(SubControllerContainerC& container, BSS::BIO::ReaderC* reader, BSS::BIO::WriterC& writer,
                   unsigned char portIndex, std::span<const MsgFactoryRowT> factories = messageFactories());
    ~SubControllerC() override;
    SubControllerC(const SubControllerC&) = delete;
    SubControllerC& operator=(const SubControllerC&) = delete;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    // On: the port is lent to a terminal (its binary, NMEA and text outputs
    // are suspended); off: they are resumed.
    void setTerminalMode(bool on);
    // A new reader is read and resumes the outputs (unless lent to a
    // terminal); none removes the binary and text outputs with their
    // records and suspends both groups.
    void setPortReader(BSS::BIO::ReaderC* reader);
    // Activates the named user configuration in the port task (runLater
    // without delay); `done` gets the activation's result there (RC_OK when
    // it is active).
    long activateConfigurationLater(const char* name, std::function<void(long)> done);
    // Runs `work` in the port task once `delayMs` have passed, so that a
    // request's input thread never waits for it. RC_OK when scheduled;
    // work still pending when the port goes is dropped.
    [[nodiscard]] long runLater(unsigned long delayMs, std::function<void()> work);

    // Requests routed to this port (results of OWI::ResultT).
    unsigned char setOutput(const MsgRequestT& request);
    unsigned char removeOutput(const MsgRequestT& request);
    unsigned char procNmeaRequest(const NmeaRequestT& request);
    // One answer now to a message request of rate 200 (OWI_SubControllerOneShot.cpp).
    unsigned char procOneShotRequest(const MsgRequestT& request);
    // The outputs of this port kept in "owi.ffg" come back.
    void restoreOutputs();

    MessageTableC& getMessageTable() { return m_table; }
    ManagerSensorMessageC& getSensorManager() { return m_sensorManager; }
    QX2::EncoderC& getQX2Encoder() { return m_qx2Encoder; }
    NMEA::EncoderC& getTextEncoder() { return m_textEncoder; }
    NMEA::DecoderC& getTextDecoder() { return m_textDecoder; }
    SubControllerContainerC& getContainer() const { return m_container; }
    BSS::TSK::CommandTaskC* getPortTask() { return &m_portTask; }
    BSS::BIO::ReaderC* getReader() const { return m_reader; }
    BSS::BIO::WriterC& getWriter() const { return m_writer; }
    // The decoded QX2 requests of the port, which a receiver board's link
    // also hears while the port has a terminal.
    CIO::QX2::RxHiReaderC& getQX2RequestReader() { return m_qx2HiDecoder; }
    unsigned char getPortIndex() const { return m_portIndex; }
    bool isTerminalMode() const { return m_terminalMode; }
    bool isTerminalSession() const { return m_terminalSession; }
    void setTerminalSession(bool session);
    // Ready for one-shot requests: not lent to a terminal, and read.
    bool isReady() const { return !m_terminalMode && m_reader != nullptr; }
    BSS::TSK::MutexC& getLock() { return m_lock; }
    // Transfers, listings and file commands of this port; use under getLock().
    ManagerUtilityMessageC& getUtilityManager() { return *m_utilityManager; }

private:
    // Both frame decoders see every byte the reader delivers.
    void attachDecoders();
    void detachDecoders();
    void suspendOutputs(std::initializer_list<MessageTableC::GroupT> groups);
    void resumeOutputs(std::initializer_list<MessageTableC::GroupT> groups);

    BSS::TSK::CommandTaskC m_portTask;
    SubControllerContainerC& m_container;
    BSS::BIO::ReaderC* m_reader;
    BSS::BIO::WriterC& m_writer;
    BSS::TSK::MutexC m_lock;
    MessageTableC m_table;
    QX2::EncoderC m_qx2Encoder;
    NMEA::EncoderC m_textEncoder;
    // Requests: the QX2 frame decoder feeds the request decoder, whose
    // reader feeds the binary processor; the text sentence decoder feeds the
    // text request decoder and so the text processor.
    ProcessorC m_binaryProcessor;
    ProcessorC m_textProcessor;
    QX2::DecoderC m_qx2Decoder;
    QX2::HiDecoderC m_qx2HiDecoder;
    NMEA::DecoderC m_textDecoder;
    NMEA::HiDecoderC m_textHiDecoder;
    std::unique_ptr<ManagerUtilityMessageC> m_utilityManager;
    unsigned char m_portIndex;
    bool m_terminalMode = false;
    bool m_terminalSession = false;
    // Work of runLater; done entries are let go by the next call.
    std::mutex m_delayedMutex;
    std::list<std::unique_ptr<DelayedWorkC>> m_delayed;
    ManagerSensorMessageC m_sensorManager{*this};
};

// The port number of a port index that a request names (0: the requesting
// port); false for an index that names no port.
bool requestedPortNumber(const SubControllerC& port, unsigned char index, unsigned char& number);

} // namespace OWI
