#pragma once
// The settings model of an application: where its settings record lives in
// the configuration set (application number, key, version), the values
// every application has (display mask, log file and format file), and
// whether the record has been read. Applications derive their settings
// models from it.
//
// Decisions of this stand-in:
// - A display mask is at most MAX_DISPLAY_MASK characters; a longer one is
//   cut.
// - The loaded flag says the model holds the set's settings (read from the
//   record or the defaults put in their place); AppConfigControllerC sets
//   it when it loads.
// - The log-file and format-file paths are where the application writes;
//   only their names belong to the stored settings.
// - The settings record lives in the configuration set of the model's
//   proxy (empty: the active set). The configuration-set name is the name
//   the pages show for that set.
// - Reference counted like every screen model (GUI_Model.h).
//
// The log file (GenerateLogfile). With log-file generation on, each run of
// the application adds one section to the plain text file named by the log
// file name (UTF-8, lines ending in "\n"), in the job folder of the device
// that holds the job; earlier sections are kept. The format file is not
// read: every section has the one layout below, whatever format file is
// named. A section:
//
//     [<application id>] <job name> <date and time written, YYYY-MM-DD hh:mm:ss>
//     <point id>;<first ordinate>;<second ordinate>;<third ordinate or empty>
//       <key>=<value>
//       ...
//     (one point line, with its result's values below it, for every point
//      result the run's application record stored, in the order stored)
//     <count> results
//     (an empty line)
//
// Ordinates with four decimals as stored (northing and easting, or latitude
// and longitude in radians with ten); values in the result record's key
// order: numbers with six decimals, texts as they are, flags as "yes" or
// "no". The file is replaced whole (written beside, flushed, renamed), so
// a run's section is in it entire or not at all; the job keeps every
// result either way.
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigBase.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"
#include "utilkit/UTL_TextTable.h"

namespace ODM {
class DbApplicationRefC;
class DbDatabaseC;
}

namespace ABL {

class AppConfigModelC : public GUI::ModelC {
public:
    static constexpr std::size_t MAX_DISPLAY_MASK = 13;

    void SetConfigKey(unsigned long key) { m_key = key; }
    unsigned long GetConfigKey() const { return m_key; }
    void SetConfigVersionNumber(unsigned long version) { m_version = version; }
    unsigned long GetConfigVersionNumber() const { return m_version; }
    void SetApplicationNumber(unsigned long number) { m_application = number; }
    unsigned long GetApplicationNumber() const { return m_application; }
    void SetAppName(unsigned short token) { m_nameTok = token; }
    unsigned short GetAppName() const { return m_nameTok; }

    virtual void SetDisplayMask(const StringC& mask);
    virtual StringC GetDisplayMask() const { return m_displayMask; }

    void SetLogFileGeneration(bool on) { m_logFile = on; }
    bool IsLogFileGeneration() const { return m_logFile; }
    void SetLogFileName(const StringC& name) { m_logFileName = name; }
    const StringC& GetLogFileName() const { return m_logFileName; }
    void SetLogFilePath(const StringC& path) { m_logFilePath = path; }
    const StringC& GetLogFilePath() const { return m_logFilePath; }
    void SetFormatFileName(const StringC& name) { m_formatFileName = name; }
    const StringC& GetFormatFileName() const { return m_formatFileName; }
    void SetFormatFilePath(const StringC& path) { m_formatFilePath = path; }
    const StringC& GetFormatFilePath() const { return m_formatFilePath; }

    CCF::ConfigSetProxyPtrT GetConfigSetProxy() const { return m_proxy; }
    void SetConfigSetProxy(const CCF::ConfigSetProxyPtrT& proxy) { m_proxy = proxy; }
    void SetConfigSetName(const StringC& name) { m_configSetName = name; }
    const StringC& GetConfigSetName() const { return m_configSetName; }
    bool IsConfigLoaded() const { return m_loaded; }
    void SetConfigLoaded(bool loaded) { m_loaded = loaded; }

    // With log-file generation on, adds the section of `application`'s run
    // in `database` to the log file (above). True when written, or when
    // generation is off; false, the reason in the trace log
    // (UTL_LogManagement.h), when the job cannot be read or the file not
    // written.
    [[nodiscard]] bool GenerateLogfile(ODM::DbDatabaseC* database, const ODM::DbApplicationRefC& application) const;

private:
    unsigned long m_key = 0;
    unsigned long m_version = 0;
    unsigned long m_application = 0;
    unsigned short m_nameTok = UTL::TextTableC::NO_TEXT;
    StringC m_displayMask;
    bool m_logFile = false;
    StringC m_logFileName;
    StringC m_logFilePath;
    StringC m_formatFileName;
    StringC m_formatFilePath;
    CCF::ConfigSetProxyPtrT m_proxy;
    StringC m_configSetName;
    bool m_loaded = false;
};

} // namespace ABL
