// The default skin's sounds, synthesized: short effects, the two voices' calls and a music
// loop as a standard MIDI file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A PCM WAV (16-bit mono, 22050 Hz) of the sample values.
std::vector<std::uint8_t> WriteWave16(const std::vector<std::int16_t>& samples, int rate);

// The effect of that name (the file's base name under sound/common, or one of the program's own
// sounds: press and hover under sound/button, call, countdown and popup under sound/framework);
// empty when unknown.
std::vector<std::int16_t> SynthesizeEffect(const std::string& name);
// A voice's call (胡牌, 吃牌, 碰牌, 杀牌, 吐火 or a tile kind "0" to "20"), lower for the male
// voice; empty when unknown.
std::vector<std::int16_t> SynthesizeVoice(const std::string& word, bool female);
// The table's music: a calm loop in a pentatonic scale.
std::vector<std::uint8_t> WriteMusicLoop();

constexpr int kSkinSoundRate = 22050;
