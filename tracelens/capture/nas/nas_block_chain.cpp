#include "tracelens/capture/nas/nas_block_chain.h"

#include <cstdlib>

namespace qn::nas {

// The link heads every block; its size keeps the data that follows aligned for any member.
struct alignas(std::max_align_t) BlockChain::Link {
  Link* next;
};

namespace {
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
  auto* link = static_cast<Link*>(std::calloc(1, sizeof(Link) + n));
  if (!link) return nullptr;
  if (tail_)
    tail_->next = link;
  else
    head_ = link;
  tail_ = link;
  return link + 1;
}

void* BlockChain::Release() {
  void* first = head_ ? head_ + 1 : nullptr;
  head_ = tail_ = nullptr;
  return first;
}

void BlockChain::Free(void* first_data) {
  if (!first_data) return;
  Link* link = static_cast<Link*>(first_data) - 1;
  while (link) {
    Link* next = link->next;
    std::free(link);
    link = next;
  }
}

}  // namespace qn::nas
