/*
 * Makes a filter graph for CLSID_FilterGraph alone, refusing aggregation, and returns the
 * requested interface. Release follows QueryInterface, so the caller's pointer carries the
 * reference that QueryInterface added.
 */
#include "platform/dshow/dshow.h"
#include "platform/dshow/filter_graph.h"

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  if (rclsid != CLSID_FilterGraph) return REGDB_E_CLASSNOTREG;
  FilterGraph* graph = FilterGraph::Create();
  if (!graph) return E_FAIL;
  HRESULT hr = graph->QueryInterface(riid, ppv);
  graph->Release();
  return hr;
}
