// An enumerator over a snapshot of a graph's filters.
#pragma once

#include <vector>

#include "platform/dshow/dshow.h"

class FilterEnum : public ComObject<IEnumFilters> {
 public:
  // Owns the vector it is given, so later changes to the graph's filters do not change what it
  // yields.
  explicit FilterEnum(std::vector<ComPtr<IBaseFilter>> filters) : filters_(std::move(filters)) {}
  HRESULT Next(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) override;
  HRESULT Skip(ULONG cFilters) override;
  HRESULT Reset() override;

 private:
  std::vector<ComPtr<IBaseFilter>> filters_;
  // Index of the next filter to hand out, from 0 to filters_.size().
  std::size_t position_ = 0;
};
