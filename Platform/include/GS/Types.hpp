// Basic types of the host libraries as the add-on sees them.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define PLATFORM_EXPORT __declspec(dllexport)
#else
// Keeps the symbol visible outside its shared library even when the build hides symbols by
// default.
#define PLATFORM_EXPORT __attribute__((visibility("default")))
#endif

using Int8 = std::int8_t;
using UInt8 = std::uint8_t;
using Int16 = std::int16_t;
using UInt16 = std::uint16_t;
using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using USize = std::uint32_t;
using GSSize = std::int32_t;
using GSErrCode = std::int32_t;
using GSPtr = char*;
using GSConstPtr = const char*;
using GSHandle = char**;
using GSConstHandle = const char* const*;
using GSResModule = std::int32_t;

constexpr GSErrCode NoError = 0;
// Module numbers are signed, so -1 can mark the absence of a module while 0 remains usable as a
// number.
constexpr GSResModule InvalidResModule = -1;
