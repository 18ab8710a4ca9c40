#pragma once
// The GNSS measurement data of one technical point, held apart from the
// point so that a point loaded from a job can leave the data in its raw-data
// record until somebody asks for it. This container holds the data in
// memory; the storage's container derives from it and reads the record on
// the first get.
//
// "has data" says the point has measurement data (in memory or in the
// record); "modified" says the data were set since the container was made
// and are to be written. A container built with data has data but is not
// modified; a set makes it both.
#include "SDI_GPSMeasData.h"

namespace ODM {

class GPSMeasDataContainerC {
public:
    // Copies `data` and has data when it is not null.
    explicit GPSMeasDataContainerC(const SDI::GPSMeasDataImplC* data = nullptr);
    // Copies the data and both flags.
    GPSMeasDataContainerC(const GPSMeasDataContainerC& other) = default;
    GPSMeasDataContainerC& operator=(const GPSMeasDataContainerC&) = delete;
    virtual ~GPSMeasDataContainerC() = default;

    // A new container (owned by the caller) by the copy constructor.
    [[nodiscard]] virtual GPSMeasDataContainerC* clone() const;
    // Takes a copy of `data`; has data and modified.
    virtual void setGPSMeasData(const SDI::GPSMeasDataImplC& data);
    // Copies the data to `out` (may be null) when there is some, and answers
    // whether there is; `out` stays untouched otherwise.
    virtual bool getGPSMeasData(SDI::GPSMeasDataImplC* out);
    [[nodiscard]] virtual bool hasGPSMeasData() const;
    // The data were set since the container was made.
    [[nodiscard]] bool isModified() const { return m_modified; }

protected:
    SDI::GPSMeasDataImplC m_data;
    bool m_hasData = false;
    bool m_modified = false;
};

}  // namespace ODM
