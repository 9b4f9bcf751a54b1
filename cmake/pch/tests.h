// Precompiled for the test executable: the common set and the test framework.
#pragma once
#include "cmake/pch/common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
