/*
 * Fills a roads settings model from its stored record and fills it again whenever the whole
 * configuration changes. LoadConfigData chooses between Load, which reads the elements in stored
 * order, and Init, which sets defaults. The read helpers take the present value as input, so an
 * element the archive does not deliver leaves the setting as it was.
 */
#include "WYM_BaseConfigModel.h"

#include "Ccf/CCF_ConfigBase.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "appframe/ABL_FrameworkSubjects.h"

#include <array>

namespace WYM {

BaseConfigModelC::BaseConfigModelC() : m_configSetObserver(&BaseConfigModelC::OnConfigSetChanged, this)
{
    SetApplicationNumber(APPLICATION_NUMBER);
    SetConfigVersionNumber(CONFIG_VERSION);
    // Attached last: a whole-configuration event runs LoadConfigData, which needs the application
    // number and version set above.
    m_configSetObserver.Attach(ABL::GetConfigSubject());
}

BaseConfigModelC::~BaseConfigModelC() { m_configSetObserver.Detach(); }

void BaseConfigModelC::ReadString(CPI::ArchiveC& archive, StringC& value)
{
    // The archive gets a bare pointer and no length, so the buffer must hold its longest read.
    static_assert(READ_BUFFER * sizeof(char16_t) >= CPI::ArchiveC::MAX_READ_STRING);
    std::array<char16_t, READ_BUFFER> buffer{};
    const uint32_t before = archive.GetReadPosition();
    archive >> buffer.data();
    // An unmoved read position means no text was taken; an empty stored text moves it and does
    // replace the value.
    if (archive.GetReadPosition() != before) {
        buffer.back() = 0;
        value = StringC(buffer.data());
    }
}

long BaseConfigModelC::ReadElement(CPI::ArchiveC& archive, long current)
{
    unsigned short value = static_cast<unsigned short>(current);
    archive >> value;
    return value;
}

long BaseConfigModelC::ReadChoice(CPI::ArchiveC& archive, long current, std::initializer_list<long> values,
                                  long fallback)
{
    // The list also judges a kept `current`: 7 with nothing read and values {0, 1} gives
    // `fallback`.
    const long value = ReadElement(archive, current);
    for (long allowed : values) {
        if (value == allowed) {
            return value;
        }
    }
    return fallback;
}

bool BaseConfigModelC::Load(CPI::ArchiveC* archive)
{
    if (archive == nullptr) {
        return false;
    }
    bool logFile = IsLogFileGeneration();
    *archive >> logFile;
    SetLogFileGeneration(logFile);
    StringC logFileName = GetLogFileName();
    ReadString(*archive, logFileName);
    SetLogFileName(logFileName);
    StringC formatFileName = GetFormatFileName();
    ReadString(*archive, formatFileName);
    SetFormatFileName(formatFileName);
    return true;
}

bool BaseConfigModelC::LoadConfigData()
{
    CPI::ConfigSetArchiveC archive =
        ABL::ConfigSetRecord(GetApplicationNumber(), GetConfigKey(), GetConfigSetProxy());
    const bool readable = GetConfigSetProxy() || ABL::IsUserSetActive();
    if (readable && ABL::LoadRecordOfVersion(archive, GetConfigVersionNumber())) {
        SetConfigLoaded(Load(&archive));
        return IsConfigLoaded();
    }
    Init();
    SetConfigLoaded(true);
    return true;
}

void BaseConfigModelC::OnConfigSetChanged(unsigned short /*event*/, unsigned long param)
{
    if (param == CCF::WHOLE_CONFIG_EVENT) {
        (void)LoadConfigData(); // the outcome is the loaded flag
    }
}

} // namespace WYM
