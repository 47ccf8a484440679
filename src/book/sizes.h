#pragma once
// The fixed sizes that bound a book run's memory, whatever the length of its text:
// each worker scans a block at a time from a pool of blocks_per_worker buffers, gathers
// at most pool_pairs pairs before it writes them out as a part index, and merges at
// most merge_fan_in stretches of part indexes at once.
#include <cstddef>
#include <cstdint>

namespace tq {

constexpr std::size_t block_bytes = 64 * 1024;  // of the text: a piece scanned on its own
// A long text's blocks are longer, so that each worker has about blocks_a_worker of them:
// fewer hand-overs from the reader, each worth more of the workers' time.
constexpr std::size_t largest_block_bytes = 1024 * 1024;
constexpr std::size_t blocks_a_worker = 16;
constexpr std::size_t blocks_per_worker = 2;    // one scanned while the next is read
constexpr std::size_t pool_pairs = 32 * 1024;   // word and page pairs a worker holds
constexpr std::size_t merge_fan_in = 32;        // stretches merged at once
constexpr std::size_t parts_merged_at = 4;      // a worker's parts of one level merged into one
constexpr std::size_t write_bytes = 64 * 1024;  // gathered before each write of a file
// The index's stretches copied into it at once: a file system takes one write to a file
// at a time, so that more threads would only wait for one another.
constexpr unsigned copy_jobs = 4;
// An unfinished word at a block's end is carried into the next block as it is up to
// this many bytes, and in its short form (book/textblocks.h) past them.
constexpr std::size_t carry_limit = 1024;
// The most workers a run takes: each has its own buffers and pool.
constexpr unsigned max_jobs = 256;
// The most that merge at once. The part files are open once for all of them; each
// holds open besides at most merge_fan_in + 1 of its own, when a share's stretches are
// more than merge_fan_in and it merges them a group at a time.
constexpr unsigned max_merging_jobs = 16;

}  // namespace tq
