#pragma once
// The one exception of the conversion library. Its number is what callers
// branch on (a system-wide interface); the narrow text explains, the wide
// text names the control point behind a determination failure.

#include <exception>
#include <string>

namespace CVT {

class ErrorC : public std::exception {
public:
    // Numbers raised by the projections.
    static constexpr long kProjectionFailure = 20;
    static constexpr long kOutsideProjection = 21;
    // Numbers raised by the transformations, residuals, geoid and grid files.
    static constexpr long kTransformationFailure = 30;
    static constexpr long kResidualFailure = 40;
    static constexpr long kGeoidFailure = 60;
    static constexpr long kOutsideGeoid = 61;
    static constexpr long kTesselFailure = 70;
    static constexpr long kOutsideTessel = 71;

    ErrorC();
    explicit ErrorC(long kind);
    ErrorC(const ErrorC& other);
    ErrorC& operator=(const ErrorC& other);
    ~ErrorC() override;

    const char* what() const noexcept override;
    virtual const char16_t* what_t() const;

    long GetKind() const { return m_kind; }
    // Changes the number and restarts the narrow text from its table text.
    void set_kind(long kind);

    ErrorC& operator<<(const char* text);
    ErrorC& operator<<(const std::string& text);
    ErrorC& operator<<(const ErrorC& other);
    ErrorC& operator<<(char c);
    ErrorC& operator<<(short value);
    ErrorC& operator<<(unsigned short value);
    ErrorC& operator<<(long value);
    ErrorC& operator<<(unsigned long value);
    ErrorC& operator<<(float value);
    ErrorC& operator<<(double value);
    // Replaces (does not append to) the wide text, at most 31 characters.
    ErrorC& operator<<(const char16_t* text);

    // Throws an error of `kind`; a non-empty text replaces the table text or
    // is appended to it.
    [[noreturn]] static void throwSpecializedError(long kind, const char* text, bool replace);
    [[noreturn]] static void throwSpecializedError(long kind, const std::string& text, bool replace);
    // The text becomes the wide text whatever `replace` says; the narrow text
    // stays the table text.
    [[noreturn]] static void throwSpecializedError(long kind, const char16_t* text, bool replace);

protected:
    // The base text of a number; "" for numbers without a text.
    static const char* findDescription(long kind);

private:
    static constexpr int kWideCapacity = 32;

    void setWide(const char16_t* text);

    long m_kind;
    std::string m_text;
    char16_t m_wide[kWideCapacity];
};

} // namespace CVT
