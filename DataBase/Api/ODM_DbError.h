#pragma once
// The one family of errors the job database raises: a code from a fixed
// table and a text that starts with the code's table text, followed by what
// the raising site adds (function, message, source position).
//
// Every layer raises through DbErrorC::throwSpecializedError, which picks
// the class by the code's range: SystemErrorC up to 19999, LogicalErrorC
// 20000-29999, RuntimeErrorC 30000-39999, ConstraintErrorC from 40000 up.
// Callers catch DbErrorC by reference. The four classes add nothing but
// their place in the range; they live here with their base.
#include <exception>
#include <string>

namespace ODM {

class DbErrorC : public std::exception {
public:
    // Code 0, "No Error has occured".
    DbErrorC();
    // The code and its table text; an empty text for a code not in the table.
    explicit DbErrorC(unsigned long kind);
    DbErrorC(const DbErrorC&) = default;
    DbErrorC& operator=(const DbErrorC&) = default;
    ~DbErrorC() override;

    const char* what() const noexcept override { return m_text.c_str(); }
    unsigned long GetKind() const { return m_kind; }
    // Sets the code and replaces the whole text by the code's table text.
    void set_kind(unsigned long kind);

    // Append to the text (numbers as printf's %d, %u, %ld, %lu, %G).
    DbErrorC& operator<<(const char* text);
    DbErrorC& operator<<(const std::string& text);
    DbErrorC& operator<<(const DbErrorC& other);
    DbErrorC& operator<<(char c);
    DbErrorC& operator<<(short value);
    DbErrorC& operator<<(unsigned short value);
    DbErrorC& operator<<(long value);
    DbErrorC& operator<<(unsigned long value);
    DbErrorC& operator<<(float value);
    DbErrorC& operator<<(double value);

    // Appends "\nFunction: " and the function (unless null, empty or the
    // placeholder "<unknown function>"), "\n" and the message (unless null
    // or empty), "\nSource: <file>, line <line>" (unless the file is null or
    // empty), in this order.
    void appendToErrorString(const char* message, const char* function, const char* file, unsigned long line);
    void appendToErrorString(const std::string& message, const char* function, const char* file,
                             unsigned long line);

    // Builds the error of the code's class with the code's table text and
    // appendToErrorString's parts, and throws it by value.
    [[noreturn]] static void throwSpecializedError(unsigned long code, const char* message, const char* function,
                                                   const char* file, unsigned long line);
    [[noreturn]] static void throwSpecializedError(unsigned long code, const std::string& message,
                                                   const char* function, const char* file, unsigned long line);
    // Throws a copy of `error` as the class of its code's range.
    [[noreturn]] static void throwSpecialized(const DbErrorC& error);

protected:
    // The table text of the code, or null when the code is not in the table.
    static const char* findDescription(unsigned long code);

private:
    unsigned long m_kind = 0;
    std::string m_text;
};

class SystemErrorC : public DbErrorC {
public:
    explicit SystemErrorC(unsigned long kind) : DbErrorC(kind) {}
    SystemErrorC(const DbErrorC& other) : DbErrorC(other) {}
};

class LogicalErrorC : public DbErrorC {
public:
    explicit LogicalErrorC(unsigned long kind) : DbErrorC(kind) {}
    LogicalErrorC(const DbErrorC& other) : DbErrorC(other) {}
};

class RuntimeErrorC : public DbErrorC {
public:
    explicit RuntimeErrorC(unsigned long kind) : DbErrorC(kind) {}
    RuntimeErrorC(const DbErrorC& other) : DbErrorC(other) {}
};

class ConstraintErrorC : public DbErrorC {
public:
    explicit ConstraintErrorC(unsigned long kind) : DbErrorC(kind) {}
    ConstraintErrorC(const DbErrorC& other) : DbErrorC(other) {}
};

}  // namespace ODM
