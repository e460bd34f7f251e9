// Storage for a source's frames. A frame taken from the pool belongs to its shared owners
// (the stream it waits on, the textures handed out); when the last lets go, from whatever
// thread, its storage comes back for a later frame (up to `kept` spare frames), so steady
// running allocates no image storage (only small bookkeeping per frame: the owners' control
// block, the textures handed out and their entries in the device's lists). The pool may go
// first: frames still held are then freed normally.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace stream {

template <class Frame, std::size_t kKept>
class FramePool : public std::enable_shared_from_this<FramePool<Frame, kKept>> {
 public:
  // A frame nobody else holds, with whatever contents its storage had.
  std::shared_ptr<Frame> Take() {
    std::unique_ptr<Frame> frame;
    {
      std::lock_guard lock(m_mutex);
      if (!m_free.empty()) {
        frame = std::move(m_free.back());
        m_free.pop_back();
      }
    }
    if (!frame) {
      frame = std::make_unique<Frame>();
    }
    std::weak_ptr<FramePool> pool = this->shared_from_this();
    return std::shared_ptr<Frame>(frame.release(), [pool](Frame* released) {
      std::unique_ptr<Frame> owned(released);
      if (const std::shared_ptr<FramePool> alive = pool.lock()) {
        std::lock_guard lock(alive->m_mutex);
        if (alive->m_free.size() < kKept) {
          alive->m_free.push_back(std::move(owned));
        }
      }
    });
  }

 private:
  std::mutex m_mutex;
  std::vector<std::unique_ptr<Frame>> m_free;
};

}  // namespace stream
