// Small numeric routines and shared constants.
#pragma once
#include <wx/colour.h>
#include <wx/string.h>

double SinDeg(double angle);
double CosDeg(double angle);
// Halves round upwards: 2.5 -> 3, -2.5 -> -2.
int RoundToInt(double value);
double RoundTo(double value, int decimals);
double IntPower(double base, int exponent);
// Compact number text of the maplist and KML writers and the CSV header:
// fixed form with trailing fraction zeros removed, or exponent form for
// magnitudes below 0.001 or above 10000000. Always a full stop.
wxString NumToString(double value, int decimals);

extern const wxColour ColourBlack;
extern const wxColour ColourRed;
extern const wxColour ColourBlue;
extern const wxColour ColourWhite;
extern const wxColour ColourGrey;

// The degree sign U+00B0.
extern const wxString DegreeSign;
