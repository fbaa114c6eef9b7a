#include <gtest/gtest.h>

#include "cipher/data_cipher.h"

TEST(Placeholder, EmptyGivesEmpty) { EXPECT_TRUE(vossbar::EncryptData({}, {}).empty()); }
