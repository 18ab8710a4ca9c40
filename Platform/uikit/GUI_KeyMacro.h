#pragma once
// Key macros: a recording writes every key event the toolkit receives into a
// text file, one line "KEY <code>" each; playing sends the file's keys again
// in their order.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace GUI {

class KeyMacroC {
public:
    // Listener id of the macro recording (the argument of GuiRemoveListener).
    static constexpr int LISTENER_ID = 3;

    static KeyMacroC& instance();

    // Truncates or creates the file; 0 or the error number.
    [[nodiscard]] int startRecording(const char* path);
    void stopRecording();
    void record(uint16_t key);

    // The keys of a macro file. A line that is not "KEY <code>" with a code
    // of 0..65535 makes the file unreadable: `reason` names the line.
    [[nodiscard]] static bool readFile(const char* path, std::vector<uint16_t>& keys, std::string& reason);

private:
    KeyMacroC() = default;

    mutable std::mutex m_mutex;
    std::FILE* m_file = nullptr;
};

} // namespace GUI
