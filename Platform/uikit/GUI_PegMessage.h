#pragma once
// The toolkit's 16-byte message record. A key event is all zero but the
// type KEY_EVENT at offset 0 and the key code at offset 2.
#include <cstddef>
#include <cstdint>

struct PegMessage {
    static constexpr uint16_t KEY_EVENT = 30;

    uint16_t wType = 0;
    uint16_t wKey = 0;
    uint8_t abRest[12] = {};

    static PegMessage keyEvent(uint16_t key)
    {
        PegMessage message;
        message.wType = KEY_EVENT;
        message.wKey = key;
        return message;
    }
};
static_assert(sizeof(PegMessage) == 16);
static_assert(offsetof(PegMessage, wType) == 0 && offsetof(PegMessage, wKey) == 2);
