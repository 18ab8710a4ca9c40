#pragma once
// Broadcast (Klobuchar) ionosphere model.

class CIonosphere {
public:
    virtual ~CIonosphere() = default;

    // Angles in degrees; the L1 delay in metres.
    int klobuchar(double secondsOfWeek, double elevationDeg, double azimuthDeg, double latitudeDeg,
                  double longitudeDeg, const double alpha[4], const double beta[4], double* delay) const;
};
