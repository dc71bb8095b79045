#pragma once

#include "core/Types.h"

#include <utility>
#include <vector>

// An observer of announcements made through the registry.
class CListener {
 public:
  virtual ~CListener() {}
  virtual void OnNotify(u32 key, void* argument) = 0;
};

// Process-wide list of observers, each registered under a key. The registry
// does not own the listeners; they are called synchronously, in registration
// order, on the announcing thread.
class CListenerRegistry {
 public:
  static CListenerRegistry* Instance();

  // The same listener may be registered several times and under several keys.
  // A null listener is not registered (false).
  bool Register(u32 key, CListener* listener);
  // Calls every listener of key with (key, argument).
  bool Notify(u32 key, void* argument);
  // Whether a listener is registered under key.
  bool Listens(u32 key) const;
  // Removes every entry of key; the others keep their order.
  bool Unregister(u32 key);

 private:
  std::vector<std::pair<u32, CListener*>> m_entries;
};
