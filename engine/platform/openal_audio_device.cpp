/*
 * Plays voices through OpenAL sources while a silent device, clock_, keeps the state the game
 * reads. Calls that change a voice go to the clock and to the voice's source, and where the two
 * could disagree, as at the end of a clip or after a seek, the source follows the clock. Voices of
 * one clip share a buffer, counted by its users and deleted with the last of them. Advance must be
 * called regularly, since it stops the sources whose voices have ended on the clock. OpenAL errors
 * are gathered by Check, which logs only the first one it finds.
 */
#include "engine/platform/openal_audio_device.h"

#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>
// The browser's OpenAL (over Web Audio) has no extensions header, nor the mixer clock it declares.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
// Lets MixerClock compile its query; without the header it answers -1.
#define SK_AL_DEVICE_CLOCK 1
#endif

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sk {
namespace {

ALCdevice* AsDevice(void* p) { return static_cast<ALCdevice*>(p); }

// The engine looks along +Z with +X to the right and +Y up; OpenAL along -Z. Mirroring Z maps one onto the other.
glm::vec3 ToAl(glm::vec3 v) { return {v.x, v.y, -v.z}; }

// Mono and stereo keep their interleaved samples; more channels are averaged into one. `channels`
// is set to the count of the result, not of the clip.
std::vector<int16_t> ToPcm16(const SoundClip& clip, int& channels) {
  const std::vector<float>& in = clip.Samples();
  // Clamping comes first because a sample beyond 1 would overflow 16 bits: 1.5 becomes 32767, -1
  // becomes -32767 and 0.5 becomes 16384.
  auto pcm = [](float s) { return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); };
  channels = clip.Channels();
  std::vector<int16_t> out;
  if (channels <= 2) {
    out.reserve(in.size());
    for (float s : in) out.push_back(pcm(s));
    return out;
  }
  const size_t frames = clip.FrameCount();
  out.reserve(frames);
  for (size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += in[f * channels + c];
    // Dividing by the channel count keeps the mix in range: four channels at 0.8 give 0.8, not a
    // clipped 3.2.
    out.push_back(pcm(sum / static_cast<float>(channels)));
  }
  channels = 1;
  return out;
}

// While it lives, what the process writes to its standard error goes nowhere. The back-ends OpenAL Soft tries
// on a machine without a sound card (ALSA above all) write lines of their own there; the device's one line
// of information says what came of it instead.
class QuietStderr {
 public:
  QuietStderr() {
    // Text already buffered belongs to the real standard error, so it is written out before the
    // switch.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    // Redirects only when the old descriptor was saved, since otherwise there would be no way
    // back.
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    // Flushed before the descriptor is restored, so that text buffered in the meantime is dropped
    // too.
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(std::string& error) {
  ALCdevice* device = nullptr;
  {
    // OpenAL Soft's own log is wanted only when someone asks for it.
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Lives just for the opening call, so later errors are printed as usual.
    QuietStderr quiet;
    device = alcOpenDevice(nullptr);
  }
  if (!device) {
    error = "OpenAL Soft opened no output device";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    error = "OpenAL Soft opened an output device but could not make a context on it";
    // The context goes before its device, because OpenAL will not close a device that still has
    // one.
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  std::unique_ptr<OpenAlAudioDevice> d(new OpenAlAudioDevice());
  d->device_ = device;
  d->context_ = context;
  const ALCchar* spec = alcGetString(device, ALC_DEVICE_SPECIFIER);
  // The default device of some back-ends is named after the library itself.
  const std::string output = spec ? spec : "";
  d->name_ = output.empty() || output == "OpenAL Soft" ? "OpenAL Soft" : "OpenAL Soft (" + output + ")";
  // Gain falls in a straight line between a source's reference and maximum distances: with 2 and
  // 10 and a rolloff of 1, a source 6 away plays at half gain.
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
  d->Check("setting up");
  return d;
}

// Sources go before buffers, as OpenAL refuses to delete a buffer still attached to a source; the
// context and then the device come last.
OpenAlAudioDevice::~OpenAlAudioDevice() {
  for (auto& [voice, source] : sources_) {
    alSourceStop(source.id);
    alDeleteSources(1, &source.id);
  }
  for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(AsDevice(device_));
}

// OpenAL holds an error until it is read, so `what` names the step where it was noticed, which may
// be later than the call that failed.
void OpenAlAudioDevice::Check(const char* what) {
  const ALenum e = alGetError();
  if (e == AL_NO_ERROR) return;
  errors_ = true;
  if (!warned_) {
    warned_ = true;
    const ALchar* text = alGetString(e);
    Log::Warning("sound: OpenAL failed while {}: {} (further failures are not reported)", what,
                 text ? text : "unknown error");
  }
}

bool OpenAlAudioDevice::TakeNoErrors() {
  Check("a test looked");
  const bool clean = !errors_;
  // Only the record is cleared; warned_ stays set, so later failures are recorded but not logged.
  errors_ = false;
  return clean;
}

const OpenAlAudioDevice::Source* OpenAlAudioDevice::Find(VoiceId voice) const {
  auto it = sources_.find(voice);
  return it == sources_.end() ? nullptr : &it->second;
}

// Each call counts one user, to be given back through ReleaseBuffer. The first call for a clip
// finds a new entry with no users and fills the buffer; later ones return the same id.
unsigned OpenAlAudioDevice::BufferFor(const SoundClipPtr& clip) {
  Buffer& b = buffers_[clip.get()];
  if (b.users++ > 0) return b.id;
  // Holding the clip keeps its address, which is the map's key, from passing to another clip.
  b.clip = clip;
  int channels = 1;
  const std::vector<int16_t> pcm = ToPcm16(*clip, channels);
  alGenBuffers(1, &b.id);
  alBufferData(b.id, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->SampleRate());
  Check("loading a clip");
  return b.id;
}

void OpenAlAudioDevice::ReleaseBuffer(const SoundClip* clip) {
  auto it = buffers_.find(clip);
  if (it == buffers_.end() || --it->second.users > 0) return;
  alDeleteBuffers(1, &it->second.id);
  buffers_.erase(it);
}

VoiceId OpenAlAudioDevice::CreateVoice(SoundClipPtr clip) {
  if (!clip) return 0;
  // Clears any older error, so that the test below speaks for alGenSources alone.
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;  // out of sources: the caller reads 0 as no voice
  // The clock's voice is made after the source, so running out of sources leaves nothing to undo.
  const VoiceId id = clock_.CreateVoice(clip);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
  // A new voice starts as plain sound: it sits on the listener and does not fade with distance,
  // until SetSpace says otherwise.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  sources_[id] = Source{source, clip.get()};
  Check("making a voice");
  return id;
}

void OpenAlAudioDevice::DestroyVoice(VoiceId voice) {
  auto it = sources_.find(voice);
  if (it == sources_.end()) return;
  alSourceStop(it->second.id);
  // Detaches the buffer, so that ReleaseBuffer can delete it if this was its last voice.
  alSourcei(it->second.id, AL_BUFFER, 0);
  alDeleteSources(1, &it->second.id);
  ReleaseBuffer(it->second.clip);
  sources_.erase(it);
  clock_.DestroyVoice(voice);
  Check("freeing a voice");
}

void OpenAlAudioDevice::ApplyGain(VoiceId voice) {
  // The gain is read back from the clock after each change, so volume and mute are settled there
  // in one number.
  if (const Source* s = Find(voice)) alSourcef(s->id, AL_GAIN, clock_.AudibleVolume(voice));
}

void OpenAlAudioDevice::SetVolume(VoiceId voice, float volume) {
  clock_.SetVolume(voice, volume);
  ApplyGain(voice);
}

void OpenAlAudioDevice::SetMute(VoiceId voice, bool mute) {
  clock_.SetMute(voice, mute);
  ApplyGain(voice);
}

void OpenAlAudioDevice::SetLoop(VoiceId voice, bool loop) {
  clock_.SetLoop(voice, loop);
  if (const Source* s = Find(voice)) alSourcei(s->id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlAudioDevice::SetSpace(VoiceId voice, const VoiceSpace& space) {
  clock_.SetSpace(voice, space);
  const Source* s = Find(voice);
  if (!s) return;
  // OpenAL has no blend between plain and positioned sound: a voice is whichever it is closer to.
  const bool positioned = space.spatialBlend >= 0.5f;
  // A plain voice is put at the origin relative to the listener, so it stays put as the listener
  // moves.
  const glm::vec3 p = positioned ? ToAl(space.position) : glm::vec3(0);
  alSourcei(s->id, AL_SOURCE_RELATIVE, positioned ? AL_FALSE : AL_TRUE);
  alSource3f(s->id, AL_POSITION, p.x, p.y, p.z);
  alSourcef(s->id, AL_ROLLOFF_FACTOR, positioned ? 1.0f : 0.0f);
  alSourcef(s->id, AL_REFERENCE_DISTANCE, std::max(space.minDistance, 0.0f));
  // Keeps the maximum from falling below the minimum: 5 and 3 give a maximum of 5.
  alSourcef(s->id, AL_MAX_DISTANCE, std::max(space.maxDistance, space.minDistance));
  Check("placing a voice");
}

void OpenAlAudioDevice::SetListener(glm::vec3 position, glm::quat rotation) {
  clock_.SetListener(position, rotation);
  const glm::vec3 p = ToAl(position);
  // Both directions are turned in engine space and then mirrored. With no rotation, ahead (0, 0,
  // 1) becomes (0, 0, -1), which is ahead in OpenAL.
  const glm::vec3 at = ToAl(rotation * glm::vec3(0, 0, 1));
  const glm::vec3 up = ToAl(rotation * glm::vec3(0, 1, 0));
  const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
  alListener3f(AL_POSITION, p.x, p.y, p.z);
  alListenerfv(AL_ORIENTATION, orientation);
  Check("placing the listener");
}

void OpenAlAudioDevice::Play(VoiceId voice) {
  const Source* s = Find(voice);
  if (!s) return;
  clock_.Play(voice);
  // Rewound first: a paused source would otherwise resume where it was.
  alSourceRewind(s->id);
  alSourcePlay(s->id);
  Check("starting a voice");
}

void OpenAlAudioDevice::Pause(VoiceId voice) {
  const Source* s = Find(voice);
  // The clock's status decides, not the source's, so a pause has no effect unless the voice is
  // playing for the game.
  if (!s || clock_.Status(voice) != VoiceStatus::Playing) return;
  clock_.Pause(voice);
  alSourcePause(s->id);
}

void OpenAlAudioDevice::Resume(VoiceId voice) {
  const Source* s = Find(voice);
  if (!s || clock_.Status(voice) != VoiceStatus::Paused) return;
  clock_.Resume(voice);
  // No rewind here: playing a paused source carries on from where it stopped.
  alSourcePlay(s->id);
}

void OpenAlAudioDevice::Stop(VoiceId voice) {
  const Source* s = Find(voice);
  if (!s) return;
  clock_.Stop(voice);
  alSourceStop(s->id);
}

void OpenAlAudioDevice::Seek(VoiceId voice, double seconds) {
  const Source* s = Find(voice);
  if (!s || clock_.Status(voice) == VoiceStatus::Stopped) return;
  clock_.Seek(voice, seconds);
  // The seek itself can end the voice on the clock, and then the source is stopped instead of
  // moved.
  if (clock_.Status(voice) == VoiceStatus::Stopped) {
    alSourceStop(s->id);
    return;
  }
  // Takes the position from the clock rather than `seconds`, so the source lands where the game is
  // told the voice is.
  alSourcef(s->id, AL_SEC_OFFSET, static_cast<ALfloat>(clock_.Position(voice)));
  Check("moving a voice");
}

void OpenAlAudioDevice::Advance(double realTime) {
  clock_.Advance(realTime);
  // The engine's clock decides when a voice ends; the mixer, running a hair behind, is told.
  for (auto& [voice, source] : sources_) {
    if (clock_.Status(voice) != VoiceStatus::Stopped) continue;
    ALint state = AL_STOPPED;
    alGetSourcei(source.id, AL_SOURCE_STATE, &state);
    // Sources not yet started or already stopped are left alone, so a finished voice costs one
    // query per call.
    if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(source.id);
  }
}

bool OpenAlAudioDevice::SourcePlaying(VoiceId voice) const {
  const Source* s = Find(voice);
  if (!s) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(s->id, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

double OpenAlAudioDevice::MixerClock() const {
#ifndef SK_AL_DEVICE_CLOCK
  return -1;
#else
  ALCdevice* device = AsDevice(device_);
  if (alcIsExtensionPresent(device, "ALC_SOFT_device_clock") != ALC_TRUE) return -1;
  auto get = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
  if (!get) return -1;
  ALCint64SOFT nanoseconds = 0;
  get(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
  // Nanoseconds to seconds: 2,500,000,000 gives 2.5.
  return static_cast<double>(nanoseconds) * 1e-9;
#endif
}

}  // namespace sk
