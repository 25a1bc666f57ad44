/*
 * Fills the gaps in an object definition from a second file named after its model. WithModelFile
 * returns a definition that has both values without touching the disk; otherwise it goes through
 * ModelFilePath, ReadInputFile and ParseObjectDefinition, and a failure at any step hands the
 * definition back as it came.
 */
#include "host/files/model_files.h"

#include <utility>

#include "frame/platform.h"
#include "host/files/input_file.h"

namespace host::files {

std::optional<std::string> ModelFilePath(std::string_view model) {
  if (model.empty() || model.find_first_of("/\\:") != std::string_view::npos ||
      model.find("..") != std::string_view::npos)
    return std::nullopt;
  return std::string(model) + ".boy";
}

ObjectDefinition WithModelFile(ObjectDefinition definition, std::string* note, const ReadFaultQuery& fault) {
  if (definition.size && definition.restHeight) return definition;
  const std::optional<std::string> path = ModelFilePath(definition.model);
  if (!path) return definition;
  const InputFile file = ReadInputFile(frame::ResolveHostPath(*path), kInputFileLimit, fault);
  if (!file.text) {
    if (note != nullptr) *note = *path + ": " + file.problem;
    return definition;
  }
  DefinitionProblem problem;
  if (const std::optional<ObjectDefinition> model = ParseObjectDefinition(*file.text, &problem)) {
    // The definition's own value wins; one missing from both files stays unset and leaves no note.
    if (!definition.size) definition.size = model->size;
    if (!definition.restHeight) definition.restHeight = model->restHeight;
  } else if (note != nullptr) {
    *note = *path + ": " + InWords(problem);
  }
  return definition;
}

}  // namespace host::files
