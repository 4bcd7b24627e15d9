#include "HorizonList.h"

#include "CNumber.h"
#include "CheckedFile.h"
#include "LogHelper.h"
#include "NumericRoutines.h"
#include "World.h"
#include "vmxFileCommon.h"

#include <cmath>
#include <iterator>

namespace
{
// Brings an azimuth into 0..360 as adding 360 while it is below 0 and
// subtracting 360 while it is above 360 would (so 720 gives 360), without a
// loop that never ends on a huge or infinite value. A value that is not a
// number stays as it is.
double WrapAzimuth(double azimuth)
{
    if (!std::isfinite(azimuth))
        return azimuth;
    if (azimuth < 0.0)
    {
        double r = std::fmod(azimuth, 360.0); // in (-360, 0]
        if (r < 0.0)
            r += 360.0;
        return r + 0.0; // -0 becomes 0
    }
    if (azimuth > 360.0)
    {
        double r = std::fmod(azimuth, 360.0); // in [0, 360)
        return r == 0.0 ? 360.0 : r;
    }
    return azimuth;
}

// A point at a known distance from the site (NO_DISTANCE and other negative
// values are markers, not positions).
bool HasDistance(double distance)
{
    return std::isfinite(distance) && distance >= 0.0;
}

// The existing horizon between p and c at the given azimuth.
double ElevationBetween(const HorizonPoint& p, const HorizonPoint& c, double azimuth)
{
    return p.elevation +
           (azimuth - p.azimuth) * (c.elevation - p.elevation) / (c.azimuth - p.azimuth);
}

// A segment end at the azimuth of an existing point: the point takes the
// end's elevation, label and distance when the end stands higher. True when
// it did.
bool RaiseTo(HorizonPoint& point, const HorizonPoint& end, const wxString& label)
{
    if (!(end.elevation > point.elevation))
        return false;
    point.elevation = end.elevation;
    point.text = label;
    point.distance = end.distance;
    return true;
}

// A segment end between the existing points p and *c: inserted before c,
// with the segment's label, when it stands above the horizon there;
// otherwise the point of the existing horizon at its azimuth is inserted,
// with `horizonLabel`.
void InsertEnd(HorizonList& list, HorizonList::iterator c, const HorizonPoint& p,
               const HorizonPoint& end, const wxString& label, const wxString& horizonLabel)
{
    const double e = ElevationBetween(p, *c, end.azimuth);
    HorizonPoint point;
    if (end.elevation > e)
    {
        point = end;
        point.text = label;
    }
    else
    {
        point = HorizonList::InterpolatePoint(p, *c, end.azimuth);
        point.elevation = e;
        point.text = horizonLabel;
    }
    list.insert(c, point);
}

// One CSV record stays one line.
wxString OneLine(wxString text)
{
    text.Replace(wxS("\r"), wxS(" "));
    text.Replace(wxS("\n"), wxS(" "));
    return text;
}
} // namespace

HorizonPoint HorizonList::InterpolatePoint(HorizonPoint p1, HorizonPoint p2, double azimuth)
{
    HorizonPoint result;
    result.azimuth = azimuth;

    if (p1.azimuth == p2.azimuth)
    {
        // Both ends on one azimuth: the segment closes the view up to its
        // higher end (the first on a tie).
        const HorizonPoint& high = p2.elevation > p1.elevation ? p2 : p1;
        result.elevation = high.elevation;
        result.distance = HasDistance(high.distance) ? high.distance : NO_DISTANCE;
        return result;
    }

    result.elevation = p1.elevation + (p2.elevation - p1.elevation) * (azimuth - p1.azimuth) /
                                          (p2.azimuth - p1.azimuth);

    // Where the ray from the site at `azimuth` meets the straight line through
    // the two points in the horizontal plane (x east, y north):
    // r u = P1 + t D gives r = (P1 x D) / (u x D).
    result.distance = NO_DISTANCE;
    if (HasDistance(p1.distance) && HasDistance(p2.distance))
    {
        const double x1 = p1.distance * SinDeg(p1.azimuth);
        const double y1 = p1.distance * CosDeg(p1.azimuth);
        const double dx = p2.distance * SinDeg(p2.azimuth) - x1;
        const double dy = p2.distance * CosDeg(p2.azimuth) - y1;
        // |u x D| = |D| sin(angle between ray and line); a sine at rounding
        // level means the two run parallel and never meet.
        const double across = SinDeg(azimuth) * dy - CosDeg(azimuth) * dx;
        if (std::fabs(across) > 1e-12 * std::hypot(dx, dy))
        {
            const double d = (x1 * dy - y1 * dx) / across;
            if (std::isfinite(d))
                result.distance = d;
        }
    }
    return result;
}

void HorizonList::AddSegment(HorizonPoint a, HorizonPoint b, wxString label)
{
    // Both ends into 0..360 first, then in order, so that ends given outside
    // that range (such as -10 and 5) are not taken the long way round.
    a.azimuth = WrapAzimuth(a.azimuth);
    b.azimuth = WrapAzimuth(b.azimuth);
    if (!std::isfinite(a.azimuth) || !std::isfinite(b.azimuth))
    {
        Normalise();
        return;
    }
    if (a.azimuth > b.azimuth)
        std::swap(a, b);
    const HorizonPoint& A = a;
    const HorizonPoint& B = b;

    if (B.azimuth - A.azimuth > 180.0)
    {
        // The short way crosses north: B..360, then 0..A.
        HorizonPoint aAbove = A;
        aAbove.azimuth += 360.0;
        HorizonPoint x = InterpolatePoint(B, aAbove, 360.0);
        AddSegment(B, x, label);
        HorizonPoint bBelow = B;
        bBelow.azimuth -= 360.0;
        HorizonPoint y = InterpolatePoint(bBelow, A, 0.0);
        AddSegment(y, A, label);
        return;
    }

    if (empty())
    {
        HorizonPoint first = A;
        first.text = label;
        push_back(first);
        HorizonPoint second = B;
        second.text = label;
        push_back(second);
        Normalise();
        return;
    }

    HorizonPoint P; // azimuth 0, elevation 0, no label, no distance
    iterator C = begin();
    while (C != end() && C->azimuth < A.azimuth)
    {
        P = *C;
        ++C;
    }
    if (C == end())
    {
        Normalise();
        return;
    }

    // Start of the segment.
    if (C->azimuth == A.azimuth)
    {
        if (RaiseTo(*C, A, label))
        {
            P = *C;
            ++C;
        }
    }
    else
        InsertEnd(*this, C, P, A, label, C->text);

    // Along the segment. (The loop is only entered when B lies beyond A, so
    // the slope is only used when it is a number.)
    const double m = (B.elevation - A.elevation) / (B.azimuth - A.azimuth);
    while (C != end() && C->azimuth < B.azimuth)
    {
        const double s = A.elevation + (C->azimuth - A.azimuth) * m;
        if (s > C->elevation)
        {
            const HorizonPoint on = InterpolatePoint(A, B, C->azimuth);
            C->azimuth = on.azimuth;
            C->distance = on.distance;
            C->elevation = s;
            C->text = label;
        }
        P = *C;
        ++C;
    }

    // End of the segment.
    if (C == end())
    {
        HorizonPoint last = B;
        last.text = label;
        push_back(last);
    }
    else if (C->azimuth == B.azimuth)
        RaiseTo(*C, B, label);
    else
        InsertEnd(*this, C, P, B, label, P.text);

    Normalise();
}

void HorizonList::Normalise()
{
    // Wrap every point (also the copy appended on the way), copy the first
    // point found at north to the other side, and round.
    bool copied = false;
    for (iterator it = begin(); it != end();)
    {
        const double azimuth = WrapAzimuth(it->azimuth);
        if (!std::isfinite(azimuth))
        {
            // No direction, no place on the horizon.
            it = erase(it);
            continue;
        }
        if (!copied && (azimuth == 360.0 || azimuth == 0.0))
        {
            HorizonPoint copy = *it;
            copy.azimuth = azimuth == 360.0 ? 0.0 : 360.0;
            push_back(copy);
            copied = true;
        }
        it->azimuth = RoundTo(azimuth, 4);
        ++it;
    }

    // std::list::sort keeps points of equal azimuth in their order.
    sort([](const HorizonPoint& x, const HorizonPoint& y) { return x.azimuth < y.azimuth; });

    for (iterator k = begin(); k != end(); ++k)
    {
        iterator h = std::next(k);
        while (h != end() && h->azimuth == k->azimuth)
        {
            if (h->elevation > k->elevation)
            {
                k->elevation = h->elevation;
                k->text = h->text;
                k->distance = h->distance;
            }
            else
            {
                if (k->text.empty())
                    k->text = h->text;
                // Of two points at the same elevation the nearer closes the
                // view. A lower point's distance, or a point without one,
                // says nothing about where k stands.
                if (h->elevation == k->elevation && HasDistance(h->distance) &&
                    (!HasDistance(k->distance) || h->distance < k->distance))
                    k->distance = h->distance;
            }
            h = erase(h);
        }
    }
}

HorizonPoint HorizonList::GetMaxElevation() const
{
    HorizonPoint best;
    for (const HorizonPoint& p : *this)
        if (p.elevation > best.elevation)
            best = p;
    return best;
}

MapList HorizonList::MakePeaksMap(double siteLat, double siteLon, double siteAlt) const
{
    MapList map;
    if (empty())
        return map;

    MapPoint site;
    site.lat = siteLat;
    site.lon = siteLon;
    site.alt = siteAlt;
    site.type = MP_WAYPOINT;
    site.colour = ColourRed;
    site.altitudeRef = ALTREF_AMSL;
    map.push_back(site);
    map.AddBreak();

    for (const HorizonPoint& p : *this)
    {
        if (std::isfinite(p.distance) && p.distance > 0.0)
        {
            MapPoint peak;
            double backAzimuth = 0.0;
            CWorld::VincentyDirect(siteLat, siteLon, p.azimuth, p.distance, peak.lat, peak.lon,
                                   backAzimuth);
            peak.alt = 0.0;
            peak.type = MP_VERTEX;
            peak.colour = ColourRed;
            peak.altitudeRef = ALTREF_GROUND;
            map.push_back(peak);
        }
        else
            map.AddBreak();
    }
    map.AddBreak();
    return map;
}

void HorizonList::SaveFile(wxString fileName, wxString header) const
{
    if (empty())
    {
        LOG_ERROR("HorizonList::SaveFile", "Found no horizon data to save!");
        return;
    }
    if (fileName.empty())
        return;

    CheckedFile out(fileName);
    if (!out.IsOpen())
    {
        vmFileCommon::OpenFailedMessage(fileName);
        return;
    }
    out.Write("\xEF\xBB\xBF", 3);

    // One "//" line per line of the header, then an empty line.
    out.Write(vmFileCommon::HeaderComment(header));

    for (const HorizonPoint& p : *this)
    {
        if (!out.Good())
            break;
        out.Write(FormatC("%4.2f,%4.2f,", p.azimuth, p.elevation));
        out.Write(OneLine(p.text));
        out.Write("\r\n", 2);
    }

    if (out.Good())
        out.Write("\r\n\r\n", 4);
    // A failed write, flush or close leaves a file that is not the horizon.
    if (!out.Close())
        vmFileCommon::FileWriteErrorMessage(fileName);
}
