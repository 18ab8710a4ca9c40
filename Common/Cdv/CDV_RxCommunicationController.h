#pragma once
// The link to a receiver board ("Rx") on one port, addressed with QX2
// messages: its remote keyboard and display settings are read and written,
// its touch screen calibration started, its version read, language
// selections and firmware blocks sent. Requests go out through the port's
// QX2 writer; a transfer processor on the port's QX2 reader waits for the
// answer or the acknowledgement. One exchange at a time per port.
#include "Bss/Bss_Bio/BSS_BIO_XferProc.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Ccf/CCF_RemoteKeyboardDisplayConfig.h"
#include "Cio/Cio_Qx2/CIO_QX2_RxHiConsumer.h"
#include "Cio/Cio_Qx2/CIO_QX2_RxHiReader.h"
#include "SDI_GPSTime.h"

#include <atomic>
#include <memory>

namespace BSS::BIO {
class WriterC;
}
namespace CCF::ITF {
class CommonInterfControllerC;
}

namespace CDV {

// The receiver board's version record (message 13).
class RxVersionInfoC {
public:
    static constexpr unsigned short TEXT_LENGTH = 100;

    // Clears the kind, the first number, both texts and the last number.
    void init();
    // Reads the record from a message-13 body; a body that is not of the
    // record's form leaves it cleared.
    void read(const unsigned char* body, unsigned short length);

    unsigned char kind = 0; // 1 for component code 0x15, 2 for 0x16, 0 otherwise
    unsigned long value0 = 0;
    SDI::VersionInfoC version1;
    SDI::VersionInfoC version2;
    SDI::VersionInfoC version3;
    char text1[TEXT_LENGTH + 1] = {};
    char text2[TEXT_LENGTH + 1] = {};
    unsigned short value5 = 0;
};

// Waits for one answer: the acknowledgement of `awaitedMsg` (for A1, of the
// block `awaitedSub`) or, while `awaitingData`, its data answer.
class RxXferProcC final : public BSS::BIO::XferProcC<CIO::QX2::RxHiConsumerC, CIO::QX2::RxHiReaderC> {
public:
    // Attaches itself to `reader` until it is destroyed.
    RxXferProcC(CIO::QX2::RxHiReaderC* reader, unsigned char awaitedMsg, bool awaitingData, unsigned char awaitedSub);
    // Leaves the reader first: its thread may be delivering an answer (a
    // late one, after the wait timed out) right now, and the detach waits
    // for that delivery to end.
    ~RxXferProcC() override;

    void procFF(const CIO::QX2::MsgFFT& msg) override;
    void procA1(const CIO::QX2::MsgA1T& msg) override;
    void proc9F80(const unsigned char* data, unsigned short length) override;
    void proc13(const unsigned char* data, unsigned short length) override;

    // 0 while the data answer is awaited, else the answer's status (1 is a
    // rejection).
    unsigned char getAccRejStatus() const { return m_awaitingData ? 0 : m_accRejStatus.load(); }
    bool getSuccess() const { return m_awaitingData || m_accRejStatus == 0; }
    const CCF::RemoteKeyboardDisplayConfigC& getSettings() const { return m_settings; }
    const RxVersionInfoC& getVersion() const { return m_version; }

private:
    void answered(unsigned char status);

    const unsigned char m_awaitedMsg;
    std::atomic<bool> m_awaitingData;
    const unsigned char m_awaitedSub;
    std::atomic<unsigned char> m_accRejStatus{0};
    std::atomic<bool> m_done{false};
    CCF::RemoteKeyboardDisplayConfigC m_settings;
    RxVersionInfoC m_version;
};

class RxCommunicationControllerC {
public:
    static constexpr unsigned short MAX_SETTINGS_BODY = 4088;
    static constexpr unsigned short MAX_LANGUAGE_TEXT = 100;

    RxCommunicationControllerC() = default;
    virtual ~RxCommunicationControllerC() = default;
    RxCommunicationControllerC(const RxCommunicationControllerC&) = delete;
    RxCommunicationControllerC& operator=(const RxCommunicationControllerC&) = delete;

    // Required by every exchange (not owned).
    void connect(CCF::ITF::CommonInterfControllerC* interfController) { m_interfController = interfController; }
    void setPortNo(unsigned char portNo) { m_portNo = portNo; }
    // The port's QX2 input and output (not owned); null takes them away.
    void setRxReaderEncoder(CIO::QX2::RxHiReaderC* reader, BSS::BIO::WriterC* writer);

    // Sends the command byte and payload (`length` bytes from byte 5 of
    // `message`, the first of them the block code), framed in place as QX2
    // message A1 (`size` is the buffer's size), and waits up to `timeout`
    // ms for the board's acknowledgement of that block, repeating on a
    // time-out or a rejection (status 1) at most `retries` + 1 times. The
    // last status goes to `*status` when given. RC_OK once a status
    // arrived, RC_TIME_OUT, RC_NOTOK without a connection or a reader, RC_NA
    // when it cannot be framed or no writer is attached, or the writer's
    // failure.
    [[nodiscard]] virtual long sendDownloadMsg(unsigned char* message, unsigned short length, unsigned short size,
                                               long timeout, unsigned char* status, unsigned short retries);
    // Tells the interface controller to leave the port out of its periodic
    // work while the flag is set.
    virtual void setDownloadMode(bool on);
    bool getDownloadMode() const { return m_downloadMode; }

    // Each RC_OK or RC_NOTOK (any failure, also a missing interface
    // controller, reader or writer). A rejection is tried again, up to
    // four times; a time-out or a failed write ends the exchange.
    [[nodiscard]] virtual long getRxSettings(CCF::RemoteKeyboardDisplayConfigC& settings);
    [[nodiscard]] virtual long setRxSettings(CCF::RemoteKeyboardDisplayConfigC& settings);
    // Puts the board's touch screen into calibration mode.
    [[nodiscard]] virtual long sendCalibrationMsg();
    // One attempt of 500 ms.
    [[nodiscard]] virtual long getRxVersionInfo(RxVersionInfoC& info);
    // Path and name (each at most 100 characters, else RC_IVPARAM before
    // anything is sent) and the flag.
    [[nodiscard]] virtual long setLanguageToRx(const char* path, const char* name, unsigned char flag);

private:
    // The request written by `send` and its answer, up to `attempts` times
    // while the board rejects it. The processor of the last attempt stays
    // in `processor` for the caller to read.
    template <class SendT>
    [[nodiscard]] long exchange(SendT send, unsigned char awaitedMsg, bool awaitingData, long timeout, int attempts,
                                std::unique_ptr<RxXferProcC>& processor);
    // Message 9F with `sub` and the body at `body`.
    [[nodiscard]] long write9F(unsigned char sub, const unsigned char* body, unsigned short length);
    // A request of message `id` (sub-id `sub`) once.
    [[nodiscard]] long requestOnce(unsigned char id, unsigned char sub);

    BSS::BIO::WriterC* m_writer = nullptr;
    CIO::QX2::RxHiReaderC* m_reader = nullptr;
    CCF::ITF::CommonInterfControllerC* m_interfController = nullptr;
    unsigned char m_portNo = 0;
    BSS::TSK::MutexC m_mutex;
    std::atomic<bool> m_downloadMode{false};
};

} // namespace CDV
