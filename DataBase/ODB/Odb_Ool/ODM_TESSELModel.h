#pragma once
// A TESSEL model of a job's coordinate systems, a grid of difference values
// on a raster: its name, the field file the job uses and the file it was
// made from (neither opened here), the model's kind and the time of its
// last change.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include "ODM_WString.h"

#include <cstdint>

namespace ODM {

class TESSELModelC : public PersistentObjectT<TESSELModelC> {
public:
    // By unique id (0) and by name (1).
    static constexpr int32_t c_sortKeyCount = 2;
    static constexpr unsigned MAX_TESSELMODEL_NAME_SIZE = 32;

    // The coordinate conversion gives the kinds their meaning.
    enum TESSELModelKindT : int32_t {};

    TESSELModelC() = default;
    // A name over MAX_TESSELMODEL_NAME_SIZE characters or a file name over
    // MAX_FILE_NAME_SIZE bytes: 20027, no object. Null file names are empty.
    TESSELModelC(const char16_t* name, const char* fileName, const char* originalFileName, TESSELModelKindT modelKind,
                 double lastModified);
    TESSELModelC(const TESSELModelC& other);
    // As the mapper loads it; checked as by the value constructor.
    TESSELModelC(const ObjectIdC& storedId, const char16_t* name, const char* fileName, const char* originalFileName,
                 TESSELModelKindT modelKind, double lastModified);
    // Copies the attributes and marks a stored target modified, so the
    // change is written; id and state stay the target's.
    TESSELModelC& operator=(const TESSELModelC& other);
    ~TESSELModelC() override;

    const char16_t* getName() const { return m_wstrName.wcstr(); }
    void setName(const char16_t* name);
    const char* getFileName() const { return m_strFileName.get(); }
    void setFileName(const char* fileName);
    const char* getOriginalFileName() const { return m_strOriginalFileName.get(); }
    void setOriginalFileName(const char* fileName);
    TESSELModelKindT getModelKind() const { return m_modelKind; }
    void setModelKind(TESSELModelKindT kind);
    double getLastModified() const { return m_lastModified; }
    void setLastModified(double time);

    bool sync_references() override { return true; }

private:
    // The checks of both value constructors.
    void takeTexts(const char16_t* name, const char* fileName, const char* originalFileName);

    WStringC<MAX_TESSELMODEL_NAME_SIZE> m_wstrName;
    FileNameT m_strFileName;
    FileNameT m_strOriginalFileName;
    TESSELModelKindT m_modelKind = TESSELModelKindT{0};
    double m_lastModified = 0.0;
};

}  // namespace ODM
