#include <gtest/gtest.h>
#include "test_support.h"
#include "document/sound_document.h"

TEST(Quantisation, placeholder) { EXPECT_EQ(QuantiseValue(0.0), 128); }
