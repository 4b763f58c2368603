// Random streams: the basic generators, their state images, skip-ahead, and the process-wide stream.
// Not the distributions (rngdist.h) nor the built-ins that take seeds and states (rngargs.h).
#pragma once

#include <cstdint>
#include <mutex>

// Generator ids; the families add their set number, the quasi-random generators take their
// dimension as the seed.
constexpr uint32_t RNG_SFMT19937 = 0xD00000;
constexpr uint32_t RNG_MT19937 = 0x800000;
constexpr uint32_t RNG_MT2203 = 0x900000;   // + set 1..6023
constexpr uint32_t RNG_MRG32K3A = 0x300000;
constexpr uint32_t RNG_WH = 0x500000;       // + set 1..271
constexpr uint32_t RNG_SOBOL = 0x600000;    // dimension 1..40
constexpr uint32_t RNG_NIEDER = 0x700000;   // dimension 1..318
constexpr uint32_t RNG_FAMILY_MASK = 0xFF0000;

constexpr uint32_t RNG_MT2203_SETS = 6023;
constexpr uint32_t RNG_WH_SETS = 271;
constexpr uint32_t RNG_SOBOL_MAX_DIM = 40;
constexpr uint32_t RNG_NIEDER_MAX_DIM = 318;

// Status codes of the stream functions (0 is success).
constexpr int32_t RNG_OK = 0;
constexpr int32_t RNG_STATUS_BAD_ARG = -3;         // a parameter the method refuses
constexpr int32_t RNG_STATUS_NOMEM = -4;
constexpr int32_t RNG_STATUS_INT_RANGE = -5;       // an integer draw beyond the 32-bit integers
constexpr double RNG_INT_MAX = 2147483647.0;       // the largest integer draw, 2^31 - 1
constexpr double RNG_SEED_MAX = 4294967295.0;      // the largest seed, 2^32 - 1
constexpr int32_t RNG_STATUS_BAD_GENERATOR = -1000; // unknown generator id or set number
constexpr int32_t RNG_STATUS_NO_SKIP = -1003;      // the generator cannot skip ahead
constexpr int32_t RNG_STATUS_QRNG_PERIOD = -1012;  // quasi-random period elapsed
constexpr int32_t RNG_STATUS_BAD_IMAGE = -1100;    // not a whole, intact image of this layer
constexpr int32_t RNG_STATUS_NO_NUMBERS = -1121;   // the stream has no numbers left

struct RngStream;

// A new stream of the generator seeded with seed (quasi-random: seed is the dimension).
int32_t rngNewStream(RngStream** out, uint32_t generator, uint32_t seed);
// A stream from an image of `bytes` bytes (at least the image's own length).
int32_t rngLoadStream(RngStream** out, const void* image, uint64_t bytes);
// Bytes of the stream's image.
uint64_t rngStreamSize(const RngStream* s);
// Writes the image into buf (rngStreamSize bytes).
int32_t rngSaveStream(const RngStream* s, void* buf);
// Advances the stream by n outputs.
int32_t rngSkipAhead(RngStream* s, int64_t n);
void rngDeleteStream(RngStream* s);
uint32_t rngGeneratorOf(const RngStream* s);
// Quasi-random: the dimension; 1 for the others.
uint32_t rngDimension(const RngStream* s);

// n outputs as doubles in [0, 1), one output each.
int32_t rngUniform01(RngStream* s, uint64_t n, double* out);
// n outputs as 32-bit words.
int32_t rngBits32(RngStream* s, uint64_t n, uint32_t* out);

// The process-wide stream and its lock: every use of rngGlobalStream holds rngMutex.
extern std::mutex rngMutex;
extern RngStream* rngGlobalStream;
// Creates the SFMT19937 global stream once (engine initialisation); later calls keep it.
void rngInitGlobalStream(uint32_t seed);
// The global stream, created from the clock when initialisation has not run; rngMutex held.
RngStream* rngGlobalLocked();
// Puts s in place of the global stream and deletes the old one; rngMutex held.
void rngReplaceGlobalLocked(RngStream* s);

// One output as a double in [0, 1).
double rngNextUniform(RngStream* s);
