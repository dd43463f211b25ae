// Streams from the test Icecast server on 127.0.0.1 (tests/services.sh), played through an
// engine set up for each test.
#pragma once

#include "engine.h"
#include "icecast_source.h"

#include <gtest/gtest.h>

template <class Base = ::testing::Test>
class IcecastEngineTest : public Base {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::IcecastSource::available()) << "no Icecast test service: run tests/services.sh";
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << "no sound server: run tests/services.sh";
    }
    void TearDown() override { BASS_Free(); }
};
