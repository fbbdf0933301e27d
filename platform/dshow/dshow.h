// The filter graph interfaces of our platform layer: one graph object plays one music file
// at a time (over a GStreamer playbin) and reports its end through posted window messages.
// Every interface derives from IUnknown; the graph answers IGraphBuilder, IFilterGraph,
// IMediaControl, IMediaSeeking, IMediaEvent(Ex) and IBasicAudio on one object.
#pragma once

#include "platform/win32/com.h"
#include "platform/win32/wintypes.h"

using REFERENCE_TIME = LONGLONG;  // 100-ns units
using OAHWND = LONG_PTR;
using OAEVENT = LONG_PTR;
using OAFilterState = LONG;

// {E436EBB3-524F-11CE-9F53-0020AF0BA770}
inline constexpr CLSID CLSID_FilterGraph = {
    0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

#define SW_DSHOW_IID(name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
  inline constexpr IID name = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}

SW_DSHOW_IID(IID_IPin, 0x56A86891, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
SW_DSHOW_IID(IID_IEnumFilters, 0x56A86893, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
SW_DSHOW_IID(IID_IBaseFilter, 0x56A86895, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
SW_DSHOW_IID(IID_IFilterGraph, 0x56A8689F, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
SW_DSHOW_IID(IID_IGraphBuilder, 0x56A868A9, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
SW_DSHOW_IID(IID_IMediaControl, 0x56A868B1, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
SW_DSHOW_IID(IID_IBasicAudio, 0x56A868B3, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
SW_DSHOW_IID(IID_IMediaEvent, 0x56A868B6, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
SW_DSHOW_IID(IID_IMediaEventEx, 0x56A868C0, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
SW_DSHOW_IID(IID_IMediaSeeking, 0x36B73880, 0xC2C8, 0x11CF, 0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60);
#undef SW_DSHOW_IID

// Result codes.
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MAKE_HRESULT_U32(0x80040110u);
inline constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040237;
inline constexpr HRESULT VFW_E_NOT_FOUND = MAKE_HRESULT_U32(0x80040216u);
inline constexpr HRESULT VFW_E_WRONG_STATE = MAKE_HRESULT_U32(0x80040227u);
inline constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = MAKE_HRESULT_U32(0x8004022Fu);

// Event codes.
inline constexpr LONG EC_COMPLETE = 0x01;
inline constexpr LONG EC_ERRORABORT = 0x03;

// Filter graph states (IMediaControl::GetState).
inline constexpr OAFilterState State_Stopped = 0;
inline constexpr OAFilterState State_Paused = 1;
inline constexpr OAFilterState State_Running = 2;

// IMediaSeeking::SetPositions flags.
inline constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
inline constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;
inline constexpr DWORD AM_SEEKING_RelativePositioning = 0x2;
inline constexpr DWORD AM_SEEKING_IncrementalPositioning = 0x3;
inline constexpr DWORD AM_SEEKING_PositioningBitsMask = 0x3;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;

struct IPin : IUnknown {
  static constexpr IID iid = IID_IPin;
};

struct IBaseFilter : IUnknown {
  static constexpr IID iid = IID_IBaseFilter;
  // The pin with that id ("Output" on a source); VFW_E_NOT_FOUND for any other.
  virtual HRESULT FindPin(LPCWSTR Id, IPin** ppPin) = 0;
};

struct IEnumFilters : IUnknown {
  static constexpr IID iid = IID_IEnumFilters;
  // S_FALSE when fewer than cFilters were left.
  virtual HRESULT Next(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) = 0;
  // S_FALSE when the end came first (the position then stays at the end).
  virtual HRESULT Skip(ULONG cFilters) = 0;
  virtual HRESULT Reset() = 0;
};

struct IFilterGraph : IUnknown {
  static constexpr IID iid = IID_IFilterGraph;
  virtual HRESULT AddFilter(IBaseFilter* pFilter, LPCWSTR pName) = 0;
  virtual HRESULT RemoveFilter(IBaseFilter* pFilter) = 0;
  // A snapshot of the filters in the graph, in the order they were added.
  virtual HRESULT EnumFilters(IEnumFilters** ppEnum) = 0;
};

struct IGraphBuilder : IFilterGraph {
  static constexpr IID iid = IID_IGraphBuilder;
  // Makes the pin's file the graph's file and starts prerolling it; never waits.
  virtual HRESULT Render(IPin* ppinOut) = 0;
  // VFW_E_NOT_FOUND when the path names no readable regular file; VFW_E_INVALID_FILE_FORMAT
  // when its content is of no type the media framework knows. Never waits.
  virtual HRESULT RenderFile(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) = 0;
  // A source filter for the file, added to the graph under the given name;
  // VFW_E_NOT_FOUND when the path names no readable regular file.
  virtual HRESULT AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName,
                                  IBaseFilter** ppFilter) = 0;
};

struct IMediaControl : IUnknown {
  static constexpr IID iid = IID_IMediaControl;
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  // Stopping rewinds: the next Run starts the file from its beginning.
  virtual HRESULT Stop() = 0;
  // The requested state; VFW_S_STATE_INTERMEDIATE while the change is still under way.
  // Never waits, whatever msTimeout says.
  virtual HRESULT GetState(LONG msTimeout, OAFilterState* pfs) = 0;
};

struct IMediaSeeking : IUnknown {
  static constexpr IID iid = IID_IMediaSeeking;
  // Positions in 100-ns units. Current: no, absolute or relative positioning; stop: no or
  // absolute positioning. A seek asked for before the file has prerolled is made then.
  virtual HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                               DWORD dwStopFlags) = 0;
  // VFW_E_WRONG_STATE until the file has prerolled (the length is not known before).
  virtual HRESULT GetDuration(LONGLONG* pDuration) = 0;
  virtual HRESULT GetCurrentPosition(LONGLONG* pCurrent) = 0;
};

struct IMediaEvent : IUnknown {
  static constexpr IID iid = IID_IMediaEvent;
  // Takes the oldest event; E_ABORT when none came within msTimeout (INFINITE, -1 as a
  // LONG: no limit).
  virtual HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2,
                           LONG msTimeout) = 0;
  virtual HRESULT FreeEventParams(LONG lEventCode, LONG_PTR lParam1, LONG_PTR lParam2) = 0;
};

struct IMediaEventEx : IMediaEvent {
  static constexpr IID iid = IID_IMediaEventEx;
  // Each new event posts lMsg (wParam 0, lParam lInstanceData) to the window; hwnd 0 stops
  // the posting.
  virtual HRESULT SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) = 0;
};

struct IBasicAudio : IUnknown {
  static constexpr IID iid = IID_IBasicAudio;
  // Hundredths of a decibel, -10000 (silence) to 0 (full); else E_INVALIDARG.
  virtual HRESULT put_Volume(LONG lVolume) = 0;
  virtual HRESULT get_Volume(LONG* plVolume) = 0;
};

// CLSID_FilterGraph is the only class: others give REGDB_E_CLASSNOTREG, an interface the
// graph lacks E_NOINTERFACE, a graph without a usable media framework E_FAIL, an outer
// object CLASS_E_NOAGGREGATION.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                         LPVOID* ppv);

// Reads what every live graph's media framework reported since the last call, queues the
// events and posts their notification messages. The message queue calls it before every
// look into the queue; it must run on that (the main) thread.
void DShowPumpEvents();
