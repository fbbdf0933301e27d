// The filter graph: one object answering every graph interface, playing its file through
// one playbin, keeping the filter bookkeeping its callers do, and queueing the events of
// the playbin for GetEvent with a posted notification each.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "platform/dshow/dshow.h"
#include "platform/dshow/playbin_player.h"

class FilterGraph final : public IGraphBuilder,
                          public IMediaControl,
                          public IMediaSeeking,
                          public IMediaEventEx,
                          public IBasicAudio {
 public:
  // Null when there is no usable media framework.
  static FilterGraph* Create();

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override;
  HRESULT RemoveFilter(IBaseFilter* pFilter) override;
  HRESULT EnumFilters(IEnumFilters** ppEnum) override;
  HRESULT Render(IPin* ppinOut) override;
  HRESULT RenderFile(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) override;
  HRESULT AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName,
                          IBaseFilter** ppFilter) override;

  HRESULT Run() override;
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT GetState(LONG msTimeout, OAFilterState* pfs) override;

  HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                       DWORD dwStopFlags) override;
  HRESULT GetDuration(LONGLONG* pDuration) override;
  HRESULT GetCurrentPosition(LONGLONG* pCurrent) override;

  HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) override;
  HRESULT FreeEventParams(LONG lEventCode, LONG_PTR lParam1, LONG_PTR lParam2) override;
  HRESULT SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) override;

  HRESULT put_Volume(LONG lVolume) override;
  HRESULT get_Volume(LONG* plVolume) override;

  // Queues what the playbin reported (waiting up to waitNs for the first notice, < 0
  // without limit) and posts one notification per event.
  void PumpBus(std::int64_t waitNs = 0);

 private:
  explicit FilterGraph(std::unique_ptr<PlaybinPlayer> player);
  ~FilterGraph() override;
  HRESULT Open(const std::string& uri);

  struct Event {
    LONG code;
    LONG_PTR param1, param2;
  };

  std::atomic<ULONG> refs_{1};
  std::unique_ptr<PlaybinPlayer> player_;
  std::vector<ComPtr<IBaseFilter>> filters_;
  OAFilterState state_ = State_Stopped;
  LONG volume_ = 0;
  std::deque<Event> events_;
  OAHWND notifyWindow_ = 0;
  LONG notifyMessage_ = 0;
  LONG_PTR notifyData_ = 0;
};

// Graphs alive now; DShowPumpEvents pumps each. Registering the first one hooks the pump
// into the message queue.
void RegisterFilterGraph(FilterGraph* graph);
void UnregisterFilterGraph(FilterGraph* graph);
std::size_t LiveFilterGraphCount();
