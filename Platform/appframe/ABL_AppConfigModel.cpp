/*
 * Appends one text section per application run to a log file in the job's folder, and cuts display
 * masks to length. GenerateLogfile checks its input, has runSection read the whole run into a
 * string, has readEarlier fetch what the file holds now, and hands both joined in one buffer to
 * replaceFile. The run is read before the file is looked at, so a job that cannot be read leaves
 * the file as it was. The steps answer with a bool and write the reason for a failure to the trace
 * log.
 */
#include "appframe/ABL_AppConfigModel.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultIterator.h"
#include "Api/ODM_DbPointResultSet.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbVariant.h"
#include "SDI_Position.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_TransactionManager.h"
#include "os/ReplaceFile.h"
#include "utilkit/UTL_Format.h"
#include "utilkit/UTL_LogManagement.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace ABL {

namespace {

constexpr unsigned long LOG_FILE_LEVEL = UTL::LogManagementC::LEVEL_ASSERT;

// Null becomes an empty string here, because building a string view from a null pointer is
// undefined.
std::string utf8(const char16_t* text)
{
    return text != nullptr ? UTL::NarrowToUtf8(std::u16string_view(text)) : std::string();
}

// The precision is passed through the '*' of the format: 1.5 with 4 decimals gives "1.5000".
// snprintf never writes past the 64 bytes and always ends the text with a zero.
std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The stored type picks the getter, so a new value type needs a case of its own or it comes out as
// empty text. Character types go through to_string and read as numbers: a VT_Char of 65 gives
// "65", not "A".
std::string valueText(const ODM::DbVariantC& value)
{
    using VariantT = ODM::DbVariantC;
    switch (value.GetValueType()) {
    case VariantT::ValueTypeT::VT_Char: return std::to_string(value.GetCharVal());
    case VariantT::ValueTypeT::VT_UChar: return std::to_string(value.GetUCharVal());
    case VariantT::ValueTypeT::VT_Short: return std::to_string(value.GetShortVal());
    case VariantT::ValueTypeT::VT_UShort: return std::to_string(value.GetUShortVal());
    case VariantT::ValueTypeT::VT_Long: return std::to_string(value.GetLongVal());
    case VariantT::ValueTypeT::VT_ULong: return std::to_string(value.GetULongVal());
    case VariantT::ValueTypeT::VT_Float: return fixed(value.GetFloatVal(), 6);
    case VariantT::ValueTypeT::VT_Double: return fixed(value.GetDoubleVal(), 6);
    case VariantT::ValueTypeT::VT_WString: return utf8(value.GetWStringVal(nullptr));
    case VariantT::ValueTypeT::VT_ASCIIString: {
        char text[ODM::VariantC::kMaxStringLength + 1] = {};
        unsigned count = ODM::VariantC::kMaxStringLength;
        value.CopyASCIIStringVal(text, count);
        // The length is taken from count, not from a terminating zero.
        return std::string(text, count);
    }
    case VariantT::ValueTypeT::VT_Boolean: return value.GetBooleanVal() ? "yes" : "no";
    default: return {}; // a reference or nothing: no text of its own
    }
}

// The point line and the values of one stored result.
void writeResult(std::ostringstream& section, const ODM::DbPointResultC& result)
{
    const ODM::DbTechnicalPointRefC point = result.GetTechnicalPoint();
    std::string id;
    SDI::PositionC position;
    // A result without a technical point keeps the empty id and the default position; its line is
    // still written and counted.
    if (!point.IsNull()) {
        const ODM::DbAbstractPointRefC owner = point->GetAbstractPoint();
        id = owner.IsNull() ? std::string() : utf8(owner->GetPointId());
        position = point->GetPosition();
    }
    const bool geographic = position.GetCRS().GetSystemKind() == SDI::CoordinateReferenceSystemC::CoordSystemKindT{2};
    // Geographic ordinates are radians, where a small step is a long way on the ground: the tenth
    // decimal is about 0.6 mm on the earth's surface. Four decimals would be steps of some 600 m.
    const int decimals = geographic ? 10 : 4;
    const SDI::CoordinatePointC& coords = position.GetCoords();
    const unsigned short dimensions = position.GetNumOfDimensions();
    // The separators are written whatever is missing, so each column keeps its place. With 1
    // dimension the line is "id;;;height", with 2 it is "id;first;second;", and with 3 every
    // column is filled.
    section << id << ';' << (dimensions >= 2 ? fixed(coords.GetOrd1(), decimals) : std::string()) << ';'
            << (dimensions >= 2 ? fixed(coords.GetOrd2(), decimals) : std::string()) << ';'
            << (dimensions == 1 || dimensions >= 3 ? fixed(coords.GetOrd3(), 4) : std::string()) << '\n';
    if (const ODM::DbGenericResultC* stored = result.PeekGenericPointResData()) {
        ODM::DbGenericResultC values(*stored); // the walk moves a cursor of its own
        char key[32] = {};
        ODM::DbVariantC value;
        for (bool more = values.GetFirstVariant(key, value); more; more = values.GetNextVariant(key, value)) {
            section << "  " << key << '=' << valueText(value) << '\n';
        }
    }
}

// The section of the run, or false when the job cannot be read.
bool runSection(ODM::DbDatabaseC& database, const ODM::DbApplicationRefC& application, std::string& text)
{
    std::ostringstream section;
    // Declared outside the try block so that the catch block can still hand the error to this
    // transaction.
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbApplicationC* record = application.Ptr();
        char written[32] = {};
        // The stamp is local time, taken when the section is begun. localtime_r fills the caller's
        // own structure instead of one shared by the process.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        (void)localtime_r(&now, &local);
        (void)std::strftime(written, sizeof written, "%Y-%m-%d %H:%M:%S", &local);
        const ODM::DbJobRefC job = database.GetJobObject();
        section << '[' << utf8(record->GetApplId()) << "] " << (job.IsNull() ? std::string() : utf8(job->GetName()))
                << ' ' << written << '\n';
        unsigned long count = 0;
        // An application record without a result set is no error: the section then has its heading
        // and "0 results".
        if (const ODM::DbPointResultSetC* results = record->GetPointResultSet()) {
            ODM::DbPointResultIteratorC walk;
            results->SetupIterator(nullptr, walk);
            ODM::DbPointResultRefC result;
            while (walk.Next(result)) {
                writeResult(section, *result.Ptr());
                ++count;
            }
        }
        section << count << " results\n\n";
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log(__FILE__, __LINE__, LOG_FILE_LEVEL, "Log file: the job could not be read (%d)\n",
                                 static_cast<int>(error.GetKind()));
        transaction.HandleError(error, false);
        return false;
    }
    // The caller's text is set only here, after the commit, so a run that failed half way never
    // hands over part of a section.
    text = section.str();
    return true;
}

// The sections of the earlier runs: none when there is no file yet; false
// when something other than a file is in its place, or it cannot be read.
bool readEarlier(const std::string& path, std::string& contents)
{
    std::error_code error;
    // symlink_status looks at the name itself and does not follow a link. A symbolic link
    // therefore exists but is no regular file, and is turned down even when its target is one.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (!std::filesystem::exists(status)) {
        return true;
    }
    if (std::filesystem::is_regular_file(status)) {
        // An exception while the string is filled, such as too little memory for a long file, ends
        // in the message below and not in the caller.
        try {
            std::ifstream earlier(path, std::ios::binary);
            contents.assign(std::istreambuf_iterator<char>(earlier), std::istreambuf_iterator<char>());
            if (!earlier.bad()) {
                return true;
            }
        } catch (const std::exception&) {
            // reported below
        }
    }
    UTL::LogManagementC::Log(__FILE__, __LINE__, LOG_FILE_LEVEL, "Log file \"%s\": no file that can be read\n",
                             path.c_str());
    return false;
}

} // namespace

void AppConfigModelC::SetDisplayMask(const StringC& mask)
{
    // substr takes what there is when the mask is shorter, and position 0 is valid for an empty
    // mask too, so no length check is needed. Of a mask of 20 characters the first 13 stay.
    m_displayMask = StringC(mask.View().substr(0, MAX_DISPLAY_MASK));
}

bool AppConfigModelC::GenerateLogfile(ODM::DbDatabaseC* database, const ODM::DbApplicationRefC& application) const
{
    // This test comes first, so with generation off the call succeeds even with a null database or
    // a null application.
    if (!m_logFile) {
        return true;
    }
    if (database == nullptr || application.IsNull() || m_logFileName.IsEmpty()) {
        UTL::LogManagementC::Log(__FILE__, __LINE__, LOG_FILE_LEVEL, "Log file: no job, run or file name\n");
        return false;
    }
    const JobHelperC job(database);
    std::string section;
    if (!runSection(*database, application, section)) {
        return false;
    }
    // The path is empty for a device without a job directory; the next test refuses that.
    const std::string folder = AppSystemInfoC::Instance()->GetDatabasePath(job.GetDatabaseDevice(), 0);
    const std::string name = UTL::NarrowToUtf8(m_logFileName.View());
    // The name must be a plain file name. A '/' would lead out of the job folder, and "." and ".."
    // are directories. The test for an empty folder is also what allows folder.back() below.
    if (folder.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        UTL::LogManagementC::Log(__FILE__, __LINE__, LOG_FILE_LEVEL, "Log file: no folder for \"%s\"\n", name.c_str());
        return false;
    }
    // The separator is added only when the folder does not end in one: "/jobs" and "/jobs/" both
    // lead to "/jobs/run.txt" for the name "run.txt".
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
    std::string contents;
    if (!readEarlier(path, contents)) {
        return false;
    }
    contents += section;
    // The buffer holds the earlier sections and the new one, since the call replaces the file and
    // does not append. The answer is 0 or an error number that strerror can put into words.
    const int failed = OS::replaceFile(path.c_str(), contents.data(), contents.size());
    if (failed != 0) {
        UTL::LogManagementC::Log(__FILE__, __LINE__, LOG_FILE_LEVEL, "Log file \"%s\" not written: %s\n",
                                 path.c_str(), std::strerror(failed));
        return false;
    }
    return true;
}

} // namespace ABL
