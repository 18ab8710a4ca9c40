#pragma once
// A short history of messages for the user: one line per message, with its
// date and time, in "system/msglog.txt" on the RAM disk. Every 100 lines the
// current file replaces the previous one, "system/msglog1.txt". Message 0 is
// the newest.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

#include <string>

namespace BSS::HAL {
class HardwareControllerC;
}
namespace BSS::TIM {
class YmdhmsC;
}

namespace CDT::LOG {

class MessageLoggerC : public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned char LINES_PER_FILE = 100;
    static constexpr unsigned LINE_BUFFER = 255;
    static constexpr unsigned TEXT_OFFSET = 20;
    // What fits the line buffer beside the date, the newline and the terminator.
    static constexpr unsigned MAX_TEXT_LENGTH = LINE_BUFFER - TEXT_OFFSET - 2;

    MessageLoggerC() = default;
    ~MessageLoggerC() override;

    void connect(BSS::HAL::HardwareControllerC* hardware);
    // Longer texts are cut and line breaks become blanks: one message, one line.
    void logMessage(const char* text);
    // `text` receives at most MAX_TEXT_LENGTH characters and the terminator.
    [[nodiscard]] long getMsg(unsigned char index, BSS::TIM::YmdhmsC& time, char* text);
    unsigned char getMsgCnt() const { return m_available; }
    // RC_NOTOK when a message file stays; the count then shows what is left.
    [[nodiscard]] long deleteMessages();
    BSS::TSK::SubjectC* GetMessageLogSubject() { return &m_subject; }

private:
    // From the files: the lines of the current one, all of them with a previous one.
    void countMessages();

    BSS::HAL::HardwareControllerC* m_hardware = nullptr;
    BSS::TSK::SubjectC m_subject;
    std::string m_currentPath;
    std::string m_previousPath;
    unsigned char m_lines = 0;
    unsigned char m_available = 0;
    BSS::TSK::MutexC m_mutex;
};

} // namespace CDT::LOG
