/*
 * Implements the filter graph as one reference-counted object that answers several interfaces over
 * a PlaybinPlayer. AddFilter and AddSourceFilter only record filters in filters_; only Render and
 * RenderFile open a URI in the player. Control methods pump the player's bus first, then record
 * the requested state and pass the call on. PumpBus turns the player's notices into queued events
 * and notification messages, and GetEvent drains that queue. Positions are converted between
 * 100-ns units and the player's nanoseconds.
 */
#include "platform/dshow/filter_graph.h"

#include <algorithm>
#include <limits>

#include "platform/dshow/filter_enum.h"
#include "platform/dshow/media_file.h"
#include "platform/dshow/source_filter.h"
#include "platform/win32/message.h"

namespace {

constexpr std::int64_t kNsPerUnit = 100;  // REFERENCE_TIME counts 100 ns

// Rejects negative values and any above INT64_MAX / 100, whose product would overflow; for
// example, 5 units give 500 ns.
bool ToNanoseconds(LONGLONG units, std::int64_t* ns) {
  if (units < 0 || units > std::numeric_limits<std::int64_t>::max() / kNsPerUnit) return false;
  *ns = units * kNsPerUnit;
  return true;
}

}  // namespace

FilterGraph* FilterGraph::Create() {
  // Without a player there is no graph; CoCreateInstance turns this null into E_FAIL.
  std::unique_ptr<PlaybinPlayer> player = PlaybinPlayer::Create();
  if (!player) return nullptr;
  return new FilterGraph(std::move(player));
}

FilterGraph::FilterGraph(std::unique_ptr<PlaybinPlayer> player) : player_(std::move(player)) {
  // Registration makes DShowPumpEvents pump this graph until the destructor removes it.
  RegisterFilterGraph(this);
}

FilterGraph::~FilterGraph() {
  // Unregistering waits for the registry lock, so no pump can reach PumpBus once player_ is being
  // torn down.
  UnregisterFilterGraph(this);
  player_.reset();  // the pipeline is stopped and freed
}

HRESULT FilterGraph::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Each interface pointer is a cast of this one object, so all of them share refs_. IUnknown
  // comes back as the IGraphBuilder pointer.
  if (riid == IID_IUnknown || riid == IID_IFilterGraph || riid == IID_IGraphBuilder)
    *object = static_cast<IGraphBuilder*>(this);
  else if (riid == IID_IMediaControl)
    *object = static_cast<IMediaControl*>(this);
  else if (riid == IID_IMediaSeeking)
    *object = static_cast<IMediaSeeking*>(this);
  else if (riid == IID_IMediaEvent || riid == IID_IMediaEventEx)
    *object = static_cast<IMediaEventEx*>(this);
  else if (riid == IID_IBasicAudio)
    *object = static_cast<IBasicAudio*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG FilterGraph::AddRef() { return ++refs_; }

ULONG FilterGraph::Release() {
  ULONG left = --refs_;
  // Deleting at zero runs the destructor, which unregisters the graph and frees the player.
  if (left == 0) delete this;
  return left;
}

// ---- Filters ------------------------------------------------------------------------

HRESULT FilterGraph::AddFilter(IBaseFilter* pFilter, LPCWSTR pName) {
  if (!pFilter) return E_POINTER;
  for (const auto& f : filters_)
    if (f.Get() == pFilter) return E_INVALIDARG;  // already in the graph
  if (pName) {
    // Only this layer's SourceFilter carries a name; other filters are kept without one.
    if (auto* source = dynamic_cast<SourceFilter*>(pFilter)) source->set_name(pName);
  }
  filters_.push_back(ComPtr<IBaseFilter>::Share(pFilter));
  return S_OK;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* pFilter) {
  auto it = std::find_if(filters_.begin(), filters_.end(),
                         [&](const auto& f) { return f.Get() == pFilter; });
  if (it == filters_.end()) return VFW_E_NOT_FOUND;
  filters_.erase(it);
  return S_OK;
}

HRESULT FilterGraph::EnumFilters(IEnumFilters** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = new FilterEnum(filters_);
  return S_OK;
}

HRESULT FilterGraph::AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName,
                                     IBaseFilter** ppFilter) {
  if (!ppFilter) return E_POINTER;
  *ppFilter = nullptr;
  MediaFile file = OpenMediaFile(lpcwstrFileName, false);
  if (FAILED(file.status)) return file.status;
  // The file name becomes the filter name when none is given.
  auto* source = new SourceFilter(std::move(file.uri),
                                  lpcwstrFilterName ? lpcwstrFilterName : lpcwstrFileName);
  filters_.push_back(ComPtr<IBaseFilter>::Share(source));
  *ppFilter = source;
  return S_OK;
}

HRESULT FilterGraph::Open(const std::string& uri) {
  PumpBus();  // what the previous file reported still counts
  // A newly opened file starts stopped, whatever state the previous one was in.
  state_ = State_Stopped;
  return player_->Open(uri) ? S_OK : E_FAIL;
}

HRESULT FilterGraph::Render(IPin* ppinOut) {
  if (!ppinOut) return E_POINTER;
  // Only pins of this layer's source filters can be rendered; any other pin gives E_INVALIDARG.
  SourceFilter* source = SourceOfPin(ppinOut);
  if (!source) return E_INVALIDARG;
  return Open(source->uri());
}

HRESULT FilterGraph::RenderFile(LPCWSTR lpcwstrFile, LPCWSTR) {
  MediaFile file = OpenMediaFile(lpcwstrFile, true);
  if (FAILED(file.status)) return file.status;
  auto* source = new SourceFilter(file.uri, lpcwstrFile);
  // The source filter is added before the file is opened, so it stays listed even when Open fails.
  filters_.push_back(ComPtr<IBaseFilter>(source));
  return Open(file.uri);
}

// ---- Control ------------------------------------------------------------------------

HRESULT FilterGraph::Run() {
  // Notices from before the state change are queued as events first.
  PumpBus();
  state_ = State_Running;
  return player_->Play() ? S_OK : E_FAIL;
}

HRESULT FilterGraph::Pause() {
  PumpBus();
  state_ = State_Paused;
  return player_->Pause() ? S_OK : E_FAIL;
}

HRESULT FilterGraph::Stop() {
  PumpBus();
  state_ = State_Stopped;
  return player_->Stop() ? S_OK : E_FAIL;
}

HRESULT FilterGraph::GetState(LONG, OAFilterState* pfs) {
  if (!pfs) return E_POINTER;
  *pfs = state_;
  // state_ is the requested state, set at once by Run, Pause or Stop; the player says whether it
  // is still getting there.
  return player_->Changing() ? VFW_S_STATE_INTERMEDIATE : S_OK;
}

// ---- Seeking ------------------------------------------------------------------------

HRESULT FilterGraph::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                  DWORD dwStopFlags) {
  std::optional<std::int64_t> start, stop;
  // Only the two low bits select the positioning; other flag bits are ignored.
  switch (dwCurrentFlags & AM_SEEKING_PositioningBitsMask) {
    case AM_SEEKING_NoPositioning:
      break;
    case AM_SEEKING_AbsolutePositioning: {
      if (!pCurrent) return E_POINTER;
      std::int64_t ns = 0;
      if (!ToNanoseconds(*pCurrent, &ns)) return E_INVALIDARG;
      start = ns;
      break;
    }
    case AM_SEEKING_RelativePositioning: {
      if (!pCurrent) return E_POINTER;
      std::optional<std::int64_t> now = player_->Position();
      if (!now) return VFW_E_WRONG_STATE;
      LONGLONG target = 0;
      std::int64_t ns = 0;
      // The offset is added to the current position in 100-ns units, and a target before the start
      // clamps to 0. For example, a position of 3 s (30,000,000 units) plus -50,000,000 gives
      // -20,000,000, so the seek goes to 0 ns.
      if (__builtin_add_overflow(*now / kNsPerUnit, *pCurrent, &target) ||
          !ToNanoseconds(std::max<LONGLONG>(0, target), &ns))
        return E_INVALIDARG;
      start = ns;
      break;
    }
    default:
      return E_INVALIDARG;
  }
  // The stop position takes only no or absolute positioning; relative positioning is E_INVALIDARG.
  switch (dwStopFlags & AM_SEEKING_PositioningBitsMask) {
    case AM_SEEKING_NoPositioning:
      break;
    case AM_SEEKING_AbsolutePositioning: {
      if (!pStop) return E_POINTER;
      std::int64_t ns = 0;
      if (!ToNanoseconds(*pStop, &ns)) return E_INVALIDARG;
      stop = ns;
      break;
    }
    default:
      return E_INVALIDARG;
  }
  // Every rejection above returns before this point, so a refused call neither pumps nor seeks.
  PumpBus();  // an end reached before the seek still counts
  player_->Seek(start, stop);
  return S_OK;
}

HRESULT FilterGraph::GetDuration(LONGLONG* pDuration) {
  if (!pDuration) return E_POINTER;
  std::optional<std::int64_t> ns = player_->Duration();
  if (!ns) return VFW_E_WRONG_STATE;
  *pDuration = *ns / kNsPerUnit;
  return S_OK;
}

HRESULT FilterGraph::GetCurrentPosition(LONGLONG* pCurrent) {
  if (!pCurrent) return E_POINTER;
  std::optional<std::int64_t> ns = player_->Position();
  if (!ns) return VFW_E_WRONG_STATE;
  *pCurrent = *ns / kNsPerUnit;
  return S_OK;
}

// ---- Events -------------------------------------------------------------------------

void FilterGraph::PumpBus(std::int64_t waitNs) {
  for (PlaybinPlayer::Notice notice : player_->Poll(waitNs)) {
    // Each notice becomes one queued event and, when a window is set, one posted message. kEnd
    // maps to EC_COMPLETE; any other notice maps to EC_ERRORABORT with E_FAIL.
    if (notice == PlaybinPlayer::Notice::kEnd)
      events_.push_back({EC_COMPLETE, S_OK, 0});
    else
      events_.push_back({EC_ERRORABORT, E_FAIL, 0});
    // A zero window, as SetNotifyWindow(0, ...) sets, means nothing is posted.
    if (notifyWindow_)
      PostMessageW(reinterpret_cast<HWND>(notifyWindow_), static_cast<UINT>(notifyMessage_), 0,
                   notifyData_);
  }
}

HRESULT FilterGraph::GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2,
                              LONG msTimeout) {
  if (!lEventCode || !lParam1 || !lParam2) return E_POINTER;
  *lEventCode = 0;
  *lParam1 = *lParam2 = 0;
  PumpBus();
  // The first pump does not wait. Only if it finds nothing and a timeout was given does a second
  // pump wait: msTimeout milliseconds become nanoseconds (250 gives 250,000,000), and any negative
  // value is passed as -1.
  if (events_.empty() && msTimeout != 0)
    PumpBus(msTimeout < 0 ? -1 : static_cast<std::int64_t>(msTimeout) * 1000000);
  // Still empty after the wait, or with a zero timeout, gives E_ABORT.
  if (events_.empty()) return E_ABORT;
  Event e = events_.front();
  events_.pop_front();
  *lEventCode = e.code;
  *lParam1 = e.param1;
  *lParam2 = e.param2;
  return S_OK;
}

// Event parameters are plain values here, so there is nothing to free.
HRESULT FilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR) { return S_OK; }

HRESULT FilterGraph::SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) {
  // Takes effect for notices pumped from now on; events already queued are not posted again.
  notifyWindow_ = hwnd;
  notifyMessage_ = lMsg;
  notifyData_ = lInstanceData;
  return S_OK;
}

// ---- Volume -------------------------------------------------------------------------

HRESULT FilterGraph::put_Volume(LONG lVolume) {
  if (lVolume < -10000 || lVolume > 0) return E_INVALIDARG;
  // get_Volume returns this stored value exactly, not one read back from the player.
  volume_ = lVolume;
  player_->SetVolume(GainOfVolume(lVolume));
  return S_OK;
}

HRESULT FilterGraph::get_Volume(LONG* plVolume) {
  if (!plVolume) return E_POINTER;
  *plVolume = volume_;
  return S_OK;
}
