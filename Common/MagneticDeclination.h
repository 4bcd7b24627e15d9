// Magnetic declination from the World Magnetic Model WMM-2020, whose
// coefficient file is built into the program.
#pragma once
#include <wx/string.h>

// The built-in coefficient file: line 0 the header (epoch, model name,
// release date), lines 1 to 90 the records "n m g h dg dh" for n = 1 to 12,
// lines 91 and 92 the end markers (lines of nines), lines 93 to 99 empty.
const int WMM_COEFFICIENT_LINES = 100;
extern wxString WMMCoefficients[WMM_COEFFICIENT_LINES];

// Highest degree of the model (and of the model state).
const int WMM_MAX_DEGREE = 12;

// The model state is held once for the whole program and shared by every
// object; it is not guarded (only the horizon job uses it).
class CMagneticDeclination
{
public:
    virtual ~CMagneticDeclination() = default;

    // Reads WMMCoefficients up to degree maxDegree (at most 12; 12 is the
    // full model) and prepares the model. A record with m > n or m < 0, or
    // one that cannot be read, is reported and skipped.
    void Initialise(int maxDegree);

    // Declination in degrees (east positive) at altitudeKm above the WGS-84
    // ellipsoid, geodetic latitude lat and longitude lon in degrees, at time
    // in decimal years. Call Initialise first.
    double GetDeclination(double altitudeKm, double lat, double lon, double time);

    // Epoch and model name of the header line read by the last Initialise
    // (2020.0 and "WMM-2020" for the built-in table).
    double GetEpoch() const;
    wxString GetModelName() const;

private:
    // entry 0: read the coefficients up to maxDegree and prepare the model;
    // entry 1: the field at (alt, glat, glon, time): declination, inclination
    // (degrees), total intensity (nT) and grid variation (degrees, -999 below
    // 55 degrees of latitude).
    static void E0000(int entry, int maxDegree, double alt, double glat, double glon, double time,
                      double* dec, double* dip, double* ti, double* gv);
};
