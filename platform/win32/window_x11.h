// Embedding a window into a foreign X11 window (preview mode): a child X window made in
// the parent and handed to SDL, and the notices of its destruction.
#pragma once

#include <vector>

struct SDL_Window;

struct ForeignChild {
  SDL_Window* window = nullptr;
  unsigned long xid = 0;
};

// Makes a child window of the given size inside X11 window `parent` and an SDL window
// (OpenGL allowed) over it. False, with a line on standard error, when there is no X11
// display, SDL does not run on X11 or the parent does not exist.
bool CreateForeignChild(unsigned long parent, int x, int y, int width, int height, bool visible,
                        ForeignChild* out);
// Destroys our X child window (after its SDL window is gone); harmless when the X
// server already destroyed it with its parent.
void DestroyForeignChild(unsigned long xid);
// Size of any X11 window; false when it does not exist or there is no display.
bool ForeignWindowSize(unsigned long xid, int* width, int* height);
// The child windows of ours that the X server reports destroyed since the last call.
std::vector<unsigned long> TakeDestroyedForeignChildren();

// A lost X connection (ours or SDL's) ends the process at once, without exit handlers
// that would talk to the dead server.
void InstallXConnectionLossHandler();
