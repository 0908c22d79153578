#include <gtest/gtest.h>

#include <string>

#include "core/bus/BaseEvent.h"
#include "core/bus/EventDispatcher.h"

using pellumo::BaseEvent;
using pellumo::EventDispatcher;
using pellumo::EventListener;
using pellumo::EventType;

namespace {

struct Recorder {
  std::string* log;
  char name;
  EventDispatcher* dispatcher = nullptr;
  Recorder* victim = nullptr;
  void On(const BaseEvent& e) {
    *log += name;
    if (const int* v = e.Get<int>()) *log += std::to_string(*v);
  }
  void RemoveVictim(const BaseEvent&) {
    *log += name;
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
    d.DispatchEvent(EventType::CHOOSE_ANSWER, 2);
    log += "/" + std::to_string(*e.Get<int>());  // our record is untouched by the nested one
  });
  d.AddEventListener(EventType::CHOOSE_ANSWER, [&](const BaseEvent& e) { log += " inner" + std::to_string(*e.Get<int>()); });
  d.DispatchEvent(EventType::QUIZ, 1);
  EXPECT_EQ(log, "outer1 inner2/1");
}

TEST(EventDispatcher, PoolRecyclesRecordsAndIgnoresTypesWithoutListeners) {
  EventDispatcher d;
  int calls = 0;
  d.DispatchEvent(EventType::QUIZ, 1);  // warm the pool with one record... only if listened to
  size_t before = BaseEvent::PoolSize();
  d.DispatchEvent(EventType::REBORN, true);
  EXPECT_EQ(BaseEvent::PoolSize(), before) << "a type without listeners takes no record";
  d.AddEventListener(EventType::REBORN, [&](const BaseEvent&) { ++calls; });
  for (int i = 0; i < 600; ++i) d.DispatchEvent(EventType::REBORN, i % 2 == 0);
  EXPECT_EQ(calls, 600);
  EXPECT_EQ(BaseEvent::PoolSize(), std::max<size_t>(before, 1)) << "records go back one by one and are reused";
}

TEST(EventDispatcher, PoolNeverHoldsMoreThanItsLimit) {
  std::vector<BaseEvent*> taken;
  for (size_t i = 0; i < BaseEvent::poolMaxSize + 50; ++i) taken.push_back(BaseEvent::GetCache(EventType::QUIZ, {}));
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
  d.RemoveAllEventListender();
  EXPECT_FALSE(d.HasEventListener(EventType::QUIZ));
  EXPECT_FALSE(d.HasEventListener(EventType::REBORN));
}

TEST(EventDispatcher, ListenersOfDifferentObjectsOrMethodsAreDistinct) {
  std::string log;
  Recorder a{&log, 'a'}, b{&log, 'b'};
  EXPECT_TRUE(EventListener::Of(&a, &Recorder::On) == EventListener::Of(&a, &Recorder::On));
  EXPECT_FALSE(EventListener::Of(&a, &Recorder::On) == EventListener::Of(&b, &Recorder::On));
  EXPECT_FALSE(EventListener::Of(&a, &Recorder::On) == EventListener::Of(&a, &Recorder::RemoveVictim));
  EventListener lambda = [](const BaseEvent&) {};
  EventListener copy = lambda;
  EXPECT_TRUE(lambda == copy);
  EXPECT_FALSE(lambda == EventListener([](const BaseEvent&) {}));
}

}  // namespace
