#pragma once
// Named values handed from one screen or application to another ("DataJob",
// "MapPtSel", "StoreClose", ...). Models that pass values on derive from it.
//
// Decisions of this stand-in:
// - A key holds one value with the type it was set with; setting it again
//   replaces value and type.
// - GetValue and GetString answer true and fill the target only when the
//   key holds a value of exactly that type; otherwise (no such key, another
//   type) they answer false and leave the target as it was, so the reader
//   keeps its default.
// - Keys compare case-sensitively.
#include "utilkit/String.h"

#include <map>
#include <string>
#include <variant>

namespace ABL {

class DataExchangeC {
public:
    DataExchangeC() = default;
    virtual ~DataExchangeC() = default;

    void SetValue(const char* key, double value) { set(key, value); }
    void SetValue(const char* key, unsigned long value) { set(key, value); }
    void SetValue(const char* key, long value) { set(key, value); }
    void SetValue(const char* key, unsigned short value) { set(key, value); }
    void SetValue(const char* key, short value) { set(key, value); }
    void SetValue(const char* key, bool value) { set(key, value); }
    void SetString(const char* key, const StringC& value) { set(key, value); }

    [[nodiscard]] bool GetValue(const char* key, double& value) const { return get(key, value); }
    [[nodiscard]] bool GetValue(const char* key, unsigned long& value) const { return get(key, value); }
    [[nodiscard]] bool GetValue(const char* key, long& value) const { return get(key, value); }
    [[nodiscard]] bool GetValue(const char* key, unsigned short& value) const { return get(key, value); }
    [[nodiscard]] bool GetValue(const char* key, short& value) const { return get(key, value); }
    [[nodiscard]] bool GetValue(const char* key, bool& value) const { return get(key, value); }
    [[nodiscard]] bool GetString(const char* key, StringC& value) const { return get(key, value); }

private:
    using ValueT = std::variant<double, unsigned long, long, unsigned short, short, bool, StringC>;

    template <class T>
    void set(const char* key, const T& value)
    {
        m_values[key != nullptr ? key : ""] = value;
    }
    template <class T>
    bool get(const char* key, T& value) const
    {
        const auto it = m_values.find(key != nullptr ? key : "");
        if (it == m_values.end() || !std::holds_alternative<T>(it->second)) {
            return false;
        }
        value = std::get<T>(it->second);
        return true;
    }

    std::map<std::string, ValueT> m_values;
};

} // namespace ABL
