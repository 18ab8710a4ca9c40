#pragma once
// Reader of the debug configuration file "<start-up path>/dbg/debug.def":
// one command a line, read once before the configurator is configured
// ("init") and once after ("postinit"). Lines starting with '#', ';', '/',
// a blank, a tab or a line end are skipped, so a command is never
// indented. The device's reader tries its own commands first. The same
// object labels and answers the debug function keys.
//
// File names in LOG lines lie below the debug directory's log folder: an
// absolute name or one that climbs out with ".." is refused and reported.
#include <string>

namespace BSS::HAL {
class HardwareControllerC;
}
namespace CCF {
class CommonConfiguratorC;
}

namespace CMN::DBG {

class DbgConfiguratorC {
public:
    enum CfgPhaseT { PHASE_INIT = 0, PHASE_POSTINIT = 1 };
    static constexpr unsigned FUNC_KEYS = 11;
    static constexpr unsigned FUNC_KEY_LABEL = 6; // 5 characters and the terminator
    static constexpr unsigned MAX_LINE = 255;

    explicit DbgConfiguratorC(long unused = 0);
    // Closes every debug log file.
    virtual ~DbgConfiguratorC();
    DbgConfiguratorC(const DbgConfiguratorC&) = delete;
    DbgConfiguratorC& operator=(const DbgConfiguratorC&) = delete;

    // Prints like printf while the echo flag is set.
    virtual void echo(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void getDebugFuncKeys(char16_t (*labels)[FUNC_KEY_LABEL]);
    // Writes the reply's first characters; no terminator.
    virtual void onDebugFuncKeyPressed(unsigned char key, const char16_t* label, char16_t* reply);
    virtual void addDeveloperSymbols() {}
    // True when the line was a command.
    virtual bool interpretLine(char* line, CfgPhaseT phase);

    // Reads the whole file for the phase; a missing file is no error.
    void processConfig(CfgPhaseT phase);

    void connect(CCF::CommonConfiguratorC& configurator) { m_poConfigurator = &configurator; }
    void disconnect(CCF::CommonConfiguratorC&) { m_poConfigurator = nullptr; }
    void connect(BSS::HAL::HardwareControllerC& hardware) { m_poHardware = &hardware; }
    void disconnect(BSS::HAL::HardwareControllerC&) { m_poHardware = nullptr; }

    bool isEchoOn() const { return m_bEcho; }
    // The file's full path on the host.
    static std::string getFilePath();
    // The directory the file lies in.
    static std::string getDebugDirectory();
    // False (and reported) for a log file name that is absolute or leaves
    // the debug directory.
    static bool isInsideDebugDirectory(const char* name);

protected:
    // The text after `keyword` when the line starts with it followed by a
    // blank or tab, with the blanks and tabs skipped; null otherwise.
    static char* argumentsOf(char* line, const char* keyword);
    // Cuts the next word (up to a blank or tab) off `cursor`; null when it is
    // empty or not followed by a blank or tab.
    static char* nextWord(char*& cursor);
    static const char* phaseName(CfgPhaseT phase) { return phase == PHASE_INIT ? "init" : "postinit"; }

    CCF::CommonConfiguratorC* m_poConfigurator = nullptr;
    BSS::HAL::HardwareControllerC* m_poHardware = nullptr;

private:
    bool interpretLog(char* line, CfgPhaseT phase);
    bool interpretEcho(char* line, CfgPhaseT phase);
    // "PORT GUI n": the configurator's interface controller keeps port n
    // for the controller terminal (no time-out); a port it refuses is echoed.
    void reserveTerminalPort(long port);

    bool m_bEcho = false;
};

} // namespace CMN::DBG
