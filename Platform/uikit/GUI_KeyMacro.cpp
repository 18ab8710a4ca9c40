/*
 * Writes key codes to a text file as they arrive and reads such a file back into a list. One
 * process-wide instance holds the open file, and its mutex covers each use of it. A null file
 * pointer means that no recording runs, and keys are then dropped. Reading is static and uses none
 * of that state.
 */
#include "uikit/GUI_KeyMacro.h"

#include <cerrno>
#include <cstring>

namespace GUI {

KeyMacroC& KeyMacroC::instance()
{
    static KeyMacroC macro;
    return macro;
}

int KeyMacroC::startRecording(const char* path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_file = std::fopen(path, "w");
    if (m_file == nullptr) {
        return errno != 0 ? errno : EIO;
    }
    return 0;
}

void KeyMacroC::stopRecording()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void KeyMacroC::record(uint16_t key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file != nullptr) {
        // Flushed per key so that a run that ends abruptly keeps its macro.
        std::fprintf(m_file, "KEY %u\n", static_cast<unsigned>(key));
        std::fflush(m_file);
    }
}

bool KeyMacroC::readFile(const char* path, std::vector<uint16_t>& keys, std::string& reason)
{
    keys.clear();
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        reason = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    char line[64];
    unsigned number = 0;
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, file) != nullptr) {
        ++number;
        unsigned code = 0;
        char rest = 0;
        const int fields = std::sscanf(line, "KEY %u %c", &code, &rest);
        if (line[0] == '\n' || line[0] == '\0') {
            continue;
        }
        // Nothing may follow the code: "KEY 620" yields one field, "KEY 620 x" two. A line without
        // a newline passes only at the end of the file; elsewhere it overran the buffer, and its
        // tail would be read as a further line.
        if (fields != 1 || code > 0xFFFF || (std::strchr(line, '\n') == nullptr && !std::feof(file))) {
            reason = std::string(path) + ", line " + std::to_string(number) + ": not \"KEY <code>\"";
            ok = false;
            break;
        }
        keys.push_back(static_cast<uint16_t>(code));
    }
    std::fclose(file);
    return ok;
}

} // namespace GUI
