/*
 * Keeps the process-wide list of live filter graphs under one mutex. From the first registration
 * on, DShowPumpEvents is hooked into the message queue, so each look into the queue pumps every
 * registered graph's bus.
 */
#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/dshow/dshow.h"
#include "platform/dshow/filter_graph.h"
#include "platform/win32/message.h"

namespace {

struct Registry {
  std::mutex lock;
  std::vector<FilterGraph*> graphs;
  // Set once, so the hook is added a single time; nothing here removes it.
  bool hooked = false;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

}  // namespace

void RegisterFilterGraph(FilterGraph* graph) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  r.graphs.push_back(graph);
  if (!r.hooked) {
    r.hooked = true;
    AddMessageSourceHook(DShowPumpEvents);
  }
}

void UnregisterFilterGraph(FilterGraph* graph) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  std::erase(r.graphs, graph);
}

std::size_t LiveFilterGraphCount() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  return r.graphs.size();
}

void DShowPumpEvents() {
  Registry& r = TheRegistry();
  // Held while pumping, so a graph released on another thread waits until it is done.
  std::lock_guard<std::mutex> g(r.lock);
  for (FilterGraph* graph : r.graphs) graph->PumpBus();
}
