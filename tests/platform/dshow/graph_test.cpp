/*
 * Tests the DirectShow-style filter graph: its class and interface ids, creation through
 * CoCreateInstance with COM identity and reference counting, how source filters treat paths,
 * filter enumeration order, falling back when the sink description is unusable, the volume scale,
 * and how a graph with no file behaves. Every graph comes from NewGraph and interfaces come from
 * Query. The DShowFiles tests use MediaFixture's temporary directory with tone.ogg and tone.wav,
 * and its SetUp sets the sink variable to fakesink before each test.
 */
#include <sys/stat.h>

#include "media_fixture.h"
#include "platform/dshow/filter_graph.h"
#include "platform/win32/guid.h"

namespace {

// StringFromGUID2 writes the braced form, 38 characters plus a terminator; each UTF-16 unit is
// narrowed, which keeps the ASCII text intact.
std::string Text(REFGUID g) {
  OLECHAR buf[40];
  StringFromGUID2(g, buf, 40);
  return std::string(buf, buf + 38);
}

// Compares each id's braced text with the expected string.
TEST(DShowIds, ClassAndInterfaceIdsAreTheDocumentedOnes) {
  const struct {
    const GUID& id;
    const char* text;
  } cases[] = {
      {CLSID_FilterGraph, "{E436EBB3-524F-11CE-9F53-0020AF0BA770}"},
      {IID_IGraphBuilder, "{56A868A9-0AD4-11CE-B03A-0020AF0BA770}"},
      {IID_IFilterGraph, "{56A8689F-0AD4-11CE-B03A-0020AF0BA770}"},
      {IID_IMediaControl, "{56A868B1-0AD4-11CE-B03A-0020AF0BA770}"},
      {IID_IMediaSeeking, "{36B73880-C2C8-11CF-8B46-00805F6CEF60}"},
      {IID_IMediaEvent, "{56A868B6-0AD4-11CE-B03A-0020AF0BA770}"},
      {IID_IMediaEventEx, "{56A868C0-0AD4-11CE-B03A-0020AF0BA770}"},
      {IID_IBasicAudio, "{56A868B3-0AD4-11CE-B03A-0020AF0BA770}"},
      {IID_IBaseFilter, "{56A86895-0AD4-11CE-B03A-0020AF0BA770}"},
      {IID_IPin, "{56A86891-0AD4-11CE-B03A-0020AF0BA770}"},
      {IID_IEnumFilters, "{56A86893-0AD4-11CE-B03A-0020AF0BA770}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.id), c.text);
}

TEST(DShowCreate, OnlyTheFilterGraphClassIsMadeAndItAnswersItsInterfaces) {
  // Preset to non-null so the test can see that a failed call clears the output.
  void* p = reinterpret_cast<void*>(1);
  // An interface id passed as the class is not a registered class.
  EXPECT_EQ(CoCreateInstance(IID_IMediaControl, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(p, nullptr);
  p = reinterpret_cast<void*>(1);
  // The right class, asked for an interface it does not have: E_NOINTERFACE, and the output is
  // cleared.
  EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IPin, &p),
            E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);

  // Counted relative to the start, so graphs that are still alive elsewhere do not affect the
  // result.
  std::size_t before = LiveFilterGraphCount();
  ComPtr<IGraphBuilder> graph = NewGraph();
  ASSERT_TRUE(graph);
  EXPECT_EQ(LiveFilterGraphCount(), before + 1);
  // The IUnknown pointer is the object's identity that every other interface must lead back to.
  ComPtr<IUnknown> identity = Query<IUnknown>(graph.Get());
  ComPtr<IMediaControl> control = Query<IMediaControl>(graph.Get());
  ComPtr<IMediaSeeking> seeking = Query<IMediaSeeking>(graph.Get());
  ComPtr<IMediaEventEx> events = Query<IMediaEventEx>(graph.Get());
  ComPtr<IBasicAudio> audio = Query<IBasicAudio>(graph.Get());
  ASSERT_TRUE(control && seeking && events && audio);
  // Every interface leads back to the same object.
  for (IUnknown* face : {static_cast<IUnknown*>(control.Get()), static_cast<IUnknown*>(seeking.Get()),
                         static_cast<IUnknown*>(events.Get()), static_cast<IUnknown*>(audio.Get())})
    EXPECT_EQ(Query<IUnknown>(face).Get(), identity.Get());
  EXPECT_FALSE(Query<IPin>(graph.Get()));

  // Released the way the music player releases it: the last release frees the graph.
  identity.Reset();
  // Release returns the count that is left: while graph still holds a reference, each of these
  // four must leave more than zero, and the final release must reach zero and bring the live count
  // back.
  EXPECT_GT(audio.Detach()->Release(), 0u);
  EXPECT_GT(events.Detach()->Release(), 0u);
  EXPECT_GT(seeking.Detach()->Release(), 0u);
  EXPECT_GT(control.Detach()->Release(), 0u);
  EXPECT_EQ(graph.Detach()->Release(), 0u);
  EXPECT_EQ(LiveFilterGraphCount(), before);
}

class DShowFiles : public MediaFixture {};

TEST_F(DShowFiles, PathsThatNameNoReadableFileAreNotFound) {
  Write("empty.ogg", "");
  Write("junk.bin", std::string(4096, '\0'));
  // A named pipe that exists as a path but is not a regular file.
  ASSERT_EQ(mkfifo(PathOf("pipe.ogg").c_str(), 0600), 0);
  ComPtr<IGraphBuilder> graph = NewGraph();
  ASSERT_TRUE(graph);
  // The expected results of AddSourceFilter and of RenderFile for each path. Empty or junk files
  // are accepted as sources and fail only when rendered, while a missing path, a directory, the
  // pipe, an empty path, a drive-letter path and a backslash-led path are not found at all.
  const struct {
    std::u16string path;
    HRESULT source, render;
  } cases[] = {
      {WidePath("missing.ogg"), VFW_E_NOT_FOUND, VFW_E_NOT_FOUND},
      {Wide(dir_), VFW_E_NOT_FOUND, VFW_E_NOT_FOUND},
      {WidePath("pipe.ogg"), VFW_E_NOT_FOUND, VFW_E_NOT_FOUND},  // must not wait for a writer
      {u"", VFW_E_NOT_FOUND, VFW_E_NOT_FOUND},
      {u"C:\\Music\\tone.ogg", VFW_E_NOT_FOUND, VFW_E_NOT_FOUND},
      {WidePath("tone.ogg").replace(0, 1, u"\\"), VFW_E_NOT_FOUND, VFW_E_NOT_FOUND},
      {WidePath("empty.ogg"), S_OK, VFW_E_INVALID_FILE_FORMAT},
      {WidePath("junk.bin"), S_OK, VFW_E_INVALID_FILE_FORMAT},
      {WidePath("tone.ogg"), S_OK, S_OK},
  };
  for (const auto& c : cases) {
    // A narrowed copy of the path, used only in failure messages.
    std::string name(c.path.begin(), c.path.end());
    // Preset to non-null so the next check can see it cleared on failure.
    IBaseFilter* filter = reinterpret_cast<IBaseFilter*>(1);
    EXPECT_EQ(graph->AddSourceFilter(c.path.c_str(), c.path.c_str(), &filter), c.source) << name;
    // The output is non-null exactly when the call succeeds.
    EXPECT_EQ(filter != nullptr, c.source == S_OK) << name;
    if (filter) filter->Release();
    EXPECT_EQ(graph->RenderFile(c.path.c_str(), nullptr), c.render) << name;
  }
}

TEST_F(DShowFiles, FiltersAreKeptAsTheCallerArrangesThem) {
  ComPtr<IGraphBuilder> graph = NewGraph();
  ASSERT_TRUE(graph);
  std::u16string path = WidePath("tone.ogg");
  ComPtr<IBaseFilter> first, second;
  // Adding the same path twice gives two separate filters, and the checks below keep them in
  // order.
  ASSERT_EQ(graph->AddSourceFilter(path.c_str(), path.c_str(), first.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(graph->AddSourceFilter(path.c_str(), path.c_str(), second.ReleaseAndGetAddressOf()), S_OK);

  ComPtr<IPin> pin;
  // The source filter has only an "Output" pin; looking for "Input" fails and leaves the pointer
  // null.
  EXPECT_EQ(first->FindPin(u"Input", pin.ReleaseAndGetAddressOf()), VFW_E_NOT_FOUND);
  EXPECT_FALSE(pin);
  EXPECT_EQ(first->FindPin(u"Output", pin.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(pin);

  // Counting by skipping one at a time, then fetching, as the music player does.
  ComPtr<IEnumFilters> list;
  ASSERT_EQ(graph->EnumFilters(list.ReleaseAndGetAddressOf()), S_OK);
  int count = 0;
  while (list->Skip(1) == S_OK) ++count;
  EXPECT_EQ(count, 2);
  // Reset is needed because the skipping left the enumerator at the end.
  EXPECT_EQ(list->Reset(), S_OK);
  IBaseFilter* got[3] = {};
  ULONG fetched = 0;
  // Asking for 3 when only 2 remain gives S_FALSE with fetched set to 2; each filter returned
  // holds a reference that is released below.
  EXPECT_EQ(list->Next(3, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(got[0], first.Get());
  EXPECT_EQ(got[1], second.Get());
  // At the end of the list, a null fetched pointer is accepted when asking for one filter.
  EXPECT_EQ(list->Next(1, got + 2, nullptr), S_FALSE);

  // Removing and adding again moves a filter to the end; a filter is never in twice.
  EXPECT_EQ(graph->RemoveFilter(got[0]), S_OK);
  // Removing a filter that is no longer in the graph reports VFW_E_NOT_FOUND.
  EXPECT_EQ(graph->RemoveFilter(got[0]), VFW_E_NOT_FOUND);
  EXPECT_EQ(graph->AddFilter(got[0], nullptr), S_OK);
  // Adding a filter that is already in the graph is rejected.
  EXPECT_EQ(graph->AddFilter(got[0], nullptr), E_INVALIDARG);
  for (ULONG i = 0; i < fetched; ++i) got[i]->Release();
  ASSERT_EQ(graph->EnumFilters(list.ReleaseAndGetAddressOf()), S_OK);
  // Exactly the two that are present were asked for, so S_OK; the filter added again now comes
  // last.
  EXPECT_EQ(list->Next(2, got, &fetched), S_OK);
  EXPECT_EQ(got[0], second.Get());
  EXPECT_EQ(got[1], first.Get());
  for (ULONG i = 0; i < fetched; ++i) got[i]->Release();
}

// The variable holds a GStreamer pipeline description; each unusable one still yields a graph, and
// the next test's SetUp restores fakesink.
TEST_F(DShowFiles, AnUnusableSinkDescriptionFallsBackToTheDefaultSink) {
  for (const char* bad : {"no-such-element", "fakesink !", "audioconvert ! ! fakesink"}) {
    setenv("SCENEWEAVER_AUDIO_SINK", bad, 1);
    EXPECT_TRUE(NewGraph()) << bad;
  }
}

// Gain is 10 to the power volume / 2000: -2000 gives 0.1 and -3000 gives 10^-1.5, about 0.0316.
// -9999 still gives about 1.0e-5, but -10000 is exact silence.
TEST_F(DShowFiles, VolumeIsHundredthsOfADecibelFromSilenceToFull) {
  const struct {
    LONG volume;
    double gain;
  } cases[] = {{0, 1.0}, {-2000, 0.1}, {-4000, 0.01}, {-3000, 0.031622776601683794},
               {-9999, 1.0011519555381685e-05}, {-10000, 0.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(GainOfVolume(c.volume), c.gain) << c.volume;

  ComPtr<IGraphBuilder> graph = NewGraph();
  ComPtr<IBasicAudio> audio = Query<IBasicAudio>(graph.Get());
  ASSERT_TRUE(audio);
  // Preset to 1 so that reading 0 shows a new graph starts at full volume.
  LONG v = 1;
  EXPECT_EQ(audio->get_Volume(&v), S_OK);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(audio->put_Volume(-2520), S_OK);
  // Values above 0 or below -10000 are rejected, and the stored -2520 stays as it was.
  for (LONG bad : {1, -10001, 10000}) EXPECT_EQ(audio->put_Volume(bad), E_INVALIDARG) << bad;
  EXPECT_EQ(audio->get_Volume(&v), S_OK);
  EXPECT_EQ(v, -2520);
}

TEST_F(DShowFiles, NothingToReportIsAnAbortAndAGraphWithoutAFileHasNoLength) {
  ComPtr<IGraphBuilder> graph = NewGraph();
  ComPtr<IMediaEventEx> events = Query<IMediaEventEx>(graph.Get());
  ComPtr<IMediaSeeking> seeking = Query<IMediaSeeking>(graph.Get());
  ComPtr<IMediaControl> control = Query<IMediaControl>(graph.Get());
  // Preset so any value the calls leave behind would show.
  LONG code = 7;
  LONG_PTR p1 = 7, p2 = 7;
  // With nothing queued, GetEvent returns E_ABORT both at once and after a 20 ms wait.
  EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
  EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 20), E_ABORT);
  LONGLONG length = 0;
  // With no file rendered there is no duration to report.
  EXPECT_EQ(seeking->GetDuration(&length), VFW_E_WRONG_STATE);
  EXPECT_EQ(control->Run(), S_OK);  // nothing to run
  LONGLONG zero = 0, negative = -1;
  // A negative absolute position and incremental positioning are invalid arguments; a null current
  // position with absolute positioning is E_POINTER.
  EXPECT_EQ(seeking->SetPositions(&negative, AM_SEEKING_AbsolutePositioning, nullptr,
                                  AM_SEEKING_NoPositioning), E_INVALIDARG);
  EXPECT_EQ(seeking->SetPositions(&zero, AM_SEEKING_IncrementalPositioning, nullptr,
                                  AM_SEEKING_NoPositioning), E_INVALIDARG);
  EXPECT_EQ(seeking->SetPositions(nullptr, AM_SEEKING_AbsolutePositioning, nullptr,
                                  AM_SEEKING_NoPositioning), E_POINTER);
}

}  // namespace
