// Result codes of the host API.
#pragma once

#include "GS/Types.hpp"

namespace API {

// Turns an unsigned literal into a result code at compile time; the constants of this header are
// all built through it. Each value has its top bit set, as in 0x81060001, so the literals stay
// unsigned and the conversion to GSErrCode is an explicit cast.
constexpr GSErrCode Code(UInt32 value) {
    return static_cast<GSErrCode>(value);
}

constexpr GSErrCode APIERR_GENERAL = Code(0x81060001u);
constexpr GSErrCode APIERR_MEMFULL = Code(0x81060002u);
constexpr GSErrCode APIERR_CANCEL = Code(0x81060003u);
constexpr GSErrCode APIERR_BADID = Code(0x81060065u);
constexpr GSErrCode APIERR_BADINDEX = Code(0x81060066u);
constexpr GSErrCode APIERR_BADNAME = Code(0x81060067u);
constexpr GSErrCode APIERR_BADPARS = Code(0x81060068u);
constexpr GSErrCode APIERR_BADPOLY = Code(0x81060069u);
constexpr GSErrCode APIERR_BADVALUE = Code(0x81060070u);
constexpr GSErrCode APIERR_BADELEMENTTYPE = Code(0x81060071u);
constexpr GSErrCode APIERR_IRREGULARPOLY = Code(0x81060072u);
constexpr GSErrCode APIERR_NOLIB = Code(0x810600CCu);
constexpr GSErrCode APIERR_NAMEALREADYUSED = Code(0x810600E4u);
constexpr GSErrCode APIERR_ATTREXIST = Code(0x8106012Du);
constexpr GSErrCode APIERR_NOTINIT = Code(0x81060385u);
constexpr GSErrCode APIERR_NESTING = Code(0x81060386u);
// HostApi::Call and CallNoToken return this themselves when a slot has no entry, so receiving it
// does not prove that the host was reached.
constexpr GSErrCode APIERR_NOTSUPPORTED = Code(0x81060387u);
constexpr GSErrCode APIERR_REFUSEDCMD = Code(0x81060388u);
constexpr GSErrCode APIERR_REFUSEDPAR = Code(0x81060389u);
constexpr GSErrCode APIERR_READONLY = Code(0x8106038Au);
constexpr GSErrCode APIERR_COMMANDFAILED = Code(0x8106038Cu);
constexpr GSErrCode APIERR_NEEDSUNDOSCOPE = Code(0x8106038Du);

} // namespace API
