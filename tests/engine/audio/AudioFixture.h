#pragma once
// A headless world with audio on the null device, a private content folder for sound files, and
// helpers that make clips and read what the mixer produced in the last frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSubsystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Resources.h"
#include "tests/support/EngineFixture.h"

namespace engine::test {

class AudioFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "sideslip-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        content = pattern;
        std::filesystem::create_directories(content / "sounds");
        Resources::clearCache();
        Resources::setSearchPaths({content.string()});
        AudioListener::pause = false;
        AudioListener::volume = 1.0f;
        audio = &registerAudioModule(*world, true);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        AudioListener::pause = false;
        AudioListener::volume = 1.0f;
        Resources::clearCache();
        Resources::setSearchPaths({});
        std::error_code ec;
        std::filesystem::remove_all(content, ec);
    }

    // A clip holding one value throughout (easy to recognise in the mix).
    static std::shared_ptr<AudioClip> constant(float value, float seconds, int channels = 1) {
        const size_t frames = static_cast<size_t>(seconds * 48000.0f + 0.5f);
        return AudioClip::create("constant", std::vector<float>(frames * channels, value), channels, 48000);
    }

    AudioSource* source(const std::string& name = "Speaker") {
        auto* s = make(name)->addComponent<AudioSource>();
        s->playOnAwake = false;
        return s;
    }

    // Interleaved stereo output of the last frame.
    const std::vector<float>& lastMix() {
        auto* null = dynamic_cast<NullAudioDevice*>(&audio->device());
        EXPECT_NE(null, nullptr);
        return null->lastBlock();
    }

    void writeFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        std::ofstream out(content / relative, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path content;
    AudioSubsystem* audio = nullptr;
};

} // namespace engine::test
