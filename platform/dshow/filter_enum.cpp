/*
 * Walks a fixed list of filter references with one cursor. Next copies out up to the requested
 * count with a reference added to each, Skip moves the cursor, and Reset rewinds it.
 */
#include "platform/dshow/filter_enum.h"

HRESULT FilterEnum::Next(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) {
  if (!ppFilter) return E_POINTER;
  // Several at once need somewhere to say how many came.
  if (cFilters > 1 && !pcFetched) return E_INVALIDARG;
  ULONG fetched = 0;
  while (fetched < cFilters && position_ < filters_.size()) {
    IBaseFilter* filter = filters_[position_++].Get();
    filter->AddRef();
    ppFilter[fetched++] = filter;
  }
  if (pcFetched) *pcFetched = fetched;
  return fetched == cFilters ? S_OK : S_FALSE;
}

HRESULT FilterEnum::Skip(ULONG cFilters) {
  // position_ never passes size(), so this subtraction does not wrap.
  std::size_t left = filters_.size() - position_;
  if (cFilters > left) {
    position_ = filters_.size();
    return S_FALSE;
  }
  position_ += cFilters;
  return S_OK;
}

HRESULT FilterEnum::Reset() {
  position_ = 0;
  return S_OK;
}
