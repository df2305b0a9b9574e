// Small text helpers shared by every host module.
#pragma once

#include "GS/Types.hpp"

#include <optional>
#include <string>
#include <vector>

namespace HostSim {

// "0x%08X", as codes are logged.
std::string Hex(UInt32 value);
inline std::string Hex(GSErrCode code) {
    return Hex(static_cast<UInt32>(code));
}
// A whole text as an integer in C notation (decimal, 0x hex, leading 0 octal, optional sign);
// nothing when any character is left over or the value does not fit.
std::optional<Int64> ParseInteger(const std::string& text);
// A whole text as a finite or infinite floating-point number; nothing when anything is left over.
std::optional<double> ParseNumber(const std::string& text);
// A number with a fixed count of decimals ("%.3f"), as summaries print lengths and angles.
std::string FixedText(double value, int digits = 3);
// The parts of a text between separators; an empty text is one empty part.
std::vector<std::string> Split(const std::string& text, char separator);

// Checks of --set values (SettingKey::accepts).
bool IsInteger(const std::string& text);
bool IsFlag(const std::string& text);       // "0" or "1"
bool IsNumberList(const std::string& text); // numbers separated by ","

} // namespace HostSim
