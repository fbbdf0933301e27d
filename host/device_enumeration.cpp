// Direct3D adapters, their usable modes and device types, and the device of each render
// unit with its mode and the fall-back to smaller modes.
#include <algorithm>
#include <new>

#include "host/d3d_screensaver.h"

namespace {

// True only for the five 16-bit colour formats listed. The software default-mode search in
// CreateFullScreenUnit prefers these formats among modes of equal height.
bool Is16Bit(D3DFORMAT f) {
  return f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5 ||
         f == D3DFMT_A4R4G4B4 || f == D3DFMT_X4R4G4B4;
}

// Only the two 32-bit formats with 8 bits per channel count here. PickFallbackMode and the
// hardware default-mode search decide on this test.
bool Is32Bit(D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }

// One candidate depth/stencil format with its bit widths, checked against minDepthBits and
// minStencilBits.
struct DepthFormat {
  D3DFORMAT format;
  UINT depthBits;
  UINT stencilBits;
};

// Searched in this order, and the first format the device accepts wins. With minDepthBits 16 and
// minStencilBits 0, D16 is tried first; a stencil need of 1 skips straight to D15S1.
constexpr DepthFormat kDepthFormats[] = {
    {D3DFMT_D16, 16, 0},    {D3DFMT_D15S1, 15, 1},   {D3DFMT_D24X8, 24, 0},
    {D3DFMT_D24S8, 24, 8},  {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D32, 32, 0},
};

}  // namespace

// Three-way order for display modes: width ascending, then height ascending, then format value
// descending. Refresh rate is not compared, so two modes differing only in refresh give 0.
// EnumerateDevices uses this both to drop duplicates and to sort.
int CompareDisplayModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
  if (a.Width != b.Width) return a.Width < b.Width ? -1 : 1;
  if (a.Height != b.Height) return a.Height < b.Height ? -1 : 1;
  if (a.Format != b.Format) return a.Format > b.Format ? -1 : 1;
  return 0;
}

// Writes the first vertex processing mode that CheckDeviceSupport accepts for this format, trying
// the strongest first. On false, behavior is left untouched.
bool CD3DScreensaver::ChooseVertexProcessing(const D3DCAPS9& caps, D3DFORMAT format,
                                             DWORD* behavior) {
  // At most four entries: pure hardware, hardware, mixed and software.
  DWORD tries[4];
  int n = 0;
  // Hardware and mixed processing are offered only when the caps report hardware transform and
  // lighting. The pure device also needs the pure-device cap.
  if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
    if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE)
      tries[n++] = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    tries[n++] = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    tries[n++] = D3DCREATE_MIXED_VERTEXPROCESSING;
  }
  // Software vertex processing is always the last entry tried.
  tries[n++] = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  for (int i = 0; i < n; ++i) {
    if (SUCCEEDED(CheckDeviceSupport(caps, tries[i], format))) {
      *behavior = tries[i];
      return true;
    }
  }
  return false;
}

// Writes the first table entry that meets both minimum bit counts and that the device accepts with
// this format; returns false when none qualifies.
bool CD3DScreensaver::FindDepthStencilFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
                                             D3DFORMAT* depthFormat) {
  for (const DepthFormat& d : kDepthFormats) {
    if (d.depthBits < minDepthBits || d.stencilBits < minStencilBits) continue;
    if (d.stencilBits == 0 && minStencilBits != 0) continue;
    // CheckDeviceFormat asks whether the depth format exists as a depth-stencil surface on this
    // adapter format. CheckDepthStencilMatch asks whether it pairs with this render-target format.
    // Both must pass.
    if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, type, format, D3DUSAGE_DEPTHSTENCIL,
                                         D3DRTYPE_SURFACE, d.format)) &&
        SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, type, format, format, d.format))) {
      *depthFormat = d.format;
      return true;
    }
  }
  return false;
}

// Builds one AdapterRecord per adapter, up to kMaxAdapters, with its monitor link, its candidate
// modes and up to two devices, HAL then SW, each listing the modes it can render. Returns
// E_OUTOFMEMORY if a record cannot be allocated, else S_OK.
HRESULT CD3DScreensaver::EnumerateDevices() {
  const UINT count = std::min<UINT>(d3d->GetAdapterCount(), kMaxAdapters);
  for (UINT ordinal = 0; ordinal < count; ++ordinal) {
    // A record is allocated on first enumeration and reused on later calls. Only the fields set
    // below are refreshed, so fields such as the stored mode and disableHardware keep their
    // values.
    if (!adapters[ordinal]) {
      adapters[ordinal].reset(new (std::nothrow) AdapterRecord{});
      if (!adapters[ordinal]) return E_OUTOFMEMORY;
    }
    AdapterRecord& a = *adapters[ordinal];
    d3d->GetAdapterIdentifier(ordinal, 0, &a.identifier);
    d3d->GetAdapterDisplayMode(ordinal, &a.desktopMode);
    a.deviceCount = 0;
    a.currentDevice = 0;
    a.leaveBlack = false;
    // -1 means no monitor. It stays -1 when the adapter has no HMONITOR or that handle is not in
    // monitors.
    a.monitor = -1;
    if (HMONITOR hm = d3d->GetAdapterMonitor(ordinal)) {
      for (int m = 0; m < monitorCount; ++m) {
        if (monitors[m].monitor == hm) {
          // The link is stored both ways: the monitor gets the adapter ordinal and the adapter
          // gets the monitor index.
          monitors[m].adapter = static_cast<int>(ordinal);
          a.monitor = m;
          break;
        }
      }
    }

    // Candidate modes (no refresh rates) and the formats they use.
    D3DDISPLAYMODE modes[kMaxCandidateModes];
    UINT modeCount = 0;
    D3DFORMAT formats[kMaxCandidateFormats];
    UINT formatCount = 0;
    // The desktop format always takes slot 0, which is why the windowed flag below reads
    // confirmed[0].
    formats[formatCount++] = a.desktopMode.Format;
    // Modes are enumerated for D3DFMT_X8R8G8B8 only. Each mode format not seen before is added to
    // formats once.
    const UINT available = d3d->GetAdapterModeCount(ordinal, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < available && modeCount < kMaxCandidateModes; ++i) {
      D3DDISPLAYMODE dm{};
      if (FAILED(d3d->EnumAdapterModes(ordinal, D3DFMT_X8R8G8B8, i, &dm))) continue;
      // Modes smaller than 640 x 400 are dropped.
      if (dm.Width < 640 || dm.Height < 400) continue;
      // The refresh rate is cleared, so stored modes carry none. A resolution listed at several
      // refresh rates is kept once, because CompareDisplayModes does not compare refresh rates.
      dm.RefreshRate = 0;
      bool known = false;
      for (UINT k = 0; k < modeCount; ++k)
        if (CompareDisplayModes(modes[k], dm) == 0) known = true;
      if (known) continue;
      modes[modeCount++] = dm;
      if (formatCount < kMaxCandidateFormats &&
          std::find(formats, formats + formatCount, dm.Format) == formats + formatCount)
        formats[formatCount++] = dm.Format;
    }
    // After sorting, modes run from narrowest to widest, e.g. 640 x 480, then 800 x 600, then 1024
    // x 768. stable_sort keeps enumeration order among equal modes.
    std::stable_sort(modes, modes + modeCount, [](const D3DDISPLAYMODE& x, const D3DDISPLAYMODE& y) {
      return CompareDisplayModes(x, y) < 0;
    });

    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_SW}) {
      // The slot at deviceCount is reused until a device with modes claims it, so a HAL device
      // with no modes is overwritten by the SW one.
      DeviceRecord& d = a.devices[a.deviceCount];
      d = DeviceRecord{};
      d.deviceType = type;
      d3d->GetDeviceCaps(ordinal, type, &d.caps);
      d.description = type == D3DDEVTYPE_HAL ? u"HAL" : u"SW";

      bool confirmed[kMaxCandidateFormats] = {};
      DWORD behavior[kMaxCandidateFormats] = {};
      D3DFORMAT depth[kMaxCandidateFormats] = {};
      for (UINT f = 0; f < formatCount; ++f) {
        if (FAILED(d3d->CheckDeviceType(ordinal, type, formats[f], formats[f], FALSE))) continue;
        (type == D3DDEVTYPE_HAL ? a.hasHardwareFormat : a.hasSoftwareFormat) = true;
        // A format is confirmed only if a vertex processing mode exists for it and, when
        // useDepthBuffer is set, a depth-stencil format too. Both chosen values are kept per
        // format for the mode records.
        if (!ChooseVertexProcessing(d.caps, formats[f], &behavior[f])) continue;
        if (useDepthBuffer && !FindDepthStencilFormat(ordinal, type, formats[f], &depth[f])) continue;
        confirmed[f] = true;
      }
      // Looping over the sorted modes on the outside keeps d.modes sorted. Each mode matches at
      // most one entry, because formats holds no duplicates. The list is capped at
      // kMaxModeRecords.
      for (UINT m = 0; m < modeCount; ++m) {
        for (UINT f = 0; f < formatCount && d.modeCount < kMaxModeRecords; ++f) {
          if (!confirmed[f] || formats[f] != modes[m].Format) continue;
          d.modes[d.modeCount++] =
              ModeRecord{modes[m].Width, modes[m].Height, formats[f], behavior[f], depth[f]};
        }
      }
      // Default mode: 640 x 480 at 16 bits, else the last 640 x 480, else the first.
      bool found16 = false;
      // With no 640 x 480 mode, currentMode keeps the 0 set by DeviceRecord{}, which is the first
      // mode in sorted order.
      for (UINT m = 0; m < d.modeCount; ++m) {
        const ModeRecord& r = d.modes[m];
        if (r.width != 640 || r.height != 480) continue;
        if (!found16 && (r.format == D3DFMT_R5G6B5 || r.format == D3DFMT_X1R5G5B5 ||
                         r.format == D3DFMT_A1R5G5B5)) {
          d.currentMode = m;
          found16 = true;
        } else if (!found16) {
          d.currentMode = m;
        }
      }
      // A device is marked windowed-capable only when the desktop format in slot 0 was confirmed.
      d.windowed = confirmed[0];
      if (d.modeCount > 0) {
        // A device counts, and its usable flag is set, only when it has at least one mode.
        ++a.deviceCount;
        (type == D3DDEVTYPE_HAL ? a.usableHardware : a.usableSoftware) = true;
      }
    }
    // Raised after each adapter, so an early E_OUTOFMEMORY leaves adapterCount covering only the
    // adapters already completed.
    adapterCount = static_cast<int>(ordinal) + 1;
  }
  return S_OK;
}

// Walks monitors in order. Returns the adapter of the first monitor whose adapter has a usable HAL
// device; failing that, the last one with a usable SW device; -1 if none.
int CD3DScreensaver::FindWindowedAdapter() {
  int remembered = -1;
  for (int i = 0; i < monitorCount; ++i) {
    const int a = monitors[i].adapter;
    if (a < 0 || a >= kMaxAdapters || !adapters[a]) continue;
    if (adapters[a]->usableHardware) return a;
    if (adapters[a]->usableSoftware) remembered = a;
  }
  return remembered;
}

// First checks the back buffer format windowed over the adapter format. Then fills in vertex
// processing and, when useDepthBuffer is set, the depth-stencil format. Returns E_FAIL when either
// cannot be found.
HRESULT CD3DScreensaver::CheckWindowedFormat(UINT adapter, D3DDEVTYPE type,
                                             WindowedFormatRecord* record) {
  HRESULT hr = d3d->CheckDeviceType(adapter, type, record->adapterFormat, record->backBufferFormat, TRUE);
  if (FAILED(hr)) return hr;
  D3DCAPS9 caps{};
  d3d->GetDeviceCaps(adapter, type, &caps);
  if (!ChooseVertexProcessing(caps, record->backBufferFormat, &record->behavior)) return E_FAIL;
  if (useDepthBuffer &&
      !FindDepthStencilFormat(adapter, type, record->backBufferFormat, &record->depthStencilFormat))
    return E_FAIL;
  return S_OK;
}

// Creates the windowed device for units[index] on mainWindow. It takes the first windowed HAL
// device unless hardware is disabled, else the last windowed SW device. It then uses the first
// back buffer format from the list that passes CheckWindowedFormat.
HRESULT CD3DScreensaver::CreateWindowedUnit(UINT index) {
  RenderUnit& unit = units[index];
  if (unit.adapter >= static_cast<UINT>(kMaxAdapters) || !adapters[unit.adapter]) return E_FAIL;
  AdapterRecord& a = *adapters[unit.adapter];
  int chosen = -1;
  for (UINT i = 0; i < a.deviceCount; ++i) {
    const DeviceRecord& d = a.devices[i];
    if (d.deviceType == D3DDEVTYPE_HAL && d.windowed && !a.disableHardware) {
      chosen = static_cast<int>(i);
      break;
    }
    if (d.deviceType == D3DDEVTYPE_SW && d.windowed) chosen = static_cast<int>(i);
  }
  if (chosen < 0) return D3DAPPERR_NOHARDWAREDEVICE;
  a.currentDevice = static_cast<UINT>(chosen);
  const DeviceRecord& d = a.devices[chosen];

  // The desktop format is tried first. If it fails, e.g. on a 16-bit desktop, the tries continue
  // with A8R8G8B8, X8R8G8B8 and then the 16-bit formats.
  const D3DFORMAT tries[] = {a.desktopMode.Format, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,
                             D3DFMT_A1R5G5B5, D3DFMT_R5G6B5};
  WindowedFormatRecord record{};
  bool found = false;
  for (D3DFORMAT f : tries) {
    // Each try starts from a fresh record, so behavior and depth values from a failed try do not
    // carry over.
    record = WindowedFormatRecord{a.desktopMode.Format, f, 0, D3DFMT_UNKNOWN};
    if (SUCCEEDED(CheckWindowedFormat(unit.adapter, d.deviceType, &record))) {
      found = true;
      break;
    }
  }
  if (!found) return E_FAIL;

  unit.deviceType = d.deviceType;
  unit.monitor = a.monitor;
  unit.behavior = record.behavior;
  D3DPRESENT_PARAMETERS& pp = unit.presentParameters;
  pp = D3DPRESENT_PARAMETERS{};
  pp.BackBufferFormat = record.backBufferFormat;
  pp.BackBufferCount = 1;
  pp.MultiSampleType = D3DMULTISAMPLE_NONE;
  pp.SwapEffect = swapEffectWindowed;
  pp.hDeviceWindow = mainWindow;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = useDepthBuffer;
  pp.AutoDepthStencilFormat = record.depthStencilFormat;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  // Width and height stay zero, which in Direct3D 9 makes a windowed back buffer take the client
  // area size of the window.
  return d3d->CreateDevice(unit.adapter, unit.deviceType, mainWindow, unit.behavior, &pp, &unit.device);
}

// Creates the full-screen device for units[index]. It picks a device as CreateWindowedUnit does,
// minus the windowed test, then selects a mode. On failure it steps down through PickFallbackMode
// until both CreateDevice and OnDeviceCreated succeed or no lesser mode remains.
HRESULT CD3DScreensaver::CreateFullScreenUnit(UINT index) {
  RenderUnit& unit = units[index];
  if (unit.adapter >= static_cast<UINT>(kMaxAdapters) || !adapters[unit.adapter]) return E_FAIL;
  AdapterRecord& a = *adapters[unit.adapter];
  if (a.deviceCount == 0) return E_FAIL;
  int chosen = -1;
  for (UINT i = 0; i < a.deviceCount; ++i) {
    const DeviceRecord& d = a.devices[i];
    if (d.deviceType == D3DDEVTYPE_HAL && !a.disableHardware) {
      chosen = static_cast<int>(i);
      break;
    }
    if (d.deviceType == D3DDEVTYPE_SW) chosen = static_cast<int>(i);
  }
  if (chosen < 0) return D3DAPPERR_NOHARDWAREDEVICE;
  a.currentDevice = static_cast<UINT>(chosen);
  DeviceRecord& d = a.devices[chosen];

  // The mode: the stored one, else the automatic choice.
  bool have = false;
  // storedWidth 0 means automatic. A stored mode that is absent from the list also ends in the
  // automatic choice.
  if (a.storedWidth != 0) {
    for (UINT m = 0; m < d.modeCount; ++m) {
      const ModeRecord& r = d.modes[m];
      if (r.width == a.storedWidth && r.height == a.storedHeight && r.format == a.storedFormat) {
        d.currentMode = m;
        have = true;
        break;
      }
    }
  }
  if (!have) {
    // When no mode qualifies the search keeps the first mode of the sorted list.
    d.currentMode = 0;
    if (d.deviceType == D3DDEVTYPE_SW) {
      bool found = false;
      for (UINT m = 0; m < d.modeCount; ++m) {
        const ModeRecord& r = d.modes[m];
        // The software device skips 400-line modes and takes the lowest height. Among modes of
        // that height, a 16-bit one is kept if any exists, because a later mode replaces the best
        // only when the best is not 16-bit.
        if (r.height == 400) continue;
        const ModeRecord& best = d.modes[d.currentMode];
        if (!found || r.height < best.height ||
            (r.height == best.height && !Is16Bit(best.format))) {
          d.currentMode = m;
          found = true;
        }
      }
    } else {
      // The hardware device looks for the desktop resolution. It takes the first match, then a
      // 32-bit mode of that size if the first match was not 32-bit.
      bool found = false;
      for (UINT m = 0; m < d.modeCount; ++m) {
        const ModeRecord& r = d.modes[m];
        if (r.width != a.desktopMode.Width || r.height != a.desktopMode.Height) continue;
        if (!found) {
          d.currentMode = m;
          found = true;
          if (Is32Bit(r.format)) break;
        } else if (Is32Bit(r.format)) {
          d.currentMode = m;
          break;
        }
      }
    }
  }
  // An adapter device without modes cannot be created full screen.
  if (d.modeCount == 0) return E_FAIL;

  bool fellBack = false;
  HRESULT hr;
  // Each pass rebuilds the present parameters from the current mode. The loop ends because each
  // fallback either moves to a same-size non-32-bit mode or to a strictly smaller area.
  for (;;) {
    const ModeRecord& mode = d.modes[d.currentMode];
    unit.deviceType = d.deviceType;
    unit.behavior = mode.behavior;
    unit.monitor = a.monitor;
    D3DPRESENT_PARAMETERS& pp = unit.presentParameters;
    pp = D3DPRESENT_PARAMETERS{};
    pp.BackBufferWidth = mode.width;
    pp.BackBufferHeight = mode.height;
    pp.BackBufferFormat = mode.format;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.SwapEffect = swapEffectFullscreen;
    pp.hDeviceWindow = a.window;
    pp.Windowed = FALSE;
    pp.EnableAutoDepthStencil = useDepthBuffer;
    pp.AutoDepthStencilFormat = mode.depthStencilFormat;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    hr = d3d->CreateDevice(unit.adapter, unit.deviceType, mainWindow, unit.behavior, &pp, &unit.device);
    if (SUCCEEDED(hr)) {
      // When OnDeviceCreated fails, the device is released and the mode counts as failed, so the
      // next mode is tried.
      hr = OnDeviceCreated(unit.device);
      if (FAILED(hr)) {
        unit.device->Release();
        unit.device = nullptr;
      }
    }
    if (SUCCEEDED(hr)) break;
    // When no fallback remains, the last failure code is returned.
    if (!PickFallbackMode(d)) return hr;
    fellBack = true;
  }
  // A mode is saved only when it was reached by falling back, and only when registryKey is
  // non-empty.
  if (!fellBack || registryKey.empty()) return S_OK;

  // Remember the mode that worked, for this monitor.
  const ModeRecord& mode = d.modes[d.currentMode];
  a.storedWidth = mode.width;
  a.storedHeight = mode.height;
  a.storedFormat = mode.format;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, registryKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) == ERROR_SUCCESS) {
    WCHAR name[32];
    // Uses the same key name as ReadDisplaySettings and WriteDisplaySettings: monitor index 0
    // gives "Screen 1".
    FormatWTo(name, 32, u"Screen %d", a.monitor + 1);
    HKEY screen = nullptr;
    if (RegCreateKeyExW(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &screen, nullptr) ==
        ERROR_SUCCESS) {
      const DWORD width = mode.width, height = mode.height, format = static_cast<DWORD>(mode.format);
      RegSetValueExW(screen, u"Width", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&width), 4);
      RegSetValueExW(screen, u"Height", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&height), 4);
      RegSetValueExW(screen, u"Format", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&format), 4);
      // The 16-byte adapter GUID lets ReadDisplaySettings ignore this mode if the monitor later
      // reports a different adapter.
      RegSetValueExW(screen, u"Adapter ID", 0, REG_BINARY,
                     reinterpret_cast<const BYTE*>(&a.identifier.DeviceIdentifier), 16);
      RegCloseKey(screen);
    }
    RegCloseKey(key);
  }
  return S_OK;
}

// Moves d.currentMode to a lesser mode and returns true, or returns false and leaves it unchanged.
bool CD3DScreensaver::PickFallbackMode(DeviceRecord& d) {
  const ModeRecord current = d.modes[d.currentMode];
  // A 32-bit mode first drops to a non-32-bit mode of the same size, e.g. 1024 x 768 X8R8G8B8 to
  // 1024 x 768 R5G6B5.
  if (Is32Bit(current.format)) {
    for (UINT m = 0; m < d.modeCount; ++m) {
      const ModeRecord& r = d.modes[m];
      if (m != d.currentMode && r.width == current.width && r.height == current.height &&
          !Is32Bit(r.format)) {
        d.currentMode = m;
        return true;
      }
    }
  }
  // Otherwise it takes a strictly smaller area, preferring larger areas, but a 32-bit mode
  // replaces a non-32-bit best even if smaller. Trace from 800 x 600 (480000): 640 x 400 X8R8G8B8
  // (256000) is taken, then 640 x 480 R5G6B5 (307200) replaces it by area.
  const UINT area = current.width * current.height;
  UINT bestArea = 0;
  bool best32 = false;
  int best = -1;
  for (UINT m = 0; m < d.modeCount; ++m) {
    if (m == d.currentMode) continue;
    const ModeRecord& r = d.modes[m];
    const UINT a = r.width * r.height;
    if (a >= area) continue;
    if (a > bestArea || (!best32 && Is32Bit(r.format))) {
      bestArea = a;
      best32 = Is32Bit(r.format);
      best = static_cast<int>(m);
    }
  }
  if (best < 0) return false;
  d.currentMode = static_cast<UINT>(best);
  return true;
}
