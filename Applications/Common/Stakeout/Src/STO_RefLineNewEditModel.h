#pragma once
// The model of the new/edit screen of a reference line or arc: the stored
// object being renamed (null for a new one), the working copy of the
// feature the screen fills, and the definition as the input and map pages
// last copied it. Also read by the reference line application's definition
// pages.
#include "STO_RefLineAccessors.h"
#include "STO_RefLineDefinition.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

#include <memory>

namespace ODM {
class DbDatabaseC;
class DbFeatureC;
}

namespace STO {

class ManageReferenceNewEditModelC : public GUI::ModelC {
public:
    // Which point line has the focus: the map page fills that one next.
    enum FocusedPointFieldT : int { FPF_NONE = 0, FPF_START = 1, FPF_SECOND = 2, FPF_END = 3 };

    // A fresh working feature with its (empty) definition record.
    ManageReferenceNewEditModelC();
    ~ManageReferenceNewEditModelC() override;

    [[nodiscard]] const ODM::DbFeatureRefC& GetFeatureRef() const { return m_featureRef; }
    // Null changes nothing; otherwise the working feature becomes a copy of
    // the stored one (none when the job cannot give it: logged).
    void SetFeatureRef(const ODM::DbFeatureRefC& ref);
    // The working feature (owned; null when a stored one could not be read).
    [[nodiscard]] ODM::DbFeatureC* GetFeature() const { return m_feature.get(); }
    void SetFeature(ODM::DbFeatureC* feature);

    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    void SetDatabase(ODM::DbDatabaseC* database) { m_database = database; }
    [[nodiscard]] bool GetNewMode() const { return m_newMode; }
    void SetNewMode(bool newMode) { m_newMode = newMode; }
    [[nodiscard]] const ODM::DbApplicationRefC& GetApplicationRef() const { return m_application; }
    void SetApplicationRef(const ODM::DbApplicationRefC& application) { m_application = application; }
    [[nodiscard]] const StringC& GetNameForNew() const { return m_nameForNew; }
    void SetNameForNew(const StringC& name) { m_nameForNew = name; }
    [[nodiscard]] bool GetPlotMode() const { return m_plotMode; }
    void SetPlotMode(bool plotMode) { m_plotMode = plotMode; }
    [[nodiscard]] ManageKindT GetManageKind() const { return m_kind; }
    void SetManageKind(ManageKindT kind) { m_kind = kind; }

    [[nodiscard]] ManageReferenceLinesAccessorC::RefLineMethodT GetLineMethod() const { return m_lineMethod; }
    void SetLineMethod(ManageReferenceLinesAccessorC::RefLineMethodT method) { m_lineMethod = method; }
    [[nodiscard]] ManageReferenceArcsAccessorC::RefArcMethodT GetArcMethod() const { return m_arcMethod; }
    void SetArcMethod(ManageReferenceArcsAccessorC::RefArcMethodT method) { m_arcMethod = method; }
    // The method of the model's kind.
    [[nodiscard]] int GetMethod() const { return m_kind == MK_ARCS ? int(m_arcMethod) : int(m_lineMethod); }

    [[nodiscard]] const ODM::DbTechnicalPointRefC& GetStartPt() const { return m_start; }
    void SetStartPt(const ODM::DbTechnicalPointRefC& point) { m_start = point; }
    [[nodiscard]] const ODM::DbTechnicalPointRefC& GetEndPt() const { return m_end; }
    void SetEndPt(const ODM::DbTechnicalPointRefC& point) { m_end = point; }
    [[nodiscard]] const ODM::DbTechnicalPointRefC& GetSecondPt() const { return m_second; }
    void SetSecondPt(const ODM::DbTechnicalPointRefC& point) { m_second = point; }
    [[nodiscard]] double GetAzimuth() const { return m_azimuth; }
    void SetAzimuth(double azimuth) { m_azimuth = azimuth; }
    [[nodiscard]] double GetHDistGrid() const { return m_hDistGrid; }
    void SetHDistGrid(double distance) { m_hDistGrid = distance; }
    [[nodiscard]] double GetGrade() const { return m_grade; }
    void SetGrade(double grade) { m_grade = grade; }
    [[nodiscard]] double GetDHeight() const { return m_dHeight; }
    void SetDHeight(double heightDifference) { m_dHeight = heightDifference; }
    [[nodiscard]] const SDI::CoordinateReferenceSystemC& GetCrsOfSecondPt() const { return m_secondCrs; }
    void SetCrsOfSecondPt(const SDI::CoordinateReferenceSystemC& crs) { m_secondCrs = crs; }
    [[nodiscard]] const SDI::CoordinatePointC& GetCoordsOfSecondPt() const { return m_secondCoords; }
    void SetCoordsOfSecondPt(const SDI::CoordinatePointC& coords) { m_secondCoords = coords; }
    [[nodiscard]] double GetRadius() const { return m_radius; }
    void SetRadius(double radius) { m_radius = radius; }
    [[nodiscard]] FocusedPointFieldT GetFocusedPointField() const { return m_focused; }
    void SetFocusedPointField(FocusedPointFieldT field) { m_focused = field; }

    // The definition as the check and the build take it, under `name`.
    [[nodiscard]] RefLineInputT GetInput(const StringC& name) const;

private:
    ODM::DbFeatureRefC m_featureRef;
    std::unique_ptr<ODM::DbFeatureC> m_feature;
    ODM::DbDatabaseC* m_database = nullptr;
    bool m_newMode = false;
    ODM::DbApplicationRefC m_application;
    StringC m_nameForNew;
    bool m_plotMode = false;
    ManageKindT m_kind = MK_LINES;
    ManageReferenceLinesAccessorC::RefLineMethodT m_lineMethod = ManageReferenceLinesAccessorC::RLM_NONE;
    ManageReferenceArcsAccessorC::RefArcMethodT m_arcMethod = ManageReferenceArcsAccessorC::RAM_NONE;
    ODM::DbTechnicalPointRefC m_start;
    ODM::DbTechnicalPointRefC m_end;
    double m_azimuth = 0.0;
    double m_hDistGrid = 0.0;
    double m_grade = 0.0;
    double m_dHeight = 0.0;
    ODM::DbTechnicalPointRefC m_second;
    SDI::CoordinateReferenceSystemC m_secondCrs;
    SDI::CoordinatePointC m_secondCoords;
    double m_radius = 0.0;
    FocusedPointFieldT m_focused = FPF_NONE;
};

} // namespace STO
