// A filter graph that records what the music player asks of it, installed in MusicGraph in
// place of the real one.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/dshow/dshow.h"
#include "sound/MusicPlayer.h"

// Implements five graph interfaces on one object with no real media. Each call appends a step to
// log or returns canned data, so a test can compare the exact sequence the player issued.
// QueryInterface refuses everything, so the code under test reaches these interfaces only through
// the pointers Install stores.
class FakeGraph final : public IGraphBuilder,
                        public IMediaControl,
                        public IMediaSeeking,
                        public IMediaEventEx,
                        public IBasicAudio {
 public:
  // A pin remembers the path of its source so that Render can log which file it was asked to
  // connect.
  struct Pin final : ComObject<IPin> {
    explicit Pin(std::u16string p) : path(std::move(p)) {}
    std::u16string path;
  };
  struct Filter final : ComObject<IBaseFilter> {
    explicit Filter(std::u16string p) : path(std::move(p)) {}
    // Only the id "Output" exists and each call creates a new Pin; any other id yields null and
    // VFW_E_NOT_FOUND.
    HRESULT FindPin(LPCWSTR id, IPin** pin) override {
      *pin = std::u16string(id) == u"Output" ? new Pin(path) : nullptr;
      return *pin ? S_OK : VFW_E_NOT_FOUND;
    }
    std::u16string path;
  };
  // Walks a snapshot of the graph's filters taken when the enumerator was created, holding a
  // reference to each until it is destroyed, so filters removed during the walk stay valid.
  struct Enum final : ComObject<IEnumFilters> {
    explicit Enum(std::vector<IBaseFilter*> f) : filters(std::move(f)) {
      for (IBaseFilter* x : filters) x->AddRef();
    }
    ~Enum() override {
      for (IBaseFilter* x : filters) x->Release();
    }
    // Copies up to n filters from the cursor, adding a reference on each for the caller. Fewer
    // than n gives S_FALSE: with 3 filters, asking for 5 from position 1 returns two.
    HRESULT Next(ULONG n, IBaseFilter** out, ULONG* fetched) override {
      ULONG got = 0;
      for (; got < n && at < filters.size(); ++got, ++at) (out[got] = filters[at])->AddRef();
      if (fetched) *fetched = got;
      return got == n ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG n) override {
      // Compares the remaining count rather than at + n, so the unsigned arithmetic never
      // overflows; at never exceeds size.
      if (filters.size() - at < n) {
        at = filters.size();
        return S_FALSE;
      }
      at += n;
      return S_OK;
    }
    HRESULT Reset() override {
      at = 0;
      return S_OK;
    }
    std::vector<IBaseFilter*> filters;
    std::size_t at = 0;
  };

  // Drops the references AddFilter and AddSourceFilter took on filters still in the graph.
  ~FakeGraph() {
    for (IBaseFilter* f : filters) f->Release();
  }

  // Puts this graph's interfaces into MusicGraph, one reference each.
  void Install() {
    // The five added references match the five pointers MusicGraph now holds; once the player
    // releases them all, refs is back to 1.
    refs += 5;
    MusicGraph = {this, this, this, this, this};
  }

  // What was done, in order: "add <path>", "remove", "readd", "render <path>",
  // "renderfile <path>", "seek0", "run", "stop", "volume <v>", "duration".
  std::vector<std::string> log;
  std::set<std::u16string> missing;  // paths AddSourceFilter and RenderFile do not find
  std::deque<LONG> events;
  std::vector<IBaseFilter*> filters;
  int freed = 0;
  // Starts at 1 for the test's own ownership; Release never deletes the object.
  ULONG refs = 1;

  // IUnknown
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }  // owned by the test

  // IFilterGraph / IGraphBuilder
  HRESULT AddFilter(IBaseFilter* f, LPCWSTR name) override {
    // Logged as "readd", or "readd named" when a name is passed, which is how the tests expect
    // each removed filter to return.
    log.push_back(name ? "readd named" : "readd");
    f->AddRef();
    filters.push_back(f);
    return S_OK;
  }
  // Releases only a filter it holds; an unknown one gives E_FAIL.
  HRESULT RemoveFilter(IBaseFilter* f) override {
    log.push_back("remove");
    for (auto it = filters.begin(); it != filters.end(); ++it)
      if (*it == f) {
        filters.erase(it);
        f->Release();
        return S_OK;
      }
    return E_FAIL;
  }
  HRESULT EnumFilters(IEnumFilters** out) override {
    *out = new Enum(filters);
    return S_OK;
  }
  HRESULT Render(IPin* pin) override {
    log.push_back("render " + Narrow(static_cast<Pin*>(pin)->path));
    return S_OK;
  }
  HRESULT RenderFile(LPCWSTR path, LPCWSTR) override {
    log.push_back("renderfile " + Narrow(path));
    // Paths in missing fail with VFW_E_NOT_FOUND, but the attempt is still logged.
    return missing.count(path) ? VFW_E_NOT_FOUND : S_OK;
  }
  HRESULT AddSourceFilter(LPCWSTR path, LPCWSTR name, IBaseFilter** out) override {
    *out = nullptr;
    // A missing path fails before anything is logged, so no "add" step appears. Otherwise a name
    // differing from the path is marked misnamed, and the new filter's added reference is kept in
    // filters.
    if (missing.count(path)) return VFW_E_NOT_FOUND;
    log.push_back("add " + Narrow(path) + (std::u16string(name) == path ? "" : " misnamed"));
    *out = new Filter(path);
    (*out)->AddRef();
    filters.push_back(*out);
    return S_OK;
  }

  // IMediaControl
  HRESULT Run() override { return Note("run"); }
  HRESULT Pause() override { return Note("pause"); }
  HRESULT Stop() override { return Note("stop"); }
  HRESULT GetState(LONG, OAFilterState* s) override {
    *s = State_Stopped;
    return S_OK;
  }

  // IMediaSeeking
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG*, DWORD stopFlags) override {
    // Only a rewind to absolute position zero that leaves the stop position alone logs "seek0";
    // any other seek logs "seek?", so a log comparison catches it.
    bool rewind = current && *current == 0 && currentFlags == AM_SEEKING_AbsolutePositioning &&
                  stopFlags == AM_SEEKING_NoPositioning;
    return Note(rewind ? "seek0" : "seek?");
  }
  HRESULT GetDuration(LONGLONG* d) override {
    *d = 0;
    return Note("duration");
  }
  HRESULT GetCurrentPosition(LONGLONG* p) override {
    *p = 0;
    return S_OK;
  }

  // IMediaEventEx
  HRESULT GetEvent(LONG* code, LONG_PTR* p1, LONG_PTR* p2, LONG timeout) override {
    // A non-zero timeout is logged as "waited" so tests can prove the player polls. An empty queue
    // gives E_ABORT, which GetMusicEvent turns into -1.
    if (timeout != 0) log.push_back("waited");
    if (events.empty()) return E_ABORT;
    *code = events.front();
    *p1 = *p2 = 0;
    events.pop_front();
    return S_OK;
  }
  HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override {
    ++freed;
    return S_OK;
  }
  HRESULT SetNotifyWindow(OAHWND, LONG, LONG_PTR) override { return S_OK; }

  // IBasicAudio
  HRESULT put_Volume(LONG v) override { return Note("volume " + std::to_string(v)); }
  HRESULT get_Volume(LONG* v) override {
    *v = 0;
    return S_OK;
  }

 private:
  HRESULT Note(std::string what) {
    log.push_back(std::move(what));
    return S_OK;
  }
  // Keeps only the low byte of each code unit, which is enough for the ASCII paths that appear in
  // log lines.
  static std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }
};
