#include "platform/dshow/playbin_player.h"

#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/dshow/audio_sink.h"

namespace {

// playbin's "flags": audio and software volume only (no video, subtitles or
// visualisation).
constexpr guint kPlayFlagAudio = 0x2;
constexpr guint kPlayFlagSoftVolume = 0x10;

bool GstReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    GError* error = nullptr;
    ready = gst_init_check(nullptr, nullptr, &error);
    if (error) g_error_free(error);
  });
  return ready;
}

// Only the end and errors are read; everything else is dropped as it is posted, so an
// idle bus never grows.
GstBusSyncReply KeepEndAndErrors(GstBus*, GstMessage* message, gpointer) {
  if (GST_MESSAGE_TYPE(message) & (GST_MESSAGE_EOS | GST_MESSAGE_ERROR)) return GST_BUS_PASS;
  return GST_BUS_DROP;
}

}  // namespace

double GainOfVolume(long hundredthsOfDb) {
  if (hundredthsOfDb <= -10000) return 0.0;
  return std::pow(10.0, static_cast<double>(hundredthsOfDb) / 2000.0);
}

std::unique_ptr<PlaybinPlayer> PlaybinPlayer::Create() {
  if (!GstReady()) return nullptr;
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  if (!playbin) return nullptr;
  gst_object_ref_sink(playbin);
  g_object_set(playbin, "flags", kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
  if (GstElement* sink = MakeAudioSink()) g_object_set(playbin, "audio-sink", sink, nullptr);
  // A file with pictures must never open a window or a GL context of its own.
  if (GstElement* sink = gst_element_factory_make("fakesink", nullptr))
    g_object_set(playbin, "video-sink", sink, nullptr);
  GstBus* bus = gst_element_get_bus(playbin);
  gst_bus_set_sync_handler(bus, KeepEndAndErrors, nullptr, nullptr);
  return std::unique_ptr<PlaybinPlayer>(new PlaybinPlayer(playbin, bus));
}

PlaybinPlayer::~PlaybinPlayer() {
  gst_element_set_state(playbin_, GST_STATE_NULL);
  gst_bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);
  gst_object_unref(bus_);
  gst_object_unref(playbin_);
}

// Notices of the previous run that were not polled before a stop are dropped with it.
void PlaybinPlayer::DropNotices() {
  gst_bus_set_flushing(bus_, TRUE);
  gst_bus_set_flushing(bus_, FALSE);
}

bool PlaybinPlayer::Open(const std::string& uri) {
  gst_element_set_state(playbin_, GST_STATE_READY);
  DropNotices();
  uri_ = uri;
  atStart_ = true;
  playAfterSeek_ = false;
  failed_ = false;
  streamsChecked_ = false;
  ended_ = false;
  pendingSeek_.reset();
  g_object_set(playbin_, "uri", uri_.c_str(), nullptr);
  return gst_element_set_state(playbin_, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool PlaybinPlayer::Play() {
  if (!HasFile()) return true;
  atStart_ = false;
  // A seek still waiting for the preroll goes first: nothing may play from the old place.
  GstState target = pendingSeek_ ? GST_STATE_PAUSED : GST_STATE_PLAYING;
  playAfterSeek_ = pendingSeek_.has_value();
  return gst_element_set_state(playbin_, target) != GST_STATE_CHANGE_FAILURE;
}

bool PlaybinPlayer::Pause() {
  playAfterSeek_ = false;
  if (!HasFile()) return true;
  return gst_element_set_state(playbin_, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool PlaybinPlayer::Stop() {
  atStart_ = true;
  ended_ = false;
  playAfterSeek_ = false;
  pendingSeek_.reset();
  if (!HasFile()) return true;
  bool ok = gst_element_set_state(playbin_, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
  DropNotices();
  return ok;
}

bool PlaybinPlayer::Prerolled() const {
  GstState current = GST_STATE_VOID_PENDING;
  GstState pending = GST_STATE_VOID_PENDING;
  GstStateChangeReturn ret = gst_element_get_state(playbin_, &current, &pending, 0);
  return ret == GST_STATE_CHANGE_SUCCESS && current >= GST_STATE_PAUSED;
}

bool PlaybinPlayer::Changing() const {
  return gst_element_get_state(playbin_, nullptr, nullptr, 0) == GST_STATE_CHANGE_ASYNC;
}

void PlaybinPlayer::ApplySeek(std::optional<std::int64_t> start, std::optional<std::int64_t> stop) {
  atStart_ = false;
  gst_element_seek(playbin_, 1.0, GST_FORMAT_TIME,
                   static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                   start ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE, start.value_or(0),
                   stop ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE, stop.value_or(-1));
}

void PlaybinPlayer::Seek(std::optional<std::int64_t> start, std::optional<std::int64_t> stop) {
  if (!start && !stop) return;
  if (HasFile() && ended_ && !stop && start.value_or(0) == 0) {
    // Back to the beginning of a file that has ended: the pipeline starts the file again
    // from a fresh preroll, as a flushing seek in a finished stream can fail in the demuxer.
    ended_ = false;
    atStart_ = true;
    pendingSeek_.reset();
    gst_element_set_state(playbin_, GST_STATE_READY);
    gst_element_set_state(playbin_, GST_STATE_PAUSED);
    return;
  }
  ended_ = false;
  if (HasFile() && Prerolled()) {
    pendingSeek_.reset();
    ApplySeek(start, stop);
  } else if (atStart_ && !stop && start.value_or(0) == 0) {
    pendingSeek_.reset();  // it starts there anyway
  } else {
    if (!pendingSeek_) pendingSeek_.emplace();
    if (start) pendingSeek_->start = start;
    if (stop) pendingSeek_->stop = stop;
  }
}

std::optional<std::int64_t> PlaybinPlayer::Duration() const {
  gint64 value = 0;
  if (!HasFile() || !Prerolled() || !gst_element_query_duration(playbin_, GST_FORMAT_TIME, &value) ||
      value < 0)
    return std::nullopt;
  return value;
}

std::optional<std::int64_t> PlaybinPlayer::Position() const {
  if (atStart_ && !pendingSeek_) return 0;
  gint64 value = 0;
  if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &value) || value < 0) return std::nullopt;
  return value;
}

void PlaybinPlayer::SetVolume(double gain) { g_object_set(playbin_, "volume", gain, nullptr); }

// Once a file has prerolled: a file without any audio stream is a failure (it would
// otherwise end at once, as if it had been played), and a seek that waited is made.
void PlaybinPlayer::CheckPrerolled(std::vector<Notice>* out) {
  if (!HasFile() || (streamsChecked_ && !pendingSeek_) || !Prerolled()) return;
  if (!streamsChecked_) {
    streamsChecked_ = true;
    gint audioStreams = 0;
    g_object_get(playbin_, "n-audio", &audioStreams, nullptr);
    if (audioStreams <= 0 && !failed_) {
      failed_ = true;
      pendingSeek_.reset();
      playAfterSeek_ = false;
      gst_element_set_state(playbin_, GST_STATE_READY);
      out->push_back(Notice::kError);
      return;
    }
  }
  if (pendingSeek_) {
    PendingSeek seek = *pendingSeek_;
    pendingSeek_.reset();
    ApplySeek(seek.start, seek.stop);
    if (playAfterSeek_) gst_element_set_state(playbin_, GST_STATE_PLAYING);
    playAfterSeek_ = false;
  }
}

void PlaybinPlayer::Take(GstMessage* message, std::vector<Notice>* out) {
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    if (!failed_) out->push_back(Notice::kError);
    failed_ = true;
    pendingSeek_.reset();
    playAfterSeek_ = false;
  } else if (!failed_) {
    ended_ = true;
    out->push_back(Notice::kEnd);
  }
  gst_message_unref(message);
}

std::vector<PlaybinPlayer::Notice> PlaybinPlayer::Poll(std::int64_t waitNs) {
  std::vector<Notice> out;
  const auto types = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
  const gint64 deadline = g_get_monotonic_time() + waitNs / 1000;  // microseconds
  for (;;) {
    CheckPrerolled(&out);
    while (GstMessage* message = gst_bus_pop_filtered(bus_, types)) Take(message, &out);
    if (!out.empty() || waitNs == 0) break;
    GstClockTime slice = GST_CLOCK_TIME_NONE;
    if (waitNs > 0) {
      gint64 left = deadline - g_get_monotonic_time();
      if (left <= 0) break;
      slice = static_cast<GstClockTime>(left) * GST_USECOND;
    }
    // Work that waits for the preroll (a seek, the stream check) is looked at in between.
    if (HasFile() && (pendingSeek_ || !streamsChecked_)) slice = std::min<GstClockTime>(slice, 10 * GST_MSECOND);
    if (GstMessage* message = gst_bus_timed_pop_filtered(bus_, slice, types)) Take(message, &out);
  }
  return out;
}
