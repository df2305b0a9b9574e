// Name generators for parameterised suites, so that a case's name says which case it is and
// stays the same between builds: its index, then a text of its value with every character that a
// test name cannot hold as "_".
//
//   INSTANTIATE_TEST_SUITE_P(Parser3ds, Colours, ::testing::Values(...),
//                            TestSupport::NameBy<&ColourCase::what>());
//   INSTANTIATE_TEST_SUITE_P(LoadFile3ds, LoadFileSizes, ::testing::Values(0, 1, 255),
//                            TestSupport::NameByValue());
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace TestSupport {

inline std::string CaseName(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index);
    if (!text.empty())
        name += '_';
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
    }
    return name;
}

template <class V> std::string CaseText(const V& value) {
    if constexpr (std::is_arithmetic_v<V>)
        return std::to_string(value);
    else if constexpr (std::is_pointer_v<V>)
        return value == nullptr ? std::string() : std::string(value);
    else
        return std::string(value);
}

// Named by one member of the case.
template <auto Member> struct NameBy {
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return CaseName(info.index, CaseText(info.param.*Member));
    }
};

// Named by the value itself (a number or a text).
struct NameByValue {
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return CaseName(info.index, CaseText(info.param));
    }
};

} // namespace TestSupport
