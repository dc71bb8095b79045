#include "core/ListenerRegistry.h"

#include <algorithm>

CListenerRegistry* CListenerRegistry::Instance() {
  static CListenerRegistry registry;
  return &registry;
}

bool CListenerRegistry::Register(u32 key, CListener* listener) {
  if (listener == nullptr) return false;
  m_entries.emplace_back(key, listener);
  return true;
}

bool CListenerRegistry::Notify(u32 key, void* argument) {
  // Walked by index, re-reading the size: a listener that changes the list
  // from inside its notification may be skipped or called late, but the walk
  // never touches freed storage.
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].first == key) m_entries[i].second->OnNotify(key, argument);
  return true;
}

bool CListenerRegistry::Listens(u32 key) const {
  for (const auto& entry : m_entries)
    if (entry.first == key) return true;
  return false;
}

bool CListenerRegistry::Unregister(u32 key) {
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                 [key](const std::pair<u32, CListener*>& e) { return e.first == key; }),
                  m_entries.end());
  return true;
}
