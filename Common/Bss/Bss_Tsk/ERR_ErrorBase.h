#pragma once
// Error objects of the system: a result code and, only when errors are
// verbose, a message text of at most 239 characters.
#include <exception>

namespace ERR {

class ErrorOptionsC {
public:
    static void setVerbose(bool verbose) { c_bVerbose = verbose; }
    static bool isVerbose() { return c_bVerbose; }

private:
    static bool c_bVerbose;
};

class ErrorBaseC : public std::exception {
public:
    static constexpr unsigned TEXT_SIZE = 240;

    explicit ErrorBaseC(long code = 0x2000001 /* RC_UNDEFINED */, const char* text = nullptr);
    ErrorBaseC(const ErrorBaseC& other);
    // Takes the other's code; appends its text when both carry one.
    ErrorBaseC& operator=(const ErrorBaseC& other);
    ~ErrorBaseC() override;

    const char* what() const noexcept override;
    long getCode() const { return m_code; }
    void setCode(long code) { m_code = code; }

    ErrorBaseC& operator<<(const char* text);
    ErrorBaseC& operator<<(char c);
    ErrorBaseC& operator<<(long value);
    ErrorBaseC& operator<<(unsigned long value);
    ErrorBaseC& operator<<(double value);

private:
    void vArgPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    long m_code;
    char* m_text = nullptr;
    unsigned m_pos = TEXT_SIZE;
};

} // namespace ERR
