// Fills mesh instances from file links through the current resource manager, and binds
// model frames to them.
#pragma once

#include <list>
#include <vector>

#include "document/DS_FileLink3.h"
#include "render/MeshInstance.h"

// The instance's texture becomes the first texture of the texture link's set (none when
// the set is empty), then SetMeshFromLink.
void SetTextureFromLink(MeshInstance& instance, const DS_FileLink3& texture, const DS_FileLink3& mesh);
// The loaded mesh of the link gives the instance its buffers, counts and bounds; a link
// that resolves to nothing leaves the instance without buffers.
void SetMeshFromLink(MeshInstance& instance, const DS_FileLink3& mesh);
// Binds models to a two-part instance list: each model's root to the first instance and
// its children to the second, a later model's children before an earlier one's. A list
// of fewer than two instances is left alone.
void BindRootsAndChildren(const std::list<DS_Frame*>& models, std::vector<MeshInstance>& list);
