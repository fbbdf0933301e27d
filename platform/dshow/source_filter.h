// The source filter of one music file and its single output pin ("Output").
#pragma once

#include <string>

#include "platform/dshow/dshow.h"

class SourceFilter : public ComObject<IBaseFilter> {
 public:
  SourceFilter(std::string uri, std::u16string name) : uri_(std::move(uri)), name_(std::move(name)) {}
  HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;
  const std::string& uri() const { return uri_; }
  const std::u16string& name() const { return name_; }
  void set_name(std::u16string name) { name_ = std::move(name); }

 private:
  std::string uri_;
  std::u16string name_;
};

class OutputPin : public ComObject<IPin> {
 public:
  explicit OutputPin(SourceFilter* owner) : owner_(ComPtr<SourceFilter>::Share(owner)) {}
  SourceFilter* owner() const { return owner_.Get(); }

 private:
  ComPtr<SourceFilter> owner_;
};

// The source filter behind a pin of ours, or null.
SourceFilter* SourceOfPin(IPin* pin);
