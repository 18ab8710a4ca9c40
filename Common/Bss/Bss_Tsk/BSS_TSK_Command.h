#pragma once
// Queued commands: a receiver (CommandC), the member function of the
// receiver to run (named by a Param0T) and two argument words.
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace BSS::TSK {

constexpr uint8_t COMMAND_INHERITANCE_LEVEL = 0;

class CommandC;

// A member function of a command receiver, type-erased so that commands for
// any receiver class share one record. May name no handler.
class CommandHandlerC {
public:
    CommandHandlerC() = default;

    template <class T>
    CommandHandlerC(void (T::*handler)(unsigned short, unsigned long)) : m_thunk(&thunk<T>)
    {
        static_assert(std::is_base_of_v<CommandC, T>, "a command handler belongs to a CommandC");
        static_assert(sizeof handler <= sizeof m_handler, "member function pointer too large");
        std::memcpy(m_handler, &handler, sizeof handler);
    }

    bool isSet() const { return m_thunk != nullptr; }
    void operator()(CommandC& receiver, unsigned short event, unsigned long param) const
    {
        m_thunk(receiver, m_handler, event, param);
    }

private:
    using ThunkT = void (*)(CommandC&, const unsigned char*, unsigned short, unsigned long);

    template <class T>
    static void thunk(CommandC& receiver, const unsigned char* stored, unsigned short event, unsigned long param)
    {
        void (T::*handler)(unsigned short, unsigned long);
        std::memcpy(&handler, stored, sizeof handler);
        (static_cast<T&>(receiver).*handler)(event, param);
    }

    ThunkT m_thunk = nullptr;
    alignas(void*) unsigned char m_handler[2 * sizeof(void*)] = {};
};

struct Param0T {
    Param0T() = default;
    template <class T>
    Param0T(void (T::*handler)(unsigned short, unsigned long)) : handler(handler)
    {
    }

    CommandHandlerC handler;
    uint8_t uiInheritanceLevel = COMMAND_INHERITANCE_LEVEL;
};

class CommandC {
public:
    // Runs the handler that `param0` names on this receiver.
    virtual void execute(Param0T param0, unsigned short event, unsigned long param) = 0;

protected:
    ~CommandC() = default;
    // What every execute does: check the inheritance level, then call the
    // named member function on itself.
    void dispatch(const Param0T& param0, unsigned short event, unsigned long param);
};

// One record of a command queue.
struct MsgT {
    Param0T param0;
    CommandC* receiver = nullptr;
    unsigned short event = 0;
    unsigned long param = 0;

    // The message that ends a command task's loop.
    bool isStopMarker() const { return !param0.handler.isSet() && receiver == nullptr && event == 0 && param == 0; }
};

} // namespace BSS::TSK
