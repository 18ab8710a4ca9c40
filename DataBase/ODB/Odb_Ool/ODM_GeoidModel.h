#pragma once
// A geoid model of a job's coordinate systems: its name, the grid file that
// holds the model (never opened here), the kind of system and datum the
// model's heights refer to, and the time of its last change.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include "ODM_WString.h"
#include "SDI_Position.h"

namespace ODM {

class GeoidModelC : public PersistentObjectT<GeoidModelC> {
public:
    // By unique id (0) and by name (1).
    static constexpr int32_t c_sortKeyCount = 2;
    static constexpr unsigned MAX_GEOIDMODEL_NAME_SIZE = 32;

    using CoordSystemKindT = SDI::CoordinateReferenceSystemC::CoordSystemKindT;
    using GeodeticDatumKindT = SDI::CoordinateReferenceSystemC::GeodeticDatumKindT;

    GeoidModelC() = default;
    // A name over MAX_GEOIDMODEL_NAME_SIZE characters or a file name over
    // MAX_FILE_NAME_SIZE bytes: 20027, no object. A null file name is empty.
    GeoidModelC(const char16_t* name, const char* fileName, CoordSystemKindT systemKind, GeodeticDatumKindT datumKind,
                double lastModified);
    GeoidModelC(const GeoidModelC& other);
    // As the mapper loads it; checked as by the value constructor.
    GeoidModelC(const ObjectIdC& storedId, const char16_t* name, const char* fileName, CoordSystemKindT systemKind,
                GeodeticDatumKindT datumKind, double lastModified);
    // Copies the attributes and marks a stored target modified, so the
    // change is written; id and state stay the target's.
    GeoidModelC& operator=(const GeoidModelC& other);
    ~GeoidModelC() override;

    const char16_t* getName() const { return m_wstrName.wcstr(); }
    void setName(const char16_t* name);
    const char* getFileName() const { return m_strFileName.get(); }
    void setFileName(const char* fileName);
    CoordSystemKindT getSystemKind() const { return m_systemKind; }
    void setSystemKind(CoordSystemKindT kind);
    GeodeticDatumKindT getDatumKind() const { return m_datumKind; }
    void setDatumKind(GeodeticDatumKindT kind);
    double getLastModified() const { return m_lastModified; }
    void setLastModified(double time);

    bool sync_references() override { return true; }

private:
    // The checks of both value constructors.
    void takeTexts(const char16_t* name, const char* fileName);

    WStringC<MAX_GEOIDMODEL_NAME_SIZE> m_wstrName;
    FileNameT m_strFileName;
    // Ellipsoidal heights over the global datum unless told otherwise.
    CoordSystemKindT m_systemKind = CoordSystemKindT{2};
    GeodeticDatumKindT m_datumKind = GeodeticDatumKindT{0};
    double m_lastModified = 0.0;
};

}  // namespace ODM
