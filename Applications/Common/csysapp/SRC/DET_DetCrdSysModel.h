#pragma once
// The one model every panel of the determination works on: the coordinate
// system being defined with its parts, the control point pairs, the results
// of the last determination run and the working values of the localisation.
// It lives as long as the application and is not stored itself.
//
// Every record it holds is its own copy: a setter copies its argument
// (null clears the field) and may be given the object the field holds; a
// getter's pointer is valid until the next setter of that field.
#include "DET_ConfigModel.h"

#include "CVT_ControlPointPair.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

#include <memory>
#include <vector>

namespace ODM {
class DbTransformationSetC;
class DbTransformationC;
class DbEllipsoidC;
class DbProjectionC;
class DbGeoidModelC;
class DbTESSELModelC;
class DbHelmert2dTrfParamC;
}

namespace DET {

class DetCrdSysModelC : public GUI::ModelC {
public:
    // Null: a configuration model of its own.
    explicit DetCrdSysModelC(ConfigModelC* config);
    ~DetCrdSysModelC() override;
    DetCrdSysModelC(const DetCrdSysModelC&) = delete;
    DetCrdSysModelC& operator=(const DetCrdSysModelC&) = delete;

    ConfigModelC* GetConfigModel() const { return m_config; }

    bool IsExistingCrdSys() const { return m_existing; }
    void SetExistingCrdSys(bool existing) { m_existing = existing; }

    ODM::DbTransformationSetC* GetTrafoSet() const { return m_trafoSet.get(); }
    void SetTrafoSet(const ODM::DbTransformationSetC* set);
    // A set as the database stores it, its kind turned into the model's.
    void SetStoredTrafoSet(const ODM::DbTransformationSetC& stored);
    ODM::DbTransformationC* GetTransformation() const { return m_transformation.get(); }
    void SetTransformation(const ODM::DbTransformationC* transformation);
    ODM::DbTransformationC* GetLocationTransformation() const { return m_location.get(); }
    void SetLocationTransformation(const ODM::DbTransformationC* transformation);
    ODM::DbTransformationC* GetHeightTransformation() const { return m_height.get(); }
    void SetHeightTransformation(const ODM::DbTransformationC* transformation);
    ODM::DbTransformationC* GetDatumTransformation() const { return m_datum.get(); }
    void SetDatumTransformation(const ODM::DbTransformationC* transformation);
    ODM::DbEllipsoidC* GetEllipsoid() const { return m_ellipsoid.get(); }
    void SetEllipsoid(const ODM::DbEllipsoidC* ellipsoid);
    ODM::DbProjectionC* GetProjection() const { return m_projection.get(); }
    void SetProjection(const ODM::DbProjectionC* projection);
    ODM::DbGeoidModelC* GetGeoidModel() const { return m_geoid.get(); }
    void SetGeoidModel(const ODM::DbGeoidModelC* geoid);
    ODM::DbTESSELModelC* GetTESSELModel() const { return m_tessel.get(); }
    void SetTESSELModel(const ODM::DbTESSELModelC* tessel);

    std::vector<CVT::ControlPointPairC>& GetCtrlPntPairs() { return m_pairs; }
    const std::vector<CVT::ControlPointPairC>& GetCtrlPntPairs() const { return m_pairs; }

    // The arrays are taken over (made with new[]); null clears.
    const double* GetParamStdDevs() const { return m_paramStdDevs.get(); }
    void SetParamStdDevs(double* deviations) { m_paramStdDevs.reset(deviations); }
    const double* GetPosParamStdDevs() const { return m_posStdDevs.get(); }
    void SetPosParamStdDevs(double* deviations) { m_posStdDevs.reset(deviations); }
    const double* GetHeightParamStdDevs() const { return m_heightStdDevs.get(); }
    void SetHeightParamStdDevs(double* deviations) { m_heightStdDevs.reset(deviations); }

    double GetMaxResidualOrd1() const { return m_maxOrd1; }
    void SetMaxResidualOrd1(double value) { m_maxOrd1 = value; }
    double GetMaxResidualOrd2() const { return m_maxOrd2; }
    void SetMaxResidualOrd2(double value) { m_maxOrd2 = value; }
    double GetMaxResidualHeight() const { return m_maxHeight; }
    void SetMaxResidualHeight(double value) { m_maxHeight = value; }
    const StringC& GetMaxResidualPointId() const { return m_maxPointId; }
    void SetMaxResidualPointId(const StringC& id) { m_maxPointId = id; }

    const StringC& GetJobCrdSysName() const { return m_jobCrdSysName; }
    void SetJobCrdSysName(const StringC& name) { m_jobCrdSysName = name; }
    const StringC& GetRefPointId() const { return m_refPointId; }
    void SetRefPointId(const StringC& id) { m_refPointId = id; }
    const StringC& GetAzimuthFromPointId() const { return m_azimuthFrom; }
    void SetAzimuthFromPointId(const StringC& id) { m_azimuthFrom = id; }
    const StringC& GetAzimuthToPointId() const { return m_azimuthTo; }
    void SetAzimuthToPointId(const StringC& id) { m_azimuthTo = id; }
    double GetKnownAzimuth() const { return m_knownAzimuth; }
    void SetKnownAzimuth(double radians) { m_knownAzimuth = radians; }
    int GetRotMethod1Step() const { return m_rotMethod1Step; }
    void SetRotMethod1Step(int method) { m_rotMethod1Step = method; }
    int GetScaleMethod1Step() const { return m_scaleMethod1Step; }
    void SetScaleMethod1Step(int method) { m_scaleMethod1Step = method; }
    int GetRotMethod2Step() const { return m_rotMethod2Step; }
    void SetRotMethod2Step(int method) { m_rotMethod2Step = method; }
    int GetScaleMethod2Step() const { return m_scaleMethod2Step; }
    void SetScaleMethod2Step(int method) { m_scaleMethod2Step = method; }
    int GetGridScaleMethod() const { return m_gridScaleMethod; }
    void SetGridScaleMethod(int method) { m_gridScaleMethod = method; }
    int GetHeightScaleMethod() const { return m_heightScaleMethod; }
    void SetHeightScaleMethod(int method) { m_heightScaleMethod = method; }
    int GetHeightSource() const { return m_heightSource; }
    void SetHeightSource(int source) { m_heightSource = source; }

    // The plane (2D Helmert) parameters of the location transformation,
    // null when it holds others; the setters change one value of them.
    const ODM::DbHelmert2dTrfParamC* GetPlaneParameters() const;
    void SetPlaneRotation(double radians);
    // The plane scale; 1 when there is none or it is 0.
    double GetPlaneScale() const;
    void SetPlaneScale(double scale);

    // The system's kind (0 before a type is chosen).
    int GetKind() const;

private:
    ConfigModelC* m_config;
    bool m_existing = false;
    std::unique_ptr<ODM::DbTransformationSetC> m_trafoSet;
    std::unique_ptr<ODM::DbTransformationC> m_transformation;
    std::unique_ptr<ODM::DbTransformationC> m_location;
    std::unique_ptr<ODM::DbTransformationC> m_height;
    std::unique_ptr<ODM::DbTransformationC> m_datum;
    std::unique_ptr<ODM::DbEllipsoidC> m_ellipsoid;
    std::unique_ptr<ODM::DbProjectionC> m_projection;
    std::unique_ptr<ODM::DbGeoidModelC> m_geoid;
    std::unique_ptr<ODM::DbTESSELModelC> m_tessel;
    std::vector<CVT::ControlPointPairC> m_pairs;
    std::unique_ptr<double[]> m_paramStdDevs;
    std::unique_ptr<double[]> m_posStdDevs;
    std::unique_ptr<double[]> m_heightStdDevs;
    double m_maxOrd1 = 0;
    double m_maxOrd2 = 0;
    double m_maxHeight = 0;
    StringC m_maxPointId;
    StringC m_jobCrdSysName;
    StringC m_refPointId;
    StringC m_azimuthFrom;
    StringC m_azimuthTo;
    double m_knownAzimuth = 0;
    int m_rotMethod1Step = 0;
    int m_scaleMethod1Step = 0;
    int m_rotMethod2Step = 0;
    int m_scaleMethod2Step = 0;
    int m_gridScaleMethod = 0;
    int m_heightScaleMethod = 0;
    int m_heightSource = 0;
};

} // namespace DET
