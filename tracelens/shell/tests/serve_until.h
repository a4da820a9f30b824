// Waiting in the viewer's end-to-end tests: serve the event loop until a condition holds.
#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <chrono>

namespace qn::testing {

// Waits, serving the event loop, until `done` holds or `bound` passed.
template <typename Done>
bool ServeUntil(Done done, std::chrono::milliseconds bound) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > bound.count()) return false;
    QTest::qWait(20);
  }
  return true;
}

}  // namespace qn::testing
