#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/codepage.h"
#include "platform/ui/ui.h"

// Qt tests run on the main thread with an application object.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ui::ensure_application(); }
};
