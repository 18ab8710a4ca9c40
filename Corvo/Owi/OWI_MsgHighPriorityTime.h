#pragma once
// The measurement engine's time-mark pulse ("HPT", QX2 250/160): one record
// per pulse the engine reports, its 32-bit parameter and 16-bit value
// passed on as the engine gives them. Made by the message table with rate
// 201; it listens to the time-mark subject of the configurator's
// measurement-engine controller while it lives.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"

#include <cstdint>
#include <memory>

namespace BSS::TSK {
class SubjectC;
}

namespace OWI {

class MsgHighPriorityTimeC : public MsgBaseC {
public:
    MsgHighPriorityTimeC(bool binary, SubControllerC* subController, bool active);
    ~MsgHighPriorityTimeC() override;

    // A pulse: keeps its two values and sends them while output is enabled;
    // RC_OK, or the writer's failure when the record did not go out.
    long request(unsigned short eventValue, unsigned long parameter) override;
    [[nodiscard]] long output() override;
    void detach() override;

    // The message table's output of the class.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);

    uint32_t getParameter() const { return m_parameter; }
    uint16_t getEventValue() const { return m_eventValue; }

private:
    BSS::TSK::SubjectC* timeMarkSubject() const;

    uint32_t m_parameter = 0;
    uint16_t m_eventValue = 0;
};

} // namespace OWI
