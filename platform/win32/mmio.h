// Multimedia file I/O over memory: RIFF chunk navigation of a byte block the caller owns.
// Only memory files opened for reading (FOURCC_MEM, MMIO_READ) are supported; every read,
// seek and chunk search is bounded by the block's size.
#pragma once

#include <cstdio>

#include "platform/win32/mmreg.h"
#include "platform/win32/wintypes.h"

using MMRESULT = UINT;
using HPSTR = char*;
struct HMMIO__;
using HMMIO = HMMIO__*;
using LPMMIOPROC = LRESULT (*)(LPSTR, UINT, LPARAM, LPARAM);

constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');
constexpr FOURCC FOURCC_DOS = mmioFOURCC('D', 'O', 'S', ' ');

constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = 258;
constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;

struct MMIOINFO {
  DWORD dwFlags;
  FOURCC fccIOProc;  // FOURCC_MEM: the file is the block pchBuffer / cchBuffer
  LPMMIOPROC pIOProc;
  UINT wErrorRet;  // why mmioOpenW failed
  HANDLE htask;
  LONG cchBuffer;
  HPSTR pchBuffer;
  HPSTR pchNext;
  HPSTR pchEndRead;
  HPSTR pchEndWrite;
  LONG lBufOffset;
  LONG lDiskOffset;
  DWORD adwInfo[3];
  DWORD dwReserved1;
  DWORD dwReserved2;
  HMMIO hmmio;
};
using LPMMIOINFO = MMIOINFO*;

struct MMCKINFO {
  FOURCC ckid;
  DWORD cksize;  // size of the chunk's data as the file states it (not clamped)
  FOURCC fccType;  // form or list type of a RIFF or LIST chunk
  DWORD dwDataOffset;  // file offset of the data (of the form type for RIFF and LIST)
  DWORD dwFlags;
};
using LPMMCKINFO = MMCKINFO*;

// Opens the memory block lpmmioinfo->pchBuffer (cchBuffer bytes, not copied: it must
// outlive the handle) for reading. szFilename must be null. Anything else fails with
// null and lpmmioinfo->wErrorRet set.
HMMIO mmioOpenW(LPWSTR szFilename, LPMMIOINFO lpmmioinfo, DWORD dwOpenFlags);
// Reads up to cch bytes; returns the bytes read (0 at the end), -1 on a bad argument.
LONG mmioRead(HMMIO hmmio, HPSTR pch, LONG cch);
// SEEK_SET, SEEK_CUR or SEEK_END; a position outside [0, size] fails with -1 and leaves
// the position unchanged. Returns the new position.
LONG mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin);
// Finds a chunk from the current position among the siblings that end within lpckParent
// (or the file), skipping each chunk's data rounded up to an even size; with
// MMIO_FINDRIFF / MMIO_FINDLIST it matches fccType, with MMIO_FINDCHUNK ckid, with no
// flag it takes the chunk at the position. On success the position is at the chunk's
// data (after the form type of a RIFF or LIST chunk); none: MMIOERR_CHUNKNOTFOUND.
MMRESULT mmioDescend(HMMIO hmmio, LPMMCKINFO lpck, const MMCKINFO* lpckParent, UINT wFlags);
// Moves past the end of a chunk entered with mmioDescend (its even-rounded size, at
// most to the end of the file).
MMRESULT mmioAscend(HMMIO hmmio, LPMMCKINFO lpck, UINT wFlags);
MMRESULT mmioClose(HMMIO hmmio, UINT wFlags);
