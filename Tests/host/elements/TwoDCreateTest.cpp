// Each 2D element takes what stands at its own create: a layer made or renamed between two creates
// is found, and the story is the one the project and the settings give at that moment.
#include "InProcessHost.hpp"
#include "attributes/AttributesModule.hpp"
#include "elements/ElementModule.hpp"
#include "elements/StoryList.hpp"
#include "shell/ShellModule.hpp"

#include "API/AttributeClient.hpp"
#include "API/Codes.hpp"
#include "API/ElementClient.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using TestSupport::InProcessHost;

namespace {

std::vector<HostSim::ModuleDef> Modules() {
    return {HostSim::ShellModule(), HostSim::AttributesModule(), HostSim::ElementModule()};
}

GSErrCode CreateLine(InProcessHost& h, Int32 layer) {
    return h.Undoable(
        [layer] {
            API::ElementRecord element{};
            API::ElementMemo memo{};
            element.header.type = API::ElementType::Line;
            if (GSErrCode err = HostApi::ElementGetDefaults(&element, &memo); err != NoError)
                return err;
            element.header.layer = layer;
            element.line.begin = {0, 0};
            element.line.end = {1, 2};
            const GSErrCode err = HostApi::ElementCreate(&element, &memo);
            HostApi::DisposeElementMemo(&memo);
            return err;
        },
        "Lines");
}

const nlohmann::json& LastElement(InProcessHost& h) {
    return h.Host().TheProject().Doc().at("elements").back();
}

API::AttributeRecord Layer(const char* name) {
    API::AttributeRecord r;
    std::memset(&r, 0, sizeof r);
    r.header.kind = API::AttributeKind::Layer;
    std::strncpy(r.header.name, name, API::AttributeNameLimit);
    return r;
}

Int32 LayerByName(const char* name) {
    API::AttributeRecord r = Layer(name);
    return HostApi::GetAttributeByName(&r) == NoError ? r.header.index : 0;
}

TEST(TwoDCreate, LayersMadeOrRenamedBetweenCreatesAreFound) {
    InProcessHost h(Modules());
    ASSERT_EQ(CreateLine(h, 3), NoError);
    EXPECT_EQ(CreateLine(h, 10), API::APIERR_BADINDEX); // not made yet
    EXPECT_EQ(LayerByName("Roads 2"), 0);

    API::AttributeRecord made = Layer("Roads 2");
    ASSERT_EQ(HostApi::CreateAttribute(&made, nullptr), NoError);
    ASSERT_EQ(made.header.index, 10);
    EXPECT_EQ(LayerByName("Roads 2"), 10);
    ASSERT_EQ(CreateLine(h, 10), NoError);
    EXPECT_EQ(LastElement(h).at("layer"), 10);
    // Layer 10 draws with pen 10's colour.
    EXPECT_EQ(LastElement(h).at("colour"), "#008000");

    // A name changed in the project itself is the layer's name from then on.
    auto& layers = h.Host().TheProject().Area("attributes").at("layers");
    layers.at(9).at("name") = "Paths";
    EXPECT_EQ(LayerByName("Roads 2"), 0);
    EXPECT_EQ(LayerByName("Paths"), 10);
    // A table given up is made again with its defaults.
    h.Host().TheProject().Area("attributes").erase("layers");
    EXPECT_EQ(LayerByName("Paths"), 0);
    EXPECT_EQ(LayerByName("Roads"), 4);
    EXPECT_EQ(CreateLine(h, 10), API::APIERR_BADINDEX);
    ASSERT_EQ(CreateLine(h, 9), NoError);
    EXPECT_EQ(h.Host().TheProject().Doc().at("elements").size(), 3u);
}

TEST(TwoDCreate, TheStoryIsTheOneCurrentAtTheCreate) {
    struct Case {
        std::vector<std::string> sets;
        int before;     // the story of a create with the project's stories as they came
        int afterSave;  // after the project's stories are set to first 2, current 1
        int afterMove;  // after the project's current story is set to 5
    };
    const std::vector<Case> cases{
        {{}, 0, 2, 5},
        {{"stories.current=3"}, 3, 3, 3},
        {{"stories.first=4"}, 4, 4, 5},
        {{"stories.first=-2", "stories.levels=0,3,6"}, 0, 1, 5},
    };
    for (const auto& c : cases) {
        InProcessHost h(Modules(), c.sets);
        const std::string what = c.sets.empty() ? "no settings" : c.sets.front();
        ASSERT_EQ(CreateLine(h, 1), NoError) << what;
        EXPECT_EQ(LastElement(h).at("story"), c.before) << what;
        HostSim::StoryState stories;
        stories.first = 2;
        stories.current = 1;
        stories.levels = {0.0, 3.0};
        HostSim::SaveStories(h.Host(), stories);
        ASSERT_EQ(CreateLine(h, 1), NoError) << what;
        EXPECT_EQ(LastElement(h).at("story"), c.afterSave) << what;
        h.Host().TheProject().Area("stories")["current"] = 5;
        ASSERT_EQ(CreateLine(h, 1), NoError) << what;
        EXPECT_EQ(LastElement(h).at("story"), c.afterMove) << what;
        // The story list answers the same story.
        EXPECT_EQ(HostSim::ReadStories(h.Host()).current, c.afterMove) << what;
    }
}

} // namespace
