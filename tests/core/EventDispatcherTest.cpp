/*
 * Sets down the rules of EventDispatcher: when two listeners count as the same, which listeners a
 * running dispatch calls, how a payload is read back by type, and how event records are reused. A
 * dispatch puts the value into a BaseEvent record, passes it to the listeners in order and returns
 * the record to a pool. That pool is static and shared by all dispatchers, so the tests on it
 * compare with an earlier size or with the limit. Most listeners append to a log whose text shows
 * order and content together.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "core/bus/BaseEvent.h"
#include "core/bus/EventDispatcher.h"
#include "core/bus/ServerReturn.h"

using pellumo::BaseEvent;
using pellumo::EventDispatcher;
using pellumo::EventListener;
using pellumo::EventType;
using pellumo::ServerReturn;

namespace {

// A listener object that leaves its one-letter name in a shared log. Only RemoveVictim and
// AddVictim use `dispatcher` and `victim`, so both must be set before either is registered.
struct Recorder {
  std::string* log;
  char name;
  EventDispatcher* dispatcher = nullptr;
  Recorder* victim = nullptr;
  void On(const BaseEvent& e) {
    *log += name;
    // Adds the number only when the payload is an int: a dispatch of 7 logs "a7", one without a
    // payload just "a".
    if (const int* v = e.Get<int>()) *log += std::to_string(*v);
  }
  void RemoveVictim(const BaseEvent&) {
    *log += name;
    // The listener is built anew here, so removal has to find the registered one by equality of
    // object and method.
    dispatcher->RemoveEventListener(EventType::QUIZ, EventListener::Of(victim, &Recorder::On));
  }
  void AddVictim(const BaseEvent&) {
    *log += name;
    dispatcher->AddEventListener(EventType::QUIZ, EventListener::Of(victim, &Recorder::On));
  }
};

TEST(EventDispatcher, SameMethodOfSameObjectRegistersOnceAndReRegisteringMovesToTheEnd) {
  EventDispatcher d;
  std::string log;
  Recorder a{&log, 'a'}, b{&log, 'b'};
  d.AddEventListener(EventType::QUIZ, EventListener::Of(&a, &Recorder::On));
  d.AddEventListener(EventType::QUIZ, EventListener::Of(&a, &Recorder::On));
  d.DispatchEvent(EventType::QUIZ, 7);
  EXPECT_EQ(log, "a7");
  d.AddEventListener(EventType::QUIZ, EventListener::Of(&b, &Recorder::On));
  // `a` was first in the list. Registering it again takes it from there and puts it behind `b`, so
  // the count stays at two and the log reads "ba".
  d.AddEventListener(EventType::QUIZ, EventListener::Of(&a, &Recorder::On));
  log.clear();
  d.DispatchEvent(EventType::QUIZ);
  EXPECT_EQ(log, "ba");
  EXPECT_EQ(d.ListenerCount(EventType::QUIZ), 2u);
}

TEST(EventDispatcher, ADispatchWalksTheListThatExistedWhenItBegan) {
  EventDispatcher d;
  std::string log;
  Recorder late{&log, 'l'};
  // The remover runs first and takes `late` out before its turn comes, which is the case where a
  // dispatch walking the live list would skip it.
  Recorder remover{&log, 'r', &d, &late};
  d.AddEventListener(EventType::QUIZ, EventListener::Of(&remover, &Recorder::RemoveVictim));
  d.AddEventListener(EventType::QUIZ, EventListener::Of(&late, &Recorder::On));
  d.DispatchEvent(EventType::QUIZ);
  EXPECT_EQ(log, "rl") << "removed during the dispatch, still called in it";
  log.clear();
  d.DispatchEvent(EventType::QUIZ);
  EXPECT_EQ(log, "r") << "and not in the next one";

  EventDispatcher d2;
  std::string log2;
  Recorder added{&log2, 'n'};
  Recorder adder{&log2, 'x', &d2, &added};
  d2.AddEventListener(EventType::QUIZ, EventListener::Of(&adder, &Recorder::AddVictim));
  d2.DispatchEvent(EventType::QUIZ);
  EXPECT_EQ(log2, "x") << "added during the dispatch, first called by the next";
  log2.clear();
  d2.DispatchEvent(EventType::QUIZ);
  EXPECT_EQ(log2, "xn");
}

TEST(EventDispatcher, NestedDispatchesTakeTheirOwnRecords) {
  EventDispatcher d;
  std::string log;
  d.AddEventListener(EventType::QUIZ, [&](const BaseEvent& e) {
    log += "outer" + std::to_string(*e.Get<int>());
    // The outer record is still in use at this point, so the nested dispatch must take another
    // one; sharing it would make the next line read 2 instead of 1.
    d.DispatchEvent(EventType::CHOOSE_ANSWER, 2);
    log += "/" + std::to_string(*e.Get<int>());  // our record is untouched by the nested one
  });
  d.AddEventListener(EventType::CHOOSE_ANSWER, [&](const BaseEvent& e) { log += " inner" + std::to_string(*e.Get<int>()); });
  d.DispatchEvent(EventType::QUIZ, 1);
  EXPECT_EQ(log, "outer1 inner2/1");
}

// Longer than a string's inline buffer, as the game's ad names and session ids are.
const std::string kLongName = "reward_dialog_claimed_button_PellumoGame_Slotsspin";

// An answer record: neither small nor trivially copyable, so it is seen in place.
struct Answer {
  std::string id;
  std::vector<int> scores;
  // Needed to compare the vectors of seen payloads and the kept copy with the expected record.
  bool operator==(const Answer&) const = default;
};

// Dispatches `value` to two listeners: both must read it as `expected` of type T and not as
// another type, and the copy the first one keeps must still hold it after the dispatch.
template <typename T, typename Sent>
void ExpectPayloadSeenAs(const Sent& value, const T& expected, const char* what) {
  EventDispatcher d;
  // Declared outside the listener so that the copy can be examined once the dispatch is over.
  std::any kept;
  std::vector<T> seen;
  int wrongType = 0;
  auto read = [&](const BaseEvent& e) {
    if (const T* v = e.Get<T>()) seen.push_back(*v);
    // The probe must be a type the payload does not have: double serves for everything but a
    // double itself, which is probed as int.
    if constexpr (!std::is_same_v<T, double>) wrongType += e.Get<double>() != nullptr;
    else wrongType += e.Get<int>() != nullptr;
  };
  d.AddEventListener(EventType::QUIZ, [&](const BaseEvent& e) {
    // The copy has to be made during the dispatch. A large payload is seen in place, so the event
    // offers no value to rely on once the call has returned.
    kept = e.EventObj().Copy();
    read(e);
  });
  d.AddEventListener(EventType::QUIZ, read);
  d.DispatchEvent(EventType::QUIZ, value);
  EXPECT_EQ(seen, std::vector<T>(2, expected)) << what;
  EXPECT_EQ(wrongType, 0) << what << ": read as another type";
  // The pointer form of any_cast gives null for another type instead of throwing, so the next line
  // can report what was stored.
  const T* copy = std::any_cast<T>(&kept);
  ASSERT_NE(copy, nullptr) << what << ": the kept copy holds " << kept.type().name();
  EXPECT_EQ(*copy, expected) << what;
}

TEST(EventDispatcher, ListenersSeeEveryKindOfPayloadAsItWasSent) {
  ExpectPayloadSeenAs<int>(7, 7, "an int");
  ExpectPayloadSeenAs<bool>(true, true, "a flag");
  ExpectPayloadSeenAs<double>(2.5, 2.5, "a double");
  ExpectPayloadSeenAs<EventType>(EventType::REBORN, EventType::REBORN, "an enum");
  ExpectPayloadSeenAs<std::string>(kLongName, kLongName, "a long string");
  const Answer answer{"session-" + kLongName, {3, 1, 4, 1, 5}};
  ExpectPayloadSeenAs<Answer>(answer, answer, "a record");
  // The value sent is a std::any, yet listeners ask for std::string: they see what it contains,
  // not the wrapper.
  ExpectPayloadSeenAs<std::string>(std::any(kLongName), kLongName, "a std::any is looked through");
  static const char kLiteral[] = "literal";
  // Pointers are compared by address here, so both sides must come from the same array; the text
  // itself is not compared.
  ExpectPayloadSeenAs<const char*>(kLiteral, static_cast<const char*>(kLiteral), "a literal decays to its pointer");

  const ServerReturn ret{pellumo::CmdEnum::LOGIN, true};
  EventDispatcher d;
  std::vector<std::pair<pellumo::CmdEnum, bool>> seen;
  d.AddEventListener(EventType::SERVER_RETURN, [&](const BaseEvent& e) {
    if (const auto* r = e.Get<ServerReturn>()) seen.emplace_back(r->cmdEnum, r->isSuccess);
    EXPECT_EQ(e.Get<int>(), nullptr);
  });
  d.DispatchEvent(EventType::SERVER_RETURN, ret);
  // Without a payload Get returns null and the listener records nothing, which is why a single
  // pair is expected after two dispatches.
  d.DispatchEvent(EventType::SERVER_RETURN);
  EXPECT_EQ(seen, (std::vector<std::pair<pellumo::CmdEnum, bool>>{{pellumo::CmdEnum::LOGIN, true}}));
}

TEST(EventDispatcher, AnEventWithoutPayloadHasNone) {
  EventDispatcher d;
  int calls = 0;
  d.AddEventListener(EventType::QUIZ, [&](const BaseEvent& e) {
    ++calls;
    EXPECT_FALSE(e.EventObj().HasValue());
    // The type reported for no payload is void, the same answer an empty std::any gives.
    EXPECT_EQ(e.EventObj().Type(), typeid(void));
    EXPECT_EQ(e.Get<int>(), nullptr);
    EXPECT_EQ(e.Get<std::string>(), nullptr);
    EXPECT_FALSE(e.EventObj().Copy().has_value());
  });
  d.DispatchEvent(EventType::QUIZ);
  // Sending an empty std::any counts as sending nothing, so the listener's checks hold for both
  // calls.
  d.DispatchEvent(EventType::QUIZ, std::any());
  EXPECT_EQ(calls, 2);
}

TEST(EventDispatcher, AStringPayloadStaysIntactThroughNestedDispatches) {
  // The outer listener dispatches another string from inside its dispatch, on the same type and
  // on another; every listener sees its own dispatch's string, before and after the nested one.
  EventDispatcher d;
  std::vector<std::string> log;
  // Lets only the first call of the outer listener dispatch again; without it the listener would
  // call itself without end, as it sends its own event type.
  int depth = 0;
  d.AddEventListener(EventType::AD_DISPLAY_SUCCESS, [&](const BaseEvent& e) {
    const std::string* name = e.Get<std::string>();
    ASSERT_NE(name, nullptr);
    log.push_back("outer " + *name);
    if (depth++ == 0) {
      d.DispatchEvent(EventType::AD_DISPLAY_SUCCESS, "again " + *name);
      d.DispatchEvent(EventType::AD_DISPLAY_FAIL, std::string("failed ") + kLongName);
    }
    // Asks the event again instead of using `name`, to show that the record still gives this
    // dispatch's string after two nested ones.
    log.push_back("after " + *e.Get<std::string>());
  });
  d.AddEventListener(EventType::AD_DISPLAY_SUCCESS,
                     [&](const BaseEvent& e) { log.push_back("second " + *e.Get<std::string>()); });
  d.AddEventListener(EventType::AD_DISPLAY_FAIL,
                     [&](const BaseEvent& e) { log.push_back("fail " + *e.Get<std::string>()); });
  d.DispatchEvent(EventType::AD_DISPLAY_SUCCESS, kLongName);
  // A nested dispatch runs through all its listeners before the outer one goes on. So "second
  // again" and "fail failed" come before "after", and "second" with the original name comes last.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "outer " + kLongName,
                     "outer again " + kLongName,
                     "after again " + kLongName,
                     "second again " + kLongName,
                     "fail failed " + kLongName,
                     "after " + kLongName,
                     "second " + kLongName,
                 }));
}

TEST(EventDispatcher, ASmallValueIsCopiedWhenTheDispatchBegins) {
  // A listener that changes the sender's variable does not change what later listeners see.
  EventDispatcher d;
  int coins = 5;
  std::vector<int> seen;
  d.AddEventListener(EventType::UPDATE_COIN, [&](const BaseEvent& e) {
    seen.push_back(*e.Get<int>());
    coins = 0;
  });
  d.AddEventListener(EventType::UPDATE_COIN, [&](const BaseEvent& e) { seen.push_back(*e.Get<int>()); });
  // The value 5 is taken when the dispatch starts. The first listener sets the variable to 0, but
  // the second still reads 5.
  d.DispatchEvent(EventType::UPDATE_COIN, coins);
  EXPECT_EQ(seen, (std::vector<int>{5, 5}));
}

TEST(EventDispatcher, PoolRecyclesRecordsAndIgnoresTypesWithoutListeners) {
  EventDispatcher d;
  int calls = 0;
  d.DispatchEvent(EventType::QUIZ, 1);  // warm the pool with one record... only if listened to
  // The pool may already hold records from earlier tests, so the size is remembered instead of
  // being assumed to be zero.
  size_t before = BaseEvent::PoolSize();
  d.DispatchEvent(EventType::REBORN, true);
  EXPECT_EQ(BaseEvent::PoolSize(), before) << "a type without listeners takes no record";
  d.AddEventListener(EventType::REBORN, [&](const BaseEvent&) { ++calls; });
  for (int i = 0; i < 600; ++i) d.DispatchEvent(EventType::REBORN, i % 2 == 0);
  EXPECT_EQ(calls, 600);
  // Each dispatch returns its record before the next begins, so 600 of them never need more than
  // one at a time. The pool ends at its earlier size, or at 1 if it was empty.
  EXPECT_EQ(BaseEvent::PoolSize(), std::max<size_t>(before, 1)) << "records go back one by one and are reused";
}

TEST(EventDispatcher, PoolNeverHoldsMoreThanItsLimit) {
  std::vector<BaseEvent*> taken;
  // All records are taken before any goes back, so more exist than the pool may hold.
  for (size_t i = 0; i < BaseEvent::poolMaxSize + 50; ++i) taken.push_back(BaseEvent::GetCache(EventType::QUIZ, {}));
  // Hands each record back for good; the pointers in `taken` are not to be used afterwards. The
  // pool fills up to its limit and does not keep the surplus.
  for (BaseEvent* e : taken) BaseEvent::Cache(e);
  EXPECT_EQ(BaseEvent::PoolSize(), BaseEvent::poolMaxSize);
}

TEST(EventDispatcher, RemovingTheLastListenerDropsTheEntry) {
  EventDispatcher d;
  std::string log;
  Recorder a{&log, 'a'};
  d.RemoveEventListener(EventType::QUIZ, EventListener::Of(&a, &Recorder::On));  // not registered: nothing
  d.AddEventListener(EventType::QUIZ, EventListener::Of(&a, &Recorder::On));
  EXPECT_TRUE(d.HasEventListener(EventType::QUIZ));
  d.RemoveEventListener(EventType::QUIZ, EventListener::Of(&a, &Recorder::On));
  EXPECT_FALSE(d.HasEventListener(EventType::QUIZ));
  d.AddEventListener(EventType::QUIZ, EventListener::Of(&a, &Recorder::On));
  d.AddEventListener(EventType::REBORN, EventListener::Of(&a, &Recorder::On));
  // Clears the listeners of all event types, hence the two different types registered before it.
  d.RemoveAllEventListender();
  EXPECT_FALSE(d.HasEventListener(EventType::QUIZ));
  EXPECT_FALSE(d.HasEventListener(EventType::REBORN));
}

TEST(EventDispatcher, ListenersOfDifferentObjectsOrMethodsAreDistinct) {
  std::string log;
  Recorder a{&log, 'a'}, b{&log, 'b'};
  EXPECT_TRUE(EventListener::Of(&a, &Recorder::On) == EventListener::Of(&a, &Recorder::On));
  EXPECT_FALSE(EventListener::Of(&a, &Recorder::On) == EventListener::Of(&b, &Recorder::On));
  // Object and method must both match; sharing one of them is not enough.
  EXPECT_FALSE(EventListener::Of(&a, &Recorder::On) == EventListener::Of(&a, &Recorder::RemoveVictim));
  EventListener lambda = [](const BaseEvent&) {};
  // Lambdas cannot be compared with each other, so identity travels with copies of the
  // EventListener. A listener made from a second lambda is different even when its text is the
  // same; to remove one later, keep the EventListener that was added.
  EventListener copy = lambda;
  EXPECT_TRUE(lambda == copy);
  EXPECT_FALSE(lambda == EventListener([](const BaseEvent&) {}));
}

}  // namespace
