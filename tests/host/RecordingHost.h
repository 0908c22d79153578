#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/hostcalls/NativeCallUtil.h"

namespace hosttest {

// A host activity that writes down every call as "method(arg, arg)" and answers from a table
// of results by method name (empty when absent).
class RecordingHost : public pellumo::IHostActivity {
 public:
  pellumo::HostValue Call(std::string_view method, const std::vector<pellumo::HostValue>& args) override {
    std::string line(method);
    line += "(";
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) line += ", ";
      line += Text(args[i]);
    }
    line += ")";
    calls.push_back(line);
    auto it = results.find(std::string(method));
    return it == results.end() ? pellumo::HostValue{} : it->second;
  }

  // The calls of one method, in order.
  std::vector<std::string> CallsOf(std::string_view method) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.compare(0, method.size() + 1, std::string(method) + "(") == 0) out.push_back(c);
    return out;
  }

  std::vector<std::string> calls;
  std::map<std::string, pellumo::HostValue> results;

 private:
  static std::string Text(const pellumo::HostValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* l = std::get_if<int64_t>(&v)) return std::to_string(*l);
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return "null";
  }
};

}  // namespace hosttest
