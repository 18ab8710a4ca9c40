#pragma once
// The outputs of one port in fixed slots, one per kind and form of output:
// which request class, subclass or code, which NMEA sentence or which
// configuration item selects which slot and message id, the outputs kept in
// the port configuration store "owi.ffg" (record index = slot) and the
// three output groups that are suspended and resumed together (binary
// slots 0-20, text slots 21-41, NMEA slots 42-62; 63-65 belong to none).
//
// The message classes of the outputs (positions, time, events,
// observations, satellites, meteo and tilt, user-defined, real-time status,
// message log, reference station, NMEA and correction-link sentences) are not
// part of this build: a request for an output that has a slot is answered
// with 8 (not available) and nothing is created or stored.
//
// Every operation takes the table lock (after the sub-controller's lock).
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Owi/OWI_Requests.h"
#include "Owi/OWI_Types.h"

#include <array>

namespace OWI {

class SubControllerC;

class MessageTableC {
public:
    static constexpr unsigned char SLOT_COUNT = 66;
    static constexpr unsigned char GROUP_SIZE = 21;
    enum GroupT : unsigned char { GROUP_BINARY, GROUP_TEXT, GROUP_NMEA, GROUP_COUNT };

    explicit MessageTableC(SubControllerC& subController);
    virtual ~MessageTableC() = default;
    MessageTableC(const MessageTableC&) = delete;
    MessageTableC& operator=(const MessageTableC&) = delete;

    // The slot of a message request in its form, or -1 (unknown kind, and
    // class 241, which has no slot); its message id.
    static int findOutputSlot(const MsgRequestT& request, unsigned char* msgId = nullptr);
    // The slot of an NMEA sentence number, or -1; its message id.
    static int findNmeaSlot(unsigned char sentence, unsigned char* msgId = nullptr);
    // The slot of a kind of the NMEA output configuration item, or -1.
    static int findConfiguredNmeaSlot(unsigned char configKind);

    // Request-driven. 0 done, 3 unknown kind (2 for an NMEA sentence
    // without slot), 8 the output's message class is not available.
    // `store`: keep the request in "owi.ffg" (false while restoring from it).
    unsigned char configureOutput(const MsgRequestT& request, bool store);
    unsigned char removeRequestedOutput(const MsgRequestT& request);
    unsigned char configureNmeaOutput(const NmeaRequestT& request, bool store);
    unsigned char removeNmeaOutput(const NmeaRequestT& request);
    unsigned char setUserDefinedOutput(const UsrRequestT& request);
    // The definition of the running user-defined output of that form and
    // number; false when none runs.
    bool getUserDefinedDefinition(bool binary, unsigned char number, UsrRequestT& definition);

    // Groups: a suspended group's outputs send nothing.
    void suspend(GroupT group);
    void resume(GroupT group);
    bool isSuspended(GroupT group);
    // Removes every output of the group with its record in "owi.ffg".
    void removeOutputs(GroupT group);
    // Removes every output for good: configuration no longer creates any.
    void close();
    bool isClosed();

private:
    void deleteRecord(unsigned char slot);

    SubControllerC& m_subController;
    BSS::TSK::MutexC m_lock;
    std::array<bool, GROUP_COUNT> m_suspended{};
    bool m_closed = false;
};

} // namespace OWI
