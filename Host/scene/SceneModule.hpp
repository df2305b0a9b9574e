// The host's 3D scene of the open project (setting scene=DIR): after each command and on `show`,
// DIR/scene.obj and DIR/scene.mtl hold every terrain mesh (the host's triangulation of its
// outline, level points and level lines, textured with its material's picture) and every placed
// object (the triangles of its library part's 3D script, turned by its angle and moved to its
// position and level).
#pragma once

#include "SceneFile.hpp"
#include "core/Host.hpp"

namespace HostSim {

class Host;

ModuleDef SceneModule();
// The scene of the project as it stands.
Scene SceneOf(Host& host);
// Writes the scene when the setting asks for it; false when nothing was written.
bool WriteSceneFiles(Host& host);

} // namespace HostSim
