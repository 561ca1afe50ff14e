// SPDX-License-Identifier: GPL-2.0-or-later
// The address space's 1 MiB wrap: every access past its last byte lands at its start, as on a PC
// without the A20 line, and none leaves the RAM (the sanitizer build would stop it).
#include "pc/core/memory.h"

#include <gtest/gtest.h>

#include <memory>

#include "pc/core/registers.h"

namespace {

class MemoryWrapTest : public ::testing::Test {
 protected:
  pc::Picoseconds now_ps_ = 0;
  std::unique_ptr<pc::Memory> memory_ = std::make_unique<pc::Memory>(now_ps_);
};

TEST_F(MemoryWrapTest, AddressesPastTheEndWrapToTheStart) {
  EXPECT_EQ(pc::Memory::Linear(0xFFFF, 0x0010), 0u);
  EXPECT_EQ(pc::Memory::Linear(0xFFFF, 0xFFFF), 0xFFEFu);
  EXPECT_EQ((pc::FarPointer{0xFFFF, 0xFFF0}.linear()), 0xFFE0u);

  memory_->Write(0x10FFE0, 0x12);  // FFFF:FFF0 formed without the wrap
  EXPECT_EQ(memory_->ram()[0xFFE0], 0x12);
  EXPECT_EQ(memory_->Read(0x10FFE0), 0x12);
  memory_->Write(0xFFFFFFFF, 0x34);
  EXPECT_EQ(memory_->ram()[0xFFFFF], 0x34);
}

TEST_F(MemoryWrapTest, AccessesAcrossTheEndContinueAtTheStart) {
  memory_->WriteWord(0xFFFFF, 0xBBAA);
  EXPECT_EQ(memory_->ram()[0xFFFFF], 0xAA);
  EXPECT_EQ(memory_->ram()[0x00000], 0xBB);
  EXPECT_EQ(memory_->ReadWord(0xFFFFF), 0xBBAA);
  EXPECT_EQ(memory_->ReadWord(0x1FFFFF), 0xBBAA);

  memory_->Fill(0xFFFFE, 4, 0x5C);
  for (const std::uint32_t linear : {0xFFFFEu, 0xFFFFFu, 0u, 1u})
    EXPECT_EQ(memory_->ram()[linear], 0x5C) << linear;
  EXPECT_EQ(memory_->ram()[2], 0);

  // A move whose source and destination both cross the end.
  memory_->ram()[0xFFFFF] = 1;
  memory_->ram()[0] = 2;
  memory_->ram()[1] = 3;
  memory_->Move(0x10FFFF, 0xFFFFF, 3);  // onto itself, one MiB on
  memory_->Move(0xFFFFE, 0xFFFFF, 3);
  EXPECT_EQ(memory_->ram()[0xFFFFE], 1);
  EXPECT_EQ(memory_->ram()[0xFFFFF], 2);
  EXPECT_EQ(memory_->ram()[0], 3);
}

}  // namespace
