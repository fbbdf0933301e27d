// Sound device, primary buffer and secondary buffers, played by our own software mixer
// on SDL2 audio. Buffers are always mixed in software and always audible: focus flags
// (STICKYFOCUS, GLOBALFOCUS) and hardware placement are accepted and have no effect.
#pragma once

#include "platform/dsound/wave_format.h"
#include "platform/win32/com.h"
#include "platform/win32/mmreg.h"
#include "platform/win32/wintypes.h"

using LPCGUID = const GUID*;

// Result codes.
constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DSERR_NOAGGREGATION = MAKE_HRESULT_U32(0x80040110u);
constexpr HRESULT DSERR_ALLOCATED = MAKE_HRESULT_U32(0x8878000Au);
constexpr HRESULT DSERR_CONTROLUNAVAIL = MAKE_HRESULT_U32(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDCALL = MAKE_HRESULT_U32(0x88780032u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = MAKE_HRESULT_U32(0x88780046u);
constexpr HRESULT DSERR_BADFORMAT = MAKE_HRESULT_U32(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = MAKE_HRESULT_U32(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = MAKE_HRESULT_U32(0x88780096u);
constexpr HRESULT DSERR_UNINITIALIZED = MAKE_HRESULT_U32(0x887800AAu);

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr DWORD DSBCAPS_CTRLFX = 0x00000200;
constexpr DWORD DSBCAPS_STICKYFOCUS = 0x00004000;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;
constexpr DWORD DSBCAPS_LOCDEFER = 0x00040000;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

// Volume and attenuation in hundredths of a decibel: gain = 10^(v / 2000), and an
// attenuation of the full 10000 is silence.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;

// The buffer description. On 32-bit Windows it is 36 bytes; here the pointer is 8 bytes
// wide, so CreateSoundBuffer accepts dwSize 36 as well as sizeof(DSBUFFERDESC).
struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;  // secondary: DSBSIZE_MIN..DSBSIZE_MAX; primary: 0
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;  // secondary: the sample format; primary: null
  GUID guid3DAlgorithm;
};
using LPDSBUFFERDESC = DSBUFFERDESC*;
using LPCDSBUFFERDESC = const DSBUFFERDESC*;
constexpr DWORD kDsBufferDescSizeWin32 = 36;

struct DSBCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwUnlockTransferRate;
  DWORD dwPlayCpuOverhead;
};
using LPDSBCAPS = DSBCAPS*;

// {279AFA85-4981-11CE-A521-0020AF0BE560}
inline constexpr IID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// {6825A449-7524-4D82-920F-50E36AB3AB1E}
inline constexpr IID IID_IDirectSoundBuffer8 = {0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};
// {C50A7E93-F395-4834-9EF6-7FA99DE50966}
inline constexpr IID IID_IDirectSound8 = {0xC50A7E93, 0xF395, 0x4834, {0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09, 0x66}};

struct IDirectSoundBuffer : IUnknown {
  static constexpr IID iid = IID_IDirectSoundBuffer;
  virtual HRESULT GetCaps(LPDSBCAPS caps) = 0;
  // Play and write positions in bytes (both the current frame of the mixer).
  virtual HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) = 0;
  virtual HRESULT GetVolume(LPLONG volume) = 0;
  virtual HRESULT GetPan(LPLONG pan) = 0;
  virtual HRESULT GetStatus(LPDWORD status) = 0;
  // Gives the bytes to write; the mixer sees them at Unlock. With DSBLOCK_ENTIREBUFFER
  // the whole buffer comes in the first part and the second part is null.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2,
                       DWORD flags) = 0;
  // reserved1 and priority must be 0. On a playing buffer only the looping flag changes;
  // a stopped buffer starts at its current position. A buffer played without
  // DSBPLAY_LOOPING stops at its end and rewinds to 0.
  virtual HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) = 0;
  // Bytes from the start, rounded down to a whole frame; at most the size minus 1.
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  // DSBVOLUME_MIN..DSBVOLUME_MAX; outside it DSERR_INVALIDPARAM and no change.
  virtual HRESULT SetVolume(LONG volume) = 0;
  // DSBPAN_LEFT..DSBPAN_RIGHT: a positive pan attenuates the left channel by pan, a
  // negative one the right channel by -pan; outside it DSERR_INVALIDPARAM and no change.
  virtual HRESULT SetPan(LONG pan) = 0;
  // Stops and keeps the position.
  virtual HRESULT Stop() = 0;
  virtual HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) = 0;
};
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

struct IDirectSoundBuffer8 : IDirectSoundBuffer {
  static constexpr IID iid = IID_IDirectSoundBuffer8;
};
using LPDIRECTSOUNDBUFFER8 = IDirectSoundBuffer8*;

struct IDirectSound8 : IUnknown {
  static constexpr IID iid = IID_IDirectSound8;
  // DSBCAPS_PRIMARYBUFFER: the primary buffer (0 bytes, no format), whose volume is the
  // master gain of every secondary buffer and whose Play and Stop change nothing audible.
  // Otherwise a secondary buffer of a playable format (else DSERR_BADFORMAT), silent at
  // first, stopped at position 0. It answers IDirectSoundBuffer and IDirectSoundBuffer8.
  virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};
using LPDIRECTSOUND8 = IDirectSound8*;

// The default device (device must be null): opens the SDL audio output; none gives
// DSERR_NODRIVER and *ds = null.
HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* ds, LPUNKNOWN outer);
