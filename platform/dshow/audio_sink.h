// The element music plays into: SCENEWEAVER_AUDIO_SINK (an element name or a pipeline
// description such as "wavenc ! filesink location=/tmp/out.wav") when set, else
// autoaudiosink.
#pragma once

typedef struct _GstElement GstElement;

// A floating reference, or null when nothing could be made.
GstElement* MakeAudioSink();
