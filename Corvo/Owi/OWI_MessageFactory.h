#pragma once
// The message classes of a port's outputs, by slot of the message table.
// Each row names the function that builds the slot's class from what the
// table knows when it creates the output, and how a running output of the
// slot takes a new request. A slot without a row has no message class:
// requests for it are answered 8 (not available) and nothing is stored.
//
// A message class joins by giving itself a static `create` (and, when the
// table re-rates it, a static `rerate`) of the types below and adding one
// row per slot to MESSAGE_FACTORIES in OWI_MessageFactory.cpp.
#include "Owi/OWI_Requests.h"
#include "Owi/OWI_Types.h"

#include <memory>
#include <span>

namespace QCF {
struct NmeaMessageCfgT;
}

namespace OWI {

class MsgBaseC;
class SubControllerC;

// What a message class is built with.
struct MsgSetupT {
    SubControllerC* subController = nullptr;
    bool binary = true;
    unsigned char msgId = 0;
    unsigned char rate = 0;
    bool active = true;
    // The slot's own choice: the position kind (0, 1), the event input
    // (1, 2), the meteo and tilt parts (METEO_PART | TILT_PART), the GGK
    // variant (0, 1).
    unsigned char variant = 0;
    // The message request that asks for the output; null when configuration
    // or a one-shot sentence request makes it.
    const MsgRequestT* request = nullptr;
    // User-defined outputs: their definition.
    const UsrRequestT* definition = nullptr;
    // Sentences of the NMEA output configuration: the sentence's entry and
    // the talker of its port entry (the sentence keeps copies).
    const QCF::NmeaMessageCfgT* entry = nullptr;
    const char* talker = nullptr;
    // Correction-link sentences: the GGA's hold-last-position flag, the
    // UID's real-time input entry number.
    unsigned long parameter = 0;

    // The request's first parameter when it is a byte; 0 otherwise.
    unsigned char firstParameter() const
    {
        const RequestParamT* p = request != nullptr ? request->param(0) : nullptr;
        return p != nullptr && p->type == PARAM_U8 ? p->value.u8 : 0;
    }
};

constexpr unsigned char METEO_PART = 1;
constexpr unsigned char TILT_PART = 2;

using MsgCreateT = std::unique_ptr<MsgBaseC> (*)(const MsgSetupT& setup);
// A running output takes a new request for its slot (the setup holds the
// new rate code and request; for the meteo and tilt output, the parts to
// switch on).
using MsgRerateT = void (*)(MsgBaseC& message, const MsgSetupT& setup);
// Switches the given parts off; the parts still on.
using MsgPartsOffT = unsigned char (*)(MsgBaseC& message, unsigned char parts);

struct MsgFactoryRowT {
    unsigned char slot;
    MsgCreateT create;
    // Null: a new request makes the output anew.
    MsgRerateT rerate = nullptr;
    // The meteo and tilt output only.
    MsgPartsOffT partsOff = nullptr;
};

// The rows of the system's message classes.
std::span<const MsgFactoryRowT> messageFactories();

} // namespace OWI
