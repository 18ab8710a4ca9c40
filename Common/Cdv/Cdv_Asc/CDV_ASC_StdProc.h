#pragma once
// The line processor of the ASCII input: every line the device prints (up
// to its line feed, the last 255 bytes of a longer one) is tested against
// up to four patterns, and each pattern that is present hands the line,
// labelled as its slot says, to the device data controller.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Cdv/Cdv_Asc/CDV_ASC_AsciiInputData.h"
#include "Cio/Cio_Line/CIO_LINE_LineConsumer.h"
#include "Cio/Cio_Line/CIO_LINE_LineDecoder.h"

#include <memory>

namespace CDV {
class DeviceDataControllerC;
}

namespace CDV::ASC {

class RegexGrepC;

class StdProcC : public CIO::LINE::LineDecoderC, private CIO::LINE::LineConsumerC {
public:
    static constexpr unsigned short MAX_LINE = 255;
    static constexpr unsigned char SLOT_COUNT = 4;
    static constexpr unsigned LABEL_SIZE = 21;

    StdProcC(unsigned short portNumber, DeviceDataControllerC* deviceData);
    ~StdProcC() override;

    // Slot 1 to 4: the compiled pattern with its label (at most 20
    // characters), whether the label goes in front of the text, and the
    // value reported with a match. False for another slot number and when
    // the pattern does not compile (the slot then stays as it was).
    bool setSlot(unsigned char slot, const char* pattern, const char* label, bool withLabel, unsigned char value);
    // The label of a slot in use; null otherwise (also for slots outside
    // 1 to 4).
    const char* getLabel(unsigned char slot) const;

private:
    struct SlotT {
        std::unique_ptr<RegexGrepC> grep;
        char label[LABEL_SIZE] = {};
        bool withLabel = false;
        unsigned char value = 0;
    };

    void procLine(const unsigned char* bytes, unsigned short length) override;

    DeviceDataControllerC* m_deviceData;
    unsigned short m_portNumber;
    mutable BSS::TSK::MutexC m_mutex; // the slots
    SlotT m_slots[SLOT_COUNT];
};

} // namespace CDV::ASC
