#pragma once
// Hash-based value noise. The tiled variants wrap after a whole number of cells, so textures made
// from them repeat without seams.

#include <cstdint>

namespace contentgen {

class Noise {
public:
    // 0..1 for an integer lattice point.
    static float hash2(int x, int y, uint32_t seed);
    // Smoothly interpolated lattice noise, 0..1.
    static float value2(float x, float y, uint32_t seed);
    // Sum of octaves, each twice the frequency and half the amplitude; normalised to 0..1.
    static float fbm2(float x, float y, int octaves, uint32_t seed);
    // As value2 / fbm2, repeating every periodX by periodY cells (of the first octave).
    static float value2Tiled(float x, float y, int periodX, int periodY, uint32_t seed);
    static float fbm2Tiled(float x, float y, int periodX, int periodY, int octaves, uint32_t seed);
};

} // namespace contentgen
