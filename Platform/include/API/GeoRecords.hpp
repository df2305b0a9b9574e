// The project's geographic location, read and written whole through the environment call with
// the codes 'GGEO' (get) and 'SGEO' (set).
#pragma once

#include "API/Slots.hpp"

namespace API {

constexpr UInt32 GeoLocationGet = FourCC("GGEO");
constexpr UInt32 GeoLocationSet = FourCC("SGEO");

// Where the project lies on the earth and how its coordinates meet the map grid. Made with its
// texts empty and its numbers 0.
struct GeoLocationRecord {
    double longitude = 0.0; // degrees, east positive
    double latitude = 0.0;  // degrees, north positive
    // The project's origin moved by this much to reach the grid's origin (east, north), that is
    // the grid coordinates of the project's origin with their signs reversed.
    double offsetEast = 0.0;
    double offsetNorth = 0.0;
    GS::UniString gridName;        // the coordinate system
    GS::UniString gridDescription; // free text
    GS::UniString geodeticDatum;
    GS::UniString verticalDatum;
    GS::UniString mapProjection;
    GS::UniString zone;
    // The grid coordinates of the project's survey point.
    double surveyEast = 0.0;
    double surveyNorth = 0.0;
    double surveyElevation = 0.0;
    double altitude = 0.0;    // of the project's origin above the vertical datum, metres
    double northAngle = 0.0;  // of the project's north against true north, radians
    double scaleFactor = 0.0; // of the grid at the project's origin
};

} // namespace API

using GeoLocationRecord = API::GeoLocationRecord;
