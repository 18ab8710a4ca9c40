#pragma once
// The sentence side of the gateway service: framing and checksums of the
// device's sentences, and the two processors that take them: the permanent
// one that keeps what the device reports on its own, and the one of a
// single request that collects its replies.
#include "Cdv/Cdv_Com/CDV_COM_PortExchange.h"
#include "Cpi/CPI_ResultCodes.h"

#include <atomic>
#include <memory>

namespace BSS::BIO {
class SimpleBufferC;
}

namespace CDV::COM {

class RelaygateControllerC;

class RelaygateNmeaProcC {
public:
    // The XOR of the characters in [from, to) as two upper-case hexadecimal
    // digits and a NUL.
    static void computeChecksum(const char* from, const char* to, char out[3]);
    // Closes the sentence of `length` characters in `text` (which starts
    // with "$"): "*", the checksum, CR, LF and a NUL; returns length + 5.
    // The caller leaves room for them.
    static unsigned short WrapNmeaMessage(char* text, unsigned short length);

    // `buffer` (not owned) collects the bytes; a null buffer is a broken
    // invariant.
    RelaygateNmeaProcC(BSS::BIO::SimpleBufferC* buffer, RelaygateControllerC* controller);
    virtual ~RelaygateNmeaProcC() = default;
    RelaygateNmeaProcC(const RelaygateNmeaProcC&) = delete;
    RelaygateNmeaProcC& operator=(const RelaygateNmeaProcC&) = delete;

    // One sentence with a good checksum (its length counts the line end):
    // RC_NOTOK for one too short to hold its fields; a sentence of another
    // kind, or one that lacks its fields, is passed over (0); status and
    // error sentences go to processStatus, the others to processReply.
    [[nodiscard]] virtual long processSentence(const char* sentence, unsigned short length);
    // A reply to a request: nothing here (0).
    [[nodiscard]] virtual long processReply(const char* body, unsigned short length, const char* type);
    // A status sentence: kept and announced by the controller (0).
    [[nodiscard]] virtual long processStatus(const char* body, unsigned short length, const char* type);

    [[nodiscard]] long getResult() const { return m_result; }

protected:
    // Appends what arrived and hands on each complete sentence with a good
    // checksum while more are taken; bytes that cannot begin a sentence
    // are dropped, and so is what finds no room. The result follows in
    // getResult.
    void takeBytes(const unsigned char* data, unsigned short length);
    // While the result is open (RC_TIME_OUT).
    virtual bool takesMore() const { return m_result == CPI::RC_TIME_OUT; }
    // The free room of the buffer, at least 1.
    short room() const;
    bool isFull() const;
    BSS::BIO::SimpleBufferC* getBuffer() const { return m_buffer; }

    std::atomic<long> m_result;
    RelaygateControllerC* m_controller;

private:
    void scanSentences();
    // Drops the first `count` bytes.
    void dropFront(unsigned short count);

    BSS::BIO::SimpleBufferC* m_buffer;
    unsigned short m_fill = 0;
    unsigned short m_scanPosition = 0;
};

// Sees every byte of the serial line for the controller's whole life and
// keeps what the device reports on its own; replies belong to the request
// under way and are passed over.
class RelaygateProcC : public BSS::BIO::ReadConsumerC, public RelaygateNmeaProcC {
public:
    static constexpr unsigned short BUFFER_SIZE = 256;

    explicit RelaygateProcC(RelaygateControllerC* controller);

    // Every complete sentence of an arrival is handled.
    void procReadData(const unsigned char* data, unsigned short length) override;

protected:
    // Every sentence is handled, whatever the one before gave.
    bool takesMore() const override { return true; }

private:
    std::unique_ptr<BSS::BIO::SimpleBufferC> m_ownBuffer;
};

// The processor of one request: the port's exclusive consumer while the
// request waits. A reply ends the request (in list mode, the last entry
// of the list); status sentences are kept as the permanent processor keeps
// them and leave the request open.
class RelaygateXferProcC : public ExchangeConsumerC, public RelaygateNmeaProcC {
public:
    RelaygateXferProcC(BSS::BIO::SimpleBufferC* buffer, RelaygateControllerC* controller, bool listMode);

    void procReadData(const unsigned char* data, unsigned short length) override;
    [[nodiscard]] long processReply(const char* body, unsigned short length, const char* type) override;
    [[nodiscard]] long processStatus(const char* body, unsigned short length, const char* type) override;
    // RC_TIME_OUT while the request is open.
    [[nodiscard]] long getStatus() const override { return m_result; }

private:
    bool m_listMode;
};

} // namespace CDV::COM
