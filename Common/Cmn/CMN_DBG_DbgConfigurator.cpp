/*
 * Reads debug.def once per phase and turns its lines into switches on other parts of the firmware.
 * processConfig passes each line that is not skipped to the virtual interpretLine, which picks the
 * command by its prefix and hands LOG and ECHO to their own parsers. These cut words out of the
 * line buffer in place. The connected hardware and configurator are optional and tested before
 * use. The echo flag outlives a phase, so it also governs messages of later lines and of the next
 * phase.
 */
#include "Cmn/CMN_DBG_DbgConfigurator.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Net/BSS_NET_PPPAdapter.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cmn/CMN_SystemWatchdog.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/FixedText.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace CMN::DBG {

using OS::startsWith;

namespace {

constexpr const char* DEBUG_DIRECTORY = "dbg/";
constexpr const char* FILE_NAME = "debug.def";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isSkipped(const char* line)
{
    // strchr also finds the terminator of its set, so an empty line would match there too; the
    // first test states that case openly.
    return line[0] == '\0' || std::strchr("#;/\r\n\t ", line[0]) != nullptr;
}

bool startsWithAny(const char* text, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes) {
        if (startsWith(text, p)) {
            return true;
        }
    }
    return false;
}

} // namespace

DbgConfiguratorC::DbgConfiguratorC(long) {}

DbgConfiguratorC::~DbgConfiguratorC()
{
    BSS::DBG::DbgLogMgrC::cleanup();
}

void DbgConfiguratorC::echo(const char* format, ...)
{
    if (!m_bEcho) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

std::string DbgConfiguratorC::getDebugDirectory()
{
    // The two parts are joined without a separator, so the start-up path has to end in one.
    return std::string(BSS::HAL::PathMapC::getStartupPath()) + DEBUG_DIRECTORY;
}

std::string DbgConfiguratorC::getFilePath()
{
    return getDebugDirectory() + FILE_NAME;
}

// Judges the name by its parts alone, without looking at the disk. "log/a..b.txt" passes because
// no part equals "..", while "log/../a.txt" is refused although it would stay inside. An empty
// name is refused as well.
bool DbgConfiguratorC::isInsideDebugDirectory(const char* name)
{
    const std::filesystem::path relative(name);
    bool inside = !relative.empty() && relative.is_relative();
    for (const auto& part : relative) {
        inside = inside && part != "..";
    }
    if (!inside) {
        std::printf("debug.def: refused the log file %s, which lies outside %s\n", name, getDebugDirectory().c_str());
    }
    return inside;
}

void DbgConfiguratorC::processConfig(CfgPhaseT phase)
{
    // Done before the file is opened, so the developer symbols do not depend on debug.def being
    // there.
    if (phase == PHASE_INIT && m_poHardware != nullptr &&
        m_poHardware->getNvRamController()->shallDevSymbolsBeAdded()) {
        addDeveloperSymbols();
    }
    std::FILE* file = std::fopen(getFilePath().c_str(), "r");
    if (file == nullptr) {
        return;
    }
    char line[MAX_LINE + 1];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        // interpretLine may write terminators into the buffer; the next fgets refills it, so no
        // command may keep a pointer into it.
        if (!isSkipped(line)) {
            interpretLine(line, phase);
        }
    }
    std::fclose(file);
}

char* DbgConfiguratorC::argumentsOf(char* line, const char* keyword)
{
    if (!startsWith(line, keyword)) {
        return nullptr;
    }
    char* cursor = line + std::strlen(keyword);
    // The keyword has to end here: "LOG x" yields "x", but "LOGFILE x" yields null.
    if (!isBlank(*cursor)) {
        return nullptr;
    }
    while (isBlank(*cursor)) {
        ++cursor;
    }
    return cursor;
}

char* DbgConfiguratorC::nextWord(char*& cursor)
{
    char* word = cursor;
    while (*cursor != '\0' && !isBlank(*cursor)) {
        ++cursor;
    }
    // A word that runs to the end of the text is no match, because a further argument must follow.
    // "Component  a.log" returns "Component" and leaves the cursor at "a.log"; a lone "Component"
    // returns null, with the cursor already moved to its end.
    if (cursor == word || !isBlank(*cursor)) {
        return nullptr;
    }
    *cursor++ = '\0';
    while (isBlank(*cursor)) {
        ++cursor;
    }
    return word;
}

bool DbgConfiguratorC::interpretLog(char* line, CfgPhaseT phase)
{
    char* cursor = argumentsOf(line, "LOG");
    char* name = cursor != nullptr ? nextWord(cursor) : nullptr;
    if (name == nullptr) {
        return false;
    }
    // Ends the file name at the first blank or line end, so a name cannot contain blanks and the
    // newline kept by fgets is dropped.
    const size_t length = std::strcspn(cursor, " \t\r\n");
    if (length == 0) {
        return false;
    }
    cursor[length] = '\0';
    // The files are added in the first phase only. In the second the line is still parsed and
    // answered with true, so it counts as a command without adding the file twice.
    if (phase == PHASE_INIT) {
        echo("init) LOG %s %s\n", name, cursor);
        if (isInsideDebugDirectory(cursor)) {
            BSS::DBG::DbgLogMgrC::addFile(name, cursor);
        }
    }
    return true;
}

bool DbgConfiguratorC::interpretEcho(char* line, CfgPhaseT phase)
{
    const char* value = argumentsOf(line, "ECHO");
    if (value == nullptr) {
        return false;
    }
    // Only the start of the value counts, so "yes" and "1" both switch on. The words are needed
    // because "on" and "off" share a first letter, which is therefore in neither set. The test for
    // an empty value matters since strchr would find the terminator and report a match.
    if (startsWithAny(value, {"on", "ON", "On"}) || (*value != '\0' && std::strchr("yYjJtTe1", *value) != nullptr)) {
        // Set before the message, which would otherwise be suppressed by the flag it announces.
        m_bEcho = true;
        echo("%s) ECHO on\n", phaseName(phase));
        return true;
    }
    if (startsWithAny(value, {"off", "OFF", "Off"}) || (*value != '\0' && std::strchr("nNfFdD0", *value) != nullptr)) {
        m_bEcho = false;
        return true;
    }
    return false;
}

// Commands bound to one phase answer false in the other, except DISABLE WATCHDOG and LOG, which
// answer true in both. processConfig ignores the result; it serves a caller that tries several
// readers in turn.
bool DbgConfiguratorC::interpretLine(char* line, CfgPhaseT phase)
{
    if (startsWith(line, "DISABLE WATCHDOG")) {
        if (phase == PHASE_INIT) {
            SystemWatchdogC::disable();
            echo("DISABLE WATCHDOG: system watchdog disabled.\n");
        }
        return true;
    }
    if (startsWith(line, "LOG")) {
        return interpretLog(line, phase);
    }
    if (startsWith(line, "ECHO")) {
        return interpretEcho(line, phase);
    }
    if (startsWith(line, "SAFE STARTUP MODE")) {
        if (phase != PHASE_INIT) {
            return false;
        }
        if (m_poConfigurator != nullptr) {
            m_poConfigurator->activateSafeMode();
        }
        return true;
    }
    long port = 0;
    // A blank in the format matches any run of white space, so "PORT GUI   3" gives port 3.
    // Without a number the result is not 1 and the line goes on to the next tests.
    if (std::sscanf(line, "PORT GUI %ld", &port) == 1) {
        if (phase != PHASE_POSTINIT) {
            return false;
        }
        echo("postinit) PORT GUI %ld\n", port);
        reserveTerminalPort(port);
        return true;
    }
    if (startsWith(line, "PPP DEBUG")) {
        if (phase != PHASE_INIT) {
            return false;
        }
        BSS::NET::PPPAdapterC::setDebugMode(true);
        return true;
    }
    if (startsWith(line, "PPP DRIVER_DEBUG")) {
        if (phase != PHASE_INIT) {
            return false;
        }
        BSS::NET::PPPAdapterC::setDriverDebugMode(true);
        return true;
    }
    return false;
}

void DbgConfiguratorC::reserveTerminalPort(long port)
{
    CCF::ITF::CommonInterfControllerC* interfaces =
        m_poConfigurator != nullptr ? m_poConfigurator->getCommonInterfaceController() : nullptr;
    // The order matters: the pointer is tested before the call, and the range before the cast,
    // which would turn port 256 into 0 and close the wrong port.
    if (interfaces == nullptr || port < 0 || port > UCHAR_MAX ||
        interfaces->closePort(static_cast<unsigned char>(port)) != CPI::RC_OK) {
        echo("PORT GUI: port %ld cannot be kept for the controller terminal\n", port);
    }
}

void DbgConfiguratorC::getDebugFuncKeys(char16_t (*labels)[FUNC_KEY_LABEL])
{
    static constexpr const char16_t* LABELS[FUNC_KEYS] = {u" WDBt", u"SHELL", u"  2  ", u"  3  ", u"  4  ", u"  5  ",
                                                          u"  6  ", u"  7  ", u"  8  ", u"  9  ", u" 10  "};
    for (unsigned key = 0; key < FUNC_KEYS; ++key) {
        // Copies a fixed six characters, terminator included, so every label must be exactly five
        // characters long; a shorter literal would be read past its end. The caller provides
        // FUNC_KEYS rows.
        std::char_traits<char16_t>::copy(labels[key], LABELS[key], FUNC_KEY_LABEL);
    }
}

void DbgConfiguratorC::onDebugFuncKeyPressed(unsigned char key, const char16_t* label, char16_t* reply)
{
    // Keys 0 and 1 get no answer here and leave the reply untouched.
    if (key < 2 || key > 10) {
        return;
    }
    // Key 4 with the label "  4  " gives "4:", a line feed and two blanks. The reply needs room
    // for five characters and the label at least two.
    reply[0] = static_cast<char16_t>(u'0' + key);
    reply[1] = u':';
    reply[2] = u'\n';
    reply[3] = label[0];
    reply[4] = label[1];
}

} // namespace CMN::DBG
