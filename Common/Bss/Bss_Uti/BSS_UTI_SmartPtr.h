#pragma once
// Holds one reference to an object that derives from RefCounterC or
// ProtectedRefCounterC; the object deletes itself at its last release.
namespace BSS::UTI {

template <class T>
class SmartPtrC {
public:
    SmartPtrC(T* pointee = nullptr) : m_p(pointee) { acquire(); }
    SmartPtrC(const SmartPtrC& other) : m_p(other.m_p) { acquire(); }
    ~SmartPtrC()
    {
        if (m_p) {
            m_p->release();
        }
    }
    // The new pointee gains its reference before the old one loses its own,
    // so assigning a pointer to itself keeps the pointee alive.
    SmartPtrC& operator=(const SmartPtrC& other) { return *this = other.m_p; }
    SmartPtrC& operator=(T* pointee)
    {
        if (pointee) {
            pointee->addRef();
        }
        T* old = m_p;
        m_p = pointee;
        if (old) {
            old->release();
        }
        return *this;
    }

    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const SmartPtrC& other) const { return m_p == other.m_p; }
    bool operator==(const T* pointee) const { return m_p == pointee; }

private:
    void acquire()
    {
        if (m_p) {
            m_p->addRef();
        }
    }
    T* m_p;
};

} // namespace BSS::UTI
