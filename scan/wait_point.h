// A place where one thread waits for a change that another makes to
// atomics. The waiting side takes the mutex only to wait, and the other side
// only when the waiting side waits: handing work over costs no lock, and
// waking a thread, which costs far more, happens only when one sleeps.
#ifndef KORVATH_SCAN_WAIT_POINT_H_
#define KORVATH_SCAN_WAIT_POINT_H_

#include <atomic>
#include <condition_variable>
#include <mutex>

struct WaitPoint {
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<bool> waits{false};  // a thread waits here (at most one)

  // Waits until ready() holds, with waits set meanwhile.
  template <typename Ready>
  void WaitUntil(Ready ready) {
    if (ready()) return;
    std::unique_lock<std::mutex> lock(mutex);
    waits = true;
    changed.wait(lock, ready);
    waits = false;
  }

  // Wakes the waiting thread after the change it waits for was made. The
  // change is an atomic, so taking the mutex only makes sure the waiter is
  // in its wait or has yet to look; the mutex is let go before the wake,
  // so that the woken thread doesn't stop on it at once.
  void Wake() {
    { std::lock_guard<std::mutex> lock(mutex); }
    changed.notify_all();
  }
};

#endif  // KORVATH_SCAN_WAIT_POINT_H_
