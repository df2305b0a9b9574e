// Helpers of the parameter list: one parameter record from its values, and 8-bit texts in UTF-16.
#pragma once

#include "API/LibraryRecords.hpp"

// Converts at most the first 255 bytes of an 8-bit text (the host's default code) to UTF-16 in a
// buffer of 256 units, always ended by a zero unit; count gets the units written with the zero.
void ansi_to_unicode(const char* text, char16_t* buffer, UInt32* count);

// Fills a single-value record; for a text parameter (type 12) the text is its value.
void fill_parameter(API::ParamRecord& record, Int32 type, Int16 flags, const char* name,
                    const char* description, double number, const char* text);

// Fills an array record with its own copy of the values handle; false when no copy can be had.
bool fill_array_parameter(API::ParamRecord& record, Int32 type, Int16 flags, const char* name,
                          const char* description, Int32 rows, Int32 columns, GSConstHandle values);
