#pragma once
// The typed view of the results of a total-station set-up as a whole: job
// and log file names, operator, solution type, the entered azimuth, the
// standard deviations, the computed scale, the number of points used and
// the orientation correction. The standard deviations and the scale are
// plain numbers (quantity 0), unlike the angles.
//
// A text getter writes into a caller's buffer of TEXT_BUFFER_SIZE wide
// characters: at most 32 characters of the stored text (which may hold up
// to 255) and a terminator, the rest of the buffer cleared; it reads no
// further than the stored text and writes nothing beyond the buffer. For
// an absent key GetJobName leaves the buffer as it was, the others clear
// it.
#include "Api/ODM_DbGenericResultAccessor.h"

namespace ODM {

class DbSetupApplResultsAccessorC : public DbGenericResultAccessorC {
public:
    static constexpr unsigned TEXT_BUFFER_SIZE = 33;

    explicit DbSetupApplResultsAccessorC(DbGenericResultC* block = nullptr) : DbGenericResultAccessorC(block) {}
    DbSetupApplResultsAccessorC(const DbSetupApplResultsAccessorC& other) = default;
    DbSetupApplResultsAccessorC& operator=(const DbSetupApplResultsAccessorC& other) = default;
    ~DbSetupApplResultsAccessorC() override = default;

    // "SetupResults".
    const char* GetAccessorName() const override;
    // Empty texts, 0.0 for the azimuth, the deviations and the scale, a
    // count of 0: eleven keys; the orientation correction stays absent.
    void InitDefaults() override;

    void GetJobName(char16_t* buffer) const;
    void SetJobName(const char16_t* text);
    void GetLogfileName(char16_t* buffer) const;
    void SetLogfileName(const char16_t* text);
    void GetOperator(char16_t* buffer) const;
    void SetOperator(const char16_t* text);
    void GetSolutionType(char16_t* buffer) const;
    void SetSolutionType(const char16_t* text);
    double GetEnteredAzimuth() const;
    void SetEnteredAzimuth(double value);
    double GetStdDevEast() const;
    void SetStdDevEast(double value);
    double GetStdDevNorth() const;
    void SetStdDevNorth(double value);
    double GetStdDevHeight() const;
    void SetStdDevHeight(double value);
    double GetStdDevHzOrient() const;
    void SetStdDevHzOrient(double value);
    double GetCalculatedScale() const;
    void SetCalculatedScale(double value);
    short GetPointCount() const;
    void SetPointCount(short count);
    double GetDeltaOrientationCorrection() const;
    void SetDeltaOrientationCorrection(double value);

private:
    static constexpr const char* c_szKEY_JOB_NAME = "_STP_JobName";
    static constexpr const char* c_szKEY_LOGFILE_NAME = "_STP_LogfileName";
    static constexpr const char* c_szKEY_OPERATOR = "_STP_Operator";
    static constexpr const char* c_szKEY_SOLUTION_TYPE = "_STP_SolutnType";
    static constexpr const char* c_szKEY_ENTERED_AZIMUTH = "_STP_EnteredAz";
    static constexpr const char* c_szKEY_STD_DEV_EAST = "_STP_StdDevEast";
    static constexpr const char* c_szKEY_STD_DEV_NORTH = "_STP_StdDevNorth";
    static constexpr const char* c_szKEY_STD_DEV_HEIGHT = "_STP_StdDevHt";
    static constexpr const char* c_szKEY_STD_DEV_HZ_ORIENT = "_STP_StdDevHzOri";
    static constexpr const char* c_szKEY_CALC_SCALE = "_STP_CalcScale";
    static constexpr const char* c_szKEY_POINT_COUNT = "_STP_PointCount";
    static constexpr const char* c_szKEY_DELTA_ORI_CORR = "_STP_Del_OriCorr";
};

}  // namespace ODM
