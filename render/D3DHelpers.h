// Small Direct3D helpers: the back buffer's description and a holder of one interface
// pointer. (SafeRelease is the layer's own, platform/win32/com.h.)
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/win32/com.h"

// The description of back buffer 0 of swap chain 0 of CurrentDevice; all zeros when
// there is no device or no back buffer.
D3DSURFACE_DESC GetBackBufferDesc();
void GetBackBufferDesc(D3DSURFACE_DESC* description);

// One interface pointer, null when made; Release releases a held pointer and clears it.
template <class T>
struct InterfacePtr {
  T* p = nullptr;
  InterfacePtr() = default;
  InterfacePtr(const InterfacePtr&) = delete;
  InterfacePtr& operator=(const InterfacePtr&) = delete;
  ~InterfacePtr() { Release(); }
  void Release() { SafeRelease(p); }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};
