#include "host/files/model_files.h"

#include <fstream>
#include <iterator>

#include "frame/platform.h"

namespace host::files {

std::optional<std::string> ModelFilePath(std::string_view model) {
  if (model.empty() || model.find_first_of("/\\:") != std::string_view::npos ||
      model.find("..") != std::string_view::npos)
    return std::nullopt;
  return std::string(model) + ".boy";
}

ObjectDefinition WithModelFile(ObjectDefinition definition) {
  if (definition.size && definition.restHeight) return definition;
  const std::optional<std::string> path = ModelFilePath(definition.model);
  if (!path) return definition;
  std::ifstream in(frame::ResolveHostPath(*path), std::ios::binary);
  if (!in) return definition;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (const std::optional<ObjectDefinition> model = ParseObjectDefinition(text)) {
    if (!definition.size) definition.size = model->size;
    if (!definition.restHeight) definition.restHeight = model->restHeight;
  }
  return definition;
}

}  // namespace host::files
