// The host's elements, polygon split and story list: the slots, the records of meshes and objects
// kept in the project ("elements" and "stories" areas) and what `show` prints of them.
//
// Settings (--set key=value):
//   mesh.irregular=auto|never|always|first  how a mesh create answers on its outline (auto: the
//                                           geometry decides; first: only the first mesh create of
//                                           the run is irregular)
//   elements.reject=K:CODE[,K:CODE...]      the K-th element create of the run answers CODE
//   mesh.split=auto|none|PIECES             the split's answer; PIECES is pieces separated by ";",
//                                           each a list of vertex numbers of the input or "x/y" for a
//                                           new vertex, e.g. "1,2,3,1;3,4,5,3"
//   stories.levels=L0,L1,...  stories.first=N  stories.current=N  stories.fail=CODE
//   mesh.picture=DIR  mesh.obj=DIR          write each mesh as SVG plan / OBJ surface after a command
//                                           and on `show`
//   plan.picture=DIR                        write the plan of the whole project (meshes, objects as
//                                           their parts' box footprints with the part's name, the
//                                           geocoordinate marker, further kinds) as DIR/plan.svg
//                                           after a command and on `show`
//
// Kinds other than the mesh (objects, ...) are rows of ElementKinds.cpp: their defaults, their
// create, what `show` prints and what the plan draws.
//
// Answers beyond the settings: a mesh create whose records do not fit their handles, or that holds
// a coordinate, height or level vertex that is not a finite number, is refused with APIERR_BADPARS;
// one whose outline has fewer than 3 points off one line with APIERR_BADPOLY, whatever
// mesh.irregular says. The split refuses such an outline with APIERR_BADPOLY.
//
// What other modules use of elements is all reached through this face: the mesh record and its
// surface (ElementMesh.hpp), the plan picture that every module's drawPlan hook draws into
// (PlanPicture.hpp), the project's stories (StoryList.hpp) and the numbers of the pictures
// (FixedNumber.hpp). The rest of the folder is the module's own.
#pragma once

#include "ElementMesh.hpp"
#include "FixedNumber.hpp"
#include "PlanPicture.hpp"
#include "StoryList.hpp"
#include "core/Host.hpp"

#include <cstdio>
#include <vector>

namespace HostSim {

class Host;

ModuleDef ElementModule();
// The meshes kept in the project, in creation order.
std::vector<MeshData> MeshesOf(Host& host);
// Prints every mesh of the project.
void ShowElements(Host& host, std::FILE* out);
// Writes the pictures and surfaces that the settings ask for; the number of files written.
int WriteMeshFiles(Host& host);

} // namespace HostSim
