/*
 * Computes the difference of two blocks by sorting the suffixes of the old one once and then
 * walking the new one, asking at each position for the longest match in the old. A match is taken
 * up only when it clearly beats simply going on with the alignment of the previous match. Each
 * accepted match closes the stretch before it: that stretch is split into a part near enough to
 * old bytes to store as differences and a part stored literally, and one control triple is
 * emitted. The triples cover the new block from start to end without gaps or overlaps, so the
 * three streams must be consumed together and in order.
 */
#include "deltapak/dff/bsdiff/block_diff.h"

#include <algorithm>
#include <cstring>

#include "deltapak/dff/allinoneparser/deltapak_log.h"
#include "platform/byte_writer.h"

namespace qn::deltapak {
namespace {

using Index = std::int64_t;

// Stable counting sort of `order` by rank[] (ranks 0..rank_count-1) into `out`.
void SortByRank(const std::vector<std::int32_t>& order, const std::vector<std::int32_t>& rank,
                std::size_t rank_count, std::vector<std::int32_t>& out) {
  // Counts go one slot up, so after the running sum start[r] is the number of entries with a
  // smaller rank, which is where rank r begins in `out`. Ranks 0, 1, 1 give start = 0, 1, 3.
  std::vector<std::int32_t> start(rank_count + 1, 0);
  for (std::int32_t i : order) ++start[std::size_t(rank[std::size_t(i)]) + 1];
  for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  for (std::int32_t i : order) out[std::size_t(start[std::size_t(rank[std::size_t(i)])]++)] = i;
}

Index MatchLength(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  const std::size_t limit = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < limit && a[i] == b[i]) ++i;
  return Index(i);
}

// The longest prefix of `target` found in `old`, by binary search over the sorted suffixes.
Index Search(const std::vector<std::int32_t>& sa, std::span<const std::uint8_t> old,
             std::span<const std::uint8_t> target, Index& pos) {
  // Both bounds are valid indexes because `sa` has one entry more than `old` has bytes. The loop
  // ends with two neighbouring suffixes around the place where `target` would sort, and the
  // longest match begins at one of them. For an empty `old` both bounds are 0 and the result is
  // length 0.
  std::size_t st = 0, en = old.size();
  while (en - st >= 2) {
    const std::size_t x = st + (en - st) / 2;
    const auto suffix = old.subspan(std::size_t(sa[x]));
    const std::size_t n = std::min(suffix.size(), target.size());
    const int cmp = n ? std::memcmp(suffix.data(), target.data(), n) : 0;
    // A suffix that is a proper prefix of `target` sorts before it, though the compared bytes are
    // equal.
    if (cmp < 0 || (cmp == 0 && suffix.size() < target.size()))
      st = x;
    else
      en = x;
  }
  const Index x = MatchLength(old.subspan(std::size_t(sa[st])), target);
  const Index y = MatchLength(old.subspan(std::size_t(sa[en])), target);
  if (x > y) {
    pos = sa[st];
    return x;
  }
  // On equal lengths the later suffix in sorted order wins. The choice decides `pos` and so the
  // seeks in the output.
  pos = sa[en];
  return y;
}

struct Triple {
  Index diff_length;
  Index extra_length;
  Index seek;
};

}  // namespace

// Prefix doubling: after the round with step h the suffixes are ordered by their first 2h bytes,
// each round a radix sort on (rank of the first h bytes, rank of the next h bytes).
std::vector<std::int32_t> SortSuffixes(std::span<const std::uint8_t> old) {
  const std::size_t total = old.size() + 1;  // with the empty suffix
  std::vector<std::int32_t> rank(total), sa(total), order(total), next(total);
  // Bytes take ranks 1..256, leaving 0 to the empty suffix so that it sorts first. This is why the
  // first sort runs with 257 ranks.
  for (std::size_t i = 0; i < old.size(); ++i) rank[i] = old[i] + 1;
  rank[old.size()] = 0;
  for (std::size_t i = 0; i < total; ++i) order[i] = std::int32_t(i);
  SortByRank(order, rank, 257, sa);
  // Dense ranks 0..total-1 from the first byte.
  auto dense = [&](auto same) {
    next[std::size_t(sa[0])] = 0;
    for (std::size_t j = 1; j < total; ++j)
      next[std::size_t(sa[j])] = next[std::size_t(sa[j - 1])] + (same(sa[j], sa[j - 1]) ? 0 : 1);
    rank.swap(next);
  };
  dense(
      [&](std::int32_t a, std::int32_t b) { return rank[std::size_t(a)] == rank[std::size_t(b)]; });
  // The last suffix has rank total - 1 only when all ranks differ, and then the order is final.
  // For "aa" the first round gives positions 2, 0, 1 with ranks 0, 1, 1; the round with h = 1
  // separates the tie and gives 2, 1, 0.
  for (std::size_t h = 1; rank[std::size_t(sa[total - 1])] < std::int32_t(total - 1); h *= 2) {
    // Order by the second half: suffixes without one come first, then by the first half's order.
    std::size_t k = 0;
    // These are the suffixes for which i + h reaches past the end. The sort below is stable, so
    // the order prepared here survives among suffixes with equal first halves.
    for (std::size_t i = total - std::min(h, total); i < total; ++i) order[k++] = std::int32_t(i);
    for (std::size_t j = 0; j < total; ++j)
      if (std::size_t(sa[j]) >= h) order[k++] = sa[j] - std::int32_t(h);
    SortByRank(order, rank, total, sa);
    auto second = [&](std::int32_t i) {
      // -1 lies below every real rank, so a suffix without a second half never counts as equal to
      // one that has it.
      return std::size_t(i) + h < total ? rank[std::size_t(i) + h] : -1;
    };
    dense([&](std::int32_t a, std::int32_t b) {
      return rank[std::size_t(a)] == rank[std::size_t(b)] && second(a) == second(b);
    });
  }
  return sa;
}

DiffStreams DiffBlocks(std::span<const std::uint8_t> old_block,
                       std::span<const std::uint8_t> new_block) {
  const auto& o = old_block;
  const auto& n = new_block;
  const Index old_size = Index(o.size());
  const Index new_size = Index(n.size());
  const std::vector<std::int32_t> sa = SortSuffixes(o);
  DiffStreams out;
  out.diff.reserve(n.size() + 1);
  out.extra.reserve(n.size() + 1);
  Index scan = 0, len = 0, pos = 0, last_scan = 0, last_pos = 0, last_offset = 0;
  int triple_number = 0;
  auto old_at = [&](Index i) { return o[std::size_t(i)]; };
  auto new_at = [&](Index i) { return n[std::size_t(i)]; };
  // Tells whether the new byte at `at` equals the old byte the previous match's offset would pair
  // it with. The bounds are tested first because that offset may point outside the old block.
  auto aligned = [&](Index at) {
    return at + last_offset < old_size && at + last_offset >= 0 &&
           old_at(at + last_offset) == new_at(at);
  };
  while (scan < new_size) {
    Index old_score = 0;
    // Scanning resumes behind the match found last. `scsc` marks how far `old_score` has counted,
    // so each byte is added once while the window grows.
    Index scsc = scan += len;
    for (; scan < new_size; ++scan) {
      len = Search(sa, o, n.subspan(std::size_t(scan)), pos);
      // `old_score` is the number of bytes in scan..scan+len-1 that the previous alignment already
      // gets right.
      for (; scsc < scan + len; ++scsc)
        if (aligned(scsc)) ++old_score;
      // Stops either when the old alignment matches the whole stretch or when the new match is
      // more than 8 bytes better: with old_score 10, a length of 18 goes on and 19 stops.
      if ((len == old_score && len != 0) || len > old_score + 8) break;
      // The byte at `scan` leaves the window as it moves on, so its share of the score goes too.
      if (aligned(scan)) --old_score;
    }
    // The previous alignment is as good here, so no triple is written and the next round skips
    // these bytes. At the end of the new block this must not happen, or the last stretch would be
    // lost.
    if (len == old_score && scan != new_size) continue;
    // Forward extension of the previous match.
    Index s = 0, best_forward = 0, len_forward = 0;
    // Picks the length with the largest surplus of matches over mismatches, s * 2 - i. Three
    // matches, a mismatch and two matches score 3 at length 3 and 4 at length 6, so 6 is taken; on
    // a tie the shorter length stays.
    for (Index i = 0; last_scan + i < scan && last_pos + i < old_size;) {
      if (old_at(last_pos + i) == new_at(last_scan + i)) ++s;
      ++i;
      if (s * 2 - i > best_forward * 2 - len_forward) best_forward = s, len_forward = i;
    }
    // Backward extension of the new match.
    Index len_back = 0;
    if (scan < new_size) {
      Index best_back = 0;
      s = 0;
      for (Index i = 1; scan >= last_scan + i && pos >= i; ++i) {
        if (old_at(pos - i) == new_at(scan - i)) ++s;
        if (s * 2 - i > best_back * 2 - len_back) best_back = s, len_back = i;
      }
    }
    // Split an overlap where the forward and backward extensions score best.
    if (last_scan + len_forward > scan - len_back) {
      // Both extensions claim these bytes. `s` rises where only the forward pairing fits and falls
      // where only the backward one does, so its peak is the best place to cut. With an overlap of
      // 5 and a split of 2, forward gives up 3 bytes and backward 2, and no extra bytes remain
      // between them.
      const Index overlap = (last_scan + len_forward) - (scan - len_back);
      Index best = 0, len_split = 0;
      s = 0;
      for (Index i = 0; i < overlap; ++i) {
        if (new_at(last_scan + len_forward - overlap + i) ==
            old_at(last_pos + len_forward - overlap + i))
          ++s;
        if (new_at(scan - len_back + i) == old_at(pos - len_back + i)) --s;
        if (s > best) best = s, len_split = i + 1;
      }
      len_forward += len_split - overlap;
      len_back -= len_split;
    }
    // Diff and extra length together reach from `last_scan` to the new match's extended start. The
    // seek is counted from the end of the diff part in the old block and may be negative.
    const Triple triple{len_forward, (scan - len_back) - (last_scan + len_forward),
                        (pos - len_back) - (last_pos + len_forward)};
    for (Index i = 0; i < triple.diff_length; ++i)
      out.diff.push_back(std::uint8_t(new_at(last_scan + i) - old_at(last_pos + i)));
    for (Index i = 0; i < triple.extra_length; ++i)
      out.extra.push_back(new_at(last_scan + len_forward + i));
    PutU32(out.control, std::uint32_t(triple.diff_length));
    PutU32(out.control, std::uint32_t(triple.extra_length));
    PutU32(out.control, std::uint32_t(std::int32_t(triple.seek)));
    Log("ctrl %d %d %d %d\n", triple_number++, int(triple.diff_length), int(triple.extra_length),
        int(triple.seek));
    // The next stretch starts where the backward extension began, so those bytes enter the next
    // triple's diff part. The offset is the same with or without the extension, as both positions
    // move by `len_back`.
    last_scan = scan - len_back;
    last_pos = pos - len_back;
    last_offset = pos - scan;
  }
  return out;
}

}  // namespace qn::deltapak
