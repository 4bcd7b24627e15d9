/*
 * Solves geodesics on the WGS-84 ellipsoid. The inverse problem gives the distance and both
 * azimuths between two points; the direct problem gives the point at a distance along an azimuth.
 * VincentyRay splits the direct problem in two: its constructor computes every term that depends
 * only on the start and the azimuth, and Solve iterates the arc for each distance, so many points
 * on one bearing cost one short loop each. AMGToLatLon turns a transverse Mercator grid position
 * back into latitude and longitude, and AGDToGDA94 shifts older datum coordinates onto GDA94.
 */
#include "World.h"

#include <cmath>

namespace
{
// WGS-84, the ellipsoid of the geodesics.
const double kF = 0.0033528106647474805;        // 1/298.257223563
// Equals 1 - kF; it turns the tangent of a geodetic latitude into that of the reduced latitude.
const double kOneMinusF = 0.9966471893352525;
const double kB = 6356752.314245179;            // semi-minor axis, m
const double kSecondEcc2 = 0.006739496742276434; // e'^2

// Grid conversion.
const double kFalseEasting = 500000.0;
// Subtracted from every northing, so a southern position gets a negative distance from the
// equator: 6,250,000 becomes -3,750,000 m.
const double kFalseNorthing = 10000000.0;
// The grid's scale on the central meridian; northings and eastings are divided by it before the
// series.
const double kK0 = 0.9996;

// Australian National Spheroid terms of the datum shift.
const double kAnsA = 6378160.0;
// Equals kAnsA * (1 - kAnsE2), the numerator of the meridian radius in the datum shift.
const double kAnsE2 = 0.006694541854587637;
const double kAnsA1mE2 = 6335461.140924743;
const double kEllipsoidChange = -0.594959323392456; // a*df + f*da, m

const double kDegToRad = 0.017453292519943278;
const double kRadToDeg = 57.29577951308238;
const double kPi = 3.14159265358979;
const double kHalfPi = 1.570796326794895;
const double kTwoPi = 6.28318530717958;

// The convergence limit on the change of lambda or sigma, in radians, between two passes; after
// kMaxIterations passes the last value is used even when it is not converged.
const double kTolerance = 1e-8;
const int kMaxIterations = 50;

// fmod keeps the sign, so -370 degrees becomes -10 degrees before it is converted; results lie
// strictly between -2pi and 2pi.
double ToRadians(double degrees)
{
    return std::fmod(degrees, 360.0) * kDegToRad;
}

double ReducedLatitude(double latRad)
{
    // tan U = (1 - f) tan phi; a zero tangent returns an exact 0 without calling atan.
    double t = kOneMinusF * std::tan(latRad);
    return t == 0.0 ? 0.0 : std::atan(t);
}

// Angle of the vector (x, y) in [0, 2pi).
double Angle(double y, double x)
{
    if (x == 0.0)
    {
        if (y > 0.0)
            return kHalfPi;
        if (y < 0.0)
            return 3.0 * kHalfPi;
        return 0.0;
    }
    // atan alone covers only the right half-plane, so a negative x adds pi and a negative y with
    // positive x adds 2pi: (y = -1, x = 1) gives -pi/4 + 2pi = 7pi/4.
    double a = std::atan(y / x);
    if (x < 0.0)
        a += kPi;
    else if (y < 0.0)
        a += kTwoPi;
    return a;
}

// Vincenty's A and B series in u^2; A scales the arc into a distance and B feeds DeltaSigma.
double SeriesA(double u2)
{
    return 1.0 + u2 / 16384.0 * (4096.0 + u2 * (-768.0 + u2 * (320.0 - 175.0 * u2)));
}

double SeriesB(double u2)
{
    return u2 / 1024.0 * (256.0 + u2 * (-128.0 + u2 * (74.0 - 47.0 * u2)));
}

double DeltaSigma(double B, double sinSigma, double cosSigma, double cos2SigmaM)
{
    double c2 = cos2SigmaM * cos2SigmaM;
    return B * sinSigma *
           (cos2SigmaM + B / 4.0 *
                             (cosSigma * (-1.0 + 2.0 * c2) -
                              B / 6.0 * cos2SigmaM * (-3.0 + 4.0 * sinSigma * sinSigma) * (-3.0 + 4.0 * c2)));
}

// The C term, which both longitude formulas need.
double SeriesC(double cos2Alpha)
{
    return kF / 16.0 * cos2Alpha * (4.0 + kF * (4.0 - 3.0 * cos2Alpha));
}

// cos^2 of the azimuth at the equator from its sine, which rounding may
// carry just past 1.
double Cos2Alpha(double sinAlpha)
{
    double alpha;
    // Clamps the sine so asin never gets a value outside [-1, 1].
    if (sinAlpha >= 1.0)
        alpha = kHalfPi;
    else if (sinAlpha <= -1.0)
        alpha = -kHalfPi;
    else
        alpha = std::asin(sinAlpha);
    const double cosAlpha = std::cos(alpha);
    return cosAlpha * cosAlpha;
}
} // namespace

void CWorld::VincentyInverse(double lat1, double lon1, double lat2, double lon2, double& azimuth,
                             double& backAzimuth, double& distanceKm)
{
    // Identical points return at once, because sinSigma would be 0 and divided by below.
    if (lon1 == lon2 && lat1 == lat2)
    {
        azimuth = 0.0;
        backAzimuth = 0.0;
        distanceKm = 0.0;
        return;
    }
    // Decided from the raw inputs, so a pure north or south path gets an exact 0 or 180 instead of
    // an azimuth carrying rounding error.
    const bool dueNorth = lon1 == lon2 && lat2 > lat1;
    const bool dueSouth = lon1 == lon2 && lat2 < lat1;

    const double L = ToRadians(lon2 - lon1);
    const double U1 = ReducedLatitude(ToRadians(lat1));
    const double U2 = ReducedLatitude(ToRadians(lat2));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
    const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);

    double lambda = L;
    double sinLambda = 0, cosLambda = 0;
    double sinSigma = 0, cosSigma = 0, sigma = 0;
    double sinAlpha = 0, cos2Alpha = 0, cos2SigmaM = 0;
    for (int iteration = 1; iteration <= kMaxIterations; ++iteration)
    {
        sinLambda = std::sin(lambda);
        cosLambda = std::cos(lambda);
        double p = cosU2 * sinLambda;
        double q = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = std::sqrt(p * p + q * q);
        // Tested only on the first pass, where lambda still equals L.
        if (iteration == 1 && sinSigma == 0.0)
        {
            // The same point under longitudes that name one meridian (180
            // and -180, or a difference of 360): nothing to divide by.
            azimuth = 0.0;
            backAzimuth = 0.0;
            distanceKm = 0.0;
            return;
        }
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        // sinSigma is never negative, so a negative atan means cosSigma < 0 and the arc is obtuse:
        // cos -0.5, sin 0.866 gives atan = -pi/3, and adding pi gives 2pi/3.
        sigma = std::atan(sinSigma / cosSigma);
        if (sigma < 0.0)
            sigma += kPi;
        sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cos2Alpha = Cos2Alpha(sinAlpha);
        cos2SigmaM = cosSigma - 2.0 * sinU1 * sinU2 / cos2Alpha;
        double C = SeriesC(cos2Alpha);
        double next = L + (1.0 - C) * kF * sinAlpha *
                              (sigma + C * sinSigma *
                                           (cos2SigmaM + C * cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)));
        // The new longitude difference is taken in any case; the terms of
        // this pass (sigma, alpha, cos 2sigma_m) stay those of the old one.
        double previous = lambda;
        lambda = next;
        if (std::fabs(next - previous) <= kTolerance)
            break;
    }
    // Recomputed from the final lambda, which the azimuths below use.
    sinLambda = std::sin(lambda);
    cosLambda = std::cos(lambda);

    const double u2 = cos2Alpha * kSecondEcc2;
    const double A = SeriesA(u2);
    const double B = SeriesB(u2);

    const double deltaSigma = DeltaSigma(B, sinSigma, cosSigma, cos2SigmaM);
    // s = b * A * (sigma - deltaSigma) in metres, made positive and turned into km.
    distanceKm = std::fabs(kB * A * (sigma - deltaSigma)) / 1000.0;

    if (dueNorth)
    {
        azimuth = 0.0;
        backAzimuth = 180.0;
        return;
    }
    if (dueSouth)
    {
        azimuth = 180.0;
        backAzimuth = 0.0;
        return;
    }

    // The back azimuth is the reverse bearing less 180, wrapped into [0, 360): an Angle of 90
    // degrees gives -90, then 270.
    azimuth = Angle(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda) * kRadToDeg;
    double back = Angle(cosU1 * sinLambda, cosU1 * sinU2 * cosLambda - sinU1 * cosU2) * kRadToDeg - 180.0;
    if (back < 0.0)
        back += 360.0;
    backAzimuth = back;
}

void CWorld::VincentyDirect(double lat1, double lon1, double azimuth, double distanceKm, double& lat2,
                            double& lon2, double& backAzimuth)
{
    VincentyRay(lat1, lon1, azimuth).Point(distanceKm, lat2, lon2, backAzimuth);
}

// Keeps lon1 because Solve adds the longitude difference to it.
VincentyRay::VincentyRay(double lat1, double lon1, double azimuth) : lon1(lon1)
{
    const double U1 = ReducedLatitude(ToRadians(lat1));
    // The tangent is computed directly rather than as tan(U1), which is also defined at the poles.
    const double tanU1 = kOneMinusF * std::tan(ToRadians(lat1));
    sinU1 = std::sin(U1);
    cosU1 = std::cos(U1);
    const double alpha1 = ToRadians(azimuth);
    sinAlpha1 = std::sin(alpha1);
    cosAlpha1 = std::cos(alpha1);

    // Only 2*sigma1 is used, so the quadrant of the arc does not matter.
    const double sigma1 = std::atan(tanU1 / cosAlpha1);
    twoSigma1 = 2.0 * sigma1;
    sinAlpha = cosU1 * sinAlpha1;
    const double cos2Alpha = Cos2Alpha(sinAlpha);
    const double u2 = cos2Alpha * kSecondEcc2;
    bA = kB * SeriesA(u2);
    B = SeriesB(u2);
    C = SeriesC(cos2Alpha);
    // The factor of the sigma series that turns the sphere's longitude difference into the
    // ellipsoid's.
    lambdaScale = (1.0 - C) * kF * sinAlpha;
}

VincentyRay::Arc VincentyRay::Solve(double distanceKm, double& lat2, double& lon2) const
{
    const double s = distanceKm * 1000.0;
    // The arc on the auxiliary sphere without the ellipsoid correction: both the first guess and
    // the fixed part of each pass.
    const double sigma0 = s / bA;
    double sigma = sigma0;
    double cos2SigmaM = 0;
    for (int iteration = 1; iteration <= kMaxIterations; ++iteration)
    {
        // The arc's midpoint term, 2sigma_m = 2sigma1 + sigma.
        cos2SigmaM = std::cos(twoSigma1 + sigma);
        double next = sigma0 + DeltaSigma(B, std::sin(sigma), std::cos(sigma), cos2SigmaM);
        // The new arc is taken in any case; cos 2sigma_m stays that of the
        // arc before it.
        double previous = sigma;
        sigma = next;
        if (std::fabs(next - previous) <= kTolerance)
            break;
    }
    const double sinSigma = std::sin(sigma), cosSigma = std::cos(sigma);

    double t = sinU1 * sinSigma - cosU1 * cosSigma * cosAlpha1;
    // The latitude comes from atan, so it lies within -90..90 degrees.
    double phi2 = std::atan((sinU1 * cosSigma + cosU1 * sinSigma * cosAlpha1) /
                            (kOneMinusF * std::sqrt(sinAlpha * sinAlpha + t * t)));
    lat2 = phi2 * kRadToDeg;

    // atan2 keeps the sphere's longitude difference in the right quadrant for any arc.
    double lambda = std::atan2(sinSigma * sinAlpha1, cosU1 * cosSigma - sinU1 * sinSigma * cosAlpha1);
    double L = lambda - lambdaScale *
                            (sigma + C * sinSigma *
                                         (cos2SigmaM + C * cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)));
    lon2 = FoldLongitude(lon1 + L * 180.0 / kPi);
    return Arc{sinSigma, cosSigma};
}

// Folds one turn only: 179.5 + 1.0 = 180.5 gives -179.5. An exact 180 comes out as -180, and -180
// as 180.
double FoldLongitude(double lon)
{
    if (lon <= -180.0)
        return lon + 360.0;
    if (lon >= 180.0)
        return lon - 360.0;
    return lon;
}

void VincentyRay::Point(double distanceKm, double& lat2, double& lon2) const
{
    Solve(distanceKm, lat2, lon2);
}

void VincentyRay::Point(double distanceKm, double& lat2, double& lon2, double& backAzimuth) const
{
    const Arc arc = Solve(distanceKm, lat2, lon2);
    // atan2 gives -180..180 degrees, so adding 180 puts the back azimuth in 0..360.
    backAzimuth =
        std::atan2(sinAlpha, cosU1 * arc.cosSigma * cosAlpha1 - sinU1 * arc.sinSigma) * kRadToDeg + 180.0;
}

void CWorld::AMGToLatLon(int zone, double easting, double northing, AMGDatum datum, double& lat,
                         double& lon)
{
    double a, f;
    // GDA94 uses the GRS80 axis and flattening; every other datum uses the axis of kAnsA with
    // flattening 1/298.25.
    if (datum == DATUM_GDA94)
    {
        a = 6378137.0;
        f = 1.0 / 298.257222101;
    }
    else
    {
        a = 6378160.0;
        f = 1.0 / 298.25;
    }
    const double E = easting - kFalseEasting;
    const double N = northing - kFalseNorthing;
    const double n = f / (2.0 - f);
    const double e2 = 2.0 * f - f * f;
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n;

    // G is the length of one degree of meridian, from the rectifying radius expanded in n.
    const double G = a * (1.0 - n) * (1.0 - n2) * (1.0 + 9.0 / 4.0 * n2 + 225.0 / 64.0 * n4) * (kPi / 180.0);
    // The northing on the central meridian in degrees of meridian, turned into radians: the
    // rectifying latitude.
    const double sigma = (N / kK0) * kPi / (180.0 * G);

    // The footpoint latitude: the latitude on the central meridian whose arc length equals the
    // scaled northing.
    const double phi = sigma + (3.0 * n / 2.0 - 27.0 * n3 / 32.0) * std::sin(2.0 * sigma) +
                       (21.0 * n2 / 16.0 - 55.0 * n4 / 32.0) * std::sin(4.0 * sigma) +
                       (151.0 * n3 / 96.0) * std::sin(6.0 * sigma) + (1097.0 * n4 / 512.0) * std::sin(8.0 * sigma);

    const double sinPhi = std::sin(phi);
    const double w = 1.0 - e2 * sinPhi * sinPhi;
    // The radii of curvature in the meridian (rho) and the prime vertical (nu) at the footpoint;
    // their ratio psi drives the series.
    const double rho = a * (1.0 - e2) / std::pow(w, 1.5);
    const double nu = a / std::sqrt(w);
    const double psi = nu / rho;
    const double psi2 = psi * psi, psi3 = psi2 * psi, psi4 = psi3 * psi;
    const double t = std::tan(phi);
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double x = E / (kK0 * nu);
    const double x3 = x * x * x, x5 = x3 * x * x, x7 = x5 * x * x;

    const double k = t / (kK0 * rho);
    // Corrects the footpoint latitude for the distance from the central meridian, through terms in
    // x^2 to x^8.
    double latRad = phi - k * (x * E / 2.0) +
                    k * (E * x3 / 24.0) * (-4.0 * psi2 + 9.0 * psi * (1.0 - t2) + 12.0 * t2) -
                    k * (E * x5 / 720.0) *
                        (8.0 * psi4 * (11.0 - 24.0 * t2) - 12.0 * psi3 * (21.0 - 71.0 * t2) +
                         15.0 * psi2 * (15.0 - 98.0 * t2 + 15.0 * t4) + 180.0 * psi * (5.0 * t2 - 3.0 * t4) +
                         360.0 * t4) +
                    k * (E * x7 / 40320.0) * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6);
    lat = latRad * kRadToDeg;

    const double sec = 1.0 / std::cos(phi);
    double dLon = x * sec - (x3 / 6.0) * sec * (psi + 2.0 * t2) +
                  (x5 / 120.0) * sec *
                      (-4.0 * psi3 * (1.0 - 6.0 * t2) + psi2 * (9.0 - 68.0 * t2) + 72.0 * psi * t2 + 24.0 * t4) -
                  (x7 / 5040.0) * sec * (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6);
    // Each zone is 6 degrees wide, with its central meridian at 6 * zone - 183: zone 56 gives 153
    // degrees.
    lon = (6.0 * zone - 183.0) + dLon * kRadToDeg;
}

void CWorld::AGDToGDA94(double lat, double lon, AMGDatum datum, double& latOut, double& lonOut)
{
    // GDA94 input is already the output datum and is copied through.
    if (datum == DATUM_GDA94)
    {
        latOut = lat;
        lonOut = lon;
        return;
    }
    double dX, dY, dZ;
    // AGD84 has its own three axis offsets in metres; every other datum gets the second set.
    if (datum == DATUM_AGD84)
    {
        dX = -128.5;
        dY = -53.0;
        dZ = 153.4;
    }
    else
    {
        dX = -127.8;
        dY = -52.3;
        dZ = 152.9;
    }
    const double phi = ToRadians(lat);
    const double lambda = ToRadians(lon);
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    // The radii are always taken on the Australian National Spheroid, whatever the datum.
    const double w = 1.0 - kAnsE2 * sinPhi * sinPhi;
    const double rho = kAnsA1mE2 / std::pow(w, 1.5);
    const double nu = kAnsA / std::sqrt(w);

    // The shifts come out in radians and are added to the input angles.
    const double dPhi = (-dX * sinPhi * cosLambda - dY * sinPhi * sinLambda + dZ * cosPhi +
                         kEllipsoidChange * std::sin(2.0 * phi)) /
                        rho;
    const double dLambda = (-dX * sinLambda + dY * cosLambda) / (nu * cosPhi);

    // Both inputs are read; now the results may overwrite them.
    latOut = (phi + dPhi) * kRadToDeg;
    lonOut = (lambda + dLambda) * kRadToDeg;
}
