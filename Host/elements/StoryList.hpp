// The project's stories: configurable with stories.levels, stories.first and stories.current,
// kept in the project's "stories" area; by default one story at level 0.
#pragma once

#include "API/ElementRecords.hpp"

#include <vector>

namespace HostSim {

class Host;

struct StoryState {
    int first = 0;
    int current = 0;
    std::vector<double> levels{0.0};
    double CurrentLevel() const;
};

StoryState ReadStories(Host& host);
// The current story of ReadStories without reading the levels.
int CurrentStory(Host& host);
void SaveStories(Host& host, const StoryState& stories);
// The story list's answer; the handle is the caller's to release.
GSErrCode FillStoryInfo(const StoryState& stories, API::StoryInfo* info);

} // namespace HostSim
