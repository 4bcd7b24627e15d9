// The horizon of a site: one point per azimuth with the elevation angle of
// whatever closes the view in that direction, raised by GIS segments, and
// written as the horizon CSV file or as a GIS map of the peaks.
#pragma once
#include <list>
#include <wx/string.h>

#include "MapList.h"

// The distance of a horizon point that has none.
const double NO_DISTANCE = -99.0;

// One horizon point, copied by value.
struct HorizonPoint
{
    double azimuth = 0.0;   // degrees clockwise from true north
    double elevation = 0.0; // degrees, negative below the horizontal
    wxString text;          // name of the GIS feature that set it; empty from a DEM
    double distance = NO_DISTANCE; // km from the site to what forms the horizon
};

// The horizon in list order; every list the horizon job builds is in
// ascending azimuth. Points may be appended directly (push_back).
class HorizonList : public std::list<HorizonPoint>
{
public:
    HorizonList() = default;
    virtual ~HorizonList() = default;

    // Raises the horizon wherever the straight segment from a to b (in
    // azimuth and elevation) stands above it; the points it raises and the
    // end points it adds above the horizon get `label`. A segment whose ends
    // lie more than 180 degrees apart is taken the short way, across north.
    // Ends with Normalise().
    void AddSegment(HorizonPoint a, HorizonPoint b, wxString label);

    // The point at `azimuth` on the segment from p1 to p2: elevation linear
    // in azimuth, distance along the ray at `azimuth` to the straight line
    // through the two points in the horizontal plane (NO_DISTANCE when the
    // ray runs parallel to that line, when an end has no distance or when
    // the result is not a finite number). The label is empty. A segment of
    // no width in azimuth stands at its higher end.
    static HorizonPoint InterpolatePoint(HorizonPoint p1, HorizonPoint p2, double azimuth);

    // Canonical order: azimuths into 0..360 and rounded to 4 decimals, the
    // north point copied to the other side (0 to 360 or 360 to 0), a stable
    // sort by azimuth, and points of equal azimuth merged into the first.
    void Normalise();

    // The highest point (the first of equal maxima); azimuth 0, elevation 0,
    // empty label, NO_DISTANCE when no point stands above 0.
    HorizonPoint GetMaxElevation() const;

    // The site as a red waypoint, then the peaks as lines of red vertices on
    // the ground, interrupted by a break at every point without a distance.
    // Empty for an empty horizon.
    MapList MakePeaksMap(double siteLat, double siteLon, double siteAlt) const;

    // Writes the horizon CSV file (UTF-8 with byte-order mark, CR LF line
    // ends, "//" header lines, "%4.2f,%4.2f,%s" per point, full stops).
    // Failures are logged; an empty file name writes nothing.
    void SaveFile(wxString fileName, wxString header) const;
};
