// A fixture for tests of the host's dialog manager: a resource file of the test's own, loaded for
// the test's lifetime, and one modal dialog run under a script, with the manager's log lines and
// faults kept.
#pragma once

#include "Hostsim.hpp"
#include "PlatformControl/Dialogs.hpp"
#include "RS/Resources.hpp"
#include "TempHome.hpp"
#include "dialogs/DialogManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class DialogFixture : public ::testing::Test {
protected:
    explicit DialogFixture(const char* resources) : resources_(resources) {}

    void SetUp() override {
        WriteFile(dir / "test.res", resources_);
        std::string error;
        module = RS::LoadModule(dir / "test.res", &error);
        ASSERT_NE(module, InvalidResModule) << error;
    }
    void TearDown() override {
        PlatformControl::SetDialogDriver(nullptr);
        RS::UnloadModule(module);
    }
    // Opens `dialog` with `callback` while the script plays the user; answers the item that closed
    // it. With `pictures`, the manager draws its pictures into the test's folder.
    Int16 PlayDialog(const std::string& scriptText, Int16 dialog, DGDialCallBack callback, bool pictures) {
        HostSim::Script script;
        std::string error;
        EXPECT_TRUE(script.Parse(scriptText, &error)) << error;
        manager = std::make_unique<HostSim::DialogManager>(
            std::move(script), HostSim::AttributeTables(project),
            [this](const std::string& t) { log.push_back(t); }, [this]() { ++faults; });
        if (pictures)
            manager->SetPictureFolder(dir.Path().string());
        PlatformControl::SetDialogDriver(manager.get());
        const Int16 closedBy = DGModalDialog(module, dialog, callback, static_cast<DGUserData>(module));
        manager->FinishScript();
        return closedBy;
    }
    bool Logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    TempDir dir;
    GSResModule module = InvalidResModule;
    HostSim::Project project;
    std::unique_ptr<HostSim::DialogManager> manager;
    std::vector<std::string> log;
    int faults = 0;

private:
    const char* resources_;
};

} // namespace TestSupport
