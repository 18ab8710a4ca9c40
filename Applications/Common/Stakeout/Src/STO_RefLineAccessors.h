#pragma once
// The definition records of the job's reference lines and arcs. Each line or
// arc is one feature of the job (feature type 4 or 5) whose geometry is a
// Polyline2DC of one segment; its key/value block (made with the feature,
// with an empty name) holds the definition: "ReferenceLines" or
// "ReferenceArcs". The keys, value types and defaults are the stored format
// every writer and reader of lines and arcs keeps to.
//
// A line keeps its method and the values of that method; an arc keeps its
// method and, for an arc through three points, the middle point with a copy
// of its position as it was when the arc was defined. An arc's start and
// end points are not kept: they are the ends of the arc segment. A getter
// answers its type's default for an absent key (a block written by someone
// else) and lets the job's 20021 pass for a key of another type.
#include "Api/ODM_DbGenericResultAccessor.h"

#include "SDI_Position.h"

namespace STO {

// Which kind of object a screen manages: its feature type and record.
enum ManageKindT : int { MK_LINES = 0, MK_ARCS = 1 };

// The feature type that stores objects of `kind`.
[[nodiscard]] unsigned char FeatureTypeOf(ManageKindT kind);

class ManageReferenceLinesAccessorC : public ODM::DbGenericResultAccessorC {
public:
    enum RefLineMethodT : int {
        RLM_NONE = 0,           // a fresh record
        RLM_TWO_POINTS = 1,     // start and end point
        RLM_GRADE = 2,          // start, azimuth, horizontal distance, grade
        RLM_HEIGHT_DIFF = 3,    // start, azimuth, horizontal distance, height difference
    };

    static constexpr const char* KEY_METHOD = "_MethodLines";
    static constexpr const char* KEY_START = "_StartPt";
    static constexpr const char* KEY_END = "_EndPt";
    static constexpr const char* KEY_AZIMUTH = "_Azimuth";
    static constexpr const char* KEY_HDIST_GRID = "_HDistGrid";
    static constexpr const char* KEY_GRADE = "_Grade";
    static constexpr const char* KEY_DHEIGHT = "_DHeight";
    // Written with its default only; nothing reads it.
    static constexpr const char* KEY_ELEV_ANGLE = "_ElevAngle";

    explicit ManageReferenceLinesAccessorC(ODM::DbGenericResultC* block = nullptr)
        : ODM::DbGenericResultAccessorC(block)
    {
    }

    // "ReferenceLines".
    const char* GetAccessorName() const override;
    // Method 0, no points, the five numbers 0.
    void InitDefaults() override;

    [[nodiscard]] RefLineMethodT GetMethod() const;
    void SetMethod(RefLineMethodT method);
    [[nodiscard]] ODM::DbTechnicalPointRefC GetStartPt() const;
    void SetStartPt(const ODM::DbTechnicalPointRefC& point);
    [[nodiscard]] ODM::DbTechnicalPointRefC GetEndPt() const;
    void SetEndPt(const ODM::DbTechnicalPointRefC& point);
    // Grid azimuth from the start point, clockwise from grid north (radians).
    [[nodiscard]] double GetAzimuth() const;
    void SetAzimuth(double azimuth);
    // Horizontal grid distance from the start to the end of the line (metres).
    [[nodiscard]] double GetHDistGrid() const;
    void SetHDistGrid(double distance);
    // The slope as a vertical angle from the zenith (radians).
    [[nodiscard]] double GetGrade() const;
    void SetGrade(double grade);
    // Height difference from the start to the end of the line (metres).
    [[nodiscard]] double GetDHeight() const;
    void SetDHeight(double heightDifference);
};

class ManageReferenceArcsAccessorC : public ODM::DbGenericResultAccessorC {
public:
    enum RefArcMethodT : int {
        RAM_NONE = 0,           // a fresh record
        RAM_THREE_POINTS = 1,   // start, second and end point
        RAM_RADIUS = 2,         // start and end point and a signed radius
    };

    static constexpr const char* KEY_METHOD = "_MethodArcs";
    static constexpr const char* KEY_SECOND = "_SecondPt";
    static constexpr const char* KEY_SECOND_CS = "_SecondPtCS";
    static constexpr const char* KEY_SECOND_GS = "_SecondPtGS";
    static constexpr const char* KEY_SECOND_HK = "_SecondPtHK";
    static constexpr const char* KEY_SECOND_X = "_SecondPtX";
    static constexpr const char* KEY_SECOND_Y = "_SecondPtY";
    static constexpr const char* KEY_SECOND_Z = "_SecondPtZ";

    explicit ManageReferenceArcsAccessorC(ODM::DbGenericResultC* block = nullptr)
        : ODM::DbGenericResultAccessorC(block)
    {
    }

    // "ReferenceArcs".
    const char* GetAccessorName() const override;
    // Method 0 only.
    void InitDefaults() override;

    [[nodiscard]] RefArcMethodT GetMethod() const;
    void SetMethod(RefArcMethodT method);
    [[nodiscard]] ODM::DbTechnicalPointRefC GetSecondPt() const;
    void SetSecondPt(const ODM::DbTechnicalPointRefC& point);
    // The kinds of the second point's position (system, datum, height), each
    // 0 when absent.
    [[nodiscard]] SDI::CoordinateReferenceSystemC GetCrsOfSecondPt() const;
    void SetCrsOfSecondPt(const SDI::CoordinateReferenceSystemC& crs);
    // The ordinates 1, 2, 3 of that position, each 0.0 when absent.
    [[nodiscard]] SDI::CoordinatePointC GetCoordsOfSecondPt() const;
    void SetCoordsOfSecondPt(const SDI::CoordinatePointC& coords);
};

} // namespace STO
