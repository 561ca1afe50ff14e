// Reading the VGA's state for dumps and indexed shots, without disturbing it.
#include "host/record/vga_state.h"

#include "host/common/png_file.h"
#include "host/record/machine_dump.h"
#include "pc/vga/vga.h"

namespace record {

// The result is always 128 KB, standing for addresses 0xA0000 to 0xBFFFF; without a VGA the same
// range comes from plain RAM.
std::vector<std::uint8_t> ReadVideoWindow(pc::Machine& machine) {
  std::vector<std::uint8_t> window(0x20000);
  const pc::Vga* vga = machine.vga();
  for (std::uint32_t i = 0; i < window.size(); ++i) {
    window[i] = vga ? vga->PeekVideoMemory(i) : machine.memory().ram()[0xA0000 + i];
  }
  return window;
}

std::vector<std::uint8_t> ReadVideoPlanes(pc::Machine& machine) {
  return machine.vga() ? machine.vga()->PlaneBytes() : std::vector<std::uint8_t>{};
}

std::string DescribeVgaRegisters(pc::Machine& machine) {
  return machine.vga() ? machine.vga()->RegistersJson() : std::string{};
}

// The frame gives only the picture's size. Indexes come from video memory, and layout and palette
// from the registers and DAC, all as they stand at the call.
bool WriteIndexedShot(pc::Machine& machine, const std::string& path, std::string* error) {
  const pc::Vga* vga = machine.vga();
  // The null test must come first, since the other two go through the pointer.
  if (vga == nullptr || vga->last_frame().pixels.empty() ||
      (vga->registers().attribute[0x10] & 0x40) == 0) {
    *error = "no 256-colour frame for the indexed shot " + path;
    return false;
  }
  const pc::VgaRegisters& registers = vga->registers();
  const pc::Frame& frame = vga->last_frame();
  // Each pixel is two dots wide; each pixel row as many scan lines as the maximum scan line says,
  // doubled again by scan doubling.
  const int width = frame.width / 2;
  // With register 9 at 0x41 this is (1 + 1) * 1 = 2, so a 400-line frame gives 200 rows.
  const int lines_per_row =
      ((registers.crtc[0x09] & 0x1F) + 1) * ((registers.crtc[0x09] & 0x80) ? 2 : 1);
  const int height = frame.height / lines_per_row;
  const bool double_word = (registers.crtc[0x14] & 0x40) != 0;
  const bool byte_mode = (registers.crtc[0x17] & 0x40) != 0;
  // Double-word addressing wins when both bits are set. An offset register of 40 then gives a
  // pitch of 40 * 2 * 4 = 320 bytes.
  const int unit = double_word ? 4 : byte_mode ? 1 : 2;
  const std::uint32_t pitch =
      static_cast<std::uint32_t>(registers.crtc[0x13]) * 2 * static_cast<std::uint32_t>(unit);
  const std::uint32_t start =
      static_cast<std::uint32_t>((registers.crtc[0x0C] << 8) | registers.crtc[0x0D]) *
      static_cast<std::uint32_t>(unit);
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The mask wraps addresses at 64 KB, so 0x10002 reads offset 2.
      indexes[static_cast<std::size_t>(y * width + x)] = vga->PeekVideoMemory(
          (start + static_cast<std::uint32_t>(y) * pitch + static_cast<std::uint32_t>(x)) & 0xFFFF);
    }
  }
  std::array<std::array<std::uint8_t, 3>, 256> palette{};
  for (int index = 0; index < 256; ++index) {
    const auto entry = vga->dac().entry(index);
    // Scales the DAC's 0 to 63 onto 0 to 255, rounding to nearest: 63 becomes 255 and 32 becomes
    // 130.
    for (int c = 0; c < 3; ++c)
      palette[index][c] = static_cast<std::uint8_t>((entry[c] * 255 + 31) / 63);
  }
  return image::WriteIndexedPng(path, width, height, indexes, palette, error);
}

}  // namespace record
