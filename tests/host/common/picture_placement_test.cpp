// SPDX-License-Identifier: GPL-2.0-or-later
// The 4:3 picture in windows of every shape: filling, bars left and right, bars above and below.
#include "host/common/picture_placement.h"

#include <gtest/gtest.h>

namespace {

using host::PictureRect;

TEST(PicturePlacement, LargestCentredFourByThree) {
  struct Case {
    int width, height;
    PictureRect place;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},        // the default window: exactly 4:3
      {640, 480, {0, 0, 640, 480}},        //
      {1920, 1080, {240, 0, 1440, 1080}},  // a wide screen: bars left and right
      {2560, 1440, {320, 0, 1920, 1440}},  //
      {1280, 1024, {0, 32, 1280, 960}},    // 5:4: bars above and below
      {800, 800, {0, 100, 800, 600}},      // square
      {300, 1000, {0, 387, 300, 225}},     // tall and narrow
      {1000, 700, {33, 0, 933, 700}},      // 933.3 wide, rounded to the nearest pixel
      {1002, 700, {34, 0, 933, 700}},      // an odd bar leaves its spare pixel on the right
      {1000, 701, {32, 0, 935, 701}},      // 934.67 rounds up
      {5, 3, {0, 0, 4, 3}},                //
      {1, 1, {0, 0, 1, 1}},                // never an empty picture in a real window
      {0, 0, {0, 0, 0, 0}},                // a minimised window
      {-5, 100, {0, 0, 0, 0}},             //
  };
  for (const Case& c : cases) {
    const PictureRect place = host::PlaceFourByThree(c.width, c.height);
    EXPECT_EQ(place, c.place) << c.width << "x" << c.height << " gives " << place.x << ","
                              << place.y << " " << place.width << "x" << place.height;
  }
}

}  // namespace
