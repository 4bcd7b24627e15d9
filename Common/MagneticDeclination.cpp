// Spherical-harmonic synthesis of the main field:
//
//   V(r, theta, lambda) = a * sum_n (a/r)^(n+1) * sum_m
//                         (g_nm(t) cos(m lambda) + h_nm(t) sin(m lambda)) P_nm(cos theta)
//
// with a = 6371.2 km, P_nm the Schmidt semi-normalised associated Legendre
// functions and g(t) = g + (t - epoch) dg, h(t) = h + (t - epoch) dh. The
// field B = -grad V is taken in geocentric spherical components
//
//   X' =  sum_n (a/r)^(n+2) sum_m (g cos + h sin) dP_nm/dtheta        (north)
//   Y' =  sum_n (a/r)^(n+2) sum_m m (g sin - h cos) P_nm / sin(theta)  (east)
//   Z' = -sum_n (n+1) (a/r)^(n+2) sum_m (g cos + h sin) P_nm           (down)
//
// and turned by the angle between geocentric and geodetic latitude into the
// geodetic frame. P_nm / sin(theta) is carried for m >= 1 so that the east
// component stays finite at the poles.
#include "MagneticDeclination.h"

#include "CNumber.h"
#include "LogHelper.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
const int N = WMM_MAX_DEGREE + 1;

// WGS-84 ellipsoid (km) and the model's reference radius.
const double kEllipsoidA = 6378.137;
const double kFlattening = 1.0 / 298.257223563;
const double kE2 = kFlattening * (2.0 - kFlattening);
const double kReferenceRadius = 6371.2;
const double kDegToRad = M_PI / 180.0;
const double kRadToDeg = 180.0 / M_PI;
const double kUnset = -1000.0;

struct ModelState
{
    int maxDegree = 0;
    double epoch = 0.0;
    std::string modelName;

    // Gauss coefficients at the epoch and their yearly changes (nT, nT/yr),
    // indexed [n][m].
    double g[N][N] = {};
    double h[N][N] = {};
    double dg[N][N] = {};
    double dh[N][N] = {};

    // Recursion factors: sqrt(n^2 - m^2) and, for the sectoral functions,
    // sqrt((2m - 1) / (2m)).
    double root[N][N] = {};
    double sectoral[N] = {};

    // The last evaluation: its inputs and what depends on each of them.
    double lastTime = kUnset;
    double lastAlt = kUnset;
    double lastLat = kUnset;
    double lastLon = kUnset;
    bool haveTime = false;
    bool haveGeometry = false;
    bool haveLongitude = false;

    double gt[N][N] = {}; // coefficients at lastTime
    double ht[N][N] = {};

    double sinLat = 0.0, cosLat = 1.0;     // geodetic
    double cosTheta = 0.0, sinTheta = 1.0; // geocentric colatitude
    double scale[N] = {};                  // (a/r)^(n+2)
    double P[N][N] = {};                   // P_nm(cos theta)
    double Q[N][N] = {};                   // P_nm / sin(theta), m >= 1
    double dP[N][N] = {};                  // dP_nm / dtheta

    double cosM[N] = {}; // cos(m lambda), sin(m lambda)
    double sinM[N] = {};
};

ModelState model;

// The next blank-separated integer, as "%d" reads it.
bool ScanInt(const char*& p, int& value)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* q = p;
    if (*q == '+' || *q == '-')
        ++q;
    if (!std::isdigit(static_cast<unsigned char>(*q)))
        return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    p = end;
    return true;
}

// The next number, as "%lf" reads it in the C locale (finite decimals only).
bool ScanDouble(const char*& p, double& value)
{
    const char* end = nullptr;
    if (!ParseNumberPrefix(p, value, &end))
        return false;
    p = end;
    return true;
}

// The next run of non-blank characters, as "%s" reads it.
bool ScanWord(const char*& p, std::string& word)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* start = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    word.assign(start, p);
    return !word.empty();
}

void ReadModel(int maxDegree)
{
    ModelState& s = model;
    s.maxDegree = maxDegree < 0 ? 0 : (maxDegree > WMM_MAX_DEGREE ? WMM_MAX_DEGREE : maxDegree);

    std::string header(WMMCoefficients[0].utf8_str());
    const char* p = header.c_str();
    s.epoch = 0.0;
    s.modelName.clear();
    if (ScanDouble(p, s.epoch))
        ScanWord(p, s.modelName);

    // Every call starts from an empty model, so that a skipped record never
    // keeps a value from an earlier reading.
    for (int n = 0; n < N; ++n)
        for (int m = 0; m < N; ++m)
            s.g[n][m] = s.h[n][m] = s.dg[n][m] = s.dh[n][m] = 0.0;

    for (int line = 1; line < WMM_COEFFICIENT_LINES; ++line)
    {
        std::string text(WMMCoefficients[line].utf8_str());
        if (text.compare(0, 4, "9999") == 0)
            break;
        const char* q = text.c_str();
        int n = 0, m = 0;
        double g = 0, h = 0, dg = 0, dh = 0;
        bool read = ScanInt(q, n) && ScanInt(q, m) && ScanDouble(q, g) && ScanDouble(q, h) &&
                    ScanDouble(q, dg) && ScanDouble(q, dh);
        if (read && n > s.maxDegree)
            break;
        if (!read || m > n || m < 0)
        {
            LOG_ERROR("CMagneticDeclination::E0000", "Corrupt record in model file WMM.COF.");
            continue;
        }
        s.g[n][m] = g;
        s.h[n][m] = h;
        s.dg[n][m] = dg;
        s.dh[n][m] = dh;
    }

    for (int n = 0; n < N; ++n)
        for (int m = 0; m <= n; ++m)
            s.root[n][m] = std::sqrt(static_cast<double>(n * n - m * m));
    for (int m = 2; m < N; ++m)
        s.sectoral[m] = std::sqrt((2.0 * m - 1.0) / (2.0 * m));

    s.lastTime = s.lastAlt = s.lastLat = s.lastLon = kUnset;
    s.haveTime = s.haveGeometry = s.haveLongitude = false;
}

void UpdateTime(ModelState& s, double time)
{
    double dt = time - s.epoch;
    for (int n = 1; n <= s.maxDegree; ++n)
        for (int m = 0; m <= n; ++m)
        {
            s.gt[n][m] = s.g[n][m] + dt * s.dg[n][m];
            s.ht[n][m] = s.h[n][m] + dt * s.dh[n][m];
        }
    s.lastTime = time;
    s.haveTime = true;
}

// Geocentric position and the Legendre functions at it.
void UpdateGeometry(ModelState& s, double alt, double lat)
{
    s.sinLat = std::sin(lat * kDegToRad);
    s.cosLat = std::cos(lat * kDegToRad);
    double rc = kEllipsoidA / std::sqrt(1.0 - kE2 * s.sinLat * s.sinLat);
    double p = (rc + alt) * s.cosLat;
    double z = (rc * (1.0 - kE2) + alt) * s.sinLat;
    double r = std::sqrt(p * p + z * z);
    s.cosTheta = z / r;
    s.sinTheta = p / r;

    double ratio = kReferenceRadius / r;
    double power = ratio * ratio;
    for (int n = 0; n <= s.maxDegree; ++n)
    {
        s.scale[n] = power; // (a/r)^(n+2)
        power *= ratio;
    }

    const double ct = s.cosTheta, st = s.sinTheta;
    int top = s.maxDegree;
    // Zonal functions: P_00 = 1, P_10 = cos(theta).
    s.P[0][0] = 1.0;
    for (int n = 1; n <= top; ++n)
    {
        double prev2 = n >= 2 ? s.P[n - 2][0] : 0.0;
        s.P[n][0] = ((2.0 * n - 1.0) * ct * s.P[n - 1][0] - s.root[n - 1][0] * prev2) / s.root[n][0];
    }
    // P_nm / sin(theta) for m >= 1: the same recursion in n, seeded by
    // P_11 / sin = 1 and P_mm = sin(theta) sqrt((2m-1)/(2m)) P_(m-1)(m-1).
    for (int m = 1; m <= top; ++m)
    {
        s.Q[m][m] = m == 1 ? 1.0 : st * s.sectoral[m] * s.Q[m - 1][m - 1];
        for (int n = m + 1; n <= top; ++n)
        {
            double prev2 = n - 2 >= m ? s.Q[n - 2][m] : 0.0;
            s.Q[n][m] = ((2.0 * n - 1.0) * ct * s.Q[n - 1][m] - s.root[n - 1][m] * prev2) / s.root[n][m];
        }
        for (int n = m; n <= top; ++n)
            s.P[n][m] = st * s.Q[n][m];
    }
    // Derivatives in theta:
    //   m = 0:  dP_n0 = -sqrt(n(n+1)/2) P_n1
    //   m >= 1: dP_nm = n cos(theta) Q_nm - sqrt(n^2 - m^2) Q_(n-1)m
    for (int n = 1; n <= top; ++n)
    {
        s.dP[n][0] = -std::sqrt(n * (n + 1.0) / 2.0) * s.P[n][1];
        for (int m = 1; m <= n; ++m)
        {
            double below = n - 1 >= m ? s.Q[n - 1][m] : 0.0;
            s.dP[n][m] = n * ct * s.Q[n][m] - s.root[n][m] * below;
        }
    }
    s.lastAlt = alt;
    s.lastLat = lat;
    s.haveGeometry = true;
}

void UpdateLongitude(ModelState& s, double lon)
{
    double c1 = std::cos(lon * kDegToRad);
    double s1 = std::sin(lon * kDegToRad);
    s.cosM[0] = 1.0;
    s.sinM[0] = 0.0;
    for (int m = 1; m <= s.maxDegree; ++m)
    {
        s.cosM[m] = s.cosM[m - 1] * c1 - s.sinM[m - 1] * s1;
        s.sinM[m] = s.sinM[m - 1] * c1 + s.cosM[m - 1] * s1;
    }
    s.lastLon = lon;
    s.haveLongitude = true;
}
} // namespace

void CMagneticDeclination::E0000(int entry, int maxDegree, double alt, double glat, double glon,
                                 double time, double* dec, double* dip, double* ti, double* gv)
{
    if (entry == 0)
    {
        ReadModel(maxDegree);
        return;
    }

    ModelState& s = model;
    if (!s.haveTime || time != s.lastTime)
        UpdateTime(s, time);
    if (!s.haveGeometry || alt != s.lastAlt || glat != s.lastLat)
        UpdateGeometry(s, alt, glat);
    if (!s.haveLongitude || glon != s.lastLon)
        UpdateLongitude(s, glon);

    double bt = 0.0, bp = 0.0, br = 0.0; // X', Y', Z'
    for (int n = 1; n <= s.maxDegree; ++n)
    {
        double sumT = 0.0, sumP = 0.0, sumR = 0.0;
        for (int m = 0; m <= n; ++m)
        {
            double inPhase = s.gt[n][m] * s.cosM[m] + s.ht[n][m] * s.sinM[m];
            sumT += inPhase * s.dP[n][m];
            sumR += inPhase * s.P[n][m];
            if (m > 0)
                sumP += m * (s.gt[n][m] * s.sinM[m] - s.ht[n][m] * s.cosM[m]) * s.Q[n][m];
        }
        bt += s.scale[n] * sumT;
        bp += s.scale[n] * sumP;
        br -= (n + 1.0) * s.scale[n] * sumR;
    }

    // From geocentric to geodetic: psi = geocentric minus geodetic latitude.
    double cosPsi = s.sinTheta * s.cosLat + s.cosTheta * s.sinLat;
    double sinPsi = s.cosTheta * s.cosLat - s.sinTheta * s.sinLat;
    double x = bt * cosPsi - br * sinPsi;
    double y = bp;
    double z = bt * sinPsi + br * cosPsi;

    double horizontal = std::sqrt(x * x + y * y);
    double declination = std::atan2(y, x) * kRadToDeg;
    if (dec)
        *dec = declination;
    if (dip)
        *dip = std::atan2(z, horizontal) * kRadToDeg;
    if (ti)
        *ti = std::sqrt(horizontal * horizontal + z * z);
    if (gv)
    {
        // Grid variation on the polar stereographic grids.
        double v = -999.0;
        if (std::fabs(glat) >= 55.0)
        {
            v = std::fmod(glat > 0.0 ? declination - glon : declination + glon, 360.0);
            if (v > 180.0)
                v -= 360.0;
            else if (v <= -180.0)
                v += 360.0;
        }
        *gv = v;
    }
}

void CMagneticDeclination::Initialise(int maxDegree)
{
    E0000(0, maxDegree, 0.0, 0.0, 0.0, 0.0, nullptr, nullptr, nullptr, nullptr);
}

double CMagneticDeclination::GetDeclination(double altitudeKm, double lat, double lon, double time)
{
    double dec = 0.0, dip = 0.0, ti = 0.0, gv = 0.0;
    E0000(1, model.maxDegree, altitudeKm, lat, lon, time, &dec, &dip, &ti, &gv);
    return dec;
}

double CMagneticDeclination::GetEpoch() const
{
    return model.epoch;
}

wxString CMagneticDeclination::GetModelName() const
{
    return wxString::FromUTF8(model.modelName.c_str());
}
