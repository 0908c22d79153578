#pragma once

#include <functional>

namespace pellumo {

// Test support: destroys every single instance made so far, newest first, so the next access
// makes a fresh one. That includes what the program installs before its scene starts (Main's
// hooks, the platform services' options, HttpManager's settings, hooks and embedded server URL,
// all held here), so one reset returns the process to a fresh start. The game itself never calls
// it (managers live for the whole run).
void ResetSingletons();
void RegisterSingletonReset(std::function<void()> reset);

// A lazily created single instance: made with T's default constructor on first access and
// returned ever after.
template <typename T>
class SingletonInstance {
 public:
  static T& Instance() {
    T*& p = Slot();
    if (!p) {
      p = new T();
      RegisterSingletonReset([] {
        delete Slot();
        Slot() = nullptr;
      });
    }
    return *p;
  }
  static bool Exists() { return Slot() != nullptr; }

 private:
  static T*& Slot() {
    static T* instance = nullptr;
    return instance;
  }
};

}  // namespace pellumo
