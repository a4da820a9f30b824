#include "tracelens/capture/core/msg_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qn {
namespace {

using std::chrono::milliseconds;

Bytes Numbered(std::uint32_t n, std::size_t size = 4) {
  Bytes bytes(size, 0);
  for (int i = 0; i < 4; ++i) bytes[i] = std::uint8_t(n >> (8 * i));
  return bytes;
}

std::uint32_t NumberOf(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
}

std::uint32_t PopNumber(MsgQueue& queue) {
  std::uint8_t buffer[256];
  return queue.Pop(buffer) >= 4 ? NumberOf(buffer) : 0xFFFFFFFF;
}

TEST(MsgQueue, ViewerQueueFullDropsTheOldestHalfThenStores) {
  MsgQueue queue(kViewerQueueLimits);
  for (std::uint32_t i = 0; i < 200001; ++i) ASSERT_TRUE(queue.Push(Numbered(i)));
  EXPECT_EQ(queue.Count(), 100001u);
  EXPECT_EQ(queue.Dropped(), 100000u);
  EXPECT_EQ(PopNumber(queue), 100000u);
}

TEST(MsgQueue, PopWithoutWaitOnEmptyQueueGivesNothing) {
  MsgQueue queue;
  std::uint8_t buffer[16];
  EXPECT_EQ(queue.Pop(buffer), 0u);
}

TEST(MsgQueue, MessageLongerThanThePopBufferIsDiscardedAndCounted) {
  MsgQueue queue;
  ASSERT_TRUE(queue.Push(Bytes(5000, 1)));
  std::vector<std::uint8_t> buffer(4096);
  EXPECT_EQ(queue.Pop(buffer), 0u);
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_EQ(queue.Discarded(), 1u);
}

TEST(MsgQueue, RefusesEmptyAndOverlongMessages) {
  MsgQueue queue;
  EXPECT_FALSE(queue.Push(Bytes(16385, 1)));
  EXPECT_FALSE(queue.Push(Bytes()));
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_EQ(queue.Refused(), 2u);
  EXPECT_TRUE(queue.Push(Bytes(16384, 1)));
}

TEST(MsgQueue, AtFrontMessageIsTakenNext) {
  MsgQueue queue;
  queue.Push(Numbered(1));
  queue.Push(Numbered(2));
  queue.Push(Numbered(3), FullMode::kDropOldestHalf, /*at_front=*/true);
  EXPECT_EQ(PopNumber(queue), 3u);
  EXPECT_EQ(PopNumber(queue), 1u);
  EXPECT_EQ(PopNumber(queue), 2u);
}

TEST(MsgQueue, ClearedQueueTakesCapacityMessagesWithoutBlocking) {
  MsgQueue queue({8, 64, 0});
  for (std::uint32_t i = 0; i < 8; ++i) queue.Push(Numbered(i));
  queue.Clear();
  for (std::uint32_t i = 0; i < 8; ++i)
    EXPECT_TRUE(queue.Push(Numbered(i), FullMode::kBlock, false, milliseconds(0)));
  EXPECT_FALSE(queue.Push(Numbered(8), FullMode::kBlock, false, milliseconds(0)));
}

TEST(MsgQueue, ServerQueueFullDropsTheOldestHalfRefusesAndLogs) {
  std::vector<std::string> log;
  MsgQueue queue({10, 65536, 0}, FullPolicy::kServer,
                 [&](std::string_view line) { log.emplace_back(line); });
  for (std::uint32_t i = 0; i < 10; ++i) ASSERT_TRUE(queue.Push(Numbered(i)));
  EXPECT_FALSE(queue.Push(Numbered(10)));
  EXPECT_EQ(queue.Count(), 5u);
  EXPECT_EQ(queue.Dropped(), 5u);
  EXPECT_EQ(queue.Refused(), 1u);
  EXPECT_EQ(PopNumber(queue), 5u);
  for (std::uint32_t i = 11; i < 17; ++i) ASSERT_TRUE(queue.Push(Numbered(i)));
  EXPECT_FALSE(queue.Push(Numbered(17)));  // full again: 5 more go
  // The running total counts the refused messages too: every message the queue lost.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "mq_maxmsgs ful: 5 messages dropped, the new one refused (6 lost so far)",
                     "mq_maxmsgs ful: 5 messages dropped, the new one refused (12 lost so far)"}));
}

// Whoever reads the losses sees which messages went: each dropped one, then the refused one,
// before the line is logged; in both policies.
TEST(MsgQueue, EveryMessageDroppedOrRefusedIsSeenBeforeTheLine) {
  for (const FullPolicy policy : {FullPolicy::kServer, FullPolicy::kViewer}) {
    std::vector<std::uint32_t> seen;
    std::vector<std::size_t> seen_at_line;
    MsgQueue queue(
        {4, 65536, 0}, policy, [&](std::string_view) { seen_at_line.push_back(seen.size()); },
        [&](std::span<const std::uint8_t> message) {
          std::uint32_t number = 0;
          std::memcpy(&number, message.data(), sizeof number);
          seen.push_back(number);
        });
    for (std::uint32_t i = 0; i < 5; ++i) queue.Push(Numbered(i));
    const bool server = policy == FullPolicy::kServer;
    using Numbers = std::vector<std::uint32_t>;
    using Counts = std::vector<std::size_t>;
    EXPECT_EQ(seen, server ? Numbers({0, 1, 4}) : Numbers({0, 1}));
    EXPECT_EQ(seen_at_line, server ? Counts({3}) : Counts());
  }
}

// A limit shared with other queues asks a server queue to shed: it loses what a full push
// would have cost it (the oldest half, more while `bytes` are not freed, the new message), told
// with the same line, and its newest messages stay in order.
TEST(MsgQueue, ShedOnDemandDropsAsAFullQueueDoesAndLogsTheSameLine) {
  struct Case {
    std::size_t bytes;  // asked to free
    std::size_t freed;
    std::size_t held;
    std::uint32_t oldest_kept;
  };
  // 10 messages of 100 bytes held; the queue itself is far from full.
  const Case cases[] = {
      {1, 500, 5, 5},      // half of what is held, though one byte was asked for
      {700, 700, 3, 7},    // more than half asked for: more go
      {5000, 1000, 0, 0},  // more than is held: all go
  };
  for (const auto& c : cases) {
    std::vector<std::string> log;
    MsgQueue queue({1000, 65536, 0}, FullPolicy::kServer,
                   [&](std::string_view line) { log.emplace_back(line); });
    for (std::uint32_t i = 0; i < 10; ++i) ASSERT_TRUE(queue.Push(Numbered(i, 100)));
    EXPECT_EQ(queue.ShedAsFull(c.bytes, Numbered(10, 100)), c.freed) << c.bytes;
    EXPECT_EQ(queue.ByteCount(), c.held * 100) << c.bytes;
    EXPECT_EQ(queue.Dropped(), 10 - c.held) << c.bytes;
    EXPECT_EQ(queue.Refused(), 1u) << "the message it had to take is not taken";
    EXPECT_EQ(log, std::vector<std::string>{FullQueueLine(10 - c.held, 11 - c.held)}) << c.bytes;
    if (c.held) {
      EXPECT_EQ(PopNumber(queue), c.oldest_kept) << c.bytes;
    }
  }
}

TEST(MsgQueue, ByteBudgetBoundsTheBytesHeld) {
  MsgQueue queue({100, 100, 250});
  ASSERT_TRUE(queue.Push(Numbered(1, 100)));
  ASSERT_TRUE(queue.Push(Numbered(2, 100)));
  EXPECT_FALSE(queue.Push(Numbered(3, 100), FullMode::kBlock, false, milliseconds(0)));
  EXPECT_TRUE(queue.Push(Numbered(3, 100)));  // drops half of what is held: then it fits
  EXPECT_LE(queue.ByteCount(), 250u);
  EXPECT_EQ(queue.Dropped(), 1u);
  EXPECT_EQ(PopNumber(queue), 2u);
  EXPECT_EQ(PopNumber(queue), 3u);
}

// A queue full by its byte budget holds far fewer messages than its capacity: a push drops
// half of what is held (then more only while the new message does not fit), never the whole
// backlog. Both policies trim alike; the trace server's queue then refuses the message.
TEST(MsgQueue, ByteBudgetFullQueueDropsHalfOfWhatItHolds) {
  struct Case {
    FullPolicy policy;
    std::size_t message;  // bytes of the message pushed into the full queue
    std::uint64_t dropped;
    std::size_t held;
  };
  // 100 messages of 100 bytes fill the 10000-byte budget; capacity 1000 is far away.
  const Case cases[] = {
      {FullPolicy::kViewer, 100, 50, 51},
      {FullPolicy::kViewer, 6000, 60, 41},  // 50 dropped leave 5000 bytes: 10 more go
      {FullPolicy::kServer, 100, 50, 50},
  };
  for (const auto& c : cases) {
    MsgQueue queue({1000, 8000, 10000}, c.policy);
    for (std::uint32_t i = 0; i < 100; ++i) ASSERT_TRUE(queue.Push(Numbered(i, 100)));
    queue.Push(Numbered(100, c.message));
    EXPECT_EQ(queue.Dropped(), c.dropped) << c.message;
    EXPECT_EQ(queue.Count(), c.held) << c.message;
    EXPECT_EQ(PopNumber(queue), std::uint32_t(c.dropped)) << "the oldest kept";
  }
}

TEST(MsgQueue, ShutdownWakesBlockedProducersAndConsumers) {
  MsgQueue full({1, 16, 0});
  ASSERT_TRUE(full.Push(Numbered(1)));
  MsgQueue empty;
  bool pushed = true;
  std::size_t popped = 1;
  std::thread producer([&] { pushed = full.Push(Numbered(2), FullMode::kBlock); });
  std::thread consumer([&] {
    std::uint8_t buffer[16];
    popped = empty.Pop(buffer, kWaitForever);
  });
  full.Shutdown();
  empty.Shutdown();
  producer.join();
  consumer.join();
  EXPECT_FALSE(pushed);
  EXPECT_EQ(popped, 0u);
  std::uint8_t buffer[16];
  EXPECT_EQ(full.Pop(buffer), 0u);  // shut down: nothing more comes out
}

std::vector<std::uint32_t> BatchNumbers(MsgBatch& batch) {
  std::vector<std::uint32_t> numbers;
  for (std::size_t i = 0; i < batch.Size(); ++i) numbers.push_back(NumberOf(batch[i].data()));
  return numbers;
}

TEST(MsgQueueBatch, TakesTheOldestInOrderUpToTheLimit) {
  MsgQueue queue;
  for (std::uint32_t i = 1; i <= 5; ++i) queue.Push(Numbered(i));
  queue.Push(Numbered(9), FullMode::kDropOldestHalf, /*at_front=*/true);
  MsgBatch batch;
  EXPECT_EQ(queue.PopBatch(batch, 4, 64), 4u);
  EXPECT_EQ(BatchNumbers(batch), (std::vector<std::uint32_t>{9, 1, 2, 3}));
  EXPECT_EQ(queue.PopBatch(batch, 4, 64), 2u);  // the batch is refilled, not appended to
  EXPECT_EQ(BatchNumbers(batch), (std::vector<std::uint32_t>{4, 5}));
  EXPECT_EQ(queue.PopBatch(batch, 4, 64), 0u);
  EXPECT_TRUE(batch.Empty());
}

TEST(MsgQueueBatch, MessageLongerThanTheLimitIsDiscardedAndCounted) {
  MsgQueue queue;
  queue.Push(Numbered(1, 8));
  queue.Push(Numbered(2, 9));
  queue.Push(Numbered(3, 8));
  MsgBatch batch;
  EXPECT_EQ(queue.PopBatch(batch, 10, 8), 2u);
  EXPECT_EQ(BatchNumbers(batch), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(batch[1].size(), 8u);
  EXPECT_EQ(queue.Discarded(), 1u);
  EXPECT_EQ(queue.Count(), 0u);
}

TEST(MsgQueueBatch, ShutdownWakesAWaitingBatchPop) {
  MsgQueue queue;
  MsgBatch batch;
  std::size_t taken = 1;
  std::thread consumer([&] { taken = queue.PopBatch(batch, 16, 64, kWaitForever); });
  queue.Shutdown();
  consumer.join();
  EXPECT_EQ(taken, 0u);
  EXPECT_FALSE(queue.Push(Numbered(1)));
}

// Message bytes are kept in chunks that are reused once emptied: messages of many lengths,
// pushed and taken in waves that wrap the chunks several times, come out byte for byte.
TEST(MsgQueueStorage, MessagesKeepTheirBytesWhileChunksAreReused) {
  MsgQueue queue({4000, 16384, 0});
  auto message = [](std::uint32_t n) {
    Bytes bytes = Numbered(n, 4 + (n * 977) % 16381);
    for (std::size_t i = 4; i < bytes.size(); ++i) bytes[i] = std::uint8_t(n + i);
    return bytes;
  };
  std::vector<std::uint8_t> buffer(16384);
  auto pops = [&](const Bytes& expected) {
    return queue.Pop(buffer) == expected.size() &&
           std::equal(expected.begin(), expected.end(), buffer.begin());
  };
  std::uint32_t next_in = 0, next_out = 0;
  for (std::uint32_t wave = 0; wave < 6; ++wave) {
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(queue.Push(message(next_in++)));
    const Bytes urgent = message(100000 + wave);
    queue.Push(urgent, FullMode::kDropOldestHalf, /*at_front=*/true);
    ASSERT_TRUE(pops(urgent)) << "wave " << wave;
    for (int i = 0; i < 120; ++i, ++next_out) ASSERT_TRUE(pops(message(next_out))) << next_out;
  }
  EXPECT_EQ(queue.Count(), std::size_t(next_in - next_out));
  EXPECT_EQ(queue.Dropped() + queue.Discarded() + queue.Refused(), 0u);
}

// A producer parked on a full queue is not woken by every pop but once a quarter of the queue
// is free; it must then get in without any further pop.
TEST(MsgQueueBlocking, ParkedProducerResumesOnceAQuarterIsFree) {
  MsgQueue queue({8, 16, 0});
  for (std::uint32_t i = 0; i < 8; ++i) ASSERT_TRUE(queue.Push(Numbered(i)));
  auto producer =
      std::async(std::launch::async, [&] { return queue.Push(Numbered(8), FullMode::kBlock); });
  std::this_thread::sleep_for(milliseconds(100));  // lets the producer park first
  EXPECT_EQ(PopNumber(queue), 0u);
  EXPECT_EQ(PopNumber(queue), 1u);
  // A generous bound that only a lost wake-up reaches; the push itself takes microseconds.
  const bool resumed = producer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!resumed) queue.Shutdown();  // frees the producer, so that the test ends
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(producer.get());
  EXPECT_EQ(queue.Count(), 7u);
}

// Producers push (producer, sequence) pairs; consumers check each producer's sequence
// rises. Blocking mode must deliver every message exactly once and in order.
TEST(MsgQueueStress, BlockingModeLosesNothingDuplicatesNothingKeepsOrder) {
  constexpr std::uint32_t kProducers = 4, kConsumers = 3, kPerProducer = 20000;
  MsgQueue queue({64, 16, 0});
  std::atomic<std::uint32_t> received{0};
  std::vector<std::vector<std::uint64_t>> seen(kConsumers);
  std::atomic<bool> out_of_order{false};
  std::vector<std::thread> threads;
  for (std::uint32_t c = 0; c < kConsumers; ++c) {
    threads.emplace_back([&, c] {
      std::vector<std::int64_t> last(kProducers, -1);
      std::uint8_t buffer[16];
      while (received.load() < kProducers * kPerProducer) {
        if (queue.Pop(buffer, milliseconds(10)) != 8) continue;
        const std::uint32_t producer = NumberOf(buffer), seq = NumberOf(buffer + 4);
        if (std::int64_t(seq) <= last[producer]) out_of_order = true;
        last[producer] = seq;
        seen[c].push_back(std::uint64_t(producer) << 32 | seq);
        ++received;
      }
    });
  }
  for (std::uint32_t p = 0; p < kProducers; ++p) {
    threads.emplace_back([&, p] {
      for (std::uint32_t seq = 0; seq < kPerProducer; ++seq) {
        Bytes message = Numbered(p, 8);
        PatchLe(message, 4, seq);
        ASSERT_TRUE(queue.Push(message, FullMode::kBlock));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::uint64_t> unique;
  std::size_t total = 0;
  for (const auto& list : seen) {
    total += list.size();
    unique.insert(list.begin(), list.end());
  }
  EXPECT_EQ(total, kProducers * kPerProducer);
  EXPECT_EQ(unique.size(), total);
  EXPECT_FALSE(out_of_order.load());
  EXPECT_EQ(queue.Dropped(), 0u);
}

// One consumer taking batches from blocked producers (as the store's writer does): every
// message arrives once, each producer's in order.
TEST(MsgQueueStress, BatchConsumerLosesNothingAndKeepsEachProducersOrder) {
  constexpr std::uint32_t kProducers = 4, kPerProducer = 20000;
  MsgQueue queue({64, 16, 0});
  std::vector<std::thread> producers;
  for (std::uint32_t p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (std::uint32_t seq = 0; seq < kPerProducer; ++seq) {
        Bytes message = Numbered(p, 8);
        PatchLe(message, 4, seq);
        ASSERT_TRUE(queue.Push(message, FullMode::kBlock));
      }
    });
  }
  std::vector<std::uint32_t> next(kProducers, 0);
  std::uint32_t received = 0;
  bool in_order = true;
  MsgBatch batch;
  while (received < kProducers * kPerProducer) {
    queue.PopBatch(batch, 16, 8, milliseconds(10));
    for (std::size_t i = 0; i < batch.Size(); ++i, ++received) {
      const std::uint32_t producer = NumberOf(batch[i].data());
      in_order = in_order && NumberOf(batch[i].data() + 4) == next[producer]++;
    }
  }
  for (auto& thread : producers) thread.join();
  EXPECT_TRUE(in_order);
  EXPECT_EQ(next, std::vector<std::uint32_t>(kProducers, kPerProducer));
  EXPECT_EQ(queue.Count(), 0u);
}

// Dropping mode: every message pushed is either held or dropped and counted. Producers that
// meet a full queue together drop one half between them (checked and dropped under one
// lock), so the queue never falls to half its capacity or below.
TEST(MsgQueueStress, DroppingModeCountsEveryDropAndDropsOneHalfAtATime) {
  constexpr std::uint32_t kProducers = 4, kPerProducer = 50000, kCapacity = 1000;
  MsgQueue queue({kCapacity, 16, 0});
  std::vector<std::thread> producers;
  for (std::uint32_t p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (std::uint32_t seq = 0; seq < kPerProducer; ++seq) ASSERT_TRUE(queue.Push(Numbered(p)));
    });
  }
  for (auto& thread : producers) thread.join();
  EXPECT_EQ(queue.Count() + queue.Dropped(), std::uint64_t(kProducers) * kPerProducer);
  EXPECT_EQ(queue.Dropped() % (kCapacity / 2), 0u);
  EXPECT_GT(queue.Count(), kCapacity / 2);
  EXPECT_LE(queue.Count(), kCapacity);
}

}  // namespace
}  // namespace qn
