/*
 * Add cuts zero-filled blocks from the newest heap allocation and links on another when its room
 * runs out, so earlier block pointers stay valid. Release and Free need only the first block's
 * data pointer, because the head link sits directly before it.
 */
#include "tracelens/capture/nas/nas_block_chain.h"

#include <algorithm>
#include <cstdlib>

namespace qn::nas {

// The link heads every allocation; its size keeps the data that follows aligned for any member.
struct alignas(std::max_align_t) BlockChain::Link {
  Link* next;
};

namespace {
// Negative means no limit. It counts blocks, including those cut from room already allocated.
thread_local long t_block_budget = -1;

bool TakeFromBudget() {
  if (t_block_budget < 0) return true;
  if (t_block_budget == 0) return false;
  --t_block_budget;
  return true;
}
}  // namespace

void SetBlockBudgetForTest(long count) { t_block_budget = count; }

BlockChain::~BlockChain() {
  if (head_) Free(head_ + 1);
}

void* BlockChain::Add(std::size_t n) {
  if (!TakeFromBudget()) return nullptr;
  constexpr std::size_t kAlign = alignof(std::max_align_t);
  const std::size_t size = (n + kAlign - 1) / kAlign * kAlign;  // keeps the next one aligned
  // The head_ test gives even a first block of 0 bytes an allocation.
  if (size > left_ || !head_) {
    // With alignment 16, reserve 100 and n = 20, size is 32, room 132, and 100 bytes stay free.
    const std::size_t room = head_ ? std::max(size, reserve_) : size + reserve_;
    auto* link = static_cast<Link*>(std::calloc(1, sizeof(Link) + room));
    if (!link) return nullptr;
    if (tail_)
      tail_->next = link;
    else
      head_ = link;
    tail_ = link;
    free_ = reinterpret_cast<unsigned char*>(link + 1);
    left_ = room;
  }
  void* block = free_;
  free_ += size;
  left_ -= size;
  return block;
}

void* BlockChain::Release() {
  void* first = head_ ? head_ + 1 : nullptr;
  // The destructor now frees nothing.
  head_ = tail_ = nullptr;
  free_ = nullptr;
  left_ = 0;
  return first;
}

void BlockChain::Free(void* first_data) {
  if (!first_data) return;
  Link* link = static_cast<Link*>(first_data) - 1;
  while (link) {
    // Read before the free, since the link lies in the freed memory.
    Link* next = link->next;
    std::free(link);
    link = next;
  }
}

std::size_t BlockChain::AllocationsOf(const void* first_data) {
  std::size_t count = 0;
  for (auto* link = first_data ? static_cast<const Link*>(first_data) - 1 : nullptr; link;
       link = link->next) {
    ++count;
  }
  return count;
}

}  // namespace qn::nas
