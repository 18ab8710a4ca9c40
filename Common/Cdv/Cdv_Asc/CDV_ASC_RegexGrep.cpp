/*
 * Compiles a pattern into a compact program of linked nodes and matches lines against it by
 * backtracking. The constructor runs the compiler, a recursive descent over alternatives,
 * branches, pieces and atoms, and then derives shortcuts from the finished program: a fixed first
 * character, an anchor at the line start, or a text that must occur. is_reg_exp_present() uses
 * these shortcuts to skip hopeless starts and calls matchHere() for the rest. A pattern that fails
 * to compile leaves the program empty, and such an object matches nothing.
 */
#include "Cdv/Cdv_Asc/CDV_ASC_RegexGrep.h"

#include <cstring>
#include <limits>

namespace CDV::ASC {

namespace {

// A node: its operation, the distance to the next node (2 bytes, little
// endian; 0 for none; backwards for BACK), then its operand.
enum OpT : unsigned char {
    OP_END = 0,     // end of the program: a match
    OP_BOL = 1,     // start of the line
    OP_EOL = 2,     // end of the line
    OP_ANY = 3,     // any one character
    OP_ANYOF = 4,   // one character of the operand's set
    OP_ANYBUT = 5,  // one character not in the set
    OP_BRANCH = 6,  // this alternative (the operand), or the next branch
    OP_BACK = 7,    // the loop of a repeated group
    OP_EXACTLY = 8, // the operand's text
    OP_NOTHING = 9, // matches the empty string
    OP_STAR = 10,   // the simple operand node 0 or more times
    OP_PLUS = 11,   // 1 or more times
    OP_OPEN = 20,   // group n starts (20 + n)
    OP_CLOSE = 30,  // group n ends (30 + n)
};

constexpr std::size_t NODE_HEADER = 3;
constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();
// The characters that end a run of plain text. A ']' is not among them, so outside a set it stands
// for itself.
constexpr char META[] = "^$.[()|?+*\\";

// What a compiled piece can do.
constexpr int WORST = 0;
constexpr int HAS_WIDTH = 1; // never matches the empty string
constexpr int SIMPLE = 2;    // one character: may be counted by STAR and PLUS
constexpr int SP_START = 4;  // starts with a repetition

const char* errorText(RegexGrepC::ErrorT number)
{
    switch (number) {
    case RegexGrepC::ERR_INVALID_ARGUMENT: return "Invalid argument";
    case RegexGrepC::ERR_INSUFFICIENT: return "Insufficient expression";
    case RegexGrepC::ERR_PARSE: return "Parse overload";
    case RegexGrepC::ERR_MISMATCHED: return "Mismatched () or []";
    case RegexGrepC::ERR_EMPTY_REPEAT: return "Illegal use of * or +";
    case RegexGrepC::ERR_NESTING: return "Illegal nesting";
    case RegexGrepC::ERR_RANGE: return "Illegal [] range";
    case RegexGrepC::ERR_NOTHING_BEFORE: return "Illegal ?, +, or * usage";
    case RegexGrepC::ERR_BACKSLASH: return "Illegal backslashes";
    }
    return "";
}

bool isRepeat(char c)
{
    return c == '*' || c == '+' || c == '?';
}

} // namespace

// Builds the node program from the pattern, one level of the grammar per
// member: alternatives (reg), a branch of pieces, a piece (an atom with its
// repetition), an atom.
class RegexGrepC::CompilerC {
public:
    struct FailedT {
        ErrorT error;
    };

    CompilerC(std::vector<unsigned char>& program, const char* pattern) : m_program(program), m_parse(pattern) {}

    // Throws FailedT.
    int compile()
    {
        // The magic byte takes index 0, so the first node is at 1. Pattern "ab" gives BRANCH at 1,
        // EXACTLY at 4 with its text at 7 to 9, and END at 10.
        m_program.assign(1, PROGRAM_MAGIC);
        int flags = WORST;
        reg(false, flags);
        return flags;
    }
    int groups() const { return m_groups; }

private:
    [[noreturn]] static void fail(ErrorT error) { throw FailedT{error}; }

    std::size_t node(unsigned char op)
    {
        const std::size_t at = m_program.size();
        m_program.insert(m_program.end(), {op, 0, 0});
        checkSize();
        return at;
    }
    void byte(unsigned char value)
    {
        m_program.push_back(value);
        checkSize();
    }
    // The node goes in front of the operand that starts at `at`.
    void insert(unsigned char op, std::size_t at)
    {
        // Everything from `at` on moves up by three bytes. Links are distances, so those inside
        // the moved operand stay right; a link from before `at` to behind it would not, which is
        // why piece() inserts before anything is linked to its atom.
        m_program.insert(m_program.begin() + static_cast<std::ptrdiff_t>(at), {op, 0, 0});
        checkSize();
    }
    void checkSize() const
    {
        if (m_program.size() > PROGRAM_SIZE) {
            fail(ERR_INSUFFICIENT);
        }
    }
    std::size_t next(std::size_t at) const
    {
        const std::size_t offset = m_program[at + 1] | (m_program[at + 2] << 8);
        if (offset == 0) {
            return NONE;
        }
        return m_program[at] == OP_BACK ? at - offset : at + offset;
    }
    // Links the last node of the chain that starts at `at` to `target`.
    void tail(std::size_t at, std::size_t target)
    {
        // The last node is the one whose distance is still 0. Only next links are followed, so the
        // operands of branches on the way are not entered.
        std::size_t last = at;
        for (std::size_t scan = next(last); scan != NONE; scan = next(scan)) {
            last = scan;
        }
        const std::size_t offset = m_program[last] == OP_BACK ? last - target : target - last;
        m_program[last + 1] = static_cast<unsigned char>(offset & 0xFF);
        m_program[last + 2] = static_cast<unsigned char>(offset >> 8);
    }
    // tail() on the operand of a branch node; nothing for other nodes.
    void operandTail(std::size_t at, std::size_t target)
    {
        if (at != NONE && m_program[at] == OP_BRANCH) {
            tail(at + NODE_HEADER, target);
        }
    }

    // Parses alternatives up to the closing parenthesis or the end of the pattern. The branches
    // are chained to each other and then to the CLOSE or END node.
    std::size_t reg(bool paren, int& flags)
    {
        flags = HAS_WIDTH;
        std::size_t start = NONE;
        int group = 0;
        if (paren) {
            if (m_groups >= MAX_GROUPS) {
                fail(ERR_MISMATCHED);
            }
            group = ++m_groups;
            start = node(static_cast<unsigned char>(OP_OPEN + group));
        }
        for (;;) {
            int branchFlags = WORST;
            const std::size_t alternative = branch(branchFlags);
            if (start == NONE) {
                start = alternative;
            } else {
                tail(start, alternative);
            }
            // One alternative that can match the empty string is enough for the whole expression
            // to do so.
            if (!(branchFlags & HAS_WIDTH)) {
                flags &= ~HAS_WIDTH;
            }
            flags |= branchFlags & SP_START;
            if (*m_parse != '|') {
                break;
            }
            ++m_parse;
        }
        const std::size_t ender = node(static_cast<unsigned char>(paren ? OP_CLOSE + group : OP_END));
        tail(start, ender);
        // The contents of each branch must go on to the end node too; otherwise a matched
        // alternative would have no way to the rest of the program.
        for (std::size_t scan = start; scan != NONE; scan = next(scan)) {
            operandTail(scan, ender);
        }
        if (paren) {
            if (*m_parse != ')') {
                fail(ERR_MISMATCHED);
            }
            ++m_parse;
        } else if (*m_parse != '\0') {
            fail(*m_parse == ')' ? ERR_MISMATCHED : ERR_PARSE);
        }
        return start;
    }

    // Chains pieces until '|', ')' or the end of the pattern. One piece with width gives the whole
    // branch width, but only the first piece decides whether the branch starts with a repetition.
    std::size_t branch(int& flags)
    {
        flags = WORST;
        const std::size_t start = node(OP_BRANCH);
        std::size_t chain = NONE;
        while (*m_parse != '\0' && *m_parse != '|' && *m_parse != ')') {
            int pieceFlags = WORST;
            const std::size_t latest = piece(pieceFlags);
            flags |= pieceFlags & HAS_WIDTH;
            if (chain == NONE) {
                flags |= pieceFlags & SP_START;
            } else {
                tail(chain, latest);
            }
            chain = latest;
        }
        // An empty alternative, as in "(a|)", still needs a node to run through.
        if (chain == NONE) {
            node(OP_NOTHING);
        }
        return start;
    }

    std::size_t piece(int& flags)
    {
        int atomFlags = WORST;
        const std::size_t start = atom(atomFlags);
        const char op = *m_parse;
        if (!isRepeat(op)) {
            flags = atomFlags;
            return start;
        }
        // A repeated atom has to consume something, or the loop through BACK could go round
        // forever on the same character. So "(a*)*" is refused, while '?' needs no loop and may
        // follow such an atom.
        if (!(atomFlags & HAS_WIDTH) && op != '?') {
            fail(ERR_EMPTY_REPEAT);
        }
        flags = op == '+' ? (WORST | HAS_WIDTH) : (WORST | SP_START);
        // A one-character atom is counted in place by STAR; anything longer needs the loop of
        // branches below.
        if (op == '*' && (atomFlags & SIMPLE)) {
            insert(OP_STAR, start);
        } else if (op == '*') {
            // (x loop back) or nothing
            insert(OP_BRANCH, start);
            // The first call ends x with a BACK node, the second links that BACK to the branch at
            // `start`. The order matters, since the second call has to find BACK as the last node
            // of the operand.
            operandTail(start, node(OP_BACK));
            operandTail(start, start);
            tail(start, node(OP_BRANCH));
            tail(start, node(OP_NOTHING));
        } else if (op == '+' && (atomFlags & SIMPLE)) {
            insert(OP_PLUS, start);
        } else if (op == '+') {
            // x, then (loop back or nothing)
            const std::size_t loop = node(OP_BRANCH);
            // x runs once before the choice is reached. The first branch holds only BACK, which
            // leads to x again; the second is empty and goes on.
            tail(start, loop);
            tail(node(OP_BACK), start);
            tail(loop, node(OP_BRANCH));
            tail(start, node(OP_NOTHING));
        } else {
            // (x) or nothing, x tried first
            insert(OP_BRANCH, start);
            // The second branch is empty. Both it and the end of x are then linked to the same
            // NOTHING node, where the rest of the pattern is joined on.
            tail(start, node(OP_BRANCH));
            const std::size_t nothing = node(OP_NOTHING);
            tail(start, nothing);
            operandTail(start, nothing);
        }
        ++m_parse;
        // A second repetition directly after the first, as in "a**", is refused.
        if (isRepeat(*m_parse)) {
            fail(ERR_NESTING);
        }
        return start;
    }

    std::size_t atom(int& flags)
    {
        flags = WORST;
        const char c = *m_parse;
        switch (c) {
        case '\0':
        case '|':
        case ')':
            // branch() stops at these characters before it asks for a piece, so they do not
            // normally get here.
            fail(ERR_PARSE);
        case '?':
        case '+':
        case '*':
            fail(ERR_NOTHING_BEFORE);
        case '^':
            ++m_parse;
            return node(OP_BOL);
        case '$':
            ++m_parse;
            return node(OP_EOL);
        case '.':
            ++m_parse;
            flags |= HAS_WIDTH | SIMPLE;
            return node(OP_ANY);
        case '[':
            ++m_parse;
            flags |= HAS_WIDTH | SIMPLE;
            return set();
        case '(': {
            ++m_parse;
            int groupFlags = WORST;
            const std::size_t start = reg(true, groupFlags);
            // A group passes on its width but never SIMPLE, so even "(a)*" is compiled as a loop.
            flags |= groupFlags & (HAS_WIDTH | SP_START);
            return start;
        }
        case '\\': {
            ++m_parse;
            if (*m_parse == '\0') {
                fail(ERR_BACKSLASH);
            }
            // The escaped character becomes a text of its own, whatever it is; there are no
            // special escapes.
            const std::size_t start = node(OP_EXACTLY);
            byte(static_cast<unsigned char>(*m_parse++));
            byte('\0');
            flags |= HAS_WIDTH | SIMPLE;
            return start;
        }
        default:
            return literal(flags);
        }
    }

    // Writes the members of the set out one by one as a NUL-terminated text, which the matcher
    // searches with strchr().
    std::size_t set()
    {
        std::size_t start = NONE;
        if (*m_parse == '^') {
            start = node(OP_ANYBUT);
            ++m_parse;
        } else {
            start = node(OP_ANYOF);
        }
        // Directly after '[' or '[^' these two stand for themselves, as there is nothing yet to
        // close or to begin a range.
        if (*m_parse == ']' || *m_parse == '-') {
            byte(static_cast<unsigned char>(*m_parse++));
        }
        while (*m_parse != '\0' && *m_parse != ']') {
            if (*m_parse != '-') {
                byte(static_cast<unsigned char>(*m_parse++));
                continue;
            }
            ++m_parse;
            if (*m_parse == ']' || *m_parse == '\0') {
                byte('-');
                continue;
            }
            // The character before the '-' is already in the set, so the range adds only what
            // follows it: "a-c" adds 'b' and 'c', and "a-a" adds nothing.
            const int from = static_cast<unsigned char>(m_parse[-2]);
            const int to = static_cast<unsigned char>(*m_parse++);
            if (to < from) {
                fail(ERR_RANGE);
            }
            for (int member = from + 1; member <= to; ++member) {
                byte(static_cast<unsigned char>(member));
            }
        }
        byte('\0');
        if (*m_parse != ']') {
            fail(ERR_MISMATCHED);
        }
        ++m_parse;
        return start;
    }

    std::size_t literal(int& flags)
    {
        // At least 1, because atom() has dealt with every character of META before coming here.
        // "abc*" is cut to "ab", which leaves 'c' to be the next atom and the only one repeated.
        std::size_t length = std::strcspn(m_parse, META);
        // Only the last character before a repetition is repeated.
        if (length > 1 && isRepeat(m_parse[length])) {
            --length;
        }
        flags |= HAS_WIDTH;
        if (length == 1) {
            flags |= SIMPLE;
        }
        const std::size_t start = node(OP_EXACTLY);
        for (std::size_t i = 0; i < length; ++i) {
            byte(static_cast<unsigned char>(*m_parse++));
        }
        byte('\0');
        return start;
    }

    std::vector<unsigned char>& m_program;
    const char* m_parse;
    int m_groups = 0;
};

RegexGrepC::RegexGrepC(const char* pattern)
{
    if (pattern == nullptr) {
        error(ERR_INVALID_ARGUMENT);
        m_compileError = m_lastError;
        // Counted as a second error: m_lastError ends as the general text, while m_compileError
        // keeps the specific one.
        error(ERR_INSUFFICIENT);
        return;
    }
    CompilerC compiler(m_program, pattern);
    int flags = WORST;
    try {
        flags = compiler.compile();
    } catch (const CompilerC::FailedT& failed) {
        // An empty program is the mark of a failed pattern that is_reg_exp_present() tests for.
        m_program.clear();
        if (failed.error != ERR_INSUFFICIENT) {
            error(failed.error);
        }
        error(ERR_INSUFFICIENT);
        m_compileError = errorText(failed.error);
        return;
    }
    m_groups = compiler.groups();

    // With one alternative at the top, what every match must begin with or
    // contain.
    const std::size_t first = 1;
    // The first branch leads straight to END only if there is no second alternative. With "ab|cd"
    // none of the shortcuts would hold for every match.
    if (nextNode(first) != NONE && m_program[nextNode(first)] == OP_END) {
        const std::size_t start = first + NODE_HEADER;
        if (m_program[start] == OP_EXACTLY) {
            m_firstChar = static_cast<unsigned char>(operand(start)[0]);
        } else if (m_program[start] == OP_BOL) {
            m_anchored = true;
        }
        // Patterns such as ".*abc" have no fixed first character and are costly to try at each
        // start, so the longest plain text in the chain is looked for first; here a line without
        // "abc" is turned down at once. Of equally long texts the last is kept. Texts inside
        // branches are not on this chain, which is right, as they may be absent from a match.
        if (flags & SP_START) {
            for (std::size_t scan = start; scan != NONE; scan = nextNode(scan)) {
                if (m_program[scan] == OP_EXACTLY && std::strlen(operand(scan)) >= m_mustContain.size()) {
                    m_mustContain = operand(scan);
                }
            }
        }
    }
}

void RegexGrepC::error(ErrorT number)
{
    ++m_errorCount;
    m_lastError = errorText(number);
}

std::size_t RegexGrepC::nextNode(std::size_t node) const
{
    const std::size_t offset = m_program[node + 1] | (m_program[node + 2] << 8);
    if (offset == 0) {
        return NONE;
    }
    return m_program[node] == OP_BACK ? node - offset : node + offset;
}

const char* RegexGrepC::operand(std::size_t node) const
{
    return reinterpret_cast<const char*>(m_program.data() + node + NODE_HEADER);
}

int RegexGrepC::is_reg_exp_present(const char* text)
{
    if (text == nullptr) {
        error(ERR_INVALID_ARGUMENT);
        return 0;
    }
    // A pattern that did not compile is no new error here; it just does not match.
    if (m_program.empty()) {
        return 0;
    }
    if (m_program[0] != PROGRAM_MAGIC) {
        error(ERR_PARSE);
        return 0;
    }
    if (!m_mustContain.empty() && std::strstr(text, m_mustContain.c_str()) == nullptr) {
        return 0;
    }
    if (m_anchored) {
        // An anchored pattern can match at the line start only, so one attempt is enough.
        return matchHere(1, text, text) ? 1 : 0;
    }
    // The end of the text is tried as a start as well, so that "$" or "a*" matches an empty line.
    for (const char* start = text;; ++start) {
        if ((m_firstChar < 0 || static_cast<unsigned char>(*start) == m_firstChar) && matchHere(1, start, text)) {
            return 1;
        }
        if (*start == '\0') {
            return 0;
        }
    }
}

// Counts how many characters in a row the simple node accepts, without regard to what follows;
// matchHere() gives characters back if the rest does not fit.
std::size_t RegexGrepC::repeatCount(std::size_t node, const char* at) const
{
    const char* scan = at;
    switch (m_program[node]) {
    case OP_ANY:
        scan += std::strlen(scan);
        break;
    case OP_EXACTLY:
        while (*scan != '\0' && *scan == operand(node)[0]) {
            ++scan;
        }
        break;
    case OP_ANYOF:
        // The NUL is tested first because strchr() also finds the terminator and would carry the
        // scan past the end of the text.
        while (*scan != '\0' && std::strchr(operand(node), *scan) != nullptr) {
            ++scan;
        }
        break;
    case OP_ANYBUT:
        while (*scan != '\0' && std::strchr(operand(node), *scan) == nullptr) {
            ++scan;
        }
        break;
    default:
        return NONE;
    }
    return static_cast<std::size_t>(scan - at);
}

// Follows the program from `node` with the text at `at` and returns true only when END is reached.
// Plain nodes are handled in the loop; choices call the method again for all of the remaining
// program, so a failed try leaves this call's own `at` unchanged and the next can start from it.
bool RegexGrepC::matchHere(std::size_t node, const char* at, const char* lineStart)
{
    for (std::size_t scan = node; scan != NONE;) {
        const std::size_t next = nextNode(scan);
        const unsigned char op = m_program[scan];
        switch (op) {
        case OP_BOL:
            if (at != lineStart) {
                return false;
            }
            break;
        case OP_EOL:
            if (*at != '\0') {
                return false;
            }
            break;
        case OP_ANY:
            if (*at == '\0') {
                return false;
            }
            ++at;
            break;
        case OP_EXACTLY: {
            const char* text = operand(scan);
            const std::size_t length = std::strlen(text);
            // strncmp() stops at the end of a shorter line, so nothing behind the NUL is read.
            if (std::strncmp(text, at, length) != 0) {
                return false;
            }
            at += length;
            break;
        }
        case OP_ANYOF:
            if (*at == '\0' || std::strchr(operand(scan), *at) == nullptr) {
                return false;
            }
            ++at;
            break;
        case OP_ANYBUT:
            if (*at == '\0' || std::strchr(operand(scan), *at) != nullptr) {
                return false;
            }
            ++at;
            break;
        case OP_NOTHING:
        // BACK matches nothing itself; `next` already points backwards to the start of the loop.
        case OP_BACK:
            break;
        case OP_BRANCH:
            if (next == NONE || m_program[next] != OP_BRANCH) {
                scan = scan + NODE_HEADER; // one alternative: no choice
                continue;
            }
            for (std::size_t alternative = scan; alternative != NONE && m_program[alternative] == OP_BRANCH;
                 alternative = nextNode(alternative)) {
                // The operand is linked on to what follows the group, so true means that the whole
                // rest fits, not just this alternative. Alternatives are tried in pattern order.
                if (matchHere(alternative + NODE_HEADER, at, lineStart)) {
                    return true;
                }
            }
            return false;
        case OP_STAR:
        case OP_PLUS: {
            // The longest run first, then one character less at a time.
            const int following =
                next != NONE && m_program[next] == OP_EXACTLY ? static_cast<unsigned char>(operand(next)[0]) : -1;
            // For "a*ab" on "aaab" the count starts at 3, where 'b' is not the expected 'a'; with
            // 2 the rest "ab" fits and the match succeeds.
            const std::size_t least = op == OP_STAR ? 0 : 1;
            std::size_t count = repeatCount(scan + NODE_HEADER, at);
            if (count == NONE) {
                error(ERR_PARSE);
                return false;
            }
            for (;; --count) {
                if (count < least) {
                    return false;
                }
                // Comparing the next character first saves a recursive call for run lengths that
                // cannot work.
                if ((following < 0 || static_cast<unsigned char>(at[count]) == following) &&
                    matchHere(next, at + count, lineStart)) {
                    return true;
                }
                // Leaves before the unsigned count would wrap round below 0.
                if (count == 0) {
                    return false;
                }
            }
        }
        case OP_END:
            return true;
        default:
            if (op >= OP_OPEN && op < OP_OPEN + 1 + MAX_GROUPS) {
                break; // groups only group
            }
            if (op >= OP_CLOSE && op < OP_CLOSE + 1 + MAX_GROUPS) {
                break;
            }
            error(ERR_PARSE); // a damaged program
            return false;
        }
        scan = next;
    }
    // Reached only when a chain ends without an END node, which a complete program does not do.
    error(ERR_PARSE);
    return false;
}

} // namespace CDV::ASC
