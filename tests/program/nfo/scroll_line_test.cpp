// SPDX-License-Identifier: GPL-2.0-or-later
// Smooth scrolling by scan lines: the CRTC writes, the waits, and the interrupt window.
#include "program/display/textscreen.h"
#include "tests/program/sequence/program_fixture.h"

namespace {

// Records the CRTC writes with the interrupt flag at the moment of each.
class CrtcSpy : public pc::PortDevice {
 public:
  // The present device is fetched before the claim; looked up afterwards, the port would lead back
  // to the spy and forwarding would recurse.
  explicit CrtcSpy(pc::Machine& machine)
      : machine_(machine), behind_(machine.ports().DeviceAt(0x3D4)) {
    machine.ports().Claim(0x3D4, 0x3D5, this);
  }
  std::uint8_t ReadPort(std::uint16_t port) override { return behind_->ReadPort(port); }
  void WritePort(std::uint16_t port, std::uint8_t value) override {
    // The entry is made before the write is passed on, so the flag is the one the caller had set.
    writes.push_back({port, value, machine_.interrupts().enabled()});
    behind_->WritePort(port, value);
  }
  struct Write {
    std::uint16_t port;
    std::uint8_t value;
    bool interrupts_enabled;
  };
  std::vector<Write> writes;

 private:
  pc::Machine& machine_;
  pc::PortDevice* behind_;
};

class ScrollLineTest : public ProgramTest {
 protected:
  // Selects the register through the index port, so the previously selected index is lost.
  std::uint8_t Crtc(std::uint8_t index) {
    machine_->Out(0x3D4, index);
    return machine_->In(0x3D5);
  }
};

TEST_F(ScrollLineTest, PositionsGiveStartAddressAndPresetRowScan) {
  struct Case {
    std::uint16_t n;
    int start;
    int preset;
  };
  // The row is n / 16 and the preset is n % 16, with 80 cells a row: 1475 = 92 * 16 + 3 gives
  // start 92 * 80 = 7360 and preset 3.
  for (const Case& c : {Case{0, 0, 0}, Case{15, 0, 15}, Case{16, 80, 0}, Case{1475, 7360, 3}}) {
    SetScrollLine(c.n);
    EXPECT_EQ((Crtc(0x0C) << 8) | Crtc(0x0D), c.start) << c.n;
    EXPECT_EQ(Crtc(0x08) & 0x1F, c.preset) << c.n;
  }
}

TEST_F(ScrollLineTest, KeepsThePresetRegistersUpperBitsButBitFour) {
  machine_->Out(0x3D4, 0x08);
  // 0x35 has bits 5 and 4 set above the low four. Bit 5 stays and bit 4 goes with the old preset,
  // so position 2 gives 0x20 | 2 = 0x22.
  machine_->Out(0x3D5, 0x35);
  SetScrollLine(2);
  EXPECT_EQ(Crtc(0x08), 0x22);
}

TEST_F(ScrollLineTest, DisablesInterruptsForExactlyTheStartAddressWrites) {
  CrtcSpy spy(*machine_);
  SetScrollLine(40);
  ASSERT_EQ(spy.writes.size(), 6u);
  // The sixth write, the preset itself, is checked only for its interrupt flag. The first four are
  // two index and data pairs, which a handler using the CRTC could otherwise split.
  const std::uint8_t expected_values[] = {0x0C, 0x00, 0x0D, 160, 0x08};  // row 2: cell 160
  for (int i = 0; i < 5; ++i) EXPECT_EQ(spy.writes[i].value, expected_values[i]) << i;
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(spy.writes[i].interrupts_enabled) << i;
  EXPECT_TRUE(spy.writes[4].interrupts_enabled);
  EXPECT_TRUE(spy.writes[5].interrupts_enabled);
}

TEST_F(ScrollLineTest, EachCallWaitsForOneRetraceStart) {
  // The first call only lines the clock up with a retrace start. The next begins just after that
  // start and must wait for a new one, not accept the retrace in progress.
  SetScrollLine(0);
  const pc::Picoseconds first = machine_->now_ps();
  SetScrollLine(0);
  const pc::Picoseconds second = machine_->now_ps();
  SetScrollLine(1);
  const pc::Picoseconds third = machine_->now_ps();
  // 449 lines of 800 dots at 25.175 MHz: one frame a call, with the screen unchanged.
  const double frame_s = 449.0 * 800 / 25'175'000;
  EXPECT_NEAR(pc::ToSeconds(second - first), frame_s, 0.0001);
  EXPECT_NEAR(pc::ToSeconds(third - second), frame_s, 0.0001);
}

}  // namespace
