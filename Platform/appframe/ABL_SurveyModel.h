#pragma once
// The model of a measuring screen: over the point id, the point the screen
// stands on or stored last (reference and point result), the measured
// position, the survey modifier, the four annotations with their control
// words, the count of automatically stored points and the survey's exit
// code. Sensor models derive from it and add their live values.
//
// Decisions of this stand-in:
// - The point reference, the point result, the auto-stored count and the
//   access restriction tell their subject (NC_ON_VALUE_CHANGED, parameter
//   0) once per change; the same value again tells nobody. A position is news each time it is set
//   (its subject is told on every SetPosition), as the live values of the
//   sensor models are.
// - The survey modifier, the annotations, the exit code and the F4 exit
//   key are stored without notification: their writers and readers are
//   the screen itself. There is no F4 key (token FKDef::NO_KEY) until one is set;
//   setting it sets the exit code too.
// - The position is held here so that the measurement results can read
//   it; a sensor model that keeps its own overrides the three position
//   operations together.
// - An annotation is a text with a control word (AC_ bits): active,
//   filled from external input, carrying the seismic record (annotation 4),
//   new data arrived. The last annotations are the ones the previous point
//   was stored with, kept by the measurement results.
// - GetCodeChangedSubject is the code line's channel: a screen that
//   changes the point's code notifies it; the model never does.
// - The point result template is what a screen wants the points it stores
//   to carry in their point results: its role name, flags and result block
//   (the stake-out's "staked" with flag 2). It is a transient record kept by
//   value, apart from the point result stored last, and is told nobody;
//   without one the measurement results write their own defaults.
// - The quick-code descriptor is the code quick coding chose last (null:
//   none); it is stored without notification, the page's quick-code
//   subject telling the screen.
// - The point code is the code the next point is stored with, with its
//   attribute values as entered (ABL_CodesStore.h). It stays after a
//   store, so that the next point is offered the same code; choosing one
//   reads the job's code list (a transaction of the calling task) and
//   tells nobody: the screen that changes it notifies the code-changed
//   subject.
// - Copies (for derived models) copy the values and have subjects of their
//   own without observers.
#include "appframe/ABL_CodesStore.h"
#include "appframe/ABL_PointIdModel.h"

#include "Api/ODM_DbCodeDescriptorRef.h"
#include "Api/ODM_DbPointResultRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"
#include "uikit/GUI_FunctionKey.h"

#include <array>
#include <optional>

namespace ABL {

class SurveyModelC : public PointIdModelC {
public:
    // Survey modifier bits (0x1 is set by calculations when configured).
    enum SurveyModifierT : unsigned long {
        SM_EndSurvey = 0x2,
        SM_EndSurveyAndOff = 0x4,
        SM_AutoStart = 0x8,
        SM_TimedStart = 0x10,
        SM_AutoStop = 0x20,
        SM_AutoStore = 0x40,
        SM_Instant = 0x80,
        SM_NextEpoch = 0x100,
    };
    // Annotation control word bits.
    static constexpr unsigned long AC_ACTIVE = 0x1;
    static constexpr unsigned long AC_EXTERNAL_INPUT = 0x2;
    static constexpr unsigned long AC_SEISMIC = 0x4;
    static constexpr unsigned long AC_NEW_DATA = 0x8;

    struct AnnotationT {
        StringC text;
        unsigned long control = 0;
        bool operator==(const AnnotationT&) const = default;
    };
    static constexpr unsigned NUM_ANNOTATIONS = 4;

    SurveyModelC() = default;
    SurveyModelC& operator=(const SurveyModelC&) = delete;

    virtual SDI::PositionC GetPosition() const { return m_position; }
    virtual void SetPosition(const SDI::PositionC& position);
    virtual OBS::SubjectC* GetPositionSubject() { return &m_positionSubject; }

    virtual ODM::DbPointResultRefC GetPointResult() const { return m_pointResult; }
    virtual void SetPointResult(const ODM::DbPointResultRefC& result);
    virtual void ClearPointResult() { SetPointResult(ODM::DbPointResultRefC()); }
    virtual OBS::SubjectC* GetPointResultSubject() { return &m_pointResultSubject; }

    // The template of the point results stored next; null when none is set.
    [[nodiscard]] virtual const ODM::DbPointResultC* GetPointResultTemplate() const;
    virtual void SetPointResultTemplate(const ODM::DbPointResultC& result) { m_pointResultTemplate = result; }

    virtual ODM::DbTechnicalPointRefC GetPointRef() const { return m_pointRef; }
    virtual void SetPointRef(const ODM::DbTechnicalPointRefC& point);
    virtual OBS::SubjectC* GetPointRefSubject() { return &m_pointRefSubject; }

    virtual void SetAutoStoredPointsCount(unsigned long count);
    virtual unsigned long GetAutoStoredPointsCount() const { return m_autoStored; }
    virtual OBS::SubjectC* GetAutoStoredPointsCountSubject() { return &m_autoStoredSubject; }

    virtual OBS::SubjectC* GetCodeChangedSubject() { return &m_codeChangedSubject; }
    // The code page asks for the point code to be recorded as a free code
    // (CodePageDialogC::FREE_CODE): the screen that stores points does it.
    virtual OBS::SubjectC* GetFreeCodeCtrlSubject() { return &m_freeCodeSubject; }
    virtual ODM::DbCodeDescriptorRefC GetQuickCodeDescriptorRef() const { return m_quickCode; }
    virtual void SetQuickCodeDescriptorRef(const ODM::DbCodeDescriptorRefC& code) { m_quickCode = code; }

    // The code of the next point and its attribute values.
    virtual CodesStoreC& GetCodes() { return m_codes; }
    virtual const CodesStoreC& GetCodes() const { return m_codes; }
    // The point code (null: none), its attributes set to their defaults.
    virtual void SetPointCodeValue(const ODM::DbCodeDescriptorRefC& code) { m_codes.SetCode(code); }
    virtual ODM::DbCodeDescriptorRefC GetPointCodeValue() const { return m_codes.GetCode(); }
    // The point code becomes the code of the measurement job's point of the
    // model's point id (CodesStoreC::SetFromPoint); a point id the job does
    // not hold leaves it as it was. Reads in the caller's transaction, or in
    // one of its own; a job-database error leaves the code as it was.
    virtual void RefreshCode();

    virtual void SetSurveyModifier(unsigned long modifier) { m_modifier = modifier; }
    virtual unsigned long GetSurveyModifier() const { return m_modifier; }

    virtual AnnotationT GetAnnotation1() const { return m_annotations[0]; }
    virtual void SetAnnotation1(const AnnotationT& annotation) { m_annotations[0] = annotation; }
    virtual AnnotationT GetLastAnnotation1() const { return m_lastAnnotations[0]; }
    virtual void SetLastAnnotation1(const AnnotationT& annotation) { m_lastAnnotations[0] = annotation; }
    virtual AnnotationT GetAnnotation2() const { return m_annotations[1]; }
    virtual void SetAnnotation2(const AnnotationT& annotation) { m_annotations[1] = annotation; }
    virtual AnnotationT GetLastAnnotation2() const { return m_lastAnnotations[1]; }
    virtual void SetLastAnnotation2(const AnnotationT& annotation) { m_lastAnnotations[1] = annotation; }
    virtual AnnotationT GetAnnotation3() const { return m_annotations[2]; }
    virtual void SetAnnotation3(const AnnotationT& annotation) { m_annotations[2] = annotation; }
    virtual AnnotationT GetLastAnnotation3() const { return m_lastAnnotations[2]; }
    virtual void SetLastAnnotation3(const AnnotationT& annotation) { m_lastAnnotations[2] = annotation; }
    virtual AnnotationT GetAnnotation4() const { return m_annotations[3]; }
    virtual void SetAnnotation4(const AnnotationT& annotation) { m_annotations[3] = annotation; }
    virtual AnnotationT GetLastAnnotation4() const { return m_lastAnnotations[3]; }
    virtual void SetLastAnnotation4(const AnnotationT& annotation) { m_lastAnnotations[3] = annotation; }

    // The close code the survey screen ends with.
    virtual long GetSurveyExitCode() const { return m_exitCode; }
    virtual void SetSurveyExitCode(long code) { m_exitCode = code; }
    // The survey screen's F4 key: labelled with text `token` of text
    // application `appId`, closing the screen with `exitCode`.
    virtual void SetSurveyExitFunctionKeyOnF4(unsigned short appId, unsigned short token, long exitCode);
    virtual void GetSurveyExitFunctionKeyOnF4(unsigned short& appId, unsigned short& token) const;

    // The restriction bits of the measuring lines (16: the point id is
    // being stored automatically): `clear` cleared, then `set` set.
    virtual void ModifyAccessRestriction(unsigned long clear, unsigned long set);
    virtual unsigned long GetAccessRestriction() const { return m_restriction; }
    virtual OBS::SubjectC* GetAccessRestrictionSubject() { return &m_restrictionSubject; }

protected:
    SurveyModelC(const SurveyModelC& other);

private:
    SDI::PositionC m_position;
    ODM::DbPointResultRefC m_pointResult;
    std::optional<ODM::DbPointResultC> m_pointResultTemplate;
    ODM::DbTechnicalPointRefC m_pointRef;
    ODM::DbCodeDescriptorRefC m_quickCode;
    CodesStoreC m_codes;
    unsigned long m_autoStored = 0;
    unsigned long m_modifier = 0;
    std::array<AnnotationT, NUM_ANNOTATIONS> m_annotations;
    std::array<AnnotationT, NUM_ANNOTATIONS> m_lastAnnotations;
    long m_exitCode = 0;
    unsigned short m_exitKeyApp = 0;
    unsigned short m_exitKeyToken = FKDef::NO_KEY;
    unsigned long m_restriction = 0;
    OBS::SubjectC m_positionSubject;
    OBS::SubjectC m_pointResultSubject;
    OBS::SubjectC m_pointRefSubject;
    OBS::SubjectC m_autoStoredSubject;
    OBS::SubjectC m_codeChangedSubject;
    OBS::SubjectC m_freeCodeSubject;
    OBS::SubjectC m_restrictionSubject;
};

} // namespace ABL
