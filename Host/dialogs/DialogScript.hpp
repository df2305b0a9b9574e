// The user's actions for dialogs (hostsim --script FILE); the format is described in Script.cpp.
#pragma once

#include <string>
#include <vector>

namespace HostSim {

struct ScriptLine {
    int number = 0;                // line number in the file, from 1
    std::string verb;              // dialog, chooser, click, type, choose, toggle, ask, expect, cancel
    std::vector<std::string> args; // the words after the verb, quotes removed
    std::string text;              // the whole line as written
};

class Script {
public:
    // Reads and checks a script; false with a message naming the line when it is malformed.
    bool Load(const std::string& path, std::string* error);
    // Parses script text (for tests); same checks as Load.
    bool Parse(const std::string& text, std::string* error);
    // Replaces {home} and {addon} in every argument.
    void Expand(const std::string& home, const std::string& addonFolder);

    const ScriptLine* Peek() const { return next_ < lines_.size() ? &lines_[next_] : nullptr; }
    void Next() { ++next_; }
    std::size_t Remaining() const { return lines_.size() - next_; }
    bool Empty() const { return lines_.empty(); }

private:
    std::vector<ScriptLine> lines_;
    std::size_t next_ = 0;
};

} // namespace HostSim
