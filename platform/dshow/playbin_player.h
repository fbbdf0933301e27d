// One audio-only GStreamer playbin and the notices it reports. Nothing here waits for the
// pipeline: state changes run on GStreamer's threads and are observed by polling.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

class PlaybinPlayer {
 public:
  enum class Notice { kEnd, kError };

  // Null when GStreamer cannot start or has no playbin.
  static std::unique_ptr<PlaybinPlayer> Create();
  ~PlaybinPlayer();
  PlaybinPlayer(const PlaybinPlayer&) = delete;
  PlaybinPlayer& operator=(const PlaybinPlayer&) = delete;

  // Open and Stop drop the notices not polled before them.
  // Makes uri the file and starts prerolling it (paused at its beginning).
  bool Open(const std::string& uri);
  bool HasFile() const { return !uri_.empty(); }
  bool Play();
  bool Pause();
  // Back to the beginning, nothing running.
  bool Stop();

  // Positions in nanoseconds. Made at once when the file has prerolled, else as soon as it
  // has (a seek to the start of a file that has not moved yet needs nothing).
  void Seek(std::optional<std::int64_t> start, std::optional<std::int64_t> stop);
  std::optional<std::int64_t> Duration() const;
  std::optional<std::int64_t> Position() const;
  // Linear gain, 0 (silence) to 1.
  void SetVolume(double gain);
  // True while a state change is still under way.
  bool Changing() const;

  // The notices reported since the last call. waitNs > 0 waits up to that long for the
  // first one, waitNs < 0 without limit.
  std::vector<Notice> Poll(std::int64_t waitNs = 0);

 private:
  PlaybinPlayer(GstElement* playbin, GstBus* bus) : playbin_(playbin), bus_(bus) {}
  bool Prerolled() const;
  void DropNotices();
  void Take(GstMessage* message, std::vector<Notice>* out);
  void CheckPrerolled(std::vector<Notice>* out);
  void ApplySeek(std::optional<std::int64_t> start, std::optional<std::int64_t> stop);

  GstElement* playbin_;
  GstBus* bus_;
  std::string uri_;
  // The position is still at the beginning (opened or stopped, not run or seeked since).
  bool atStart_ = true;
  // The file failed: no end notice and no further error notice until the next Open.
  bool failed_ = false;
  bool streamsChecked_ = false;
  // The file played to its end (and was not stopped, opened or seeked since).
  bool ended_ = false;
  struct PendingSeek {
    std::optional<std::int64_t> start, stop;
  };
  std::optional<PendingSeek> pendingSeek_;
  // Run was asked for while a seek waited: it follows the seek.
  bool playAfterSeek_ = false;
};

// Gain of a volume in hundredths of a decibel: 10^(v/2000), and exactly 0 at -10000.
double GainOfVolume(long hundredthsOfDb);
