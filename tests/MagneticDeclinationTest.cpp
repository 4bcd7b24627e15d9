// The declination model: the published WMM-2020 test values, the degree
// limit (against the closed form of a tilted dipole), secular variation, and
// the handling of corrupt records in the coefficient table.
#include "CNumber.h"
#include "MagneticDeclination.h"
#include "TestSupport.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const double kRadToDeg = 180.0 / M_PI;

// Restores the built-in coefficient table after a test that edits it.
class MagneticDeclinationTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        for (int i = 0; i < WMM_COEFFICIENT_LINES; ++i)
            saved[i] = WMMCoefficients[i];
    }
    void TearDown() override
    {
        for (int i = 0; i < WMM_COEFFICIENT_LINES; ++i)
            WMMCoefficients[i] = saved[i];
    }
    wxString saved[WMM_COEFFICIENT_LINES];
};

struct SampleValue
{
    double year, altKm, lat, lon, declination;
};

std::vector<SampleValue> ReadSampleValues()
{
    std::vector<SampleValue> out;
    std::ifstream in(OSTRABEL_SOURCE_DIR "/tests/data/wmm2020-sample-values.csv");
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line))
    {
        std::vector<double> fields;
        const char* p = line.c_str();
        double v;
        const char* end;
        while (ParseNumberPrefix(p, v, &end))
        {
            fields.push_back(v);
            p = *end == ',' ? end + 1 : end;
        }
        if (fields.size() == 12) // date,alt,lat,lon,x,y,z,h,f,incl,decl,gv
            out.push_back({fields[0], fields[1], fields[2], fields[3], fields[10]});
    }
    return out;
}

// Declination of the degree-1 field on the equator at longitude lon (0 or
// 90): there X = -g10 and Y = g11 sin(lon) - h11 cos(lon) (times (a/r)^3).
double DipoleDeclination(double g10, double g11, double h11, double lon)
{
    double y = g11 * std::sin(lon / kRadToDeg) - h11 * std::cos(lon / kRadToDeg);
    return std::atan2(y, -g10) * kRadToDeg;
}
} // namespace

TEST_F(MagneticDeclinationTest, TableHoldsTheCoefficientFile)
{
    EXPECT_EQ(WMMCoefficients[0], "    2020.0            WMM-2020        12/10/2019");
    EXPECT_EQ(WMMCoefficients[1], "  1  0   -29404.5        0.0        6.7        0.0");
    EXPECT_EQ(WMMCoefficients[90], " 12 12       -0.3        0.5       -0.1       -0.1");
    EXPECT_EQ(WMMCoefficients[91], wxString('9', 48));
    EXPECT_EQ(WMMCoefficients[92], wxString('9', 48));
    for (int i = 93; i < WMM_COEFFICIENT_LINES; ++i)
        EXPECT_TRUE(WMMCoefficients[i].empty()) << i;

    CMagneticDeclination model;
    model.Initialise(12);
    EXPECT_EQ(model.GetEpoch(), 2020.0);
    EXPECT_EQ(model.GetModelName(), "WMM-2020");
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(MagneticDeclinationTest, AgreesWithThePublishedTestValues)
{
    std::vector<SampleValue> samples = ReadSampleValues();
    ASSERT_EQ(samples.size(), 10u) << "tests/data/wmm2020-sample-values.csv";
    CMagneticDeclination model;
    model.Initialise(12);
    for (const SampleValue& v : samples)
        EXPECT_NEAR(model.GetDeclination(v.altKm, v.lat, v.lon, v.year), v.declination, 0.01)
            << "alt " << v.altKm << " lat " << v.lat << " lon " << v.lon;
}

TEST_F(MagneticDeclinationTest, DegreeOneIsTheTiltedDipoleWithItsSecularVariation)
{
    CMagneticDeclination model;
    model.Initialise(1);
    // g10 -29404.5 (+6.7/yr), g11 -1450.7 (+7.7/yr), h11 4652.9 (-25.1/yr).
    EXPECT_NEAR(model.GetDeclination(0, 0, 0, 2020.0), DipoleDeclination(-29404.5, -1450.7, 4652.9, 0), 1e-9);
    EXPECT_NEAR(model.GetDeclination(0, 0, 90, 2020.0), DipoleDeclination(-29404.5, -1450.7, 4652.9, 90), 1e-9);
    EXPECT_NEAR(model.GetDeclination(0, 0, 0, 2025.0), DipoleDeclination(-29371.0, -1412.2, 4527.4, 0), 1e-9);
    EXPECT_NEAR(model.GetDeclination(500, 0, 90, 2022.5), DipoleDeclination(-29387.75, -1431.45, 4590.15, 90), 1e-9);
}

TEST_F(MagneticDeclinationTest, DegreeLimitStopsReadingAndStaysWithinTheModel)
{
    CMagneticDeclination model;
    model.Initialise(12);
    double full = model.GetDeclination(0.1, -33.87, 151.21, 2024.0);
    model.Initialise(11);
    double eleven = model.GetDeclination(0.1, -33.87, 151.21, 2024.0);
    EXPECT_NE(eleven, full);
    EXPECT_NEAR(eleven, full, 0.1);
    // No degree beyond the model's own: more than 12 is the full model.
    model.Initialise(40);
    EXPECT_EQ(model.GetDeclination(0.1, -33.87, 151.21, 2024.0), full);
    // Reading again with the full degree gives the first result back.
    model.Initialise(12);
    EXPECT_EQ(model.GetDeclination(0.1, -33.87, 151.21, 2024.0), full);
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(MagneticDeclinationTest, RepeatedAndChangedInputsGiveFreshResults)
{
    // The model keeps the last inputs to skip work; each input on its own
    // must still take effect, and the model state is shared by all objects.
    CMagneticDeclination a;
    a.Initialise(12);
    double base = a.GetDeclination(0.1, -33.87, 151.21, 2024.0);
    double laterYear = a.GetDeclination(0.1, -33.87, 151.21, 2025.0);
    double higher = a.GetDeclination(30.0, -33.87, 151.21, 2025.0);
    double north = a.GetDeclination(30.0, 45.0, 151.21, 2025.0);
    double west = a.GetDeclination(30.0, 45.0, -100.0, 2025.0);
    EXPECT_NE(laterYear, base);
    EXPECT_NE(higher, laterYear);
    EXPECT_NE(north, higher);
    EXPECT_NE(west, north);
    CMagneticDeclination b;
    EXPECT_EQ(b.GetDeclination(0.1, -33.87, 151.21, 2024.0), base);
    EXPECT_EQ(b.GetDeclination(30.0, 45.0, -100.0, 2025.0), west);
}

TEST_F(MagneticDeclinationTest, PolesGiveFiniteDeclinations)
{
    CMagneticDeclination model;
    model.Initialise(12);
    for (double lat : {90.0, -90.0})
        for (double lon : {0.0, 120.0})
            EXPECT_TRUE(std::isfinite(model.GetDeclination(0, lat, lon, 2023.0))) << lat << " " << lon;
}

TEST_F(MagneticDeclinationTest, CorruptRecordsAreReportedAndSkipped)
{
    const wxString message = "Corrupt record in model file WMM.COF.";
    struct Case
    {
        const char* record; // replaces line 1, the record of g10
    };
    const Case cases[] = {
        {"  1  2   -29404.5        0.0        6.7        0.0"}, // m > n
        {"  1 -1   -29404.5        0.0        6.7        0.0"}, // m < 0
        {"  1  0   -29404.5        nan        6.7        0.0"}, // not a number
        {"  1  0   -29404.5"},                                 // too short
        {""},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        WMMCoefficients[1] = c.record;
        CMagneticDeclination model;
        model.Initialise(1);
        std::vector<wxString> errors = TestLog().Errors();
        ASSERT_EQ(errors.size(), 1u) << c.record << "\n" << TestLog().Dump();
        EXPECT_TRUE(TestLog().HasError(message, "CMagneticDeclination::E0000")) << TestLog().Dump();
        // g10 is gone but the next record (g11, h11) was read: on the equator
        // the field then points due west at longitude 0.
        EXPECT_NEAR(model.GetDeclination(0, 0, 0, 2020.0), -90.0, 1e-9) << c.record;
    }
}

TEST_F(MagneticDeclinationTest, EachReadingStartsFromAnEmptyModel)
{
    CMagneticDeclination model;
    model.Initialise(1);
    double dipole = model.GetDeclination(0, 0, 0, 2020.0);
    // A record that is skipped later does not keep its earlier value.
    WMMCoefficients[2] = "  1  5    -1450.7     4652.9        7.7      -25.1";
    model.Initialise(1);
    EXPECT_NE(model.GetDeclination(0, 0, 0, 2020.0), dipole);
    EXPECT_NEAR(model.GetDeclination(0, 0, 0, 2020.0), 0.0, 1e-9) << "g11 = h11 = 0 leaves X only";
}
