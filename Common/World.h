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
    // AMG grid coordinates to latitude and longitude on the datum's ellipsoid.
    static void AMGToLatLon(int zone, double easting, double northing, AMGDatum datum,
                            double& lat, double& lon);
    // AGD66 or AGD84 position to GDA94; the results may be the inputs.
    static void AGDToGDA94(double lat, double lon, AMGDatum datum, double& latOut, double& lonOut);
};
