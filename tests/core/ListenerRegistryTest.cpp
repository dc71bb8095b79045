/*
 * Checks which listeners the process-wide registry calls for a key, in what order and with what
 * argument. Recorders append each call to one shared list, which the tests compare with the
 * expected sequence and clear between notifications. The fixture empties that list before each
 * test and unregisters the keys afterwards, so no registration reaches the next test.
 */
#include "core/ListenerRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SHeard {
  std::string who;
  u32 key;
  void* argument;
  bool operator==(const SHeard& o) const { return who == o.who && key == o.key && argument == o.argument; }
};

std::vector<SHeard> g_heard;

class CRecorder : public CListener {
 public:
  explicit CRecorder(const char* name) : m_name(name) {}
  void OnNotify(u32 key, void* argument) override { g_heard.push_back({m_name, key, argument}); }

 private:
  std::string m_name;
};

// The registry is process-wide: every test removes the keys it used.
class ListenerRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { g_heard.clear(); }
  void TearDown() override {
    // The listeners are locals of the test bodies and are already destroyed here, so their entries
    // must go before anything notifies these keys again. A test that uses another key has to add
    // it to this list.
    for (u32 key : {0u, 1u, 2u, 5u, 7u}) registry->Unregister(key);
  }
  CListenerRegistry* registry = CListenerRegistry::Instance();
};

}  // namespace

TEST_F(ListenerRegistryTest, NotifiesTheListenersOfAKeyInRegistrationOrder) {
  EXPECT_EQ(registry, CListenerRegistry::Instance());
  CRecorder first("first"), second("second"), other("other");
  EXPECT_TRUE(registry->Register(0, &first));
  EXPECT_TRUE(registry->Register(5, &other));
  EXPECT_TRUE(registry->Register(0, &second));
  int progress = 0;

  EXPECT_TRUE(registry->Notify(0, &progress));
  EXPECT_EQ((std::vector<SHeard>{{"first", 0, &progress}, {"second", 0, &progress}}), g_heard);

  g_heard.clear();
  // Notifying a key without listeners still succeeds; the result does not tell whether anyone was
  // called.
  EXPECT_TRUE(registry->Notify(7, &progress));
  EXPECT_TRUE(g_heard.empty());

  // The same listener twice, and under a second key.
  registry->Register(0, &first);
  registry->Register(5, &first);
  g_heard.clear();
  registry->Notify(0, nullptr);
  EXPECT_EQ((std::vector<SHeard>{{"first", 0, nullptr}, {"second", 0, nullptr}, {"first", 0, nullptr}}), g_heard);
  g_heard.clear();
  registry->Notify(5, nullptr);
  EXPECT_EQ((std::vector<SHeard>{{"other", 5, nullptr}, {"first", 5, nullptr}}), g_heard);
}

TEST_F(ListenerRegistryTest, UnregisterRemovesEveryEntryOfTheKey) {
  CRecorder a("a"), b("b"), c("c");
  registry->Register(1, &a);
  registry->Register(2, &c);
  registry->Register(1, &b);
  EXPECT_TRUE(registry->Unregister(1));
  registry->Notify(1, nullptr);
  EXPECT_TRUE(g_heard.empty());
  registry->Notify(2, nullptr);
  EXPECT_EQ((std::vector<SHeard>{{"c", 2, nullptr}}), g_heard);
  EXPECT_TRUE(registry->Unregister(7));  // nothing registered: no change

  // A null listener is refused and leaves no entry behind: the next notification of key 2 still
  // reaches only c.
  EXPECT_FALSE(registry->Register(2, nullptr));
  g_heard.clear();
  registry->Notify(2, nullptr);
  EXPECT_EQ(1u, g_heard.size());
}

// The first listener removes both entries of key 0 while that key is being walked, then adds
// itself under key 1, so the storage changes in mid-walk. Whether the second listener still hears
// that first notification is left open: the list is cleared unchecked, and only the second
// notification must reach nobody.
TEST_F(ListenerRegistryTest, ListenerThatUnregistersWhileNotifiedDoesNotBreakTheWalk) {
  struct CQuitter : CListener {
    void OnNotify(u32 key, void*) override {
      CListenerRegistry::Instance()->Unregister(key);
      CListenerRegistry::Instance()->Register(key + 1, this);
    }
  } quitter;
  CRecorder after("after");
  registry->Register(0, &quitter);
  registry->Register(0, &after);
  EXPECT_TRUE(registry->Notify(0, nullptr));  // checked for stale storage by the sanitizer build
  g_heard.clear();
  registry->Notify(0, nullptr);
  EXPECT_TRUE(g_heard.empty());
}
