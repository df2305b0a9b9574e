// UTF-8 console code pages for the duration of a scope.
#pragma once

#include "Win/Console.hpp"

// Saves both console code pages, sets them to 65001 when the system accepts it, and always
// sets the saved values back when the scope ends (also on an exception).
class Utf8ConsoleScope {
public:
    static constexpr UINT kUtf8CodePage = 65001;

    Utf8ConsoleScope() : input_(GetConsoleCP()), output_(GetConsoleOutputCP()) {
        if (IsValidCodePage(kUtf8CodePage)) {
            SetConsoleCP(kUtf8CodePage);
            SetConsoleOutputCP(kUtf8CodePage);
        }
    }
    ~Utf8ConsoleScope() {
        SetConsoleCP(input_);
        SetConsoleOutputCP(output_);
    }
    Utf8ConsoleScope(const Utf8ConsoleScope&) = delete;
    Utf8ConsoleScope& operator=(const Utf8ConsoleScope&) = delete;

private:
    UINT input_;
    UINT output_;
};
