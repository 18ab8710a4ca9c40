#pragma once
// Counted pointer to a GMP::RefCountC object: a non-null pointer always owns
// one reference of its object.

#include <cstddef>

namespace GMP {

class RefCountC;

template <class T>
class RefCountPtrC {
public:
    RefCountPtrC() = default;
    RefCountPtrC(std::nullptr_t) {}
    RefCountPtrC(T* p) : m_p(p) { Acquire(); }
    RefCountPtrC(const RefCountPtrC& other) : m_p(other.m_p) { Acquire(); }
    template <class U>
    RefCountPtrC(const RefCountPtrC<U>& other) : m_p(other.Get()) { Acquire(); }
    ~RefCountPtrC() { Reset(); }

    RefCountPtrC& operator=(T* p)
    {
        // The new reference is taken before the old one goes, so that
        // assigning the held object never frees it.
        if (p != nullptr) {
            p->AddRef();
        }
        T* old = m_p;
        m_p = p;
        if (old != nullptr) {
            old->Release();
        }
        return *this;
    }
    RefCountPtrC& operator=(const RefCountPtrC& other) { return *this = other.m_p; }
    RefCountPtrC& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // Holds the object only when it is a T (run-time check), else nothing.
    template <class U>
    RefCountPtrC& AssignChecked(U* p)
    {
        return *this = dynamic_cast<T*>(p);
    }

    void Reset()
    {
        T* old = m_p;
        m_p = nullptr;
        if (old != nullptr) {
            old->Release();
        }
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator!() const { return m_p == nullptr; }
    bool operator==(const RefCountPtrC& other) const { return m_p == other.m_p; }

private:
    void Acquire()
    {
        if (m_p != nullptr) {
            m_p->AddRef();
        }
    }

    T* m_p = nullptr;
};

} // namespace GMP
