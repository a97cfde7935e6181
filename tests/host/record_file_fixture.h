// A record file on drive Q:, which is mapped to a scratch tree; the file is
// closed after each test.
#pragma once

#include <gtest/gtest.h>

#include "runerror/record_io.h"
#include "temp_tree.h"

class RecordFileFixture : public ::testing::Test {
 protected:
  TempTree Tree;
  ScopedEnv Drive{"ZELK_DRIVE_Q", Tree.Root};
  RecordFile File;

  void TearDown() override { CloseQuietly(File); }
};
