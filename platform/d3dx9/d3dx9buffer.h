// ID3DXBuffer: a reference-counted block of bytes that D3DX functions hand back (saved
// files, mesh adjacency, materials).
#pragma once

#include "platform/win32/windows.h"

struct ID3DXBuffer : IUnknown {
  // {8BA5FB08-5195-40E2-AC58-0D989C3A0102}
  static constexpr IID iid = {0x8BA5FB08, 0x5195, 0x40E2, {0xAC, 0x58, 0x0D, 0x98, 0x9C, 0x3A, 0x01, 0x02}};
  // The bytes, aligned for any record type; zero-filled when created.
  virtual LPVOID GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};
using LPD3DXBUFFER = ID3DXBuffer*;

// Creates a buffer of numBytes zero bytes (one reference). Fails with E_OUTOFMEMORY when
// it cannot be allocated and E_INVALIDARG without an out-pointer; *buffer is then NULL.
HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer);
