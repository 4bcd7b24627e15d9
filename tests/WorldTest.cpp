// Earth geometry: geodesics on WGS-84, AMG grid conversion and the datum
// shift to GDA94, checked against surveyed and worked values.
#include "World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// The two ends of the worked geodesic that both the inverse and the direct tests use, in decimal
// degrees, with south latitudes negative.
const double kFlindersLat = -37.951033417, kFlindersLon = 144.424867889;
const double kBuninyongLat = -37.652821139, kBuninyongLon = 143.926495528;
} // namespace

// Each case gives both ends, the expected forward and back azimuths in degrees, the distance in
// kilometres, and separate tolerances for angles and distance. A tolerance of 0 demands the exact
// value, as for identical points, which must give 0, 0 and 0.
TEST(WorldInverse, WorkedCases)
{
    struct Case
    {
        const char* what;
        double lat1, lon1, lat2, lon2;
        double azimuth, back, km;
        double angleTol, kmTol;
    };
    // Swapping the ends swaps the forward and back azimuths. Along the meridian one degree of
    // latitude between -33 and -34 comes to about 110.91 km, and ten degrees along the equator to
    // about 1113.19 km.
    const Case cases[] = {
        {"Flinders Peak to Buninyong", kFlindersLat, kFlindersLon, kBuninyongLat, kBuninyongLon, 306.86816,
         127.17363, 54.972271, 1e-5, 1e-6},
        {"Buninyong to Flinders Peak", kBuninyongLat, kBuninyongLon, kFlindersLat, kFlindersLon, 127.17363,
         306.86816, 54.972271, 1e-5, 1e-6},
        {"meridian southwards", -33, 151, -34, 151, 180, 0, 110.9134, 0, 1e-4},
        {"meridian northwards", -34, 151, -33, 151, 0, 180, 110.9134, 0, 1e-4},
        {"equator eastwards", 0, 0, 0, 10, 90, 270, 1113.1949, 1e-9, 1e-4},
        {"identical points", -33.5, 151.25, -33.5, 151.25, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The outputs start at -1, so a call that leaves one of them unset fails its check.
        double az = -1, back = -1, km = -1;
        CWorld::VincentyInverse(c.lat1, c.lon1, c.lat2, c.lon2, az, back, km);
        EXPECT_NEAR(az, c.azimuth, c.angleTol);
        EXPECT_NEAR(back, c.back, c.angleTol);
        EXPECT_NEAR(km, c.km, c.kmTol);
    }
}

// Longitudes 360 degrees apart, such as 180 and -180 or 20 and 380, name the same point. The exact
// checks demand zero for both azimuths and the distance, so no NaN may come out of the zero-length
// case.
TEST(WorldInverse, CoincidentPointsWithDifferentLongitudesGiveZeroNotNaN)
{
    struct Case
    {
        double lat1, lon1, lat2, lon2;
    };
    const Case cases[] = {
        {-33, 180, -33, -180}, {-33, -180, -33, 180}, {10, 20, 10, 380}, {0, 180, 0, -180}, {45, -10, 45, 350},
    };
    for (const Case& c : cases)
    {
        double az = -1, back = -1, km = -1;
        CWorld::VincentyInverse(c.lat1, c.lon1, c.lat2, c.lon2, az, back, km);
        EXPECT_EQ(az, 0.0) << c.lon1 << " " << c.lon2;
        EXPECT_EQ(back, 0.0) << c.lon1 << " " << c.lon2;
        EXPECT_EQ(km, 0.0) << c.lon1 << " " << c.lon2;
    }
}

TEST(WorldInverse, AzimuthsStayInRangeAllRoundTheCompass)
{
    // From a centre point to targets in every direction: both azimuths in
    // [0, 360), distance positive, and the azimuth agrees with the direct
    // formula that leads back to the target.
    const double lat0 = -35.0, lon0 = 149.0;
    // There are 24 targets, 15 degrees apart, each 250 km from the centre. The direct formula
    // places each one, and the inverse must recover the bearing and the distance.
    for (int bearing = 0; bearing < 360; bearing += 15)
    {
        double lat = 0, lon = 0, backDirect = 0;
        CWorld::VincentyDirect(lat0, lon0, bearing, 250.0, lat, lon, backDirect);
        double az = -1, back = -1, km = -1;
        CWorld::VincentyInverse(lat0, lon0, lat, lon, az, back, km);
        EXPECT_GE(az, 0.0);
        EXPECT_LT(az, 360.0);
        EXPECT_GE(back, 0.0);
        EXPECT_LT(back, 360.0);
        // Angles are compared round the circle. A bearing of 0 may come back just under 360, so
        // the smaller of the two ways round is taken.
        double diff = std::fabs(az - bearing);
        EXPECT_LT(std::min(diff, 360.0 - diff), 1e-7) << bearing;
        // The 1e-8 tolerance of the longitude iteration leaves millimetres.
        EXPECT_NEAR(km, 250.0, 1e-5) << bearing;
        // The back azimuth of the direct formula is folded into [0, 360) with fmod before the same
        // comparison.
        double backDiff = std::fabs(back - std::fmod(backDirect, 360.0));
        EXPECT_LT(std::min(backDiff, 360.0 - backDiff), 1e-7) << bearing;
    }
}

// The direct formula run along the worked geodesic must land on the second point to within about
// 1e-8 degrees and give the same back azimuth as the inverse.
TEST(WorldDirect, FlindersPeakToBuninyong)
{
    double lat = 0, lon = 0, back = 0;
    CWorld::VincentyDirect(kFlindersLat, kFlindersLon, 306.868158, 54.972271, lat, lon, back);
    EXPECT_NEAR(lat, kBuninyongLat, 1e-8);
    EXPECT_NEAR(lon, kBuninyongLon, 1e-8);
    EXPECT_NEAR(back, 127.17363, 1e-5);
}

// 100 km along the equator is about 0.89832 degrees, so from 179.9 the end is 180.79832, folded by
// 360 to -179.20168. Going west from -179.9 mirrors this.
TEST(WorldDirect, EndLongitudeIsFoldedAcrossTheAntimeridian)
{
    double lat = 0, lon = 0, back = 0;
    CWorld::VincentyDirect(0, 179.9, 90, 100, lat, lon, back);
    EXPECT_NEAR(lon, -179.20168, 1e-5);
    EXPECT_NEAR(lat, 0.0, 1e-9);
    EXPECT_NEAR(back, 270.0, 1e-9);

    CWorld::VincentyDirect(0, -179.9, 270, 100, lat, lon, back);
    EXPECT_NEAR(lon, 179.20168, 1e-5);

    // Zero distance from 180 comes out as exactly 180 before the fold, and
    // is returned as -180; from -180 it becomes 180.
    CWorld::VincentyDirect(-20, 180, 45, 0, lat, lon, back);
    EXPECT_EQ(lon, -180.0);
    EXPECT_NEAR(lat, -20.0, 1e-12);
    CWorld::VincentyDirect(-20, -180, 45, 0, lat, lon, back);
    EXPECT_EQ(lon, 180.0);
}

// The same easting and northing in zone 55 give positions about 0.00013 degrees apart in latitude
// on GDA94 and on AGD66, because the spheroids differ.
TEST(WorldGrid, AmgZone55OnGda94AndAgd66)
{
    double lat = 0, lon = 0;
    CWorld::AMGToLatLon(55, 273741.2966, 5796489.7769, DATUM_GDA94, lat, lon);
    EXPECT_NEAR(lat, -37.9510334, 5e-8);
    EXPECT_NEAR(lon, 144.4248679, 5e-8);

    CWorld::AMGToLatLon(55, 273741.2966, 5796489.7769, DATUM_AGD66, lat, lon);
    EXPECT_NEAR(lat, -37.9509021, 5e-8);
    EXPECT_NEAR(lon, 144.4248818, 5e-8);

    // AGD84 lies on the same spheroid as AGD66: same grid result.
    double lat84 = 0, lon84 = 0;
    // Exact equality is expected here, since AGD84 takes the same spheroid path as AGD66.
    CWorld::AMGToLatLon(55, 273741.2966, 5796489.7769, DATUM_AGD84, lat84, lon84);
    EXPECT_EQ(lat84, lat);
    EXPECT_EQ(lon84, lon);

    // The datum shift, in place, as the AMG readers call it.
    CWorld::AGDToGDA94(lat, lon, DATUM_AGD66, lat, lon);
    EXPECT_NEAR(lat, -37.9494033, 5e-8);
    EXPECT_NEAR(lon, 144.4262118, 5e-8);

    // The AGD66 position before the shift and the GDA94 position after it lie about 203 m apart,
    // checked to within 2 m.
    double az = 0, back = 0, km = 0;
    CWorld::VincentyInverse(-37.9509021, 144.4248818, lat, lon, az, back, km);
    EXPECT_NEAR(km * 1000.0, 203.0, 2.0);
}

// For zone 55 the formula gives 6 * 55 - 183 = 147. An easting of 500000 lies on the central
// meridian, and a northing of 6000000 falls between -35 and -37 degrees in each zone.
TEST(WorldGrid, CentralMeridianOfEachZone)
{
    // On the central meridian the longitude is 6z - 183 whatever the northing.
    for (int zone : {49, 50, 54, 55, 56})
    {
        double lat = 0, lon = 0;
        CWorld::AMGToLatLon(zone, 500000.0, 6000000.0, DATUM_GDA94, lat, lon);
        EXPECT_DOUBLE_EQ(lon, 6.0 * zone - 183.0) << zone;
        EXPECT_LT(lat, -35.0);
        EXPECT_GT(lat, -37.0);
    }
}

// Input already on GDA94 passes through without arithmetic. The values are compared byte for byte,
// so the sign of -0.0, tiny values and rounding residues such as 0.1 + 0.2 must all survive
// unchanged.
TEST(WorldShift, Gda94IsReturnedBitForBit)
{
    const double values[][2] = {{-37.9510334123456789, 144.42486791}, {0.1 + 0.2, -179.9999999999}, {-0.0, 1e-300}};
    for (const auto& v : values)
    {
        double lat = 1, lon = 1;
        CWorld::AGDToGDA94(v[0], v[1], DATUM_GDA94, lat, lon);
        EXPECT_EQ(std::memcmp(&lat, &v[0], sizeof lat), 0);
        EXPECT_EQ(std::memcmp(&lon, &v[1], sizeof lon), 0);
    }
}

// The shifts of the same point from AGD66 and from AGD84 must differ in both coordinates.
TEST(WorldShift, Agd84HasItsOwnShift)
{
    double lat66 = 0, lon66 = 0, lat84 = 0, lon84 = 0;
    CWorld::AGDToGDA94(-33.0, 151.0, DATUM_AGD66, lat66, lon66);
    CWorld::AGDToGDA94(-33.0, 151.0, DATUM_AGD84, lat84, lon84);
    EXPECT_NE(lat66, lat84);
    EXPECT_NE(lon66, lon84);
    // Both move the point north-east by about 200 m.
    double az = 0, back = 0, km = 0;
    // Only the AGD84 result is measured: 150 to 250 m from the start at an azimuth strictly
    // between 0 and 90.
    CWorld::VincentyInverse(-33.0, 151.0, lat84, lon84, az, back, km);
    EXPECT_GT(km, 0.15);
    EXPECT_LT(km, 0.25);
    EXPECT_GT(az, 0.0);
    EXPECT_LT(az, 90.0);
}
