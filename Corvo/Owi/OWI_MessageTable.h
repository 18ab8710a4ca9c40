#pragma once
// The outputs of one port in fixed slots, one per kind and form of output:
// which request class, subclass or code, which NMEA sentence or which
// configuration item selects which slot and message id, the outputs kept in
// the port configuration store "owi.ffg" (record index = slot) and the
// three output groups that are suspended and resumed together (binary
// slots 0-20, text slots 21-41, NMEA slots 42-62; 63-65 belong to none).
//
// The table owns the message objects of its slots, made through the
// message factories (OWI_MessageFactory.h), and the port's output timer,
// which sends the queued (periodic) outputs when they are due. A removed
// message is kept until a deletion queued in the port task behind its
// removal has run, so an output in progress and its queued updates finish
// before its object goes; a removed message whose deletion never runs goes
// with the table.
//
// Every operation takes the table lock (after the sub-controller's lock).
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_OutputTimer.h"
#include "Owi/OWI_Requests.h"
#include "Owi/OWI_Types.h"

#include <array>
#include <deque>
#include <memory>
#include <span>

namespace OWI {

class SubControllerC;

class MessageTableC : public BSS::TSK::CommandC {
public:
    static constexpr unsigned char SLOT_COUNT = 66;
    static constexpr unsigned char GROUP_SIZE = 21;
    enum GroupT : unsigned char { GROUP_BINARY, GROUP_TEXT, GROUP_NMEA, GROUP_COUNT };

    // Slots of the outputs that configuration alone drives.
    static constexpr unsigned char CORRECTION_GGA_SLOT = 63;
    static constexpr unsigned char CORRECTION_UID_SLOT = 64;
    static constexpr unsigned char GATEWAY_ADV_SLOT = 65;

    // `factories`: the message classes by slot (the system's by default).
    explicit MessageTableC(SubControllerC& subController,
                           std::span<const MsgFactoryRowT> factories = messageFactories());
    virtual ~MessageTableC();
    MessageTableC(const MessageTableC&) = delete;
    MessageTableC& operator=(const MessageTableC&) = delete;

    // The slot of a message request in its form, or -1 (unknown kind, and
    // class 241, which has no slot); its message id.
    static int findOutputSlot(const MsgRequestT& request, unsigned char* msgId = nullptr);
    // The slot of an NMEA sentence number, or -1; its message id.
    static int findNmeaSlot(unsigned char sentence, unsigned char* msgId = nullptr);
    // The slot of a kind of the NMEA output configuration item, or -1.
    static int findConfiguredNmeaSlot(unsigned char configKind);

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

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
    // One sentence of that number now (one-shot NMEA request): 0 sent,
    // 2 no such sentence, 8 its class is not available or it had no data.
    unsigned char sendNmeaOnce(unsigned char sentence);

    // Configuration-driven; the add operations create nothing once the
    // table is closed. None of them touches "owi.ffg".
    void addTimeOutput(bool text);
    void removeTimeOutputs();
    void addEventOutput(unsigned char eventInput, bool text);
    void removeEventOutputs(unsigned char eventInput);
    void addMeteoTilt(bool meteo, bool tilt);
    void removeMeteoTilt(bool meteo, bool tilt);
    void addCorrectionGga(unsigned long holdLastPosition);
    void removeCorrectionGga();
    void addCorrectionUid(unsigned long entry);
    void removeCorrectionUid();
    void addGatewayAdv();
    void removeGatewayAdv();
    // A sentence of the NMEA output configuration item; `talker` is its port
    // entry's talker. Active also while the NMEA group is suspended.
    void addConfiguredNmeaOutput(const QCF::NmeaMessageCfgT& entry, const char* talker);

    // Groups: a suspended group's outputs send nothing.
    void suspend(GroupT group);
    void resume(GroupT group);
    bool isSuspended(GroupT group);
    // Removes every output of the group with its record in "owi.ffg".
    void removeOutputs(GroupT group);
    // Removes the slot's output (the record in "owi.ffg" stays).
    void removeSlot(unsigned char slot);
    // Removes every output for good: configuration no longer creates any.
    void close();
    bool isClosed();

    // The output in a slot, or null (for looking on; the table owns it).
    MsgBaseC* getMessage(unsigned char slot);
    OutputTimerC& getOutputTimer() { return m_timer; }

private:
    const MsgFactoryRowT* findFactory(unsigned char slot) const;
    // Makes the slot's output from the setup; false when the slot has no
    // message class.
    bool createInSlot(unsigned char slot, const MsgSetupT& setup);
    // A running output of the slot takes the setup's rate through its
    // factory's rerate (made anew without one); an empty slot gets a new
    // output. False when none could be made.
    bool rerateOrCreate(unsigned char slot, const MsgFactoryRowT& factory, const MsgSetupT& setup);
    // A new output of the setup takes the slot's place; false (the slot as
    // it was) when it cannot be made.
    bool replaceInSlot(unsigned char slot, const MsgFactoryRowT& factory, const MsgSetupT& setup);
    // Puts a periodic output in the queue and re-arms the timer.
    void enqueue(MsgBaseC& message);
    // A correction-link or gateway sentence, made and queued when its slot
    // is empty and the table open.
    void addLinkSentence(unsigned char slot, unsigned char msgId, unsigned char rate, unsigned long parameter);
    // Unlocked forms of the public operations.
    void removeSlotLocked(unsigned char slot);
    void removeOutputsLocked(GroupT group);
    // A created output of the slot: active unless that group is suspended.
    bool activeFor(GroupT group) const { return !m_suspended[group]; }
    MsgSetupT setupFor(bool binary, unsigned char msgId, unsigned char rate, bool active);
    // Port task: deletes the removed messages up to the `removed`th.
    void deleteRemoved(unsigned short, unsigned long removed);
    void storeRecord(unsigned char slot, const MsgRequestT& request);
    void storeNmeaRecord(unsigned char slot, const NmeaRequestT& request);
    void deleteRecord(unsigned char slot);

    SubControllerC& m_subController;
    std::span<const MsgFactoryRowT> m_factories;
    BSS::TSK::MutexC m_lock;
    OutputTimerC m_timer;
    std::array<std::unique_ptr<MsgBaseC>, SLOT_COUNT> m_slots;
    // The removed messages not yet deleted, oldest first; m_removedCount
    // counts all removed ones, m_deletedCount those deleted of them.
    std::deque<std::unique_ptr<MsgBaseC>> m_removed;
    unsigned long m_removedCount = 0;
    unsigned long m_deletedCount = 0;
    // The definitions of the running user-defined outputs (binary, text).
    std::array<UsrRequestT, 2> m_userDefinitions{};
    std::array<bool, GROUP_COUNT> m_suspended{};
    bool m_closed = false;
};

} // namespace OWI
