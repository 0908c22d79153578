#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

class Node;

// The state of building one template file: its root, the references waiting for the tree to be
// complete, and the first error (later ones are usually consequences of it).
class TemplateBuild {
 public:
  explicit TemplateBuild(std::string file) : file_(std::move(file)) {}

  void Fail(const std::string& jsonPath, const std::string& message);
  bool failed() const { return error_.has_value(); }
  const Error& error() const { return *error_; }
  const std::string& file() const { return file_; }

  void AddReference(std::string path, std::string jsonPath, std::function<bool(Node*)> assign);
  // Resolves every pending reference against `root`; returns false (with an error) on a miss.
  bool ResolveReferences(Node* root);

 private:
  struct PendingRef {
    std::string path;
    std::string jsonPath;
    std::function<bool(Node*)> assign;
  };
  std::string file_;
  std::vector<PendingRef> refs_;
  std::optional<Error> error_;
};

}  // namespace engine
