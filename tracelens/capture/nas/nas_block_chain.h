// The block chain behind a decoded NAS structure: zero-filled heap blocks, each headed by a
// link to the next, the first holding the structure itself. Freeing the first block's data
// pointer frees the chain.
#pragma once

#include <cstddef>

namespace qn::nas {

class BlockChain {
 public:
  BlockChain() = default;
  BlockChain(const BlockChain&) = delete;
  BlockChain& operator=(const BlockChain&) = delete;
  ~BlockChain();  // frees the chain unless it was released

  // A zero-filled block of n data bytes linked behind the last one; null when out of memory.
  void* Add(std::size_t n);
  // Hands the chain to the caller: the first block's data pointer.
  void* Release();

  static void Free(void* first_data);

 private:
  struct Link;
  Link* head_ = nullptr;
  Link* tail_ = nullptr;
};

// Tests only: the next `count` block allocations of this thread succeed, the one after fails;
// a negative count (the default) never fails.
void SetBlockBudgetForTest(long count);

}  // namespace qn::nas
