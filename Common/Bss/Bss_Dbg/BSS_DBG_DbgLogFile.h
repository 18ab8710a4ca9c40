#pragma once
// A trace channel with a short id name. It writes only while a file is
// registered under its id with DbgLogMgrC; otherwise a trace costs one
// comparison of the registry's issue counter.
#include <atomic>
#include <cstdint>

namespace BSS::DBG {

class DbgLogFileC {
public:
    static constexpr unsigned ID_SIZE = 16;

    explicit DbgLogFileC(const char* idName);
    virtual ~DbgLogFileC() = default;

    bool isLogging();
    void logPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    friend class DbgLogMgrC;
    // Shared by every thread that traces through this object.
    std::atomic<uint32_t> m_issue{0};
    std::atomic<int32_t> m_fd{-1};
    char m_id[ID_SIZE] = {};
};

} // namespace BSS::DBG
