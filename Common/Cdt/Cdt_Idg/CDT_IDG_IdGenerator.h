#pragma once
// Point identifiers of up to 16 characters: the next id from a running id by
// incrementing the number or character at its end, the id the user typed in
// individual mode, or sensor id + local date and time for a time generator.
// The generator also follows the series of ids the job already holds (the
// latest original id and its wildcard), so searching the job for the latest
// id of a series can start where the series stands.
//
// The template id is the first running id the generator was given (the
// template text); it starts the series and is where the generator returns
// when the job holds none of the series.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Cpi/CPI_IdTemplate.h"

#include <cstdint>
#include <string>

namespace SDI {
class GPSTimeC;
}

namespace CDT::IDG {

class IdGeneratorC {
public:
    static constexpr unsigned MAX_ID_LENGTH = 16; // buffers hold 17 characters

    IdGeneratorC();
    IdGeneratorC(const IdGeneratorC& other);
    IdGeneratorC& operator=(const IdGeneratorC& other);

    // False when the id has nothing to count on: `id` is then the current id
    // again.
    [[nodiscard]] bool GetNextId(char16_t* id, SDI::GPSTimeC* time);
    void GetCurrentRunningId(char16_t* id, SDI::GPSTimeC* time);
    void GetCurrentIndividuialId(char16_t* id);
    // False for an empty id, and for a running id with nothing to count on
    // (it is the current id all the same, handed out unchanged).
    [[nodiscard]] bool SetNewId(const char16_t* id);
    [[nodiscard]] bool SetNewId(const char16_t* id, CPI::eIdTemplateMode mode);
    // False when the job's id is not of the generator's series: the generator
    // goes back to where the series stands.
    [[nodiscard]] bool SetNewIdFromDatabase(const char16_t* id);
    // Called only while the generator is being filled from its file: no lock.
    void SetLatestOriginalId(const char16_t* id);
    void Cancel();
    bool Synchronize(IdGeneratorC& other);
    void GetSearchInformations(char16_t* wildcard, char16_t* lastId, char16_t* nextId,
                               CPI::eIdTemplateIncType* type);
    void GetIdGeneratorAttributes(char16_t* currentId, CPI::eIdTemplateIncType* type, long* increment,
                                  unsigned char* cursor, CPI::eIdTemplateMode* mode);
    // Always true.
    bool SetIncrement(long increment);
    void SetIncrementType(CPI::eIdTemplateIncType type);
    // False for a position beyond the id's MAX_ID_LENGTH characters.
    [[nodiscard]] bool SetCursorPosition(unsigned char position);
    void SetMode(CPI::eIdTemplateMode mode);
    void GetUniqueGeneratorId(unsigned long (&id)[2]);
    void SetUniqueGeneratorId(const unsigned long (&id)[2]);
    void SetTimeMode(bool timeMode);
    // The next request hands out the current id before counting on.
    void SetReturnOnce(bool returnOnce);
    void GetLatestOriginalId(char16_t* id);
    // Every id and the series they started; the generator is then filled anew.
    void ClearStrings();
    // Starts handing out from the current id: nothing before it to take back.
    void Init();

    static void SetSensorId(const char16_t* sensorId);
    static void GetTimeDateId(char16_t* id, SDI::GPSTimeC* time);

    // The parsed form of a running id.
    struct ParsedIdT {
        std::u16string prefix;
        int32_t low = 0;  // last eight digits
        int32_t high = 0; // digits above them
        int16_t width = 0; // digits, and the minus sign
        char16_t character = 0;
        int kind = 0; // 0 nothing to increment, 1 number, 2 character
        std::u16string suffix;
    };

private:
    using Id = std::u16string;

    bool splitRunningId(const Id& id, ParsedIdT& parsed) const;
    bool increment(ParsedIdT& parsed, Id& result) const;
    Id wildcardOf(const ParsedIdT& parsed, const Id& id) const;
    bool setNewCurrentRunningId(const Id& id);
    void setCurrent(const Id& id);
    void copyFrom(const IdGeneratorC& other);

    Id m_currentId;
    ParsedIdT m_parsed;
    Id m_individualId;
    Id m_previousId;
    Id m_templateId;
    Id m_latestOriginalId;
    Id m_seriesWildcard;
    int32_t m_seriesKind = 0;
    uint8_t m_seriesPositive = 0;
    uint8_t m_inSeries = 0;
    CPI::eIdTemplateIncType m_incType = CPI::ID_INC_NUMERIC;
    CPI::eIdTemplateMode m_mode = CPI::ID_MODE_RUNNING;
    CPI::eIdTemplateMode m_lastMode = CPI::ID_MODE_RUNNING;
    int32_t m_increment = 1;
    uint8_t m_cursor = 0;
    uint32_t m_uniqueId[2] = {};
    mutable BSS::TSK::MutexC m_mutex;
    uint8_t m_timeMode = 0;
    uint8_t m_returnOnce = 0;
};

} // namespace CDT::IDG
