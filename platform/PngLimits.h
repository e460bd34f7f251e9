// The bounds every PNG reader of the program sets on libpng, so that a hostile file cannot ask
// for memory it does not need: the largest chunk libpng may take into memory, how many
// ancillary chunks it may keep, and the known chunks the program has no use for. libpng reads
// each of those whole into memory at the length its header claims, and in this version the
// chunk size limit only warns about them (a 64-byte file claiming a 1.9 GB text chunk would
// have the memory taken): they are skipped unread instead. For readers that include libpng.
#pragma once

#include <png.h>

namespace platform {

inline void LimitPngChunks(png_structp png) {
  constexpr png_alloc_size_t kChunkMallocMax = png_alloc_size_t{1} << 20;
  constexpr png_uint_32 kChunkCacheMax = 32;
  // Four letters and a NUL each.
  static constexpr png_byte kIgnoredChunks[] =
      "bKGD\0eXIf\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sTER\0tEXt\0tIME\0zTXt";
  constexpr int kIgnoredChunkCount = static_cast<int>(sizeof(kIgnoredChunks) / 5);
  png_set_chunk_malloc_max(png, kChunkMallocMax);
  png_set_chunk_cache_max(png, kChunkCacheMax);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, kIgnoredChunkCount);
}

}  // namespace platform
