/*
 * Wraps a callable so that the host runs it as one undoable command and gets an error code even
 * when it throws. The guard sits inside the host's call, so exceptions are turned into codes
 * before they could reach host code.
 */
#include "placement/UndoableStep.hpp"

#include "API/Client.hpp"
#include "API/Codes.hpp"
#include "shell/Report.hpp"

#include <exception>
#include <new>

namespace {

// A report that may itself run out of memory; then nothing is reported.
void ReportCaught(const char* title, const char* what) noexcept {
    try {
        ReportMessage("%s: %s", title, what);
    } catch (...) {
    }
}

} // namespace

GSErrCode RunGuarded(const char* title, const std::function<GSErrCode()>& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        ReportCaught(title, "out of memory");
        return API::APIERR_MEMFULL;
    } catch (const std::exception& e) {
        ReportCaught(title, e.what());
        return API::APIERR_GENERAL;
    } catch (...) {
        ReportCaught(title, "unexpected failure");
        return API::APIERR_GENERAL;
    }
}

GSErrCode RunUndoableStep(const char* title, const std::function<GSErrCode()>& body) {
    // Holds body by reference and title as a bare pointer, so it is valid only until this function
    // returns.
    const std::function<GSErrCode()> guarded = [title, &body] { return RunGuarded(title, body); };
    return HostApi::CallUndoableCommand(GS::UniString(title, GS::CC_Default), guarded);
}
