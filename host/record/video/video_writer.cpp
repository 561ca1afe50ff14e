// SPDX-License-Identifier: GPL-2.0-or-later
// The video writer's face: everything is done by its encoding.
#include "host/record/video/video_writer.h"

#include "host/record/video/video_encoding.h"

namespace record {

// Only builds the encoding, which takes over the options; Start is a separate step that can report
// an error.
VideoWriter::VideoWriter(VideoOptions options, std::optional<pc::Picoseconds> expected_total_ps)
    : encoding_(std::make_unique<VideoEncoding>(std::move(options), expected_total_ps)) {}

// Defaulted here and not in the header, because unique_ptr needs the complete VideoEncoding to
// delete it, and the header only declares that class.
VideoWriter::~VideoWriter() = default;

bool VideoWriter::Start(std::string* error) {
  return encoding_->Start(error);
}

void VideoWriter::OnFrame(const pc::Frame& frame) {
  encoding_->OnFrame(frame);
}

void VideoWriter::OnSamples(std::span<const std::int16_t> samples) {
  encoding_->OnSamples(samples);
}

bool VideoWriter::failed() const {
  return encoding_->failed();
}

std::optional<std::string> VideoWriter::SpaceRunningOut() {
  return encoding_->SpaceRunningOut();
}

bool VideoWriter::Finish(pc::Picoseconds end_ps, std::string* error) {
  return encoding_->Finish(end_ps, error);
}

}  // namespace record
