// A function table that keeps what the section writers hand to the host: every section with
// its type and lines, the reports, and the part texts as the add-on's resources.
#pragma once

#include "API/Client.hpp"
#include "API/LibraryRecords.hpp"
#include "GS/Memory.hpp"
#include "RS/Resources.hpp"
#include "ReportCapture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gdltest {

// Binds a host function table whose section calls record into one shared state, so that a test can
// read back what the code under it wrote. The handlers are static functions that receive no
// capture object, so they reach their records through capture_state(). Constructing a
// SectionCapture resets that state, loads the string resources and binds the table; then an open
// adds a section, writes append to it and a close ends it. Two captures must not overlap, since
// the second would clear the records of the first.
struct CapturedSection {
    UInt32 type = 0;
    std::string bytes;
    bool closed = false;
    // The lines without their ends; fails the test on a line that does not end in CR LF.
    std::vector<std::string> lines() const {
        // "a\r\nb\r\n" gives "a" and "b": the search finds 1, then goes on from 3 and finds 4,
        // then stops at 6, the size. A tail without CR LF is left out of the result.
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < bytes.size()) {
            const std::size_t end = bytes.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << "a line without its end";
            if (end == std::string::npos)
                break;
            out.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        return out;
    }
};

struct CaptureState {
    std::vector<CapturedSection> sections;
    std::vector<Int32> write_lengths;
    // Index into sections of the one being written, -1 when none is. An index stays right when
    // push_back moves the elements.
    int open = -1;
    GSResModule module = InvalidResModule;
};

inline CaptureState& capture_state() {
    static CaptureState state;
    return state;
}

class SectionCapture {
public:
    SectionCapture() {
        capture_state() = CaptureState{};
        std::string error;
        capture_state().module =
            RS::LoadModule(std::string(TIBROVA_SOURCE_DIR) + "/Resources/LibPartStrings.res", &error);
        // Slots that are not set below stay null.
        table_.assign(API::TableSize26, nullptr);
        set(API::Slot::SectionOpen, &open);
        set(API::Slot::SectionWrite, &write);
        set(API::Slot::SectionClose, &close);
        table_[static_cast<std::size_t>(API::Slot::Report)] = TestSupport::ReportCapture::Slot();
        set(API::Slot::OwnResModule, &res_module);
        HostApi::Bind(table_.data(), API::TableSize26);
    }
    // Unbinding comes first, so the table is out of use before the module that res_module hands
    // out is unloaded.
    ~SectionCapture() {
        HostApi::Unbind();
        RS::UnloadModule(capture_state().module);
    }
    SectionCapture(const SectionCapture&) = delete;
    SectionCapture& operator=(const SectionCapture&) = delete;

    const std::vector<CapturedSection>& sections() const { return capture_state().sections; }
    const std::vector<std::string>& reports() const { return reports_.texts; }
    // The lines of the only section.
    std::vector<std::string> lines() const {
        EXPECT_EQ(sections().size(), 1u);
        return sections().empty() ? std::vector<std::string>{} : sections().back().lines();
    }
    // The cast drops the signature, so the compiler cannot tell whether fn fits the slot; the
    // caller has to match them.
    template <class Fn> void set(API::Slot slot, Fn fn) {
        table_[static_cast<std::size_t>(slot)] = reinterpret_cast<API::FuncPtr>(fn);
    }

private:
    static GSErrCode open(const API::SectionHeader* s) {
        auto& st = capture_state();
        EXPECT_EQ(st.open, -1) << "a section opened while another is open";
        st.sections.push_back({s->type, {}, false});
        st.open = static_cast<int>(st.sections.size()) - 1;
        return NoError;
    }
    static GSErrCode write(Int32 length, const char* text) {
        auto& st = capture_state();
        EXPECT_GE(st.open, 0) << "a write without an open section";
        st.write_lengths.push_back(length);
        // EXPECT_GE does not leave the function, so this test keeps -1 from being used as an
        // index.
        if (st.open >= 0)
            st.sections[static_cast<std::size_t>(st.open)].bytes.append(text,
                                                                        static_cast<std::size_t>(length));
        return NoError;
    }
    static GSErrCode close(API::HostToken) {
        auto& st = capture_state();
        if (st.open >= 0)
            st.sections[static_cast<std::size_t>(st.open)].closed = true;
        st.open = -1;
        return NoError;
    }
    static GSErrCode res_module(API::HostToken, GSResModule* module) {
        *module = capture_state().module;
        return NoError;
    }
    TestSupport::ReportCapture reports_;
    std::vector<API::FuncPtr> table_;
};

} // namespace gdltest
