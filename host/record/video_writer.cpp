// Frames onto the 60 Hz grid and into the picture encoder's pipe, samples into the sound
// encoder's; the mux and the rename at the end.
#include "host/record/video_writer.h"

#include "pc/adlib/opl_timing.h"

namespace record {
namespace {

// Sound goes to its encoder in pieces of this size, not in the card's small blocks.
constexpr std::size_t kSoundBytesPerWrite = 64 * 1024;
// Frames the machine may run ahead of the picture's thread.
constexpr std::size_t kQueuedFrames = 4;

std::string Failed(const std::string& reason) {
  return "cannot make the video: " + reason;
}

}  // namespace

// A path with an extension that ContainerForPath does not know is written as Matroska. The other
// members read options_, not the moved-from parameter, so options_ has to be declared before them.
VideoWriter::VideoWriter(VideoOptions options, std::optional<pc::Picoseconds> expected_total_ps)
    : options_(std::move(options)),
      container_(ContainerForPath(options_.path).value_or(VideoContainer::kMatroska)),
      frames_(kQueuedFrames),
      scaler_(options_.width, options_.height),
      progress_(expected_total_ps, stderr) {}

// Each time is computed from k itself and not by adding up a rounded frame length, so rounding
// does not build up over a long run.
pc::Picoseconds VideoWriter::OutputFrameTime(std::uint64_t k) {
  return pc::EventTime(static_cast<std::int64_t>(k), 1, kVideoFramesPerSecond);
}

bool VideoWriter::Start(std::string* error) {
  std::string reason;
  // The scratch folder comes first because the encoders' files and logs are placed in it.
  if (!scratch_.Create(&reason) || !output_.Create(options_.path, &reason)) {
    *error = Failed(reason);
    return false;
  }
  FfmpegLaunch picture;
  picture.arguments = PictureArguments(container_, options_.width, options_.height,
                                       scratch_.path() / PictureFileName(container_));
  picture.feed_standard_input = true;
  picture.log_path = scratch_.path() / "picture.log";
  FfmpegLaunch sound;
  sound.arguments = SoundArguments(container_, static_cast<int>(pc::kOplSampleRateHz),
                                   scratch_.path() / SoundFileName(container_));
  sound.feed_standard_input = true;
  sound.log_path = scratch_.path() / "sound.log";
  if (!picture_encoder_.Start(picture, &reason) || !sound_encoder_.Start(sound, &reason)) {
    *error = Failed(reason);
    return false;
  }
  // The buffer is sent only after a whole block has been appended, so it can pass the threshold;
  // the extra room avoids growing it for blocks of up to 4096 samples.
  sound_bytes_.reserve(kSoundBytesPerWrite + 8192);
  // Started last, when both encoders run, since the thread writes to the picture encoder. If Start
  // fails earlier there is no thread, and StopScaling skips the join.
  picture_thread_ = std::thread([this] { ScaleAndSend(); });
  return true;
}

// Destroying a thread that is still joinable ends the program, so it is joined here when Finish
// was not reached. After Finish this does nothing more to the thread.
VideoWriter::~VideoWriter() {
  StopScaling();
}

void VideoWriter::StopScaling() {
  frames_.Close();
  if (picture_thread_.joinable()) picture_thread_.join();
}

void VideoWriter::ScaleAndSend() {
  while (const pc::Frame* frame = frames_.Pop()) {
    // Output frames before this frame's end still show the one before it.
    EmitBefore(frame->time_ps);
    // After a failure frames are still popped, only not scaled, so the queue keeps emptying while
    // the machine runs on.
    if (!picture_failed_) scaler_.Scale(*frame);
  }
}

void VideoWriter::EmitBefore(pc::Picoseconds time_ps) {
  // The comparison is strict: an output frame due exactly at time_ps is left for the picture that
  // begins then. One long-standing frame may be written many times here, and one that is quickly
  // replaced not at all.
  while (!picture_failed_ && OutputFrameTime(next_output_frame_) < time_ps) {
    if (!picture_encoder_.Write(scaler_.picture().bytes())) {
      picture_failed_ = true;  // Finish reports why
      return;
    }
    ++next_output_frame_;
    progress_.Update(OutputFrameTime(next_output_frame_));
  }
}

void VideoWriter::OnFrame(const pc::Frame& frame) {
  frames_.Push(frame);
}

void VideoWriter::OnSamples(std::span<const std::int16_t> samples) {
  for (const std::int16_t sample : samples) {
    // The conversion to unsigned makes the shift plain, and the low byte goes first: -2 becomes
    // 0xFFFE and is stored as FE FF.
    const auto bits = static_cast<std::uint16_t>(sample);
    sound_bytes_.push_back(static_cast<std::uint8_t>(bits));
    sound_bytes_.push_back(static_cast<std::uint8_t>(bits >> 8));
  }
  samples_ += samples.size();
  if (sound_bytes_.size() >= kSoundBytesPerWrite) SendSound();
}

void VideoWriter::SendSound() {
  // After the first failed write nothing more is sent, but the buffer is still emptied so that it
  // does not grow for the rest of the run.
  if (!sound_failed_ && !sound_encoder_.Write(sound_bytes_)) sound_failed_ = true;
  sound_bytes_.clear();
}

bool VideoWriter::Finish(pc::Picoseconds end_ps, std::string* error) {
  // Joining the thread first leaves this thread as the only user of the scaler, the output frame
  // counter and picture_failed_. The last picture is then repeated up to the end.
  StopScaling();
  EmitBefore(end_ps);
  // The sound covers the whole run, as the recorder's WAV does: silence where no card played.
  const auto expected = static_cast<std::uint64_t>(
      static_cast<pc::WideInteger>(end_ps) * pc::kOplSampleRateHz / pc::kPicosecondsPerSecond);
  const std::vector<std::int16_t> silence(4096, 0);
  // The last piece is cut to fit: 10000 missing samples go as 4096, 4096 and 1808. OnSamples
  // raises samples_, which ends the loop.
  while (samples_ < expected) {
    OnSamples(
        std::span(silence).first(std::min<std::uint64_t>(silence.size(), expected - samples_)));
  }
  // Sends the remainder that stayed below the write threshold, which must happen before the sound
  // encoder is finished.
  SendSound();

  std::string reason;
  for (auto [encoder, failed] :
       {std::pair{&picture_encoder_, picture_failed_}, std::pair{&sound_encoder_, sound_failed_}}) {
    const bool finished = encoder->Finish(&reason);
    // An encoder that fails to finish gives its own reason; this text is for one that ended well
    // although a write to it had failed.
    if (finished && failed) reason = "ffmpeg stopped taking its input before the end";
    if (!finished || failed) {
      progress_.Finish(end_ps, ", failed");
      *error = Failed(reason);
      return false;
    }
  }
  progress_.Finish(end_ps, "");
  FfmpegLaunch mux;
  mux.arguments = MuxArguments(container_, scratch_.path() / PictureFileName(container_),
                               scratch_.path() / SoundFileName(container_), output_.staging_path());
  mux.log_path = scratch_.path() / "mux.log";
  // The mux writes to the staging path, and Commit runs only if it succeeded, so a failed mux is
  // not committed under the video's name.
  if (!RunFfmpeg(mux, &reason) || !output_.Commit(&reason)) {
    *error = Failed(reason);
    return false;
  }
  return true;
}

}  // namespace record
