#pragma once
// Large blocks freed by the database worker are kept for its next job instead of being
// handed back to the kernel. glibc maps each block above its (moving) threshold afresh
// and gives a worker thread's spare memory back as soon as it is freed, so every search
// over a large catalogue faulted its tens of megabytes of rows and index lists in again:
// at a million products a two-word search took about 200 ms on the worker against 85 ms
// on a thread whose memory stayed. Fixed thresholds keep blocks up to 32 MiB in the
// thread's heap and up to 64 MiB of free memory at its top (glibc's own upper limits for
// the moving thresholds). A thread other than the main one takes its memory from a heap
// of its own, which glibc otherwise widens by exactly what each allocation lacks: one
// mprotect call for every few pages, so decoding a 65 MB answer of 100,000 items on
// gRPC's thread took 1-2 s where the main thread took 0.25 s. A pad of 64 MiB (a whole
// heap) makes each new heap usable at once; its pages are faulted in only as they are
// used. Called first thing by the program, and by every benchmark of its code, so that
// they measure what the program runs.
#include <cstdlib>  // defines __GLIBC__ where glibc is the C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace morvia::runner {

inline void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);
#endif
}

}  // namespace morvia::runner
