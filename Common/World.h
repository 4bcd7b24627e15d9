// Earth geometry: geodesics on WGS-84 and Australian Map Grid conversion.
#pragma once

enum AMGDatum : int
{
    DATUM_AGD66 = 0,
    DATUM_AGD84 = 1,
    DATUM_GDA94 = 2
};

// Angles in degrees, distances in km, grid coordinates in metres; positions
// latitude first. The operations keep no state.
class CWorld
{
public:
    virtual ~CWorld() = default;

    // Distance and azimuths between two points (Vincenty's inverse formula).
    static void VincentyInverse(double lat1, double lon1, double lat2, double lon2,
                                double& azimuth, double& backAzimuth, double& distanceKm);
    // The point reached from lat1, lon1 along azimuth after distanceKm
    // (Vincenty's direct formula).
    static void VincentyDirect(double lat1, double lon1, double azimuth, double distanceKm,
                               double& lat2, double& lon2, double& backAzimuth);
    // The zones of the AMG grid.
    static const int AMG_FIRST_ZONE = 1;
    static const int AMG_LAST_ZONE = 60;
    // AMG grid coordinates to latitude and longitude on the datum's ellipsoid.
    static void AMGToLatLon(int zone, double easting, double northing, AMGDatum datum,
                            double& lat, double& lon);
    // AGD66 or AGD84 position to GDA94; the results may be the inputs.
    static void AGDToGDA94(double lat, double lon, AMGDatum datum, double& latOut, double& lonOut);
};

// A longitude folded once into the range -180 to 180, as every point that
// VincentyDirect reaches is: a value at or below -180 gains 360, else a value
// at or above 180 loses 360 (180 itself becomes -180). Covers any longitude
// from -360 to 360.
double FoldLongitude(double lon);

// Vincenty's direct formula for many distances along one geodesic: the terms
// that depend only on the start point and the azimuth are computed once, and
// each Point runs the distance-dependent part. The results are bit for bit
// those of CWorld::VincentyDirect, which is built on this class.
class VincentyRay
{
public:
    VincentyRay(double lat1, double lon1, double azimuth);

    // The point reached after distanceKm.
    void Point(double distanceKm, double& lat2, double& lon2) const;
    // The same, with the azimuth back to the start point.
    void Point(double distanceKm, double& lat2, double& lon2, double& backAzimuth) const;

private:
    // The arc on the auxiliary sphere and the terms of its end that both
    // forms of Point need.
    struct Arc
    {
        double sinSigma, cosSigma;
    };
    Arc Solve(double distanceKm, double& lat2, double& lon2) const;

    double lon1;
    double sinU1, cosU1;
    double sinAlpha1, cosAlpha1;
    double twoSigma1;   // 2 sigma1
    double sinAlpha;    // of the azimuth at the equator
    double B;           // series term of the arc correction
    double bA;          // semi-minor axis times the series term A
    double C;           // series term of the longitude correction
    double lambdaScale; // (1 - C) f sin(alpha)
};
