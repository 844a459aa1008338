// A place where one thread waits for a change that another makes to
// atomics. The waiting side takes the mutex only to wait, and the other side
// only when the waiting side waits: handing work over costs no lock, and
// waking a thread, which costs far more, happens only when one sleeps.
#ifndef KORVATH_SCAN_WAIT_POINT_H_
#define KORVATH_SCAN_WAIT_POINT_H_

// The memory ordering it relies on: every access to waits and to the
// atomics that ready() reads is sequentially consistent (the default of
// std::atomic; weaker orders would break it). The changing side stores its
// change, then loads waits; the waiting side stores waits = true, then loads
// the change in ready(). Under one total order of these four accesses at
// least one side sees the other's store: either the waiter finds the change
// and does not sleep, or the changer finds waits set and wakes it. The mutex
// taken in Wake closes the remaining gap, a waiter that has set waits but
// not yet begun to wait: Wake can't take the mutex until the waiter is
// inside changed.wait (which releases it) or has seen ready() hold.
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
