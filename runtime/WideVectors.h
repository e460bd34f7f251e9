// Marks a function whose per-pixel loops the compiler works on several pixels at once: it is
// compiled twice, for processors with AVX2 and for the rest, and the copy that fits is chosen
// when the program loads; the first works on twice the pixels per step. Neither copy fuses a
// multiply and an add (the build keeps to ISO C++, which does not allow it), so both give the
// same results to the bit.
//
// Not under ThreadSanitizer: the choice is made while the program is being loaded, before that
// sanitizer's runtime is ready, and the code that makes it carries the sanitizer's calls (the
// program would crash before main).
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define VANTOLU_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define VANTOLU_WIDE_VECTORS
#endif
