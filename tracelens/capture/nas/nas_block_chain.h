// The block chain behind a decoded NAS structure: zero-filled blocks, the first holding the
// structure itself. Blocks are carved from zero-filled heap allocations, each headed by a link
// to the next: the first allocation makes room for the structure and for what the blocks
// after it are expected to take, so that a decode usually allocates once. Freeing the first
// block's data pointer frees every allocation of the chain.
#pragma once

#include <cstddef>

namespace qn::nas {

class BlockChain {
 public:
  // `reserve`: data bytes the blocks after the first are expected to take.
  explicit BlockChain(std::size_t reserve = 0) : reserve_(reserve) {}
  BlockChain(const BlockChain&) = delete;
  BlockChain& operator=(const BlockChain&) = delete;
  ~BlockChain();  // frees the chain unless it was released

  // A zero-filled block of n data bytes, aligned for any member; null when out of memory.
  void* Add(std::size_t n);
  // Hands the chain to the caller: the first block's data pointer.
  void* Release();

  static void Free(void* first_data);
  // The heap allocations behind the chain whose first block is `first_data`.
  static std::size_t AllocationsOf(const void* first_data);

 private:
  struct Link;
  Link* head_ = nullptr;
  Link* tail_ = nullptr;
  unsigned char* free_ = nullptr;  // the unused room of the last allocation
  std::size_t left_ = 0;
  std::size_t reserve_;
};

// Tests only: the next `count` block allocations of this thread succeed, the one after fails;
// a negative count (the default) never fails.
void SetBlockBudgetForTest(long count);

}  // namespace qn::nas
