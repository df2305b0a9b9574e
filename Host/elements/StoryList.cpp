/*
 * Works out the project's stories in layers: built-in defaults, then the project's "stories"
 * object, then the stories.* settings, each overriding the one before. The result is a StoryState
 * whose levels are held by position, so a story's number is first plus its place in the list.
 * CurrentStory repeats the same precedence for the current number alone, and a change to the rule
 * in ReadStories has to be made there too.
 */
#include "StoryList.hpp"

#include "core/Host.hpp"

#include "API/Codes.hpp"
#include "GS/Memory.hpp"

#include <algorithm>

namespace HostSim {

double StoryState::CurrentLevel() const {
    // An offset outside the list, below first or past the last level, gives height 0.0.
    const long i = static_cast<long>(current) - first;
    return i >= 0 && static_cast<std::size_t>(i) < levels.size() ? levels[static_cast<std::size_t>(i)] : 0.0;
}

StoryState ReadStories(Host& host) {
    StoryState s;
    const auto& doc = host.TheProject().Doc();
    if (doc.contains("stories") && doc.at("stories").is_object()) {
        const auto& a = doc.at("stories");
        s.first = a.value("first", 0);
        s.current = a.value("current", s.first);
        s.levels = a.value("levels", std::vector<double>{0.0});
    }
    // The setting replaces the project's levels as a whole. A skipped item takes no story number:
    // "0,x,6" leaves two levels, with 6 at first + 1.
    if (auto levels = host.Setting("stories.levels")) {
        s.levels.clear();
        for (const auto& item : Split(*levels, ',')) {
            if (auto level = ParseNumber(item))
                s.levels.push_back(*level);
            else
                host.Log("host", "stories.levels item is not a number: " + item);
        }
        if (s.levels.empty())
            s.levels.push_back(0.0);
    }
    if (auto first = host.SettingInteger("stories.first"))
        s.first = static_cast<int>(*first);
    // An explicit current story is taken as given, even outside the list. Otherwise it is raised
    // to first: a project current of 0 with stories.first at 2 becomes 2.
    if (auto current = host.SettingInteger("stories.current"))
        s.current = static_cast<int>(*current);
    else
        s.current = std::max(s.current, s.first);
    return s;
}

int CurrentStory(Host& host) {
    int first = 0;
    int current = 0;
    const auto& doc = host.TheProject().Doc();
    if (const auto it = doc.find("stories"); it != doc.end() && it->is_object()) {
        first = it->value("first", 0);
        current = it->value("current", first);
    }
    if (auto f = host.SettingInteger("stories.first"))
        first = static_cast<int>(*f);
    if (auto c = host.SettingInteger("stories.current"))
        return static_cast<int>(*c);
    return std::max(current, first);
}

void SaveStories(Host& host, const StoryState& stories) {
    host.TheProject().Area("stories") = {
        {"first", stories.first}, {"current", stories.current}, {"levels", stories.levels}};
}

GSErrCode FillStoryInfo(const StoryState& stories, API::StoryInfo* info) {
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(stories.levels.size() * sizeof(API::StoryRecord)),
                                  ALLOCATE_CLEAR, 0);
    if (h == nullptr)
        return API::APIERR_MEMFULL;
    auto* records = reinterpret_cast<API::StoryRecord*>(*h);
    for (std::size_t i = 0; i < stories.levels.size(); ++i) {
        records[i].index = static_cast<Int16>(stories.first + static_cast<int>(i));
        records[i].level = stories.levels[i];
    }
    info->firstStory = static_cast<Int16>(stories.first);
    // With first -1 and three levels the records are numbered -1, 0 and 1, so the last story is 1.
    info->lastStory = static_cast<Int16>(stories.first + static_cast<int>(stories.levels.size()) - 1);
    info->currentStory = static_cast<Int16>(stories.current);
    info->stories = h;
    return NoError;
}

} // namespace HostSim
