#pragma once
// Kinematic, static and known-point ambiguity initialisation as position
// control starts and stops them: the station's initialisation mode, the
// restart requests, the known point, the known-point state of the ambiguity
// task, and the check vectors and limits of a known-point initialisation.
#include <cstdint>

class CCalAmbiguityFloat;
struct AmbiguityPeersT;

class CInitMode {
public:
    static constexpr double DEFAULT_TIME_LIMIT = 30.5;    // s
    static constexpr double DEFAULT_CHECK_LIMIT = 400.0;  // m^2
    static constexpr double NO_TIME_LIMIT = 1e100;

    virtual ~CInitMode() = default;
    virtual CCalAmbiguityFloat* GetOwner() { return nullptr; }

    // Peers used: flags, process control, station information, ambiguity
    // task, position component.
    void attach(const AmbiguityPeersT* peers) { m_peers = peers; }

    void Reset();
    void StartKinematic(uint8_t station);
    void StartStatic(uint8_t station);
    void StopStatic(uint8_t station);
    void StopKnownPoint(uint8_t station);
    void CancelKnownPoint(uint8_t station);
    // kind: coordinate kind of the position and covariance (CInitStaInfo).
    void StartKnownPoint(uint8_t station, const double position[3], const double covariance[6], int32_t kind);
    void RestartKnownPoint(uint8_t station, const double position[3], const double covariance[6], int32_t kind);
    void SetKnownPointTimeLimit(double seconds) { m_dKnownPointTimeLimit = seconds; }
    double GetKnownPointTimeLimit() const { return m_dKnownPointTimeLimit; }
    double GetKnownPointCheckLimit() const { return m_dKnownPointCheckLimit; }
    void SetCheckVector(int index, const double vector[3]);
    const double* GetCheckVector(int index) const { return m_adCheckVector[index]; }

    // Position control's limit in milliseconds: positive v gives v/1000 s,
    // 0 no limit, negative the default.
    static double TimeLimitFromMilliseconds(int32_t milliseconds);

private:
    void startWithoutKnownPoint(uint8_t station, int32_t mode);
    void leaveKnownPoint(uint8_t station);
    void enterKnownPoint(uint8_t station, const double position[3], const double covariance[6], int32_t kind,
                         int32_t mode);

    double m_adCheckVector[3][3]{};
    double m_dKnownPointTimeLimit = DEFAULT_TIME_LIMIT;
    double m_dKnownPointCheckLimit = DEFAULT_CHECK_LIMIT;
    const AmbiguityPeersT* m_peers = nullptr;
};
