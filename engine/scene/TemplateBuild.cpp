/*
 * Collects node references while a template is built and resolves them by path once asked, keeping
 * the first error with its file and JSON path.
 */
#include "engine/scene/TemplateBuild.h"

#include "engine/scene/Node.h"

namespace engine {

void TemplateBuild::Fail(const std::string& jsonPath, const std::string& message) {
  if (!error_) error_ = Error{file_ + ": " + jsonPath + ": " + message};
}

void TemplateBuild::AddReference(std::string path, std::string jsonPath, std::function<bool(Node*)> assign) {
  refs_.push_back({std::move(path), std::move(jsonPath), std::move(assign)});
}

bool TemplateBuild::ResolveReferences(Node* root) {
  for (auto& ref : refs_) {
    Node* target = root->Find(ref.path);
    if (!target) {
      Fail(ref.jsonPath, "no node at \"" + ref.path + "\" in this template");
      return false;
    }
    if (!ref.assign(target)) {
      Fail(ref.jsonPath, "the node \"" + ref.path + "\" lacks the component this field needs");
      return false;
    }
  }
  // Reached only when every reference was assigned; a miss returns earlier, leaving the list
  // intact and the assignments before it made.
  refs_.clear();
  return true;
}

}  // namespace engine
