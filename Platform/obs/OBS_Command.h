#pragma once
// The receiving side of notifications: every class that handles events of a
// subject derives from CommandC and names its handlers with MethodT.
//
// Decisions of this layer:
// - A handler is a member function `void Handler(unsigned short event,
//   unsigned long param)` of a class derived from CommandC. MethodT keeps it
//   in a small portable value (the member pointer's bytes and a typed call
//   function) instead of packing it into a 64-bit integer, which cannot hold
//   a member pointer on a 64-bit build. A class that wants the classic helper
//   writes `static OBS::MethodT methodToParam(void (C::*h)(unsigned short,
//   unsigned long)) { return h; }`.
// - execute() receives the handler value the observer was built with and
//   runs it on this object; its default body does exactly that, so receivers
//   need not write one. A receiver may still override it to look at events
//   before they reach a handler.
// - The toolkit's `synchronize` is not offered: nothing calls it.
// - The destructor is virtual.
#include <array>
#include <cstring>
#include <type_traits>

namespace OBS {

class CommandC;

class MethodT {
public:
    // No handler: calling it does nothing.
    MethodT() = default;

    template <class C>
    MethodT(void (C::*handler)(unsigned short, unsigned long))
    {
        static_assert(std::is_base_of_v<CommandC, C>, "a handler's class derives from OBS::CommandC");
        static_assert(sizeof handler <= sizeof m_bytes, "member pointer larger than expected");
        if (handler == nullptr) {
            return;
        }
        std::memcpy(m_bytes.data(), &handler, sizeof handler);
        m_call = &callOn<C>;
    }

    explicit operator bool() const { return m_call != nullptr; }

    void Call(CommandC& target, unsigned short event, unsigned long param) const
    {
        if (m_call != nullptr) {
            m_call(*this, target, event, param);
        }
    }

private:
    struct AnyClassT;
    using CallT = void (*)(const MethodT&, CommandC&, unsigned short, unsigned long);

    template <class C>
    static void callOn(const MethodT& self, CommandC& target, unsigned short event, unsigned long param)
    {
        void (C::*handler)(unsigned short, unsigned long);
        std::memcpy(&handler, self.m_bytes.data(), sizeof handler);
        (static_cast<C&>(target).*handler)(event, param);
    }

    std::array<unsigned char, sizeof(void (AnyClassT::*)(unsigned short, unsigned long))> m_bytes{};
    CallT m_call = nullptr;
};

class CommandC {
public:
    CommandC() = default;
    CommandC(const CommandC&) = default;
    CommandC& operator=(const CommandC&) = default;
    virtual ~CommandC() = default;

    virtual void execute(const MethodT& method, unsigned short event, unsigned long param)
    {
        method.Call(*this, event, param);
    }
};

} // namespace OBS
