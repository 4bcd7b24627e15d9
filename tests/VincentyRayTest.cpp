// The direct formula along one geodesic (VincentyRay) gives bit for bit what
// the direct formula gives point by point: checked against the formula
// written out in full below, over rays from everywhere in every direction,
// at profile distances and beyond, near the poles, along the equator and
// near the antipode.
#include "World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The direct formula in one piece, one point at a time.
const double kF = 0.0033528106647474805;        // 1/298.257223563
const double kOneMinusF = 0.9966471893352525;
const double kB = 6356752.314245179;            // semi-minor axis, m
const double kSecondEcc2 = 0.006739496742276434; // e'^2
const double kDegToRad = 0.017453292519943278;
const double kRadToDeg = 57.29577951308238;
const double kPi = 3.14159265358979;
const double kHalfPi = 1.570796326794895;
const double kTolerance = 1e-8;
const int kMaxIterations = 50;

// std::fmod keeps the sign of its argument, so -90 stays -90, 725 becomes 5 and 360 becomes 0
// before the conversion to radians.
double ToRadians(double degrees)
{
    return std::fmod(degrees, 360.0) * kDegToRad;
}
// The zero test turns a tangent of -0.0 into +0.0, so a start at -0.0 latitude gives the same bits
// as one at 0.0.
double ReducedLatitude(double latRad)
{
    double t = kOneMinusF * std::tan(latRad);
    return t == 0.0 ? 0.0 : std::atan(t);
}
// Series in u^2: A scales the distance into an arc in sigma0, and B weights the correction that
// DeltaSigma adds to that arc.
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
// C depends only on cos^2 alpha and weights the terms that turn the longitude on the auxiliary
// sphere into the longitude on the ellipsoid.
double SeriesC(double cos2Alpha)
{
    return kF / 16.0 * cos2Alpha * (4.0 + kF * (4.0 - 3.0 * cos2Alpha));
}

void ReferenceDirect(double lat1, double lon1, double azimuth, double distanceKm, double& lat2, double& lon2,
                     double& backAzimuth)
{
    const double U1 = ReducedLatitude(ToRadians(lat1));
    // The tangent is taken from the latitude directly rather than as tan(U1), and only sigma1 uses
    // it.
    const double tanU1 = kOneMinusF * std::tan(ToRadians(lat1));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
    const double s = distanceKm * 1000.0;
    const double alpha1 = ToRadians(azimuth);
    const double sinAlpha1 = std::sin(alpha1), cosAlpha1 = std::cos(alpha1);

    // Only 2*sigma1 is used, so the quadrant of the arc does not matter.
    const double sigma1 = std::atan(tanU1 / cosAlpha1);
    const double sinAlpha = cosU1 * sinAlpha1;
    double alpha;
    // Rounding can push cosU1 * sinAlpha1 just past 1 or -1, where std::asin would give NaN, so
    // the azimuth at the equator is clamped to a right angle.
    if (sinAlpha >= 1.0)
        alpha = kHalfPi;
    else if (sinAlpha <= -1.0)
        alpha = -kHalfPi;
    else
        alpha = std::asin(sinAlpha);
    const double cosAlpha = std::cos(alpha);
    const double cos2Alpha = cosAlpha * cosAlpha;
    const double u2 = cos2Alpha * kSecondEcc2;
    const double A = SeriesA(u2);
    const double B = SeriesB(u2);

    // The first guess at the arc is the distance over b*A; at 0 km it is 0 and the loop stops
    // after one pass.
    const double sigma0 = s / (kB * A);
    double sigma = sigma0;
    double cos2SigmaM = 0;
    // Each pass takes cos 2sigma_m from the arc before it, and the loop stops when two arcs differ
    // by at most kTolerance or after kMaxIterations passes.
    for (int iteration = 1; iteration <= kMaxIterations; ++iteration)
    {
        cos2SigmaM = std::cos(2.0 * sigma1 + sigma);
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
    // The (1 - f) in the denominator turns the reduced latitude back into a geodetic one, so the
    // result stays between -90 and 90 degrees.
    double phi2 = std::atan((sinU1 * cosSigma + cosU1 * sinSigma * cosAlpha1) /
                            (kOneMinusF * std::sqrt(sinAlpha * sinAlpha + t * t)));
    lat2 = phi2 * kRadToDeg;

    double lambda = std::atan2(sinSigma * sinAlpha1, cosU1 * cosSigma - sinU1 * sinSigma * cosAlpha1);
    double C = SeriesC(cos2Alpha);
    double L = lambda - (1.0 - C) * kF * sinAlpha *
                            (sigma + C * sinSigma *
                                         (cos2SigmaM + C * cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)));
    // The wrap flips both ends of the range: from lon1 = 180 with L = 0, lon is 180 and becomes
    // -180, while -180 becomes 180.
    double lon = lon1 + L * 180.0 / kPi;
    if (lon <= -180.0)
        lon += 360.0;
    else if (lon >= 180.0)
        lon -= 360.0;
    lon2 = lon;

    // std::atan2 gives -180 to 180 degrees, so adding 180 puts the back azimuth between 0 and 360.
    backAzimuth = std::atan2(sinAlpha, cosU1 * cosSigma * cosAlpha1 - sinU1 * sinSigma) * kRadToDeg + 180.0;
}

// The byte comparison tells +0.0 from -0.0 and treats NaNs with equal bits as equal, which ==
// would not.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

TEST(VincentyRay, PointsAreBitForBitThoseOfTheDirectFormula)
{
    std::vector<double> lats = {-90.0, -89.9999, -60.0, -33.8688, -0.0001, 0.0, 1e-9, 12.5, 45.0, 89.99, 90.0};
    // From -88.7 in steps of 7.3 the loop adds 25 latitudes, the last at 86.5.
    for (double lat = -88.7; lat < 89.0; lat += 7.3)
        lats.push_back(lat);
    const double lons[] = {-180.0, -179.9999, -151.21, 0.0, 17.3, 151.21, 179.9999, 180.0};
    std::vector<double> azimuths = {-90.0, 0.0, 1e-7, 90.0, 180.0, 270.0, 359.9999, 360.0, 725.0};
    for (double az = 0.5; az < 360.0; az += 13.7)
        azimuths.push_back(az);
    // The list holds 0, a negative distance, and distances near and beyond half the meridian, so
    // the iteration is checked near the antipode too.
    std::vector<double> distances = {0.0, 1e-6, 0.02, 0.04, 0.06, 13.6734, 49.96, 50.0, 100.0, 1000.0, 10000.0,
                                     19990.0, 20003.0, 20010.0, -5.0};
    for (int i = 1; i <= 5000; i += 97)
        distances.push_back(i * 0.02);

    long compared = 0;
    for (double lat1 : lats)
        for (double lon1 : lons)
            for (double azimuth : azimuths)
            {
                // One ray serves every distance, and each point it gives is checked against both
                // Point overloads and CWorld::VincentyDirect.
                const VincentyRay ray(lat1, lon1, azimuth);
                for (double d : distances)
                {
                    double lat, lon, back;
                    ReferenceDirect(lat1, lon1, azimuth, d, lat, lon, back);
                    double rLat, rLon, rBack, pLat, pLon, cLat, cLon, cBack;
                    ray.Point(d, rLat, rLon, rBack);
                    ray.Point(d, pLat, pLon);
                    CWorld::VincentyDirect(lat1, lon1, azimuth, d, cLat, cLon, cBack);
                    const bool same = SameBits(rLat, lat) && SameBits(rLon, lon) && SameBits(rBack, back) &&
                                      SameBits(pLat, lat) && SameBits(pLon, lon) && SameBits(cLat, lat) &&
                                      SameBits(cLon, lon) && SameBits(cBack, back);
                    ASSERT_TRUE(same) << "from " << lat1 << " " << lon1 << " along " << azimuth << " for " << d
                                      << " km: " << rLat << " " << rLon << " " << rBack << " instead of " << lat
                                      << " " << lon << " " << back;
                    ++compared;
                }
            }
    // The lists give 36 latitudes, 8 longitudes, 36 azimuths and 67 distances, 694656 comparisons
    // in all, so this bound only fails when the loops did not run.
    EXPECT_GT(compared, 100000);
}
