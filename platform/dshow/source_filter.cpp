/*
 * Each FindPin call for "Output" makes a new pin that holds its filter, and SourceOfPin maps a pin
 * back to that filter when it is ours.
 */
#include "platform/dshow/source_filter.h"

#include <string_view>

HRESULT SourceFilter::FindPin(LPCWSTR Id, IPin** ppPin) {
  if (!ppPin) return E_POINTER;
  *ppPin = nullptr;
  if (!Id || std::u16string_view(Id) != u"Output") return VFW_E_NOT_FOUND;
  *ppPin = new OutputPin(this);
  return S_OK;
}

SourceFilter* SourceOfPin(IPin* pin) {
  auto* ours = dynamic_cast<OutputPin*>(pin);
  return ours ? ours->owner() : nullptr;
}
