#include <gtest/gtest.h>

#include "assignfixture.h"
