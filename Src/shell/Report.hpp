// The formatted report to the user through the host's report call.
#pragma once

#include "API/Client.hpp"

// The format is a constant text of the add-on; file names and failure texts travel as values.
template <class... A> void ReportMessage(const char* format, A... values) {
    HostApi::WriteReport(GS::UniString(format, GS::CC_Default), 1, values...);
}
