#pragma once
// What the reader keeps of a group pair, as one table per kind: the code, the member it sets and
// how its value is read. One loop (`store_field`) serves every entity kind, the vertex, the
// block, the header points and the table entries, so a kind's codes are written in one place.

#include "SimpleDxf/Tables.hpp"
#include "shell/Numbers.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace SimpleDxf {

enum class ValueKind : std::uint8_t {
    Text,            // a copy of the value
    Integer,         // to_int
    OptionalInteger, // to_int, made present
    Double,          // to_double
    DoubleList,      // to_double, appended: one element per pair
    Point,           // to_double into x, y or z: the code, the code + step, the code + 2 step
};

// One member of `C` named by a pointer of type `M C::*`, before it is placed in a kind's table.
template <class M, class C> struct Binding {
    int code;
    ValueKind kind;
    M C::*member;
    int step = 0;
};

template <class C> constexpr Binding<std::string, C> text(int code, std::string C::*member) {
    return {code, ValueKind::Text, member};
}
template <class C> constexpr Binding<std::int32_t, C> integer(int code, std::int32_t C::*member) {
    return {code, ValueKind::Integer, member};
}
template <class C>
constexpr Binding<std::optional<std::int32_t>, C> optional_integer(int code,
                                                                   std::optional<std::int32_t> C::*member) {
    return {code, ValueKind::OptionalInteger, member};
}
template <class C> constexpr Binding<double, C> number(int code, double C::*member) {
    return {code, ValueKind::Double, member};
}
template <class C>
constexpr Binding<std::vector<double>, C> numbers(int code, std::vector<double> C::*member) {
    return {code, ValueKind::DoubleList, member};
}
// A point: x from `code`, y from `code` + 10, z from `code` + 20 (10, 20, 30; 210, 220, 230).
template <class C> constexpr Binding<Point3, C> point(int code, Point3 C::*member) {
    return {code, ValueKind::Point, member, 10};
}
// Three factors from three codes in a row (41, 42, 43).
template <class C> constexpr Binding<Point3, C> factors(int code, Point3 C::*member) {
    return {code, ValueKind::Point, member, 1};
}

// One row of the table of `T`. The member pointer is held by its type; `kind` says which one.
template <class T> struct Field {
    union Member {
        std::string T::*text;
        std::int32_t T::*integer;
        std::optional<std::int32_t> T::*optional_integer;
        double T::*number;
        std::vector<double> T::*numbers;
        Point3 T::*point;
    };

    int code;
    int step; // of a point's codes
    ValueKind kind;
    Member member;

    // A member of `T` itself or of a base of it (the layer name of every entity is Entity's).
    template <class M, class C>
    constexpr Field(Binding<M, C> b) : code(b.code), step(b.step), kind(b.kind), member{} {
        M T::*m = b.member;
        if constexpr (std::is_same_v<M, std::string>)
            member.text = m;
        else if constexpr (std::is_same_v<M, std::int32_t>)
            member.integer = m;
        else if constexpr (std::is_same_v<M, std::optional<std::int32_t>>)
            member.optional_integer = m;
        else if constexpr (std::is_same_v<M, double>)
            member.number = m;
        else if constexpr (std::is_same_v<M, std::vector<double>>)
            member.numbers = m;
        else
            member.point = m;
    }
};

// The table of `T`, in the order its rows are tested. A code that two rows read goes to the first.
template <class T, class... B> constexpr std::array<Field<T>, sizeof...(B)> fields_of(B... bindings) {
    return {Field<T>(bindings)...};
}

namespace detail {

// Row `I` of `Table`: a constant, so each test is against a constant code and each store goes to
// a member at a constant offset, as a hand-written switch would.
template <const auto& Table, std::size_t I, class T>
[[gnu::always_inline]] inline bool store_row(T& target, int code, std::string_view value) {
    constexpr const auto& f = Table[I];
    if constexpr (f.kind == ValueKind::Point) {
        Point3& p = target.*f.member.point;
        if (code == f.code)
            p.x = to_double(value);
        else if (code == f.code + f.step)
            p.y = to_double(value);
        else if (code == f.code + 2 * f.step)
            p.z = to_double(value);
        else
            return false;
        return true;
    } else {
        if (code != f.code)
            return false;
        if constexpr (f.kind == ValueKind::Text)
            target.*f.member.text = value;
        else if constexpr (f.kind == ValueKind::Integer)
            target.*f.member.integer = to_int(value);
        else if constexpr (f.kind == ValueKind::OptionalInteger)
            target.*f.member.optional_integer = to_int(value);
        else if constexpr (f.kind == ValueKind::Double)
            target.*f.member.number = to_double(value);
        else
            (target.*f.member.numbers).push_back(to_double(value));
        return true;
    }
}

template <const auto& Table, class T, std::size_t... I>
[[gnu::always_inline]] inline bool store_rows(T& target, int code, std::string_view value,
                                              std::index_sequence<I...>) {
    return (store_row<Table, I>(target, code, value) || ...);
}

} // namespace detail

// Stores `value` into the member of `target` that the first row of `Table` reading `code` names;
// false when no row reads it, so the pair is passed over. A later pair of a code replaces the
// earlier value (the list kind appends instead).
template <const auto& Table, class T>
[[gnu::always_inline]] inline bool store_field(T& target, int code, std::string_view value) {
    return detail::store_rows<Table>(target, code, value, std::make_index_sequence<Table.size()>{});
}

} // namespace SimpleDxf
