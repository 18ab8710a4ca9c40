#pragma once
// Handle/implementation pair: the ownership protocol behind every value type
// that crosses library boundaries.
//
// A handle (BaseC) owns exactly one implementation object (ImplObjectC) and
// the object points back at it. Destroying either side destroys the other;
// each side first clears the partner's pointer to itself so the destruction
// it triggers does not come back. Copies never share a partner.

namespace API {

class ImplObjectC;

class BaseC {
public:
    virtual ~BaseC();

protected:
    BaseC();
    explicit BaseC(ImplObjectC* impl);
    // Starts without an implementation object; the handle class copies the value.
    BaseC(const BaseC& other);
    // Never shares: the handle classes define their own value assignment, so
    // the base keeps its own object and copies nothing.
    BaseC& operator=(const BaseC& other);

    // Binds `impl` to this handle. Used on handles that hold nothing yet.
    virtual void SetImplObject(ImplObjectC* impl);
    ImplObjectC* GetImpl() const { return m_impl; }

private:
    friend class ImplObjectC;
    ImplObjectC* m_impl = nullptr;
};

class ImplObjectC {
public:
    ImplObjectC() = default;
    ImplObjectC(const ImplObjectC&) : m_handle(nullptr) {}
    // Changes nothing: derived classes copy their fields, the handle stays.
    ImplObjectC& operator=(const ImplObjectC&) { return *this; }
    // Inline: every value object passes here, nearly always without a handle.
    virtual ~ImplObjectC()
    {
        if (m_handle != nullptr) {
            destroyHandle();
        }
    }

    void SetApiBase(BaseC* handle);
    void Disconnect();
    // The bound handle; implementation classes create it on first request.
    virtual BaseC* GetApiBase() const { return m_handle; }

protected:
    // Lazy handle creation for GetApiBase overrides: the new handle adopts
    // this object and is owned by it from then on.
    template <class Handle>
    BaseC* lazyApiBase() const
    {
        if (m_handle == nullptr) {
            new Handle(const_cast<ImplObjectC*>(this));
        }
        return m_handle;
    }

private:
    friend class BaseC;
    // Clears the handle's pointer back here, then destroys the handle.
    void destroyHandle();

    mutable BaseC* m_handle = nullptr;
};

// Base of the concrete handle classes: the construction, copy and downcast
// conventions every handle shares. Members are defined in API_HandleT.h and
// instantiated by the library that owns the implementation class.
template <class Handle, class Impl>
class HandleT : public BaseC {
public:
    using ImplT = Impl;

    // A default implementation object.
    HandleT();
    // Adopts `impl`; a handle the object had before is destroyed.
    explicit HandleT(ImplObjectC* impl);
    // A new implementation object holding a copy of the other's value.
    HandleT(const HandleT& other);
    // Copies the value; each handle keeps its own object.
    HandleT& operator=(const HandleT& other);
    ~HandleT() override = default;

    // Null when this handle holds no object of the implementation class.
    Impl* GetImpl() const;

protected:
    // The handle of an embedded sub-value, owned by that sub-value.
    template <class SubHandle, class SubImpl>
    static SubHandle& handleOf(const SubImpl& sub)
    {
        return *static_cast<SubHandle*>(sub.GetApiBase());
    }
};

} // namespace API
