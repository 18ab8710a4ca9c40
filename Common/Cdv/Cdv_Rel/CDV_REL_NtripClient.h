#pragma once
// NTRIP 1.0 client of a correction input: requests the configured mount
// point with basic authorisation until the caster answers, lets the stream
// through to the correction decoders once it is granted, and fetches the
// caster's source table on demand.
#include "Bss/Bss_Bio/BSS_BIO_XferProc.h"
#include "Cdv/Cdv_Rel/CDV_REL_NtripLink.h"

#include <cstdint>
#include <vector>

namespace CDV::REL {

struct NtripClientSettingsT {
    char szUserId[37];
    char szPassword[37];
    char szMountPoint[37];
};

struct SourceTableT {
    char szMountpoint[23];
    char szIdentifier[23];
    char szFormat[23];
    char szFormatDetails[23];
    char cCarrier;
    char szNavSystem[23];
    char szNetwork[23];
    char szCountry[23];
    char szLatitude[23];
    char szLongitude[23];
    char cNmea;
    char cSolution;
    char szGenerator[23];
    char szComprEncryp[23];
    char cAuthentication;
    char cFee;
    char szBitrate[23];
    char szMisc[23];
};

// Events of the NTRIP links; 0 to 2 are the server's.
enum eNtripEvent : unsigned short {
    eNtripServerConnected = 0,
    eNtripServerRejected = 1,
    eNtripServerLost = 2,
    eNtripClientConnected = 3,
    eNtripClientUnauthorized = 4,
    eNtripClientWrongMountPoint = 5,
    eNtripClientLost = 6,
    // The caster answered with an error the client does not know.
    eNtripClientRefused = 7
};

class NtripClientC;

class NtripClientLineProcC : public CIO::LINE::LineConsumerC {
public:
    explicit NtripClientLineProcC(NtripClientC* client) : m_client(client) {}
    void procLine(const unsigned char* bytes, unsigned short length) override;

private:
    NtripClientC* m_client;
};

// Collects the STR records of a source table.
class NtripXferProcC : public CIO::LINE::LineConsumerC {
public:
    static constexpr unsigned short MAX_RECORDS = 256;

    explicit NtripXferProcC(std::vector<SourceTableT>* table) : m_table(table) {}
    void procLine(const unsigned char* bytes, unsigned short length) override;
    // Set by the first reply line, the table's start and its end.
    bool started() const { return m_started; }
    bool ended() const { return m_ended; }
    [[nodiscard]] long wait(long milliseconds) { return m_signal.wait(milliseconds); }
    // Ends the wait without a table: the client has gone on to its own
    // request, so no table comes for this collector any more.
    void abandon() { m_signal.signal(); }

private:
    BSS::BIO::XferProcBaseC m_signal;
    std::vector<SourceTableT>* m_table;
    bool m_started = false;
    bool m_contentType = false;
    bool m_contentLength = false;
    bool m_ended = false;
    unsigned short m_records = 0;
};

class NtripClientC : public NtripLinkC {
public:
    enum StateT : uint8_t {
        NCS_Offline = 0,
        NCS_Requesting = 1,
        NCS_Online = 2,
        NCS_Rejected = 3,
        NCS_SourceTable = 4
    };
    static constexpr unsigned char TASK_ID = 32;
    static constexpr unsigned short QUEUE_LENGTH = 48;
    static constexpr unsigned short LINE_BUFFER = 2048;

    // False when a mount point or user id would break the request.
    static bool settingsValid(const NtripClientSettingsT& settings);

    NtripClientC(COM::InBetweenPortC* port, const NtripClientSettingsT* settings);
    ~NtripClientC() override;

    bool isOnline();
    // Blocks the caller up to 60 s, less when the client gives up the
    // table's request before (RC_NOTOK then); the device's failure when it
    // refuses to connect.
    [[nodiscard]] long getSourceTable(std::vector<SourceTableT>* table);

    // Base64 of "user:password" into `out` (NUL-terminated when there is
    // room); four times the number of three-octet groups.
    static unsigned encodeBase64(char* out, unsigned capacity, const char* user, const char* password);

protected:
    void checkConnection() override;
    void resend() override { sendMountPointRequest(); }
    void toOffline() override { changeState(NCS_Offline); }
    bool reconnectsAtStart() const override { return true; }

private:
    friend class NtripClientLineProcC;
    // Kinds of refusal in `m_lastReply`.
    enum : uint8_t { REPLY_SOURCETABLE = 0, REPLY_UNAUTHORIZED = 1, REPLY_OTHER_ERROR = 2, REPLY_NONE = 0xFF };

    void changeState(uint8_t state);
    void sendMountPointRequest();
    void sendSourceTableRequest();
    void procAccepted();
    void procRejected(uint8_t kind);
    void procSourceTableEnded();

    BSS::TSK::CommandTaskC m_task;
    NtripClientLineProcC m_lineProc;
    bool m_sourceTableRequested = false;
    // The collectors of the fetches waiting for a table.
    std::vector<NtripXferProcC*> m_fetches;
    uint8_t m_lastReply = REPLY_NONE;
    NtripClientSettingsT m_settings;
};

} // namespace CDV::REL
