#pragma once
// The header of one job: its descriptive texts, times, the limits that the
// averaging of repeated points and the checks of absolute differences use,
// kind and sub-kind, the code list it works with, three initial map
// rectangles and two flags that say how the stored job was found when it
// was loaded (set by the loading constructor only).
//
// Every setter marks the job modified, the two time setters included: a
// changed creation or modification time is a change of the job and is
// written even when nothing else changed. Assignment marks a stored target
// modified for the same reason.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include "ODM_Position.h"
#include "ODM_WString.h"

#include <cstdint>

namespace ODM {

class AbstractPointC;
class ApplicationC;
class CodeDescriptorC;
class CodeGroupC;
class FeatureC;
class GenericResultC;
class InstrumentInfoC;
class JobImportMementoC;
class RexaCalibrationC;
class RexaCorrectionC;
class RexaInstrumentSetupC;
class TechnicalPointC;
class TransformationC;
class TransformationSetC;
class d_DatabaseC;
template <class T>
class FilterC;
template <class T>
class d_RefC;

class JobC : public PersistentObjectT<JobC> {
public:
    // Their values belong to the callers; stored unchanged.
    enum KindT : int32_t {};
    enum SubKindT : int32_t {};
    enum AveragingModeEnumT : int32_t {};

    static constexpr unsigned MAX_JOB_NAME_SIZE = 32;
    static constexpr unsigned MAX_CREATOR_SIZE = 32;
    static constexpr unsigned MAX_FIELD_PARTY_SIZE = 32;
    static constexpr unsigned MAX_CLIENT_SIZE = 32;
    static constexpr unsigned MAX_STREET_SIZE = 32;
    static constexpr unsigned MAX_MAP_REFERENCE_SIZE = 32;
    static constexpr unsigned MAX_COMMENT_SIZE = 64;
    static constexpr float c_defaultAveragingLimit = 0.05f;
    static constexpr float c_defaultAbsDiffLimit = 0.07f;

    // The texts of a job as the mapper loads them (null: empty).
    struct TextsT {
        const char16_t* name = nullptr;
        const char16_t* creator = nullptr;
        const char16_t* fieldParty = nullptr;
        const char16_t* client = nullptr;
        const char16_t* street = nullptr;
        const char16_t* mapReference = nullptr;
        const char16_t* comment = nullptr;
        const char16_t* codelistName = nullptr;
    };
    // Every other stored value of a job, in stored order, with its default.
    struct ValuesT {
        float timeZone = 0.0f;
        int8_t leapSeconds = 0;
        double creationTime = 0.0;
        double lastModificationTime = 0.0;
        float avgLimitPos = c_defaultAveragingLimit;
        float avgLimitHgt = c_defaultAveragingLimit;
        double interseptionCircle = 0.0;
        KindT kind = KindT{0};
        SubKindT subKind = SubKindT{0};
        uint32_t codelistManagerTemplateId = 0;
        // Sixteen flag bits, kept in a word of 32.
        uint32_t statusFlag = 0;
        AveragingModeEnumT averagingMode = AveragingModeEnumT{0};
        // Eight flag bits, kept in a word of 32.
        uint32_t datumForAveraging = 0;
        int32_t codeDescriptorSorting = 0;
        float absDiffLimitEasting = c_defaultAbsDiffLimit;
        float absDiffLimitNorthing = c_defaultAbsDiffLimit;
        float absDiffLimitHeight = c_defaultAbsDiffLimit;
        float absDiffLimitCartesianX = c_defaultAbsDiffLimit;
        float absDiffLimitCartesianY = c_defaultAbsDiffLimit;
        float absDiffLimitCartesianZ = c_defaultAbsDiffLimit;
        RectangleC initialRectangleWGS84;
        RectangleC initialRectangleLocal;
        RectangleC initialRectangleLocal2;
        bool versionFailure = false;
        bool semanticFailure = false;
    };

    JobC() = default;
    // Every attribute, both flags included.
    JobC(const JobC& other) = default;
    // As the mapper loads it. A text over its limit: 20027, no object.
    JobC(const ObjectIdC& storedId, const TextsT& texts, const ValuesT& values);
    // Every attribute, both flags included; marks a stored target modified.
    // Id and state stay the target's.
    JobC& operator=(const JobC& other);
    ~JobC() override;

    // 20028 for an empty name; 20027 for one over MAX_JOB_NAME_SIZE.
    void setName(const char16_t* name);
    const char16_t* getName() const { return m_name.wcstr(); }
    // The other texts: 20027 over their limit; empty is allowed.
    void setCreator(const char16_t* creator);
    const char16_t* getCreator() const { return m_creator.wcstr(); }
    void setFieldParty(const char16_t* fieldParty);
    const char16_t* getFieldParty() const { return m_fieldParty.wcstr(); }
    void setClient(const char16_t* client);
    const char16_t* getClient() const { return m_client.wcstr(); }
    void setStreet(const char16_t* street);
    const char16_t* getStreet() const { return m_street.wcstr(); }
    void setMapReference(const char16_t* mapReference);
    const char16_t* getMapReference() const { return m_mapReference.wcstr(); }
    void setComment(const char16_t* comment);
    const char16_t* getComment() const { return m_comment.wcstr(); }
    void setCodelistName(const char16_t* codelistName);
    const char16_t* getCodelistName() const { return m_codelistName.wcstr(); }

    void setTimeZone(float timeZone);
    float getTimeZone() const { return m_values.timeZone; }
    void setLeapSeconds(int8_t leapSeconds);
    int8_t getLeapSeconds() const { return m_values.leapSeconds; }
    void setCreationTime(double time);
    double getCreationTime() const { return m_values.creationTime; }
    void setLastModificationTime(double time);
    double getLastModificationTime() const { return m_values.lastModificationTime; }
    void setAvgLimitPos(float limit);
    float getAvgLimitPos() const { return m_values.avgLimitPos; }
    void setAvgLimitHgt(float limit);
    float getAvgLimitHgt() const { return m_values.avgLimitHgt; }
    void setInterseptionCircle(double radius);
    double getInterseptionCircle() const { return m_values.interseptionCircle; }
    void setKind(KindT kind);
    KindT getKind() const { return m_values.kind; }
    void setSubKind(SubKindT subKind);
    SubKindT getSubKind() const { return m_values.subKind; }
    void setCodelistManagerTemplateId(uint32_t id);
    uint32_t getCodelistManagerTemplateId() const { return m_values.codelistManagerTemplateId; }
    // value = (value OR set) AND NOT clear: a bit named in both ends cleared.
    void modifyStatusFlag(uint16_t set, uint16_t clear);
    uint16_t getStatusFlag() const { return static_cast<uint16_t>(m_values.statusFlag); }
    void setAveragingMode(AveragingModeEnumT mode);
    AveragingModeEnumT getAveragingMode() const { return m_values.averagingMode; }
    void modifyDatumForAveraging(uint8_t set, uint8_t clear);
    uint8_t getDatumForAveraging() const { return static_cast<uint8_t>(m_values.datumForAveraging); }
    // The code descriptor sort key the code list is shown in.
    void setCodeDescriptorSorting(int32_t sorting);
    int32_t getCodeDescriptorSorting() const { return m_values.codeDescriptorSorting; }
    void setAbsDiffLimitEasting(float limit);
    float getAbsDiffLimitEasting() const { return m_values.absDiffLimitEasting; }
    void setAbsDiffLimitNorthing(float limit);
    float getAbsDiffLimitNorthing() const { return m_values.absDiffLimitNorthing; }
    void setAbsDiffLimitHeight(float limit);
    float getAbsDiffLimitHeight() const { return m_values.absDiffLimitHeight; }
    void setAbsDiffLimitCartesian_X(float limit);
    float getAbsDiffLimitCartesian_X() const { return m_values.absDiffLimitCartesianX; }
    void setAbsDiffLimitCartesian_Y(float limit);
    float getAbsDiffLimitCartesian_Y() const { return m_values.absDiffLimitCartesianY; }
    void setAbsDiffLimitCartesian_Z(float limit);
    float getAbsDiffLimitCartesian_Z() const { return m_values.absDiffLimitCartesianZ; }
    void setInitialRectangleWGS84(const RectangleC& rectangle);
    RectangleC getInitialRectangleWGS84() const { return m_values.initialRectangleWGS84; }
    void setInitialRectangleLocal(const RectangleC& rectangle);
    RectangleC getInitialRectangleLocal() const { return m_values.initialRectangleLocal; }
    void setInitialRectangleLocal2(const RectangleC& rectangle);
    RectangleC getInitialRectangleLocal2() const { return m_values.initialRectangleLocal2; }
    bool getVersionFailureFlag() const { return m_values.versionFailure; }
    bool getSemanticFailureFlag() const { return m_values.semanticFailure; }

    // The size of the job's database as its storage tells it; 0 for a job
    // outside any database, 20039 when its database is not open.
    [[nodiscard]] unsigned long getSize() const;

    bool sync_references() override { return true; }

    // The job import: copies objects of one open job (the source) into
    // another (the destination), each in a write transaction of the calling
    // task (20048 when it has one active already), and answers how many
    // objects it created. Each copy is checkpointed before the memento maps
    // its source to it, so whatever the memento maps is stored: an import
    // cut short by an error keeps what it mapped, and running one again
    // with the same memento copies nothing twice. Objects are matched only
    // through the memento (code groups and descriptors also by name, code
    // and use), never by their values. Code instances, attachments, feature
    // relations and the job header are not imported.
    //
    // Blocks are rebuilt with their point and vector references naming the
    // copies. A technical point's own block too: one that names points or
    // vectors would otherwise name objects of the source job, and storing
    // the copy would fail (20015). Such a copy is stored and mapped without
    // its block first and then takes the rebuilt one, so points whose blocks
    // name each other (or a vector between them) are copied once each, not
    // followed round for ever. An error while that block is rebuilt leaves
    // the copy stored and mapped without its block; a point whose block
    // names nothing keeps the block its copy constructor copied.
    static void prepareImport(JobImportMementoC& memento);
    static void finishImport(JobImportMementoC& memento);
    // Every code group of `source` (one of the same name in `destination`
    // stands for it, else it is copied), then the code descriptors that pass
    // `filter` (null: all) with their attribute descriptors. A descriptor
    // whose shortcut `destination` holds already counts in `found` and is
    // neither copied nor mapped; one whose code id and intended use it holds
    // counts in `found` and maps to that one; the others are copied (without
    // their last usage time and their attributes' last used values) and
    // count in `copied`. Both counts start at 0 and keep what they reached
    // when an error ends the import. 20003 for a null job.
    [[nodiscard]] static unsigned long importCodeDescriptors(d_DatabaseC* source, d_DatabaseC* destination,
                                                             JobImportMementoC& memento, unsigned long& copied,
                                                             unsigned long& found,
                                                             const FilterC<CodeDescriptorC>* filter);
    // The technical points that pass `filter` (null: all), each with its
    // abstract point; 20003 for a null job, 20001 when codes are asked for
    // (the points' code instances are not imported).
    [[nodiscard]] static unsigned long importTechnicalPoints(d_DatabaseC* source, d_DatabaseC* destination,
                                                             JobImportMementoC& memento,
                                                             const FilterC<TechnicalPointC>* filter, bool importCodes);
    // The applications that pass `filter` (null: all), each with its
    // instrument, set-up, blocks and everything it logged but free codes;
    // 20003 and 20001 as above.
    [[nodiscard]] static unsigned long importApplications(d_DatabaseC* source, d_DatabaseC* destination,
                                                          JobImportMementoC& memento,
                                                          const FilterC<ApplicationC>* filter, bool importCodes);
    // One coordinate system with its ellipsoid, models, projection and
    // transformations; 20033 for a null destination, 0 for a null set.
    [[nodiscard]] static unsigned long importTransformationSet(const d_RefC<TransformationSetC>& set,
                                                               d_DatabaseC* destination, JobImportMementoC& memento);

private:
    // The destination's code list, ordered to find in; made once per
    // import of code descriptors.
    struct DestinationCodeListT;

    // The inner steps work in the calling task's transaction; each answers
    // the objects it created and sets `out` to the source's copy (null for
    // a null source, the mapped copy for one imported before).
    [[nodiscard]] static unsigned long importTechnicalPoint(const d_RefC<TechnicalPointC>& source,
                                                            d_RefC<TechnicalPointC>& out, d_DatabaseC* destination,
                                                            JobImportMementoC& memento);
    // The counterpart of a code group: the destination's group of the same
    // name, else a copy.
    [[nodiscard]] static unsigned long importCodeGroup(const d_RefC<CodeGroupC>& source, d_RefC<CodeGroupC>& out,
                                                       DestinationCodeListT& destination, JobImportMementoC& memento);
    [[nodiscard]] static unsigned long importCodeDescriptor(const d_RefC<CodeDescriptorC>& source,
                                                            DestinationCodeListT& destination,
                                                            JobImportMementoC& memento, unsigned long& copied,
                                                            unsigned long& found);
    [[nodiscard]] static unsigned long importInstrumentInfo(const d_RefC<InstrumentInfoC>& source,
                                                            d_RefC<InstrumentInfoC>& out, d_DatabaseC* destination,
                                                            JobImportMementoC& memento);
    [[nodiscard]] static unsigned long importRexaInstrumentSetup(const d_RefC<RexaInstrumentSetupC>& source,
                                                                 d_RefC<RexaInstrumentSetupC>& out,
                                                                 d_DatabaseC* destination, JobImportMementoC& memento);
    [[nodiscard]] static unsigned long importRexaCalibration(const d_RefC<RexaCalibrationC>& source,
                                                             d_RefC<RexaCalibrationC>& out, d_DatabaseC* destination,
                                                             JobImportMementoC& memento);
    [[nodiscard]] static unsigned long importRexaCorrection(const d_RefC<RexaCorrectionC>& source,
                                                            d_RefC<RexaCorrectionC>& out, d_DatabaseC* destination,
                                                            JobImportMementoC& memento);
    [[nodiscard]] static unsigned long importFeature(const d_RefC<FeatureC>& source, d_RefC<FeatureC>& out,
                                                     d_DatabaseC* destination, JobImportMementoC& memento);
    // A new block of `capacity` (its owner's) with the values of `source`,
    // point and vector references pointed at their copies (imported when
    // not yet); none for no block or one without values.
    [[nodiscard]] static unsigned long importGenericResult(GenericResultC* source, uint32_t capacity,
                                                           GenericResultC*& out, d_DatabaseC* destination,
                                                           JobImportMementoC& memento);
    [[nodiscard]] static unsigned long importApplicationItems(const d_RefC<ApplicationC>& application,
                                                              bool includeFreeCodes, d_DatabaseC* destination,
                                                              JobImportMementoC& memento);
    [[nodiscard]] static unsigned long importTransformation(const d_RefC<TransformationC>& source,
                                                            d_RefC<TransformationC>& out, d_DatabaseC* destination,
                                                            JobImportMementoC& memento);

    WStringC<MAX_JOB_NAME_SIZE> m_name;
    WStringC<MAX_CREATOR_SIZE> m_creator;
    WStringC<MAX_FIELD_PARTY_SIZE> m_fieldParty;
    WStringC<MAX_CLIENT_SIZE> m_client;
    WStringC<MAX_STREET_SIZE> m_street;
    WStringC<MAX_MAP_REFERENCE_SIZE> m_mapReference;
    WStringC<MAX_COMMENT_SIZE> m_comment;
    WStringC<MAX_JOB_NAME_SIZE> m_codelistName;
    ValuesT m_values;
};

}  // namespace ODM
