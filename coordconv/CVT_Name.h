#pragma once
// Display name of an ellipsoid or projection definition: at most 32
// characters, longer input is cut.

#include "ODM_WString.h"

namespace CVT {

class NameC {
public:
    static constexpr unsigned kCapacity = 32;

    NameC() = default;
    explicit NameC(const char16_t* text) { set(text); }

    const char16_t* get() const { return m_text; }
    // Null empties the name.
    void set(const char16_t* text)
    {
        for (char16_t& c : m_text) {
            c = 0;
        }
        if (text != nullptr) {
            ODM::wstrncpy(m_text, text, kCapacity);
        }
    }

private:
    char16_t m_text[kCapacity + 1] = {};
};

} // namespace CVT
