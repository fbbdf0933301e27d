/*
 * Reads RIFF-structured data from a caller-owned memory block through a small handle that keeps
 * the block's pointer, its size and a read position. mmioOpenW accepts only read-only memory files
 * and wraps the block without copying it. mmioRead and mmioSeek move the position, mmioDescend
 * scans sibling chunk headers from it and leaves it inside the chunk found, and mmioAscend moves
 * it past that chunk's padded end. Every step keeps the position between 0 and the block's size,
 * which is what keeps every read in bounds.
 */
#include "platform/win32/mmio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

// A memory file: a view of the caller's block and a read position within it.
struct HMMIO__ {
  // Not owned: mmioClose frees only the handle, never this block.
  const BYTE* data;
  std::uint64_t size;
  // Always between 0 and size, so size - pos never underflows.
  std::uint64_t pos;
};

namespace {

std::uint32_t ReadLE32(const BYTE* p) {
  // Assembles the value from bytes as little-endian whatever the host order, and needs no
  // alignment.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// RIFF pads an odd-sized chunk to an even length: 5 becomes 6, 6 stays 6.
std::uint64_t EvenRounded(std::uint64_t n) { return n + (n & 1); }

}  // namespace

HMMIO mmioOpenW(LPWSTR szFilename, LPMMIOINFO info, DWORD flags) {
  if (!info) return nullptr;
  info->hmmio = nullptr;
  if (info->fccIOProc != FOURCC_MEM || szFilename != nullptr) {
    info->wErrorRet = MMIOERR_CANNOTOPEN;
    return nullptr;
  }
  // cchBuffer 0 with a null pchBuffer is accepted and gives an empty file.
  if (flags != MMIO_READ || info->cchBuffer < 0 || (info->cchBuffer > 0 && !info->pchBuffer)) {
    info->wErrorRet = MMSYSERR_INVALPARAM;
    return nullptr;
  }
  HMMIO h = new (std::nothrow) HMMIO__{reinterpret_cast<const BYTE*>(info->pchBuffer),
                                       static_cast<std::uint64_t>(info->cchBuffer), 0};
  if (!h) {
    info->wErrorRet = MMIOERR_OUTOFMEMORY;
    return nullptr;
  }
  info->wErrorRet = MMSYSERR_NOERROR;
  info->hmmio = h;
  return h;
}

LONG mmioRead(HMMIO h, HPSTR pch, LONG cch) {
  if (!h || cch < 0 || (cch > 0 && !pch)) return -1;
  // Clamped to what is left: with size 10, pos 8 and cch 5, two bytes are copied and 2 is
  // returned; at the end 0 is returned.
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(cch), h->size - h->pos);
  if (n) std::memcpy(pch, h->data + h->pos, n);
  h->pos += n;
  return static_cast<LONG>(n);
}

LONG mmioSeek(HMMIO h, LONG offset, int origin) {
  if (!h) return -1;
  std::int64_t base;
  switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<std::int64_t>(h->pos); break;
    case SEEK_END: base = static_cast<std::int64_t>(h->size); break;
    default: return -1;
  }
  const std::int64_t target = base + offset;
  // The target may equal size (the end of the block) but not go past it; on failure pos is
  // unchanged.
  if (target < 0 || static_cast<std::uint64_t>(target) > h->size) return -1;
  h->pos = static_cast<std::uint64_t>(target);
  return static_cast<LONG>(target);
}

MMRESULT mmioDescend(HMMIO h, LPMMCKINFO ck, const MMCKINFO* parent, UINT flags) {
  if (!h) return MMSYSERR_INVALHANDLE;
  if (!ck) return MMSYSERR_INVALPARAM;
  std::uint64_t end = h->size;
  // A parent bounds the scan at the end of its data, dwDataOffset + cksize, but never past the end
  // of the block.
  if (parent) end = std::min<std::uint64_t>(end, std::uint64_t{parent->dwDataOffset} + parent->cksize);
  const bool findRiff = flags & MMIO_FINDRIFF, findList = flags & MMIO_FINDLIST,
             findChunk = flags & MMIO_FINDCHUNK;
  // Each step moves on by at least 8 bytes, so the scan ends within size / 8 steps.
  for (std::uint64_t pos = h->pos; pos + 8 <= end; pos += 8 + EvenRounded(ReadLE32(h->data + pos + 4))) {
    const FOURCC id = ReadLE32(h->data + pos);
    const DWORD size = ReadLE32(h->data + pos + 4);
    const bool container = id == FOURCC_RIFF || id == FOURCC_LIST;
    FOURCC type = 0;
    // The form type is read only when all 12 bytes fit; otherwise it stays 0 and cannot match a
    // RIFF or LIST search.
    if (container && pos + 12 <= end) type = ReadLE32(h->data + pos + 8);
    bool match;
    if (findRiff) match = id == FOURCC_RIFF && type == ck->fccType && pos + 12 <= end;
    else if (findList) match = id == FOURCC_LIST && type == ck->fccType && pos + 12 <= end;
    else if (findChunk) match = id == ck->ckid;
    else match = !container || pos + 12 <= end;
    if (!match) {
      // With no search flag only the chunk at the position is considered; if it is a container
      // whose form type does not fit, the call fails instead of moving on.
      if (!findRiff && !findList && !findChunk) return MMIOERR_CANNOTREAD;
      continue;
    }
    ck->ckid = id;
    ck->cksize = size;
    if (container) ck->fccType = type;
    ck->dwDataOffset = static_cast<DWORD>(pos + 8);
    ck->dwFlags = 0;
    // For RIFF and LIST the position lands after the form type, so a nested mmioDescend starts at
    // the first child.
    h->pos = pos + (container ? 12 : 8);
    return MMSYSERR_NOERROR;
  }
  // Running out of headers is CHUNKNOTFOUND for a search and CANNOTREAD when no search flag was
  // given.
  return flags & (MMIO_FINDRIFF | MMIO_FINDLIST | MMIO_FINDCHUNK) ? MMIOERR_CHUNKNOTFOUND : MMIOERR_CANNOTREAD;
}

MMRESULT mmioAscend(HMMIO h, LPMMCKINFO ck, UINT) {
  if (!h) return MMSYSERR_INVALHANDLE;
  if (!ck) return MMSYSERR_INVALPARAM;
  // Goes to the chunk's data offset plus its even-rounded size, clamped to the block, so a chunk
  // that states too large a size ends at the end of the block.
  h->pos = std::min<std::uint64_t>(h->size, std::uint64_t{ck->dwDataOffset} + EvenRounded(ck->cksize));
  return MMSYSERR_NOERROR;
}

MMRESULT mmioClose(HMMIO h, UINT) {
  if (!h) return MMSYSERR_INVALHANDLE;
  delete h;
  return MMSYSERR_NOERROR;
}
