// What an area outline is fit for before the terrain is made from it: an outline without area makes
// no terrain, and one that crosses itself makes a terrain the user should hear about.
#pragma once

#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"

enum class AreaOutlineForm {
    Usable,
    NoArea,        // fewer than three distinct points, or all of them on one line
    CrossesItself, // two edges meet elsewhere than at the point they share, or one folds back
};

// The outline as a closed ring: consecutive equal points count once, and a last point that repeats
// the first closes it (otherwise the last and the first point are joined). The crossing test sweeps
// the edges along x; an outline whose edges overlap so much in x that the test would take more than
// a few dozen pair tests per edge is taken as usable rather than tested to the end.
AreaOutlineForm CheckAreaOutline(const GS::Array<API_Coord>& outline);
