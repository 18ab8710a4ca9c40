#pragma once
// The pattern language of the ASCII input: a small regular-expression
// engine. A pattern is compiled once into a node program and matched by
// backtracking; it only answers whether it is present somewhere in a text.
//
// Elements: ordinary characters, "." (any), sets "[...]" and "[^...]" with
// ranges, "\" + character (literal), "^" and "$" (line start and end),
// groups "(...)" (at most 9), alternatives "|", and "*", "+", "?" after an
// atom. Of a run of ordinary characters before a repetition only the last
// one is repeated.
#include <cstdint>
#include <string>
#include <vector>

namespace CDV::ASC {

class RegexGrepC {
public:
    // Errors, by number, with the text each one records.
    enum ErrorT : int {
        ERR_INVALID_ARGUMENT = 0,  // "Invalid argument"
        ERR_INSUFFICIENT = 1,      // "Insufficient expression"
        ERR_PARSE = 2,             // "Parse overload"
        ERR_MISMATCHED = 3,        // "Mismatched () or []"
        ERR_EMPTY_REPEAT = 5,      // "Illegal use of * or +"
        ERR_NESTING = 6,           // "Illegal nesting"
        ERR_RANGE = 7,             // "Illegal [] range"
        ERR_NOTHING_BEFORE = 8,    // "Illegal ?, +, or * usage"
        ERR_BACKSLASH = 9,         // "Illegal backslashes"
    };
    static constexpr std::size_t PROGRAM_SIZE = 1024;
    static constexpr unsigned char PROGRAM_MAGIC = 0x9C;
    static constexpr int MAX_GROUPS = 9;

    // Compiles; a pattern that fails never matches (its error is kept).
    explicit RegexGrepC(const char* pattern);

    // 1 when the pattern matches somewhere in the text (also at its end),
    // else 0.
    int is_reg_exp_present(const char* text);

    bool isCompiled() const { return !m_program.empty(); }
    int getErrorCount() const { return m_errorCount; }
    const char* getLastError() const { return m_lastError.c_str(); }
    // Why the pattern did not compile (empty when it did): the error that
    // stopped it, before the closing "Insufficient expression".
    const char* getCompileError() const { return m_compileError.c_str(); }

private:
    class CompilerC;
    friend class CompilerC;

    void error(ErrorT number);
    bool matchHere(std::size_t node, const char* at, const char* lineStart);
    // How many characters from `at` the simple node at `node` matches.
    std::size_t repeatCount(std::size_t node, const char* at) const;
    std::size_t nextNode(std::size_t node) const;
    const char* operand(std::size_t node) const;

    std::vector<unsigned char> m_program; // empty when not compiled
    int m_errorCount = 0;
    std::string m_lastError;
    std::string m_compileError;
    int m_groups = 0;
    // Found at compilation to skip hopeless starts.
    int m_firstChar = -1;
    bool m_anchored = false;
    std::string m_mustContain;
};

} // namespace CDV::ASC
