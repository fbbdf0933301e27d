// Fills a mesh instance from file links through the current resource manager.
#pragma once

#include "document/DS_FileLink3.h"
#include "render/MeshInstance.h"

// The instance's texture becomes the first texture of the texture link's set (none when
// the set is empty), then SetMeshFromLink.
void SetTextureFromLink(MeshInstance& instance, const DS_FileLink3& texture, const DS_FileLink3& mesh);
// The loaded mesh of the link gives the instance its buffers, counts and bounds; a link
// that resolves to nothing leaves the instance without buffers.
void SetMeshFromLink(MeshInstance& instance, const DS_FileLink3& mesh);
