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

// Codes a table can read: 0 to 255 (a kind's codes all lie there).
inline constexpr int max_table_code = 255;

// The table of `T`: its rows, and for every code the row that reads it, found in one step.
template <class T, std::size_t N> struct FieldTable {
    static_assert(N < 16, "a slot holds the row in four bits");
    std::array<Field<T>, N> rows;
    // 0: no row reads the code; otherwise 1 + the row + 16 × the axis of a point (0, 1, 2).
    std::array<std::uint8_t, max_table_code + 1> slot{};
};

// The table of `T`. A code that two rows read goes to the first of them.
template <class T, class... B> constexpr FieldTable<T, sizeof...(B)> fields_of(B... bindings) {
    FieldTable<T, sizeof...(B)> table{{Field<T>(bindings)...}};
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        const Field<T>& f = table.rows[row];
        const int axes = f.kind == ValueKind::Point ? 3 : 1;
        for (int axis = 0; axis < axes; ++axis) {
            const int code = f.code + axis * f.step;
            if (code < 0 || code > max_table_code)
                throw "a table code lies outside 0 to 255"; // not a constant: the build fails
            if (table.slot[static_cast<std::size_t>(code)] == 0)
                table.slot[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(1 + row + 16 * axis);
        }
    }
    return table;
}

// Stores `value` into the member of `target` that the table names for `code`; false when no row
// reads it, so the pair is passed over. A later pair of a code replaces the earlier value (the list
// kind appends instead).
template <class T, std::size_t N>
[[gnu::always_inline]] inline bool store_field(T& target, const FieldTable<T, N>& table, int code,
                                               std::string_view value) {
    if (code < 0 || code > max_table_code)
        return false;
    const unsigned slot = table.slot[static_cast<std::size_t>(code)];
    if (slot == 0)
        return false;
    const Field<T>& f = table.rows[(slot - 1) & 15];
    switch (f.kind) {
    case ValueKind::Text:
        target.*f.member.text = value;
        break;
    case ValueKind::Integer:
        target.*f.member.integer = to_int(value);
        break;
    case ValueKind::OptionalInteger:
        target.*f.member.optional_integer = to_int(value);
        break;
    case ValueKind::Double:
        target.*f.member.number = to_double(value);
        break;
    case ValueKind::DoubleList:
        (target.*f.member.numbers).push_back(to_double(value));
        break;
    case ValueKind::Point: {
        static constexpr double Point3::*axes[3] = {&Point3::x, &Point3::y, &Point3::z};
        (target.*f.member.point).*axes[(slot - 1) >> 4] = to_double(value);
        break;
    }
    }
    return true;
}

} // namespace SimpleDxf
