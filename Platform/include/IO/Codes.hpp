// Error codes of the file-system library (bands of 256 codes).
#pragma once

#include "GS/Types.hpp"

namespace IO {

// The literal does not fit a signed 32-bit integer, hence the unsigned suffix and the cast. The
// result is negative: 0x81010000 becomes -2130640896. Test for failure with != NoError, not with >
// 0.
constexpr GSErrCode LocationErrors = static_cast<GSErrCode>(0x81010000u);
constexpr GSErrCode FileErrors = static_cast<GSErrCode>(0x81010100u);
constexpr GSErrCode FolderErrors = static_cast<GSErrCode>(0x81010200u);
constexpr GSErrCode FileSystemErrors = static_cast<GSErrCode>(0x81010300u);
constexpr GSErrCode TreeEnumeratorErrors = static_cast<GSErrCode>(0x81010400u);

// Offset 0 makes this code equal to FileErrors itself, so the band's base value is a real error
// and not a free marker.
constexpr GSErrCode FileNotFound = FileErrors + 0;
constexpr GSErrCode NotAFile = FileErrors + 1;
constexpr GSErrCode AccessDenied = FileErrors + 2;
constexpr GSErrCode CreationError = FileErrors + 3;
constexpr GSErrCode NoMoreOSFile = FileErrors + 4;
constexpr GSErrCode IllegalPosition = FileErrors + 5;
constexpr GSErrCode InvalidTime = FileErrors + 6;
// Further file errors of this platform.
constexpr GSErrCode FileNotOpened = FileErrors + 0x10;
// Offsets from 0x10 leave a gap after InvalidTime; this one comes to 0x81010111.
constexpr GSErrCode FileReadError = FileErrors + 0x11;
constexpr GSErrCode FileWriteError = FileErrors + 0x12;
constexpr GSErrCode FileTooLarge = FileErrors + 0x13;

// This band counts from 1, so LocationErrors alone matches no named code.
constexpr GSErrCode LocationIsEmpty = LocationErrors + 0x01;
constexpr GSErrCode IllegalName = LocationErrors + 0x02;
constexpr GSErrCode NoLocalName = LocationErrors + 0x03;

// Equal to FolderErrors, as this band counts from 0.
constexpr GSErrCode FolderNotFound = FolderErrors + 0x00;
constexpr GSErrCode FolderNotEmpty = FolderErrors + 0x01;
constexpr GSErrCode FolderAccessDenied = FolderErrors + 0x02;
constexpr GSErrCode FolderCreationError = FolderErrors + 0x03;
constexpr GSErrCode FolderEntryNotFound = FolderErrors + 0x04;

constexpr GSErrCode SpecialLocationUnknown = FileSystemErrors + 0x01;
constexpr GSErrCode FileSystemMoveError = FileSystemErrors + 0x02;
constexpr GSErrCode FileSystemCopyError = FileSystemErrors + 0x03;
constexpr GSErrCode FileSystemNotInitialised = FileSystemErrors + 0x04;
constexpr GSErrCode TooManyLinks = FileSystemErrors + 0x05;
constexpr GSErrCode AccessRightsError = FileSystemErrors + 0x06;

// Comes to 0x81010401.
constexpr GSErrCode EnumerationError = TreeEnumeratorErrors + 0x01;

} // namespace IO
